#include <windows.h>

#include "framework/platform/multi_screen_handler.h"
#include "tools/load/calibration_loader.h"

KesaString::Utilities::String GetMonitorProfilePath(int32_t screen) {
  TMultiScreenHandler screens;
  HDC dc = screens.CreateScreenDC(screen);
  if (!dc) return {};
  char path[MAX_PATH] = {};
  DWORD size = sizeof path;
  const BOOL found = GetICMProfileA(dc, &size, path);
  DeleteDC(dc);
  return found ? KesaString::Utilities::String(path) : KesaString::Utilities::String();
}

void LoadAllCalibrations() {
  TMultiScreenHandler screens;
  LoadCalibrations(QsaGetScreenCount(), GetMonitorProfilePath);
}
