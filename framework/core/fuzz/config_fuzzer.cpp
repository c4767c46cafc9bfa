// The "Config" file: any text read for a few keys; every value taken as a
// list and as the Vxcheck program path, which must never be let out of
// the program folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/core/config_file.h"

namespace {

// Whether a path part, once the system trims dots and blanks, names a parent or the same folder.
bool LeavesFolder(const std::string& value) {
  size_t start = 0;
  while (true) {
    size_t end = value.find_first_of("\\/", start);
    std::string part = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    if (part.empty() || part.find(':') != std::string::npos) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* key : {"VxcheckPath", "HideWizardButton", "="}) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file) return 0;
    TVxConfigFile::Entries entries = TVxConfigFile::ReadEntriesFromStream(file, key);
    std::fclose(file);
    for (const auto& [name, value] : entries) {
      if (name.size() > 1000 || value.find('=') != std::string::npos) std::abort();
      if (VxIsPlainRelativePath(value) && LeavesFolder(value)) std::abort();
    }
  }
  return 0;
}
