/*
 * Connects profile files with devices by way of the Windows colour functions. Calls that take a
 * screen index first turn it into a display device name and then into a monitor device id, which
 * is the key for both the colour associations and the EDID lookup. No state is kept here between
 * calls, and a missing library or function ends as an ordinary failure.
 */
#include "wizard/core/vx_system_profiles.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "framework/platform/color_management_api.h"
#include "framework/platform/multi_screen_handler.h"
#include "framework/platform/screen_profile_win32.h"
#include "monitorcontrol/ddc/edid.h"
#include "monitorcontrol/ddc/registry_edid.h"

namespace {

// Calls the named function of the library loaded for this call only; 0
// when the library or the function is missing.
template <typename F, typename... Args>
int32_t CallByName(const char* library, const char* name, Args... args) {
  HMODULE module = LoadLibraryA(library);
  if (!module) return 0;
  auto function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  const int32_t result = function && function(args...) ? 1 : 0;
  // The result is already reduced to 1 or 0 here, so nothing returned refers to the library after
  // it is released.
  FreeLibrary(module);
  return result;
}

using AssociateFunction = BOOL(WINAPI*)(PCSTR, PCSTR, PCSTR);
using DisassociateFunction = AssociateFunction;
using EnumDevicesFunction = BOOL(WINAPI*)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);

KesaString::Utilities::String MonitorOfScreen(int32_t screen) {
  TMultiScreenHandler screens;
  KesaString::Utilities::String device;
  screens.GetScreenName(&device, screen);
  return QsaGetMonitorDeviceId(device);
}

// The file name of the profile the system answers for the screen; empty
// when it answers none.
std::string AnsweredProfileName(int32_t screen) {
  char path[MAX_PATH + 1] = {};
  return QsaGetScreenProfile(screen, path, sizeof path) == kQsaOk ? QsaProfileFileName(path) : "";
}

}  // namespace

KesaString::Utilities::String QsaGetMonitorDeviceId(const KesaString::Utilities::String& displayDevice) {
  if (displayDevice.Length() == 0) return {};
  DISPLAY_DEVICEA record{};
  // EnumDisplayDevicesA requires the size to be filled in before the call. Device number 0 asks
  // for the first monitor, and flags of 0 leave DeviceID as the plug and play id instead of an
  // interface name.
  record.cb = sizeof record;  // 424 bytes
  if (!CallByName<EnumDevicesFunction>("USER32", "EnumDisplayDevicesA", displayDevice.CStr(), DWORD(0), &record,
                                       DWORD(0)))
    return {};
  return KesaString::Utilities::String(record.DeviceID);
}

int32_t QsaScreenReportsDigitalPanel(int32_t screen) {
  const KesaString::Utilities::String monitor = MonitorOfScreen(screen);
  uint8_t block[kEdidBlockSize] = {};
  EdidInfo info{};
  // The block is parsed only after a successful read; an empty monitor id skips the registry
  // altogether.
  if (monitor.Length() == 0 || !ReadMonitorEdidFromRegistry(monitor.CStr(), block)) return 0;
  return ParseEdid(block, &info) == kEdidParsed && info.digitalInput ? 1 : 0;
}

int32_t QsaInstallSystemProfile(const char* path) {
  QsaLoadColorManagementApi();
  const auto install = QsaColorManagement().installColorProfile;
  return install && install(nullptr, path) ? 1 : 0;
}

int32_t QsaUninstallSystemProfile(const char* installedPath) {
  QsaLoadColorManagementApi();
  const auto uninstall = QsaColorManagement().uninstallColorProfile;
  return uninstall && uninstall(nullptr, installedPath, TRUE) ? 1 : 0;
}

int32_t QsaAssociateProfileWithDevice(const char* path, const char* device) {
  return CallByName<AssociateFunction>("mscms", "AssociateColorProfileWithDeviceA", LPCSTR(nullptr), path, device);
}

int32_t QsaAssociateProfileWithScreen(const char* path, int32_t screen) {
  const KesaString::Utilities::String monitor = MonitorOfScreen(screen);
  // Only the file name goes to the system, so "C:\work\a.icm" is associated as "a.icm"; the
  // profile must therefore be installed already.
  return QsaAssociateProfileWithDevice(QsaProfileFileName(path), monitor.CStr());
}

int32_t QsaDisassociateProfileFromScreen(const char* name, int32_t screen) {
  const KesaString::Utilities::String monitor = MonitorOfScreen(screen);
  return CallByName<DisassociateFunction>("mscms", "DisassociateColorProfileFromDeviceA", LPCSTR(nullptr), name,
                                          monitor.CStr());
}

int32_t QsaTakeBackOtherScreenProfiles(const char* keptName, int32_t screen) {
  // Bounds the loop in case the system keeps answering a profile whose removal it reports as
  // successful.
  constexpr int32_t kMostAssociations = 64;
  int32_t taken = 0;
  for (; taken < kMostAssociations; ++taken) {
    // Asked anew in each round, because a removal brings up the next profile. With b.icm and c.icm
    // answered before the kept a.icm, two rounds remove them, the third stops, and the result is
    // 2. The comparison ignores case, as Windows file names do.
    const std::string answered = AnsweredProfileName(screen);
    if (answered.empty() || _stricmp(answered.c_str(), keptName) == 0) break;
    if (!QsaDisassociateProfileFromScreen(answered.c_str(), screen)) break;  // the system's default
  }
  return taken;
}
