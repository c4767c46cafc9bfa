#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "framework/core/system_services.h"
#include "framework/platform/color_management_api.h"
#include "framework/platform/screen_profile_win32.h"
#include "validator/platform.h"

namespace Platform {

std::string TemporaryFolder() {
  char folder[256] = {};
  return QsaGetTempPath(folder) == kQsaOk ? folder : std::string();
}

std::string HandOverFolder() { return TemporaryFolder(); }

// The roaming application data as the shell names it, not created here.
std::string ApplicationDataFolder() {
  char folder[MAX_PATH] = {};
  return SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) ? folder
                                                                                                  : std::string();
}

// The display device of the monitor nearest to the window, asked for its
// profiles through a device context of its own.
std::string WindowProfilePath(uintptr_t nativeWindow) {
  if (nativeWindow == 0) return std::string();
  const HMONITOR monitor = QsaMonitorFromWindow(reinterpret_cast<HWND>(nativeWindow), MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXA info{};
  info.cbSize = sizeof info;
  if (!monitor || !QsaGetMonitorInfo(monitor, reinterpret_cast<LPMONITORINFO>(&info))) return std::string();
  HDC dc = CreateDCA(info.szDevice, nullptr, nullptr, nullptr);
  if (!dc) return std::string();
  const std::string path = QsaFirstEnumeratedProfile(dc);
  DeleteDC(dc);
  return path;
}

std::string AssociatedProgram(const std::string& file, const std::string& folder) {
  char program[MAX_PATH] = {};
  const auto found = reinterpret_cast<INT_PTR>(FindExecutableA(file.c_str(), folder.c_str(), program));
  return found > 32 ? program : std::string();
}

}  // namespace Platform
