/*
 * Reads a module's version resource, corrects the spelling of a file name from its directory
 * entry, and hands the closing of the main window and the nested-loop test to the window services.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "framework/core/main_object.h"
#include "framework/core/platform_services.h"
#include "framework/core/window_services.h"

uint32_t QsaGetVersionWord(const char* moduleName) {
  char path[MAX_PATH] = {};
  HMODULE module = moduleName ? GetModuleHandleA(moduleName) : nullptr;
  // Without this check a named module that is not loaded would pass on as null, which stands for
  // the program itself.
  if (moduleName && !module) return 0;
  if (!GetModuleFileNameA(module, path, sizeof path)) return 0;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return 0;
  std::string data(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path, 0, size, data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof *info)
    return 0;
  uint32_t a = HIWORD(info->dwFileVersionMS), b = LOWORD(info->dwFileVersionMS);
  uint32_t c = HIWORD(info->dwFileVersionLS), d = LOWORD(info->dwFileVersionLS);
  return (a % 16) << 24 | (b % 16) << 20 | (c % 16) << 16 | d;
}

QsaStatus QsaGetExactFileName(char* path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return QsaLastErrorStatus(false);
  FindClose(search);
  char* name = path;
  // Finds the last separator: folders stay as typed, and REPORT.TXT after them becomes Report.txt
  // if the disk has it so.
  for (char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  size_t room = 1024 - static_cast<size_t>(name - path);
  lstrcpynA(name, found.cFileName, static_cast<int>(room));
  return kQsaOk;
}

void QsaCloseProgramWindow() { QsaCloseMainWindow(); }

bool QsaInNestedMessageLoop() { return QsaNestedMessageLoops() > 0; }
