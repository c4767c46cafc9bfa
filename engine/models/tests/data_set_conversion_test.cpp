/*
 * Converts a set of RGB patches to Lab in place through a colour world built from a profile on
 * disk. The test compares four patches with known sRGB colours after checking that unsuitable
 * input is refused.
 */
#include "engine/models/data_set_conversion.h"

#include <gtest/gtest.h>

#include "engine/models/tests/synthetic_display.h"

namespace {

// Through the free sRGB profile that Debian installs.
TEST(DataSetConversion, RgbSetThroughAProfileBecomesLab) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", "/usr/share/color/icc/sRGB.icc");
  QsaColorWorld* world = QsaICCNewColorWorld();
  ASSERT_EQ(QsaICCInitColorWorldFromLocations(world, kQsaSigRGB, kQsaSigLab, 1, &location, nullptr), kQsaOk)
      << "scripts/setup.sh installs the package icc-profiles-free";
  DisplaySets sets = MakeDisplaySets({{255, 255, 255}, {255, 0, 0}, {0, 0, 0}, {128, 128, 128}}, 0, 1);
  // The measured set is not in the world's source space, RGB, so it is refused with 20704.
  EXPECT_EQ(QsaConvertDataSetThroughWorld(sets.cie.get(), world), 20704);
  EXPECT_EQ(QsaConvertDataSetThroughWorld(nullptr, world), 20003);
  ASSERT_EQ(QsaConvertDataSetThroughWorld(sets.device.get(), world), kQsaOk);
  // The conversion rewrites the set itself, so its colour space must change together with its
  // values.
  EXPECT_EQ(QsaMeasDataGetColorSpace(sets.device.get()), kQsaSigLab);
  const double expected[4][3] = {{100, 0, 0}, {54.29, 80.8, 69.89}, {0, 0, 0}, {53.6, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    double lab[10];
    QsaMeasDataGetPatch(sets.device.get(), i, lab);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(lab[c], expected[i][c], 1.5) << i << " " << c;
  }
  QsaICCDisposeColorWorld(world);
}

}  // namespace
