#pragma once
// Windows tree's tests: a top-level window's window of the X display
// destroyed by another X client, as a tool's or a window manager's close
// does it (Wine keeps the Windows window, which then shows nowhere).
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/platform/tests/host_commands_win32.h"

namespace test_display {

// The X window under the top-level window (of any process); 0 when it has none.
inline unsigned long DisplayWindowOf(HWND window) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetPropA(window, "__wine_x11_whole_window")));
}

// Destroys the window's X window from a client of the host's own (the
// display of the test's session); false when there is none or the client
// failed.
inline bool DestroyFromOutside(HWND window) {
  const unsigned long id = DisplayWindowOf(window);
  if (!id) return false;
  return host_commands::RunOnHost("set -e\n"
                                  "python3 - <<'END'\n"
                                  "import ctypes\n"
                                  "x = ctypes.CDLL('libX11.so.6')\n"
                                  "x.XOpenDisplay.restype = ctypes.c_void_p\n"
                                  "display = ctypes.c_void_p(x.XOpenDisplay(None))\n"
                                  "if not display.value: raise SystemExit('no display')\n"
                                  "x.XDestroyWindow(display, ctypes.c_ulong(" +
                                  std::to_string(id) +
                                  "))\n"
                                  "x.XSync(display, 0)\n"
                                  "END");
}

}  // namespace test_display
