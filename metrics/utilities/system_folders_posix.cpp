/*
 * Answers with fixed POSIX paths, except for the program path, which is read from the
 * /proc/self/exe link and is empty if that fails.
 */
#include "metrics/utilities/system_folders.h"

#include <filesystem>
#include <system_error>

namespace Norvane {
namespace Platform {

std::string ProgramFilePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string SystemFolder() { return "/etc"; }

std::string CurrentDrive() { return "/"; }

std::vector<std::string> AvailableDrives() { return {"/"}; }

}  // namespace Platform
}  // namespace Norvane
