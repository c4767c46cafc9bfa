/*
 * Reduces a Windows version to one small code and keeps that code for the process. The platform
 * number selects the mapping, then major and minor select the code within it. IsNtFamilyWindows
 * works on the kept code.
 */
#include "monitorcontrol/precal/windows_version.h"

namespace {

int32_t NineXCode(const WindowsVersionInfo& v) {
  if (v.major != 4) return kWindowsVersionUnknown;
  if (v.minor == 0) return 5;
  // A service pack text of " A" gives 4 and an empty one gives 3.
  if (v.minor == 10) return v.servicePack[0] && v.servicePack[1] == 'A' ? 4 : 3;
  if (v.minor == 90) return 7;
  return kWindowsVersionUnknown;
}

int32_t NtCode(const WindowsVersionInfo& v) {
  if (v.major <= 4) return 0;
  if (v.major != 5) return kWindowsVersionUnknown;
  static const int32_t kByMinor[4] = {1, 2, 8, 9};
  return v.minor < 4 ? kByMinor[v.minor] : 10;
}

int32_t g_code = kWindowsVersionUnknown;

}  // namespace

int32_t WindowsVersionCodeOf(const WindowsVersionInfo& info) {
  switch (info.platform) {
    case 0: return 6;
    case 1: return NineXCode(info);
    case 2: return NtCode(info);
    default: return kWindowsVersionUnknown;
  }
}

int32_t GetWindowsVersionCode() {
  // The unknown code also means "not asked yet", so an unknown result is queried again on the next
  // call.
  if (g_code != kWindowsVersionUnknown) return g_code;
  WindowsVersionInfo info{};
  if (QueryWindowsVersion(&info)) g_code = WindowsVersionCodeOf(info);
  return g_code;
}

bool IsNtFamilyWindows() {
  const int32_t code = GetWindowsVersionCode();
  return code == 0 || code == 1 || code == 2 || code == 8 || code == 9 || code == 10;
}
