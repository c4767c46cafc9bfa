/*
 * Finds the ICC profile path for the desktop or for one screen. QsaGetDisplayProfilePath asks the
 * platform layer first and turns to the registry only when that fails; there the per-user key
 * comes before the machine-wide one. When neither gives a string, the default path is filled in
 * and kQsaNotFound returned, so path holds something usable even then.
 */
#include "colorlib/icc/display_profile.h"

#include <windows.h>

#include <cstring>

#include "framework/platform/multi_screen_handler.h"
#include "framework/platform/screen_profile_win32.h"

namespace {

constexpr DWORD kPathSize = 1024;

QsaStatus ReadProfileValue(HKEY root, const char* key, char* path) {
  HKEY opened = nullptr;
  LONG result = RegOpenKeyExA(root, key, 0, KEY_READ, &opened);
  if (result != ERROR_SUCCESS) return QsaStatus(-result);
  char value[kPathSize] = {};
  // The size leaves out the last byte of the zeroed buffer, so a value stored without a terminator
  // still ends in one.
  DWORD size = kPathSize - 1, type = 0;
  result = RegQueryValueExA(opened, "Monitor Profile", nullptr, &type,
                            reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS) return QsaStatus(-result);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return kQsaNotFound;
  // Copies all 1024 bytes, however short the string, so the caller's buffer must be that large.
  std::memcpy(path, value, kPathSize);
  return kQsaOk;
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
  const QsaStatus status =
      screen == -1 ? QsaGetDesktopProfile(path, kPathSize)
                   : QsaGetScreenProfile(TMultiScreenHandler().FindScreenByNumber(screen), path, kPathSize);
  if (status == kQsaOk) return kQsaOk;
  return QsaGetDisplayProfileFromRegistry(path);
}
