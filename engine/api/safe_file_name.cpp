/*
 * Turns text into a file name by replacing reserved characters, trimming dots and spaces at the
 * end and prefixing device names, then cuts it to size, which must be at least 1.
 */
#include "engine/api/safe_file_name.h"

#include <cstring>
#include <string>

#include "framework/platform/text_utils.h"

void TsmSafeFileName(const char* text, char* name, size_t size) {
  std::string safe;
  for (const char* p = text ? text : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Only a dot right after a kept dot is replaced: "a...b" becomes "a._.b".
    bool secondDot = c == '.' && !safe.empty() && safe.back() == '.';
    safe.push_back(QsaIsReservedFileNameChar(c) || secondDot ? '_' : static_cast<char>(c));
  }
  while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
  if (safe.empty()) safe = "Untitled";
  if (QsaIsDeviceFileName(safe.c_str())) safe.insert(safe.begin(), '_');
  std::strncpy(name, safe.c_str(), size - 1);
  name[size - 1] = '\0';
}
