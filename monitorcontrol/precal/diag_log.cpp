/*
 * Writes text and hex lines to named log files, filtered by a level kept per file in one registry.
 * Each write opens the file, appends and closes it again, so no handle stays open between calls.
 * The folder should be set before a file is registered, because registering may create the file
 * there at once. Formatted messages and hex dumps both check the level before doing any work.
 */
#include "monitorcontrol/precal/diag_log.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

// The folder is made with the registry so that both live equally long.
std::map<std::string, int32_t>& Levels() {
  static const std::string& folder = Folder();
  static std::map<std::string, int32_t> levels;
  (void)folder;
  return levels;
}

// The name is appended to the folder as it stands, so the folder must end with its own separator.
FILE* OpenLog(const char* file, const char* mode) { return std::fopen((Folder() + file).c_str(), mode); }

const char* LevelText(int32_t level) {
  switch (level) {
    case kDiagLevelError: return "ERROR (Prints all errors)\n\n";
    case kDiagLevelWarn: return "WARN (Prints all warnings, and errors)\n\n";
    case kDiagLevelMessage: return "MESSAGE (Prints all messages, warnings, and errors)\n\n";
    case kDiagLevelAll: return "ALL (Prints all messages, warnings, errors, and undesignated messages)\n\n";
    default: return "UNDESIGNATED LOG LEVEL\n\n";
  }
}

bool WriteHeader(const char* file, int32_t level) {
  FILE* f = OpenLog(file, "w+");
  if (!f) return false;
  const std::time_t now = std::time(nullptr);
  std::fprintf(f, "File: %s\n", file);
  // ctime's text ends with a newline of its own, so a blank line follows.
  std::fprintf(f, "Log File Generated: %s\n", std::ctime(&now));
  std::fprintf(f, "Logging Level: %s", LevelText(level));
  std::fclose(f);
  return true;
}

void AppendHexLine(const char* file, const char* hex, const char* text, bool last) {
  FILE* f = OpenLog(file, "a+");
  if (!f) return;
  if (last) {
    // A full hex column is 16 x 3 + 1 = 49 characters plus the space before the bar; padding to 50
    // lines up a short last row.
    std::fprintf(f, "%-50s|%-16s|\n", hex, text);
  } else {
    std::fprintf(f, "%s |%s|\n", hex, text);
  }
  std::fclose(f);
}

}  // namespace

bool SetDiagLogFolder(const char* folder) {
  Folder() = std::string(folder ? folder : "").substr(0, 255);
  return true;
}

bool SetDiagLogLevel(const char* file, int32_t level) {
  // Looked up before the assignment below inserts the name. A file first registered as off counts
  // as known, so raising its level later writes no header and appends to whatever is there.
  const bool known = Levels().count(file) != 0;
  bool ok = true;
  if (!known && level != kDiagLevelOff) ok = WriteHeader(file, level);
  Levels()[file] = level;
  return ok;
}

bool DiagLogShouldWrite(const char* file, int32_t level) {
  const auto it = Levels().find(file);
  // A file at warn (40) takes lines of level 10 and 40 but not 70.
  return it != Levels().end() && it->second != kDiagLevelOff && it->second >= level;
}

bool DiagLogTextAtLevel(const char* file, const char* text, int32_t level) {
  if (!DiagLogShouldWrite(file, level)) return true;
  FILE* f = OpenLog(file, "a+");
  if (!f) return false;
  // No newline is added; callers put it in their text.
  std::fputs(text, f);
  std::fclose(f);
  return true;
}

bool DiagLogMessageText(const char* file, const char* text) {
  return DiagLogTextAtLevel(file, text, kDiagLevelMessage);
}

bool DiagLogFormatAtLevel(const char* file, int32_t level, const char* format, va_list args) {
  if (!DiagLogShouldWrite(file, level)) return true;
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  return DiagLogTextAtLevel(file, text, level);
}

bool DiagLogMessage(const char* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = DiagLogFormatAtLevel(file, kDiagLevelMessage, format, args);
  va_end(args);
  return ok;
}

bool DiagLogWarning(const char* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = DiagLogFormatAtLevel(file, kDiagLevelWarn, format, args);
  va_end(args);
  return ok;
}

bool DiagLogHexDump(const char* file, const uint8_t* bytes, int count) {
  return DiagLogHexDumpAtLevel(file, bytes, count, kDiagLevelMessage);
}

bool DiagLogHexDumpAtLevel(const char* file, const uint8_t* bytes, int count, int32_t level) {
  if (!DiagLogShouldWrite(file, level)) return true;
  // Room for the 49 characters of a full row and the terminator; text likewise holds 16 characters
  // and its terminator.
  char hex[64] = {};
  char text[17] = {};
  int column = 0;
  for (int i = 0; i < count; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x ", bytes[i]);
    std::strcat(hex, pair);
    // An extra space after the eighth byte splits the row into two halves.
    if (column == 7) std::strcat(hex, " ");
    text[column++] = std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
    if (column == 16) {
      AppendHexLine(file, hex, text, false);
      hex[0] = 0;
      std::memset(text, 0, sizeof text);
      column = 0;
    }
  }
  // Runs even with nothing left over: 20 bytes give a full row and one of 4, while 32 give two
  // full rows and a blank one.
  AppendHexLine(file, hex, text, true);
  return true;
}
