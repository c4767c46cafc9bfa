/*
 * Asks Windows for the program path, system folder and drives; the paths are empty if a call
 * fails.
 */
#include "metrics/utilities/system_folders.h"

#include <windows.h>

#include <direct.h>

namespace Norvane {
namespace Platform {

std::string ProgramFilePath() {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // A path that doesn't fit gives an empty text, not a truncated one.
  return std::string(buffer, length < sizeof buffer ? length : 0);
}

std::string SystemFolder() {
  char buffer[MAX_PATH * 4];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  return std::string(buffer, length < sizeof buffer ? length : 0);
}

std::string CurrentDrive() {
  const int drive = _getdrive();
  if (drive < 1 || drive > 26) return std::string();
  // _getdrive counts from 1, so 3 gives "C:".
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":";
}

std::vector<std::string> AvailableDrives() {
  const DWORD present = GetLogicalDrives();
  std::vector<std::string> drives;
  for (int number = 1; number < 26; ++number) {  // A: is never listed
    // Bit 0 stands for A:, so a mask of 0x0C gives "C:" and "D:".
    if (present & (1u << number)) drives.push_back(std::string(1, static_cast<char>('A' + number)) + ":");
  }
  return drives;
}

}  // namespace Platform
}  // namespace Norvane
