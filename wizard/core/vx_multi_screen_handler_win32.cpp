/*
 * Finds a window's screen by asking Windows for the nearest monitor and looking its device name up
 * in the screen list.
 */
#include <cstring>

#include "framework/platform/color_management_api.h"
#include "wizard/core/vx_multi_screen_handler.h"

int32_t TVxMultiScreenHandler::GetScreenIndexOfWindow(HWND window) const {
  if (!window) return 0;
  HMONITOR monitor = QsaMonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXA info{};
  // Windows tells by cbSize that the larger structure with szDevice is wanted.
  info.cbSize = sizeof info;
  if (!monitor || !QsaGetMonitorInfo(monitor, reinterpret_cast<LPMONITORINFO>(&info))) return 0;
  return FindScreenByName(info.szDevice);
}
