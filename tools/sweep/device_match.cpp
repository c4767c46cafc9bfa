/*
 * Tells by text comparison whether device paths, driver store folders, class keys and INF files
 * belong to a given device or driver. Matches ignore the case of ASCII letters and check the
 * character after the name, so that a longer name with the same beginning does not count. For an
 * INF file the bytes are read, turned into plain text and searched line by line for both the
 * hardware id and the service.
 */
#include "tools/sweep/device_match.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "framework/platform/text_utils.h"

const DriverNames kFtdiDriver = {"FTD2XX", "FTDI2XX", "vxio"};
const DriverNames kThesyconDriver = {"vxio2", "vxio2", "vxio2"};

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

const char* SkipBlanks(const char* p) {
  while (QsaIsSpace(*p)) ++p;
  return p;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f'); }

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}": 38 characters.
bool IsBracedGuid(const char* text) {
  static const char kShape[] = "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
  // sizeof counts the closing zero, so i runs from 0 to 37. A shorter text fails at its own zero,
  // which fits no place of the shape, and nothing behind it is read.
  for (size_t i = 0; i + 1 < sizeof kShape; ++i) {
    bool fits = kShape[i] == 'h' ? IsHexDigit(text[i]) : text[i] == kShape[i];
    if (!fits) return false;
  }
  return true;
}

}  // namespace

bool StartsWithIgnoreCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (LowerAscii(*text) != LowerAscii(*prefix)) return false;
  return true;
}

bool NamesDevice(const char* text, const char* id) {
  if (!*id || !StartsWithIgnoreCase(text, id)) return false;
  // The id must end where a part of the path ends: "USB\VID_1234" fits "usb\vid_1234&pid_1" but
  // not "USB\VID_12345".
  char next = text[std::strlen(id)];
  return next == '\0' || next == '&' || next == '#' || next == '\\';
}

bool MentionsDevice(const char* text, const char* id) {
  size_t length = std::strlen(id);
  if (length == 0) return false;
  for (const char* p = text; *p; ++p) {
    if (!StartsWithIgnoreCase(p, id)) continue;
    // The id must stand as a whole word: "PID_12" is found in "&PID_12\" but not in "PID_123" or
    // "XPID_12". At the start of the text there is no character before it to test.
    if ((p == text || !IsWordChar(p[-1])) && !IsWordChar(p[length])) return true;
  }
  return false;
}

bool AnyPathMentionsDevice(const std::vector<std::string>& paths, const char* id) {
  for (const std::string& path : paths)
    if (MentionsDevice(path.c_str(), id)) return true;
  return false;
}

bool IsStoreFolderOf(const char* folderName, const char* infBaseName) {
  if (!*infBaseName || !StartsWithIgnoreCase(folderName, infBaseName)) return false;
  char next = folderName[std::strlen(infBaseName)];
  // For "abc.inf" both "abc.inf" and "abc.inf_x" fit, while "abc.info" does not.
  return next == '\0' || next == '_';
}

std::vector<std::string> SplitNameList(const char* list) {
  std::vector<std::string> items;
  std::istringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');) {
    size_t first = item.find_first_not_of(" \t");
    size_t last = item.find_last_not_of(" \t");
    // Items that are empty or blank are dropped: "a, ,b " gives "a" and "b".
    if (first != std::string::npos) items.push_back(item.substr(first, last - first + 1));
  }
  return items;
}

bool IsClassKeyName(const char* text) {
  // 43 characters: the braced GUID at 0 to 37, a backslash at 38 and four digits at 39 to 42, as
  // in "{...}\0007". The length is tested first because the later tests use fixed positions.
  if (std::strlen(text) != 38 + 1 + 4 || !IsBracedGuid(text) || text[38] != '\\') return false;
  for (int i = 39; i < 43; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool AddsService(const char* infLine, const char* serviceName) {
  const char* p = SkipBlanks(infLine);
  if (!StartsWithIgnoreCase(p, "AddService")) return false;
  p = SkipBlanks(p + std::strlen("AddService"));
  // This also turns away longer words such as "AddServices", where an "s" stands in place of the
  // "=".
  if (*p != '=') return false;
  p = SkipBlanks(p + 1);
  bool quoted = *p == '"';
  if (quoted) ++p;
  // A quoted name runs to the next quote, an unquoted one to a comma, semicolon or blank, so
  // "AddService = abc,2,Part" yields "abc".
  const char* end = p;
  while (*end && (quoted ? *end != '"' : *end != ',' && *end != ';' && !QsaIsSpace(*end))) ++end;
  std::string name(p, end);
  return QsaEqualStringsIgnoreCase(name.c_str(), serviceName);
}

bool InfTextBelongsToDriver(const std::string& text, const char* hardwareId, const char* serviceName) {
  // The two facts may stand on different lines in either order, so each is kept once found.
  bool namesDevice = false;
  bool addsService = false;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    namesDevice = namesDevice || MentionsDevice(line.c_str(), hardwareId);
    addsService = addsService || AddsService(line.c_str(), serviceName);
  }
  return namesDevice && addsService;
}

std::string InfBytesAsText(const std::string& bytes) {
  // The bytes FF FE mark UTF-16 with the low byte first; other input is returned unchanged.
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
  std::string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    // 41 00 becomes "A", while E9 00 is 233 and becomes "?". A single byte left at the end is
    // ignored by the loop.
    text += unit < 128 ? static_cast<char>(unit) : '?';
  }
  return text;
}

bool InfFileBelongsToDriver(const std::string& path, const char* hardwareId, const char* serviceName) {
  constexpr std::streamoff kLargestInf = 4 << 20;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // The file is opened at its end, so tellg gives its size; above 4,194,304 bytes it counts as not
  // belonging. Reading needs the seek back to the start.
  if (!file || file.tellg() > kLargestInf) return false;
  file.seekg(0);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return InfTextBelongsToDriver(InfBytesAsText(bytes), hardwareId, serviceName);
}

std::string PnfTwinName(const std::string& infName) {
  std::string twin = infName;
  size_t dot = twin.find_last_of('.');
  if (dot == std::string::npos || dot + 1 >= twin.size()) return twin;
  char& first = twin[dot + 1];
  // Only the first letter of the extension changes, and its case is kept: "x.inf" gives "x.pnf",
  // "X.INF" gives "X.PNF".
  first = first >= 'a' && first <= 'z' ? 'p' : 'P';
  return twin;
}
