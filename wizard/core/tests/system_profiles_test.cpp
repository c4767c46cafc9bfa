// The system's colour management under Wine: a profile installed over one
// of the same name is found by its name afterwards, a failed install
// leaves the old one in place, and the association name is the file name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/platform/color_folder.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/vx_profile_install.h"
#include "wizard/core/vx_system_profiles.h"

namespace {

std::string ColorFolder() {
  char folder[kQsaPathSize] = {};
  EXPECT_EQ(QsaGetColorDirectory(folder, true), kQsaOk);
  return folder;
}

std::string TempPath(const char* name) {
  char folder[MAX_PATH + 1] = {};
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + name;
}

}  // namespace

TEST(SystemProfiles, ReplacingAnInstalledProfileOfTheSameName) {
  const std::string installed = ColorFolder() + "\\WizardReplace.icm";
  const std::string exported = TempPath("WizardReplace.icm");
  QsaDeleteFile(installed.c_str());
  wizard_test::WriteDisplayProfile(exported, "Old");
  ASSERT_EQ(QsaInstallSystemProfile(exported.c_str()), 1);
  EXPECT_EQ(wizard_test::ProfileDescription(installed), "Old");
  EXPECT_EQ(QsaInstallSystemProfile(exported.c_str()), 0);  // the system never installs over a file

  // A failed install (the export copy is gone) leaves the old profile.
  QsaDeleteFile(exported.c_str());
  EXPECT_EQ(VxReplaceSystemProfile(exported.c_str(), ColorFolder().c_str(), nullptr), 0);
  EXPECT_EQ(wizard_test::ProfileDescription(installed), "Old");
  EXPECT_FALSE(QsaFileExists((installed + ".previous").c_str()));

  wizard_test::WriteDisplayProfile(exported, "New");
  char path[kQsaPathSize] = {};
  ASSERT_EQ(VxReplaceSystemProfile(exported.c_str(), ColorFolder().c_str(), path), 1);
  EXPECT_STREQ(path, installed.c_str());
  EXPECT_EQ(wizard_test::ProfileDescription(installed), "New");
  EXPECT_TRUE(QsaFileExists(exported.c_str()));  // uninstalling never reaches the export copy
  EXPECT_FALSE(QsaFileExists((installed + ".previous").c_str()));
  EXPECT_TRUE(wizard_test::ListedBySystem("WizardReplace.icm"));

  EXPECT_EQ(QsaUninstallSystemProfile(installed.c_str()), 1);
  EXPECT_FALSE(QsaFileExists(installed.c_str()));
  EXPECT_FALSE(wizard_test::ListedBySystem("WizardReplace.icm"));
  QsaDeleteFile(exported.c_str());
}

TEST(SystemProfiles, ScreenOutsideTheListHasNoMonitorAndNoAssociation) {
  EXPECT_EQ(QsaGetMonitorDeviceId(KesaString::Utilities::String("")).Length(), 0u);
  EXPECT_EQ(QsaAssociateProfileWithScreen("C:\\nowhere\\Missing.icm", 99), 0);
  EXPECT_EQ(QsaAssociateProfileWithDevice("Missing.icm", "No such printer"), 0);
}
