#pragma once
// The text of the first pane of a status bar (Windows tree).
#include <windows.h>
#include <commctrl.h>

#include <string>

inline std::string StatusText(HWND bar) {
  char text[128] = {};
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}
