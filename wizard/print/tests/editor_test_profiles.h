#pragma once
// Small profiles for the editor tests: a header of the wanted class and
// space with a description, an optional 'Pmtr' text, written to a file;
// and such a file cut off.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "framework/platform/tests/temp_names.h"

namespace editor_test {

inline QsaProfileLocation Location(const std::string& path) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  return location;
}

inline std::string WriteProfile(const std::string& name, const char* deviceClass, const char* space,
                                const char* parameters = nullptr, uint32_t version = 0x02100000) {
  const std::string path = temp_names::UniqueTempPath(name);
  QsaProfileLocation location = Location(path);
  QsaProfileRec* profile = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&profile, &location), kQsaOk);
  QsaICCDefaultHeader(&profile->header);
  profile->header.deviceClass = QsaStringToSignature(deviceClass);
  profile->header.colorSpace = QsaStringToSignature(space);
  profile->header.version = version;
  EXPECT_EQ(QsaICCSetDescription(profile, name.c_str()), kQsaOk);
  EXPECT_EQ(QsaICCSetTextTag(profile, QsaFourCC("cprt"), "No copyright"), kQsaOk);
  if (parameters) EXPECT_EQ(QsaICCSetTextTag(profile, QsaFourCC("Pmtr"), parameters), kQsaOk);
  EXPECT_EQ(QsaICCWriteProfile(profile, &location), kQsaOk);
  QsaICCFreeProfile(profile);
  return path;
}

// A printer profile written whole, then its first bytes (half of it when
// keep is 0) as the file of the name: a copy cut off.
inline std::string WriteCutProfile(const std::string& name, size_t keep = 0) {
  std::ifstream in(WriteProfile("whole_" + name, "prtr", "RGB "), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  const std::string path = temp_names::UniqueTempPath(name);
  std::ofstream(path, std::ios::binary) << whole.substr(0, keep ? keep : whole.size() / 2);
  return path;
}

}  // namespace editor_test
