/*
 * Supplies the Windows side of the loader: a lookup from screen index to profile path, run over
 * all counted screens. A failed query gives an empty path, which LoadCalibrations skips.
 */
#include <windows.h>

#include "framework/platform/multi_screen_handler.h"
#include "framework/platform/screen_profile_win32.h"
#include "tools/load/calibration_loader.h"

KesaString::Utilities::String GetMonitorProfilePath(int32_t screen) {
  char path[MAX_PATH] = {};
  if (QsaGetScreenProfile(screen, path, sizeof path) != kQsaOk) return {};
  return KesaString::Utilities::String(path);
}

void LoadAllCalibrations() {
  TMultiScreenHandler screens;  // enumerates the screens before they are counted
  LoadCalibrations(QsaGetScreenCount(), GetMonitorProfilePath);
}
