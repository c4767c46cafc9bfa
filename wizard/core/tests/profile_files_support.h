#pragma once
// Small profile files for the tests: one written with a creator, a date a
// whole number of years away from today and a description, and the
// description read back, the 'vcgt' read back; under Windows whether the system's profile list
// names an installed profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <icm.h>

#include <initializer_list>

#include "wizard/core/vx_system_profiles.h"
#endif

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_vcgt.h"
#include "framework/core/platform_services.h"
#include "framework/platform/paths.h"
#include "framework/platform/video_lut.h"

namespace wizard_test {

inline void WriteDisplayProfile(const std::string& path, const char* description, uint32_t creator = 0,
                                int years = 0) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, &location), kQsaOk);
  QsaICCDefaultHeader(&profile->header);
  profile->header.deviceClass = 0x6D6E7472;  // 'mntr'
  profile->header.creator = creator;
  QsaDateTime now{};
  QsaGetCurrentDateTime(&now);
  profile->header.date[0] = uint16_t(now.year + years);
  profile->header.date[1] = uint16_t(now.month);
  profile->header.date[2] = uint16_t(now.day);
  ASSERT_EQ(QsaICCSetDescription(profile, description), kQsaOk);
  ASSERT_EQ(QsaICCWriteProfile(profile, &location), kQsaOk);
  QsaICCFreeProfile(profile);
}

// Empty when the file does not open as a profile.
inline std::string ProfileDescription(const std::string& path) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return "";
  char text[256] = {};
  QsaICCGetDescription(profile, text);
  QsaICCFreeProfile(profile);
  return text;
}

// The profile's 'vcgt' as 256 entries per channel; false without one.
inline bool ReadVcgt(const std::string& path, QsaVideoLut* table) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return false;
  QsaICCLoadAllTags(profile);
  const uint32_t vcgt = 0x76636774;
  const void* tag = QsaICCGetTagData(profile, vcgt);
  const bool read = tag && QsaParseVcgtTable(tag, QsaICCGetTagSize(profile, vcgt), table) == kQsaOk;
  QsaICCFreeProfile(profile);
  return read;
}

#ifdef _WIN32
inline bool ListedBySystem(const char* name) {
  ENUMTYPEA filter{};
  filter.dwSize = sizeof filter;
  filter.dwVersion = ENUM_TYPE_VERSION;
  DWORD size = 0, count = 0;
  EnumColorProfilesA(nullptr, &filter, nullptr, &size, &count);
  std::vector<char> buffer(size + 2);
  if (!EnumColorProfilesA(nullptr, &filter, reinterpret_cast<BYTE*>(buffer.data()), &size, &count)) return false;
  for (const char* listed = buffer.data(); *listed; listed += std::strlen(listed) + 1)
    if (std::strcmp(QsaGetFileName(listed), name) == 0) return true;
  return false;
}

// The file names of the profiles associated with the monitors.  Wine keeps
// them as the values of this key, in name order, and takes the first as the
// screen's profile: other tests and programs may have associated theirs
// before or beside a test's.
inline std::vector<std::string> ScreenProfiles() {
  std::vector<std::string> found;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\ICM\\mntr", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return found;
  char name[MAX_PATH];
  for (DWORD i = 0, size = sizeof name; RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                                         ERROR_SUCCESS;
       ++i, size = sizeof name)
    found.push_back(name);
  RegCloseKey(key);
  return found;
}

// Takes the named profiles' associations with the screen back: the Wine
// prefix keeps them from one test run to the next, and the screen's
// profile is the first one associated.
inline void DisassociateFromScreen(std::initializer_list<const char*> names, int32_t screen = 0) {
  for (const char* name : names) QsaDisassociateProfileFromScreen(name, screen);
}
#endif

}  // namespace wizard_test
