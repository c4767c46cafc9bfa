// The well-known places of the platform that folder handles can name.
#pragma once

#include <string>
#include <vector>

namespace Norvane {
namespace Platform {

// Full path of the running program.
std::string ProgramFilePath();
// The system's own folder (the Windows folder on Windows).
std::string SystemFolder();
// The drive of the current directory ("C:" on Windows, "/" elsewhere).
std::string CurrentDrive();
// The drives present, without probing or changing the current drive
// (B: to Z: on Windows; the root elsewhere).
std::vector<std::string> AvailableDrives();

}  // namespace Platform
}  // namespace Norvane
