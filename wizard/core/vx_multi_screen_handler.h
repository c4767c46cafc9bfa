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
  // Makes screen i current and stores it; 0 and no change outside the list.
  int32_t SelectScreen(int32_t i);
  // The rectangle of the size centred on the screen (-1: the current one);
  // a screen outside the list counts as an empty rectangle at 0, 0.
  QsaRect CenterRect(int32_t width, int32_t height, int32_t screen) const;
  // Selects the first screen of the device name; nothing when none has it.
  void SelectScreenOfDevice(const char* deviceName);
#ifdef _WIN32
  // Index in the screen list of the monitor nearest to the window; 0 for a
  // null window or when the monitor cannot be read.
  int32_t GetScreenIndexOfWindow(HWND__* window) const;
#endif

 private:
  int32_t currentScreen_ = 0;
};

// The main object's preferences; null without a main object.
struct QsaPropertyTree;
QsaPropertyTree* VxGetPreferences();

// The preferences of the written profiles: the ICC header's version
// (0x2400000 or 0x4100000, default 0x2400000) and the monitor profile
// size (0 or 3, default 0).
constexpr int32_t kVxIccVersion2 = 0x2400000;
constexpr int32_t kVxIccVersion4 = 0x4100000;
int32_t VxGetICCProfileVersion();
int32_t VxGetMonitorProfileSize();
