#pragma once
// The input profile a wizard's calculation left in its engine handle,
// written to a file that lcms2 must then open as an RGB input profile.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>

#include "colorlib/icc/profile_file.h"
#include "engine/api/tsmcore.h"
#include "wizard/print/tests/editor_test_profiles.h"

namespace editor_test {

inline void SaveInputProfile(TsmHandle* handle, const std::string& path) {
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(TSMGetProfileRef(handle, &profile), kQsaOk);
  const QsaProfileLocation location = Location(path);
  ASSERT_EQ(QsaICCWriteProfile(profile, &location), kQsaOk);
  cmsHPROFILE saved = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(cmsGetDeviceClass(saved), cmsSigInputClass);
  EXPECT_EQ(cmsGetColorSpace(saved), cmsSigRgbData);
  cmsCloseProfile(saved);
}

}  // namespace editor_test
