/*
 * Opens a device context through the screen list, takes the first profile enumerated for it and
 * deletes the context before returning the path.
 */
#include "framework/platform/screen_profile_path.h"

#include <windows.h>

#include "framework/platform/multi_screen_handler.h"
#include "framework/platform/screen_profile_win32.h"

KesaString::Utilities::String GetScreenProfilePath(int32_t screen) {
  TMultiScreenHandler screens;
  HDC dc = screens.CreateScreenDC(screen);
  if (!dc) return {};
  const std::string path = QsaFirstEnumeratedProfile(dc);
  DeleteDC(dc);
  return KesaString::Utilities::String(path.c_str());
}
