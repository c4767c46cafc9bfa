/*
 * Closes the system folder's path with a backslash so names append directly.
 */
#include "tools/sweep/windows_folder_win32.h"

#include "metrics/utilities/system_folders.h"

std::string WindowsFolder() {
  std::string folder = Norvane::Platform::SystemFolder();
  // Empty stays empty, as back() needs a character; "C:\" gains no second backslash.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}
