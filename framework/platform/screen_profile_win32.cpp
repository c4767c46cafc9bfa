#include "framework/platform/screen_profile_win32.h"

#include <algorithm>
#include <vector>

#include "framework/core/platform_services.h"
#include "framework/platform/screen_dc_win32.h"

namespace {

QsaStatus ProfileOf(HDC dc, char* path, uint32_t size) {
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
  ReleaseDC(desktop, dc);
  return status;
}
