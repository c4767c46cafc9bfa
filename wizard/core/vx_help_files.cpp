/*
 * Recognises, counts and reads the numbered help texts of a folder. The count is the number of
 * matching names and not the highest number found, so it serves as the last page's number only
 * while the numbering has no gaps.
 */
#include "wizard/core/vx_help_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/core/string_tables.h"

namespace {
constexpr const char* kPagePrefix = "Step";
constexpr size_t kPrefixLength = 4;
constexpr size_t kReadBlock = 10000;
constexpr size_t kListSize = 1 << 16;

bool EqualsIgnoringCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

bool VxIsHelpPageName(const char* name) {
  const size_t length = name ? std::strlen(name) : 0;
  // Eight characters keep the prefix and the ending from overlapping. "Step.txt" just passes here
  // and is refused below for having no digits.
  if (length < kPrefixLength + 4 || !EqualsIgnoringCase(name, kPagePrefix, kPrefixLength) ||
      !EqualsIgnoringCase(name + length - 4, ".txt", 4))
    return false;
  // The number is the part between the prefix and the first '.'.
  const char* digits = name + kPrefixLength;
  // Not null, as the name is known to end in ".txt".
  const char* end = std::strchr(digits, '.');
  if (end == digits) return false;
  unsigned long number = 0;
  for (const char* c = digits; c < end; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    number = number * 10 + static_cast<unsigned long>(*c - '0');
    // Tested at each digit, so that a long run of digits cannot overflow the number.
    if (number > 65535) return false;
  }
  return number >= 1 && number <= 65535;
}

int32_t VxCountHelpPages(const std::string& folder) {
  std::vector<char> names(kListSize);
  if (QsaListFolderNames(folder.c_str(), names.data(), names.size()) != kQsaOk) return 0;
  int32_t count = 0;
  // The names follow one another, each with its own terminator; an empty name ends the list.
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1)
    if (VxIsHelpPageName(name)) ++count;
  return count;
}

std::string VxReadHelpText(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    const size_t help = path.find("Help");
    return "Unknown Help File.\n" + (help == std::string::npos ? std::string() : path.substr(help));
  }
  std::string text;
  char block[kReadBlock];
  size_t got = 0;
  // A short block ends the file. One of exactly 10000 bytes takes a second read, which adds
  // nothing.
  do {
    got = std::fread(block, 1, sizeof block, file);
    text.append(block, got);
  } while (got == sizeof block);
  std::fclose(file);
  return text;
}
