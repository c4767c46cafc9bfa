#include "colorlib/icc/display_profile.h"

#include <windows.h>

#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/platform/color_management_api.h"
#include "framework/platform/multi_screen_handler.h"

namespace {

constexpr DWORD kPathSize = 1024;

QsaStatus ReadProfileValue(HKEY root, const char* key, char* path) {
  HKEY opened = nullptr;
  LONG result = RegOpenKeyExA(root, key, 0, KEY_READ, &opened);
  if (result != ERROR_SUCCESS) return QsaStatus(-result);
  char value[kPathSize] = {};
  DWORD size = kPathSize - 1, type = 0;
  result = RegQueryValueExA(opened, "Monitor Profile", nullptr, &type,
                            reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS) return QsaStatus(-result);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return kQsaNotFound;
  std::memcpy(path, value, kPathSize);
  return kQsaOk;
}

// The system's answer for a device context (the desktop's when dc is null).
QsaStatus SystemProfile(HDC dc, char* path) {
  HWND desktop = nullptr;
  if (!dc) {
    desktop = GetDesktopWindow();
    dc = GetWindowDC(desktop);
    if (!dc) return kQsaOleFailed;
  }
  char value[kPathSize] = {};
  DWORD size = kPathSize;
  BOOL ok = GetICMProfileA(dc, &size, value);
  QsaStatus status = QsaLastErrorStatus(ok != FALSE);
  if (desktop) ReleaseDC(desktop, dc);
  if (!status) std::memcpy(path, value, kPathSize);
  return status;
}

}  // namespace

QsaStatus QsaGetDisplayProfileFromRegistry(char* path) {
  if (ReadProfileValue(HKEY_CURRENT_USER, "Software\\Kesa\\Common", path) == kQsaOk) return kQsaOk;
  if (ReadProfileValue(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Color\\Monitor\\Monitor0", path) ==
      kQsaOk)
    return kQsaOk;
  std::strcpy(path, kQsaDefaultDisplayProfile);
  return kQsaNotFound;
}

QsaStatus QsaGetDisplayProfilePath(char* path, int screen) {
  if (!path) return kQsaBadArgument;
  TMultiScreenHandler screens;
  HDC dc = nullptr;
  if (screen != -1) {
    dc = screens.CreateScreenDC(screens.FindScreenByNumber(screen));
    if (!dc) return QsaGetDisplayProfileFromRegistry(path);  // no device context: 21201
  }
  QsaStatus status = SystemProfile(dc, path);
  if (dc) DeleteDC(dc);
  if (status == kQsaOk) return kQsaOk;
  return QsaGetDisplayProfileFromRegistry(path);
}

QsaStatus QsaGetColorDirectory(char* path, bool create) {
  if (!path) return kQsaBadArgument;
  QsaStatus status = QsaLoadColorManagementApi();
  if (status == kQsaOk) {
    DWORD size = kPathSize;
    if (QsaGetColorDirectoryRaw(nullptr, path, &size)) return kQsaOk;
  }
  UINT n = GetSystemDirectoryA(path, kPathSize);
  if (n == 0 || n + 7 > kPathSize) path[0] = 0;
  std::strcat(path, "\\Color");
  if (!create) return status;
  CreateDirectoryA(path, nullptr);  // an existing folder is no error
  return kQsaOk;
}
