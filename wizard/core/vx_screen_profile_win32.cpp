/*
 * Asks Windows for the colour profiles of one screen's device context and returns the first file
 * name, or an empty string without a context or a profile.
 */
#include "wizard/core/vx_screen_profile.h"

#include <windows.h>

#include <cstdio>

#include "framework/platform/multi_screen_handler.h"

namespace {

constexpr size_t kProfilePathSize = 261;  // 260 characters and the terminator

int CALLBACK TakeFirstProfile(LPSTR fileName, LPARAM found) {
  std::snprintf(reinterpret_cast<char*>(found), kProfilePathSize, "%s", fileName ? fileName : "");
  return 0;  // the first one is enough
}

}  // namespace

KesaString::Utilities::String GetScreenProfilePath(int32_t screen) {
  TMultiScreenHandler screens;
  HDC dc = screens.CreateScreenDC(screen);
  if (!dc) return {};
  // Zeroed, so the result is empty when the callback never runs.
  char path[kProfilePathSize] = {};
  EnumICMProfilesA(dc, TakeFirstProfile, reinterpret_cast<LPARAM>(path));
  DeleteDC(dc);
  return KesaString::Utilities::String(path);
}
