// Any bytes as a DCS file: the header's plate table, the plates in binary
// and hexadecimal form.  Plate files named in the header are looked for
// beside the input file, in a folder of the run's own that holds nothing
// else and is removed with the input when the run ends.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "imaging/formats/dcs_files.h"

namespace {

std::string g_folder;
std::string g_path;

void RemoveInput() {
  std::remove(g_path.c_str());
  rmdir(g_folder.c_str());
}

const std::string& InputPath() {
  if (!g_path.empty()) return g_path;
  char folder[] = "/tmp/dcs_fuzz_XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  g_folder = folder;
  g_path = g_folder + "/input.eps";
  std::atexit(RemoveInput);
  return g_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  QsaPixmap* pixmap = nullptr;
  QsaReadEpsFile(&pixmap, path.c_str(), nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  std::remove(path.c_str());
  return 0;
}
