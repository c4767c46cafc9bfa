/*
 * Installs an exported profile in the system colour folder, ties it to a screen and makes the
 * names and messages around that. VxReplaceSystemProfile moves an old file aside, installs, then
 * removes or restores the old one. QsaInstallProfileForScreen builds on it and goes on to the
 * association only after a successful install. The remaining functions work on file names and
 * message text.
 */
#include "wizard/core/vx_profile_install.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/core/string_tables.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"
#include "wizard/core/vx_text_layout.h"

namespace {

bool HasProfileExtension(const char* name) {
  const size_t length = std::strlen(name);
  // Shorter names cannot hold the extension, and the pointer below would start before the string.
  if (length < 4) return false;
  const char* extension = name + length - 4;
  return QsaEqualStringsIgnoreCase(extension, ".ICC") || QsaEqualStringsIgnoreCase(extension, ".ICM");
}

}  // namespace

const char* QsaProfileFileName(const char* path) {
  const char* cut = std::strrchr(path, '\\');
  return cut ? cut + 1 : path;
}

namespace {

// 0, with the failure's status where it is wanted.
int32_t Failed(QsaStatus status, QsaStatus* failure) {
  if (failure) *failure = status;
  return 0;
}

}  // namespace

int32_t VxReplaceSystemProfile(const char* exportPath, const char* colorFolder, char* installedPath,
                               const TVxSystemProfileOps& ops, QsaStatus* failure) {
  char installed[kQsaPathSize];
  // The installed path is worked out here and not reported by ops.install, so colorFolder must be
  // the folder that install writes to.
  QsaStatus status = QsaAppendPathComponent(installed, colorFolder, QsaGetFileName(exportPath));
  if (status == kQsaOk) status = QsaCheckPathLength(installed);
  if (status != kQsaOk) return Failed(status, failure);
  const bool hadOld = QsaFileExists(installed);
  const std::string aside = hadOld ? QsaSideFilePath(installed) : std::string();
  // Without a side name nothing is moved, and the old profile stays in place.
  if (hadOld) status = aside.empty() ? kQsaOpenFailed : QsaMoveFile(installed, aside.c_str());
  if (status != kQsaOk) return Failed(status, failure);
  if (!ops.install(exportPath)) {
    // Read at once, because the file calls below may replace the system's last error.
    status = QsaLastErrorStatus(false);  // the system's copy: a full disk, say
    // What the failed install left under the name (a copy cut off) goes.
    if (QsaFileExists(installed)) QsaDeleteFile(installed);
    if (hadOld) QsaMoveFile(aside.c_str(), installed);
    return Failed(status, failure);
  }
  // The new profile is in place by now, so a failed removal of the old one does not change the
  // result; deleting the file is the fallback.
  if (hadOld && !ops.uninstall(aside.c_str())) QsaDeleteFile(aside.c_str());
  if (installedPath) std::snprintf(installedPath, kQsaPathSize, "%s", installed);
  return 1;
}

// The new profile is associated before the screen's earlier profiles are
// taken back (so that the new one is the profile the system answers for
// it): an association that fails leaves the screen with what it had.
int32_t QsaInstallProfileForScreen(const char* exportPath, int32_t screen, QsaStatus* failure) {
  char colorFolder[kQsaPathSize] = {}, installed[kQsaPathSize] = {};
  QsaGetColorDirectory(colorFolder, true);
  if (!VxReplaceSystemProfile(exportPath, colorFolder, installed, {}, failure)) return 0;
  if (!QsaAssociateProfileWithScreen(installed, screen)) return 0;
  QsaTakeBackOtherScreenProfiles(QsaProfileFileName(installed), screen);
  return 1;
}

void VxProfileFileName(const char* typed, char* name) {
  // Four bytes short of the full size, so ".ICC" still fits after the longest safe name.
  char safe[kQsaPathSize - 4];
  QsaSafeFileName(typed, safe, sizeof safe);
  std::snprintf(name, kQsaPathSize, "%s%s", safe, HasProfileExtension(safe) ? "" : ".ICC");
}

void VxProfileDescription(const char* name, char* description, int size) {
  // "Proof.icc" has 9 characters, less 4 leaves 5, so "Proof" is printed.
  const int length = int(std::strlen(name)) - (HasProfileExtension(name) ? 4 : 0);
  std::snprintf(description, size, "%.*s", length, name);
}

std::string VxSavedProfileText(int32_t stringId, const char* path, const std::string& device,
                               const std::function<bool(const std::string& text)>& fits) {
  char folder[kQsaPathSize] = {};
  QsaGetShownFolderOfPath(path, folder);
  const auto compose = [&](const std::string& name, const std::string& shownFolder) {
    return QsaFillInString(QsaGetString(stringId), {name, shownFolder, device});
  };
  const std::string name = QsaGetFileName(path);
  return fits ? VxFitFileText(name, folder, compose, fits) : compose(name, folder);
}
