#pragma once
// The message pump of the view tests under Wine, a window repainted at
// once, and the pause that VIEWS_SHOWCASE_SECONDS asks for to leave a
// dialog on the screen for a screenshot.
#include <windows.h>

#include <cstdlib>

namespace view_test {

inline void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The window and its children erased and painted now.
inline void Repaint(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
}

inline void Showcase() {
  if (const char* seconds = std::getenv("VIEWS_SHOWCASE_SECONDS"))
    for (DWORD end = GetTickCount() + DWORD(std::atoi(seconds) * 1000); GetTickCount() < end; Sleep(20)) Pump();
}

}  // namespace view_test
