/*
 * Asks Windows for the colour profile of a screen or the desktop by way of a device context. The
 * two status functions obtain a context, let ProfileOf query it and give it back.
 * QsaFirstEnumeratedProfile works on the caller's context and leaves it open.
 */
#include "framework/platform/screen_profile_win32.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/core/platform_services.h"
#include "framework/platform/screen_dc_win32.h"

namespace {

constexpr size_t kProfilePathSize = 261;  // 260 characters and the terminator

int CALLBACK TakeFirstProfile(LPSTR fileName, LPARAM found) {
  std::snprintf(reinterpret_cast<char*>(found), kProfilePathSize, "%s", fileName ? fileName : "");
  return 0;  // the first one is enough
}

QsaStatus ProfileOf(HDC dc, char* path, uint32_t size) {
  // The query writes to a scratch buffer, so path stays untouched on failure; on success all size
  // bytes are copied.
  std::vector<char> value(size);
  DWORD length = size;
  const QsaStatus status = QsaLastErrorStatus(GetICMProfileA(dc, &length, value.data()) != FALSE);
  if (status == kQsaOk) std::copy(value.begin(), value.end(), path);
  return status;
}

}  // namespace

QsaStatus QsaGetScreenProfile(int32_t screen, char* path, uint32_t size) {
  HDC dc = QsaGetScreenDC(screen);
  if (!dc) return kQsaOleFailed;
  const QsaStatus status = ProfileOf(dc, path, size);
  DeleteDC(dc);
  return status;
}

QsaStatus QsaGetDesktopProfile(char* path, uint32_t size) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetWindowDC(desktop);
  if (!dc) return kQsaOleFailed;
  const QsaStatus status = ProfileOf(dc, path, size);
  // A context from GetWindowDC is released, not deleted like a created one.
  ReleaseDC(desktop, dc);
  return status;
}

std::string QsaFirstEnumeratedProfile(HDC dc) {
  char path[kProfilePathSize] = {};
  EnumICMProfilesA(dc, TakeFirstProfile, reinterpret_cast<LPARAM>(path));
  return path;
}
