/*
 * Composes folder paths from environment variables into caller buffers and creates folders on
 * disk. The application-data getters form a chain: BuildDataFilePath calls GetDataFolder, which
 * calls GetOutputFolder, which calls GetMakerAppDataFolder, so asking for a data file path also
 * creates its folder. The calibration resources folder is composed but not created.
 */
#include "monitorcontrol/precal/vxtune_folders.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"

namespace {

// The terminator needs a byte too, so 259 characters is the longest text that fits; a longer one
// leaves the buffer untouched.
bool CopyOut(const std::string& text, char* buffer) {
  if (text.size() >= kVxtunePathSize) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

std::string WithSeparator(std::string folder) {
  const std::string separator = QsaGetPathSeparator();
  if (folder.empty() || folder.back() != separator[0]) folder += separator;
  return folder;
}

}  // namespace

bool CreateFolderPath(const char* path) {
  std::string folder = path ? path : "";
  const char separator = QsaGetPathSeparator()[0];
  // With the trailing separator left on, the cut below would find the folder itself instead of its
  // parent.
  if (!folder.empty() && folder.back() == separator) folder.pop_back();
  if (folder.empty() || QsaFileExists(folder.c_str())) return true;
  const size_t cut = folder.find_last_of(separator);
  // Parents come first; their result is dropped because the last line judges the folder itself.
  if (cut != std::string::npos && cut > 0) CreateFolderPath(folder.substr(0, cut).c_str());
  return QsaCreateDirectory(folder.c_str()) == kQsaOk || QsaFileExists(folder.c_str());
}

bool GetMakerAppDataFolder(char* buffer) {
  const char* appData = std::getenv("APPDATA");
  const std::string folder = WithSeparator(WithSeparator(appData ? appData : "") + "Norvane");
  return CopyOut(folder, buffer) && CreateFolderPath(buffer);
}

bool GetOutputFolder(char* buffer) { return GetMakerAppDataFolder(buffer); }

bool GetDataFolder(char* buffer) { return GetOutputFolder(buffer) && CreateFolderPath(buffer); }

bool BuildDataFilePath(const char* name, char* buffer) {
  char folder[kVxtunePathSize];
  return GetDataFolder(folder) && CopyOut(std::string(folder) + name, buffer);
}

bool GetCalibrationResourcesFolder(char* buffer) {
  const char* resources = std::getenv("CALIBRATION_RESOURCES");
  return resources && CopyOut(WithSeparator(resources), buffer);
}
