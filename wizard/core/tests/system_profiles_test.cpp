// The system's colour management under Wine: a profile installed over one
// of the same name is found by its name afterwards, a failed install
// leaves the old one in place, and the association name is the file name.
#include <windows.h>

#include <gtest/gtest.h>
#include <icm.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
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

// A small display profile with the description.
void WriteProfile(const std::string& path, const char* description) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, &location), kQsaOk);
  QsaICCDefaultHeader(&profile->header);
  profile->header.deviceClass = 0x6D6E7472;  // 'mntr'
  ASSERT_EQ(QsaICCSetDescription(profile, description), kQsaOk);
  ASSERT_EQ(QsaICCWriteProfile(profile, &location), kQsaOk);
  QsaICCFreeProfile(profile);
}

std::string Description(const std::string& path) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return "";
  char text[256] = {};
  QsaICCGetDescription(profile, text);
  QsaICCFreeProfile(profile);
  return text;
}

// The names that the system's profile enumeration lists.
std::vector<std::string> ListedProfiles() {
  ENUMTYPEA filter{};
  filter.dwSize = sizeof filter;
  filter.dwVersion = ENUM_TYPE_VERSION;
  DWORD size = 0, count = 0;
  EnumColorProfilesA(nullptr, &filter, nullptr, &size, &count);
  std::vector<char> buffer(size + 2);
  std::vector<std::string> names;
  if (!EnumColorProfilesA(nullptr, &filter, reinterpret_cast<BYTE*>(buffer.data()), &size, &count)) return names;
  for (const char* name = buffer.data(); *name; name += std::strlen(name) + 1) names.push_back(QsaGetFileName(name));
  return names;
}

bool Listed(const char* name) {
  for (const std::string& listed : ListedProfiles())
    if (listed == name) return true;
  return false;
}

}  // namespace

TEST(SystemProfiles, ReplacingAnInstalledProfileOfTheSameName) {
  const std::string installed = ColorFolder() + "\\WizardReplace.icm";
  const std::string exported = TempPath("WizardReplace.icm");
  QsaDeleteFile(installed.c_str());
  WriteProfile(exported, "Old");
  ASSERT_EQ(QsaInstallSystemProfile(exported.c_str()), 1);
  EXPECT_EQ(Description(installed), "Old");
  EXPECT_EQ(QsaInstallSystemProfile(exported.c_str()), 0);  // the system never installs over a file

  // A failed install (the export copy is gone) leaves the old profile.
  QsaDeleteFile(exported.c_str());
  EXPECT_EQ(VxReplaceSystemProfile(exported.c_str(), ColorFolder().c_str(), nullptr), 0);
  EXPECT_EQ(Description(installed), "Old");
  EXPECT_FALSE(QsaFileExists((installed + ".previous").c_str()));

  WriteProfile(exported, "New");
  char path[kQsaPathSize] = {};
  ASSERT_EQ(VxReplaceSystemProfile(exported.c_str(), ColorFolder().c_str(), path), 1);
  EXPECT_STREQ(path, installed.c_str());
  EXPECT_EQ(Description(installed), "New");
  EXPECT_TRUE(QsaFileExists(exported.c_str()));  // uninstalling never reaches the export copy
  EXPECT_FALSE(QsaFileExists((installed + ".previous").c_str()));
  EXPECT_TRUE(Listed("WizardReplace.icm"));

  EXPECT_EQ(QsaUninstallSystemProfile(installed.c_str()), 1);
  EXPECT_FALSE(QsaFileExists(installed.c_str()));
  EXPECT_FALSE(Listed("WizardReplace.icm"));
  QsaDeleteFile(exported.c_str());
}

TEST(SystemProfiles, ScreenOutsideTheListHasNoMonitorAndNoAssociation) {
  EXPECT_EQ(QsaGetMonitorDeviceId(KesaString::Utilities::String("")).Length(), 0u);
  EXPECT_EQ(QsaAssociateProfileWithScreen("C:\\nowhere\\Missing.icm", 99), 0);
  EXPECT_EQ(QsaAssociateProfileWithDevice("Missing.icm", "No such printer"), 0);
}
