#pragma once
// The data every running instance of one program file shares: the
// instance flag, the main frame of the running instance and the command
// line a second instance hands over.  It is a named file mapping whose
// name is derived from the program's full path, so every instance of the
// same program file sees the same 4104 bytes, zero when the first one
// creates them.  Any process of the user can write it: readers take the
// command line only as bounded text and check a window handle before
// they use it.  Windows tree only.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kQsaHandedCommandLineSize = 4096;

struct QsaInstanceSection {
  volatile int32_t instanceFlag;  // > 0 while a single-instance program runs
  volatile uint32_t frameWindow;  // the running instance's main frame, 0 until it exists
  char commandLine[kQsaHandedCommandLineSize];
};
static_assert(sizeof(QsaInstanceSection) == 4104, "the shared section holds 4104 bytes");

// The mapping's name for a program path (letter case does not matter).
std::string QsaInstanceSectionName(const char* programPath);
// Opens (creating when needed) the section of the program file; null on
// failure.  The section stays open and mapped for the life of the process.
QsaInstanceSection* QsaOpenInstanceSection(const char* programPath);

// Stores the command line, cut to its first 4095 characters and terminated.
void QsaStoreHandedCommandLine(QsaInstanceSection* section, const char* commandLine);
// The handed-over command line: the text up to its terminator or its first
// 4095 characters, whatever the buffer holds.
std::string QsaTakeHandedCommandLine(const QsaInstanceSection* section);

// The window stored in the section when it is a live top-level frame of
// the framework's frame class in a process running the same program file;
// null otherwise.
HWND QsaTrustedInstanceWindow(const QsaInstanceSection* section, const char* programPath);
