/*
 * Fills the process-wide screen list from the Win32 monitor enumeration and opens device contexts
 * for its entries. The first handler constructed runs the enumeration, whose callback adds one
 * entry per monitor; later handlers share that list. Lookups therefore need a handler to have
 * existed first.
 */
#include "framework/platform/multi_screen_handler.h"

#include "framework/platform/screen_dc_win32.h"

#include "framework/platform/color_management_api.h"

namespace {

bool enumerated = false;

BOOL CALLBACK QsaEnumScreensProc(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  if (!data) return TRUE;
  MONITORINFOEXA info{};
  info.cbSize = sizeof info;  // the extended record with the device name
  if (!QsaGetMonitorInfo(monitor, reinterpret_cast<LPMONITORINFO>(&info))) return FALSE;
  QsaScreenInfo screen;
  screen.bounds = {int16_t(info.rcMonitor.top), int16_t(info.rcMonitor.left),
                   int16_t(info.rcMonitor.bottom), int16_t(info.rcMonitor.right)};
  // The count before the append is the index the new entry gets: 0, then 1.
  screen.number = QsaGetScreenCount();
  screen.primary = (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
  screen.deviceName = KesaString::Utilities::String(info.szDevice);
  QsaAddScreenInfo(screen);
  return TRUE;
}

}  // namespace

TMultiScreenHandler::TMultiScreenHandler() {
  if (enumerated) return;
  QsaEnumDisplayMonitors(nullptr, nullptr, QsaEnumScreensProc, reinterpret_cast<LPARAM>(this));
  enumerated = true;
}

HDC TMultiScreenHandler::CreateScreenDC(int32_t n) const {
  const QsaScreenInfo* info = QsaGetScreenInfo(n);
  if (!info) return nullptr;
  return CreateDCA(info->deviceName.CStr(), nullptr, nullptr, nullptr);
}

// The temporary handler fills the list if none existed yet, so this works as a first call.
HDC QsaGetScreenDC(int32_t screen) { return TMultiScreenHandler().CreateScreenDC(screen); }
