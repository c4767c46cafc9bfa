#pragma once
// The library's diagnostics files: a registry of file names with a level
// each, all in one log folder.  A line of level L reaches a file whose
// level is not 0 and at least L; unregistered files receive nothing.
#include <cstdarg>
#include <cstdint>

enum : int32_t {
  kDiagLevelOff = 0,
  kDiagLevelError = 10,
  kDiagLevelWarn = 40,
  kDiagLevelMessage = 70,
  kDiagLevelAll = 99999,
};

// The enumeration trace and the per-display diagnostics.
constexpr char kEnumerationLog[] = "VXSDiagnostics.txt";
constexpr char kDiagnosticsFile[] = "MonDiagnostics.txt";

bool SetDiagLogFolder(const char* folder);
// Registers the file or changes its level; a file first registered with a
// non-zero level is created anew with its header.
bool SetDiagLogLevel(const char* file, int32_t level);
bool DiagLogShouldWrite(const char* file, int32_t level);
// Appends the text as it stands; true also when the level admits nothing.
bool DiagLogTextAtLevel(const char* file, const char* text, int32_t level);
bool DiagLogMessageText(const char* file, const char* text);
// Formats into 1024 characters (longer output is cut to 1023).
bool DiagLogFormatAtLevel(const char* file, int32_t level, const char* format, va_list args);
bool DiagLogMessage(const char* file, const char* format, ...);
bool DiagLogWarning(const char* file, const char* format, ...);
// 16 bytes a line: hex column, " |", printable text, "|".
bool DiagLogHexDumpAtLevel(const char* file, const uint8_t* bytes, int count, int32_t level);
bool DiagLogHexDump(const char* file, const uint8_t* bytes, int count);
