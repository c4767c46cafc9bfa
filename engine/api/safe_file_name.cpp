#include "engine/api/safe_file_name.h"

#include <cstring>
#include <string>

#include "framework/platform/text_utils.h"

namespace {

bool IsReserved(unsigned char c) { return c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr; }

// CON, PRN, AUX, NUL, COM1..9 and LPT1..9, alone or before an extension.
bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kDevices)
    if (QsaEqualStringsIgnoreCase(stem.c_str(), device)) return true;
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  std::string prefix = stem.substr(0, 3);
  return QsaEqualStringsIgnoreCase(prefix.c_str(), "COM") || QsaEqualStringsIgnoreCase(prefix.c_str(), "LPT");
}

}  // namespace

void TsmSafeFileName(const char* text, char* name, size_t size) {
  std::string safe;
  for (const char* p = text ? text : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool secondDot = c == '.' && !safe.empty() && safe.back() == '.';
    safe.push_back(IsReserved(c) || secondDot ? '_' : static_cast<char>(c));
  }
  while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
  if (safe.empty()) safe = "Untitled";
  if (IsDeviceName(safe)) safe.insert(safe.begin(), '_');
  std::strncpy(name, safe.c_str(), size - 1);
  name[size - 1] = '\0';
}
