#pragma once
// Top-level windows of another process, for the window tests that start a
// program of their own.
#include <windows.h>

#include <string>

namespace wizard_test {

// A shown top-level window of the process by its class or, without a
// class, by its title.
struct WindowSearch {
  DWORD process;
  const char* className;
  const char* title;
  HWND found;
};

inline BOOL CALLBACK FindShownWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char text[128] = {};
  if (search->className)
    GetClassNameA(window, text, sizeof text);
  else
    GetWindowTextA(window, text, sizeof text);
  const char* wanted = search->className ? search->className : search->title;
  if (process != search->process || std::string(text) != wanted || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// The window as the screen has it now; null when there is none.
inline HWND ShownWindow(WindowSearch search) {
  EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace wizard_test
