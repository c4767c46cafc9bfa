// The exports of Vxsweep.  Each call but the two text getters starts with
// empty texts, so the texts always hold the last call's lines.
#include "tools/sweep/driver_probe_win32.h"
#include "tools/sweep/usb_driver_cleaner_win32.h"

namespace {

DriverCleaner& FreshCleaner() {
  DriverCleaner& cleaner = GetDriverCleaner();
  cleaner.ClearTexts();
  return cleaner;
}

int Installed(const DriverNames& driver) {
  DriverCleaner& cleaner = FreshCleaner();
  return IsDriverInstalled(kScanTableHardwareId, driver, &cleaner.LogText()) ? 1 : 0;
}

}  // namespace

extern "C" {

int VXSW_IsOrvixIOConnected() {
  FreshCleaner();
  return AnyPathMentionsDevice(PresentUsbInterfacePaths(), kScanTableHardwareId) ? 1 : 0;
}

int VXSW_IsFTDIDriverInstalled() { return Installed(kFtdiDriver); }

int VXSW_CleanFTDI() { return CleanDriver(GetDriverCleaner(), kScanTableHardwareId, kFtdiDriver); }

int VXSW_IsThesyconDriverInstalled() { return Installed(kThesyconDriver); }

int VXSW_CleanThesycon() { return CleanDriver(GetDriverCleaner(), kScanTableHardwareId, kThesyconDriver); }

const char* VXSW_GetErrorText() { return GetDriverCleaner().ErrorText().Text(); }

const char* VXSW_GetLogText() { return GetDriverCleaner().LogText().Text(); }

}  // extern "C"
