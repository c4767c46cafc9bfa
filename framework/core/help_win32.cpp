/*
 * Hands a file to ShellExecuteA and returns its HINSTANCE result as the plain number it is.
 */
#include <windows.h>

#include <shellapi.h>

#include "framework/core/help.h"

intptr_t QsaShellOpen(void* window, const char* file, const char* parameters) {
  return reinterpret_cast<intptr_t>(
      ShellExecuteA(static_cast<HWND>(window), "open", file, parameters, ".", SW_SHOW));
}
