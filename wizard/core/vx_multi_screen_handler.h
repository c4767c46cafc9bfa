#pragma once
// The wizard's screen list with a current screen, taken from the
// preference "CurrentScreen" of the main object.
#include <cstdint>

#include "framework/platform/multi_screen_handler.h"

#ifdef _WIN32
struct HWND__;  // what a Win32 HWND points to
#endif

class TVxMultiScreenHandler : public TMultiScreenHandler {
 public:
  // Builds the screen list and takes the current screen from the
  // preferences (default 0); an index outside the list becomes 0 and is
  // written back.
  TVxMultiScreenHandler();

  int32_t GetCurrentScreen() const { return currentScreen_; }
#ifdef _WIN32
  // Index in the screen list of the monitor nearest to the window; 0 for a
  // null window or when the monitor cannot be read.
  int32_t GetScreenIndexOfWindow(HWND__* window) const;
#endif

 private:
  int32_t currentScreen_ = 0;
};
