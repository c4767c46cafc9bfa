#pragma once
// Putting an exported profile into the system colour folder so that a
// profile of the same name already installed survives every failure: the
// old file is set aside under a name as long as its own
// (QsaSideFilePath), the new one installed under the final name, and only
// after that succeeded the old one is uninstalled by its installed path; a
// failed install leaves nothing of the new one and puts the old file back.
#include <cstdint>
#include <functional>
#include <string>

#include "framework/core/status.h"
#include "wizard/core/vx_system_profiles.h"

// The system operations, replaceable by tests.
struct TVxSystemProfileOps {
  int32_t (*install)(const char* path) = QsaInstallSystemProfile;
  int32_t (*uninstall)(const char* installedPath) = QsaUninstallSystemProfile;
};

// Installs the exported file, whose file name is the installed name, into
// the colour folder; installedPath (kQsaPathSize bytes, may be null)
// receives the installed file's path.  1 on success; else failure (may be
// null) receives the system's status of the step that failed (a full disk,
// a path too long), 21001 when it gave none.
int32_t VxReplaceSystemProfile(const char* exportPath, const char* colorFolder, char* installedPath,
                               const TVxSystemProfileOps& ops = {}, QsaStatus* failure = nullptr);

// Replaces the installed profile of the exported file's name and
// associates it with the screen's monitor; 1 only when both succeeded,
// else failure (may be null) as above.
int32_t QsaInstallProfileForScreen(const char* exportPath, int32_t screen, QsaStatus* failure = nullptr);

// The safe file name of the name typed for a profile (QsaSafeFileName:
// never a folder part) with ".ICC" appended unless it ends in ".ICC" or
// ".ICM" (any case), into a buffer of kQsaPathSize bytes.
void VxProfileFileName(const char* typed, char* name);
// The name without a trailing ".ICC" or ".ICM" (any case): the description.
void VxProfileDescription(const char* name, char* description, int size);
// Where a profile went: the string with "%1" the saved file's name, "%2"
// the folder of its path and "%3" the device.  With fits, as a control
// that takes only the texts fits accepts shows it whole (VxFitFileText: a
// long folder, and a name too long even without it, shortened in the
// middle).
std::string VxSavedProfileText(int32_t stringId, const char* path, const std::string& device = "",
                               const std::function<bool(const std::string& text)>& fits = nullptr);
