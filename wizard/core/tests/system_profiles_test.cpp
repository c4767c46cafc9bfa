// The system's colour management under Wine: a profile installed over one
// of the same name is found by its name afterwards, a failed install
// leaves the old one in place, and the association name is the file name.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// The name an installed profile is set aside under while its successor is
// installed: its own with the last character replaced.
std::string Aside(const std::string& installed) { return installed.substr(0, installed.size() - 1) + "~"; }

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
  EXPECT_FALSE(QsaFileExists(Aside(installed).c_str()));

  wizard_test::WriteDisplayProfile(exported, "New");
  char path[kQsaPathSize] = {};
  ASSERT_EQ(VxReplaceSystemProfile(exported.c_str(), ColorFolder().c_str(), path), 1);
  EXPECT_STREQ(path, installed.c_str());
  EXPECT_EQ(wizard_test::ProfileDescription(installed), "New");
  EXPECT_TRUE(QsaFileExists(exported.c_str()));  // uninstalling never reaches the export copy
  EXPECT_FALSE(QsaFileExists(Aside(installed).c_str()));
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

namespace {

// The file name of the profile the system answers for the desktop's screen.
std::string AnsweredName() {
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  char path[MAX_PATH + 1] = {};
  DWORD length = MAX_PATH;
  const BOOL answered = GetICMProfileA(dc, &length, path);
  DeleteDC(dc);
  return answered ? QsaProfileFileName(path) : "";
}

}  // namespace

// A profile installed for the screen is the one the system answers for it,
// also where the system answers the first by name of several associated
// ones: the screen's earlier profile is taken back (and stays installed).
TEST(SystemProfiles, TheProfileInstalledForTheScreenIsTheOneItAnswers) {
  const char *earlier = "Aaa Earlier Screen.icm", *later = "Zzz Later Screen.icm";
  wizard_test::DisassociateFromScreen({earlier, later});
  for (const char* name : {earlier, later}) QsaDeleteFile((ColorFolder() + "\\" + name).c_str());
  const std::string first = TempPath(earlier), second = TempPath(later);
  wizard_test::WriteDisplayProfile(first, "Earlier");
  wizard_test::WriteDisplayProfile(second, "Later");
  ASSERT_EQ(QsaInstallProfileForScreen(first.c_str(), 0), 1);
  ASSERT_EQ(AnsweredName(), earlier);
  ASSERT_EQ(QsaInstallProfileForScreen(second.c_str(), 0), 1);
  EXPECT_EQ(AnsweredName(), later);
  const std::vector<std::string> associated = wizard_test::ScreenProfiles();
  EXPECT_EQ(std::count(associated.begin(), associated.end(), earlier), 0);
  EXPECT_TRUE(QsaFileExists((ColorFolder() + "\\" + earlier).c_str()));
  // A file the system installs but cannot associate (no profile) leaves
  // the screen with the profile it had.
  const char* broken = "Aaa Broken Screen.icm";
  const std::string third = TempPath(broken);
  const char kNotAProfile[] = "not a profile";
  ASSERT_EQ(QsaSaveBytesWhole(third.c_str(), kNotAProfile, sizeof kNotAProfile - 1), kQsaOk);
  EXPECT_EQ(QsaInstallProfileForScreen(third.c_str(), 0), 0);
  EXPECT_EQ(AnsweredName(), later);
  wizard_test::DisassociateFromScreen({earlier, later, broken});
  for (const char* name : {earlier, later, broken}) QsaUninstallSystemProfile((ColorFolder() + "\\" + name).c_str());
  for (const std::string& path : {first, second, third}) QsaDeleteFile(path.c_str());
}
