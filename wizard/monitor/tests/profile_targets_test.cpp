/*
 * Imports monitor targets from display profiles and reads the results back from the wizard data. A
 * refused profile must yield a failure, its text number and unchanged targets; an accepted one
 * must set white point, luminance and gamma together.
 */
#include <gtest/gtest.h>

#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_profile_targets.h"
#include "wizard/print/tests/editor_test_profiles.h"

using editor_test::Location;
using editor_test::WriteProfile;

namespace {

// A row with kQsaOk as its status pins no exact code: the loop then asks just for some failure, as
// for the missing file.
struct Refused {
  std::string path;
  QsaStatus status;
  int32_t text;
};

}  // namespace

TEST(ProfileTargets, RefusedProfilesLeaveTheTargets) {
  // The printer profile does carry a temperature of 5500, so storing it before the class is
  // refused would show as a changed kelvin.
  const Refused cases[] = {
      {WriteProfile("printer.icc", "prtr", "RGB ", "Options = {\n\t.MntrTargetTemperature = \"5500\"\n}\n"),
       kQsaNotDisplayProfile, 90161},
      {ICC_PROFILES "/Gray.icc", kQsaNoConversion, 90160},  // a display profile, but grey
      {ICC_PROFILES "/sRGB.icc", -1, 90161},                 // no parameters tag
      {::testing::TempDir() + "missing.icc", kQsaOk, 90161},
  };
  for (const Refused& c : cases) {
    TVxMonitorWizardData data;
    const QsaProfileLocation location = Location(c.path);
    const QsaStatus status = VxImportTargetsFromProfile(&location, &data, kVxGammaNativeEntry);
    if (c.status != kQsaOk) EXPECT_EQ(status, c.status) << c.path;
    EXPECT_NE(status, kQsaOk) << c.path;
    EXPECT_EQ(VxImportFailureText(status), c.text) << c.path;
    EXPECT_EQ(data.whitePointSelection, 4) << c.path;
    EXPECT_EQ(data.kelvin, 6500) << c.path;
  }
  EXPECT_EQ(VxImportFailureText(kQsaCancelled), 0);
}

TEST(ProfileTargets, TargetsComeFromTheParametersTag) {
  const std::string temperature = WriteProfile(
      "temperature.icc", "mntr", "RGB ",
      "Options = {\n\t.MntrTargetTemperature = \"5500\"\n\t.MntrTargetLuminance = \"125.4\"\n"
      "\t.MntrTargetGamma = \"1.8\"\n}\n");
  TVxMonitorWizardData data;
  QsaProfileLocation location = Location(temperature);
  ASSERT_EQ(VxImportTargetsFromProfile(&location, &data, kVxGammaNativeEntry), kQsaOk);
  EXPECT_EQ(data.whitePointSelection, 2);
  EXPECT_EQ(data.kelvin, 5500);
  EXPECT_NEAR(data.whiteXYZ[1], 100.0, 1e-6);
  EXPECT_EQ(data.useTargetLuminance, 1);
  // 125.4 is kept as the whole number 125, which selects the custom luminance entry.
  EXPECT_EQ(data.targetLuminance, 125);
  EXPECT_EQ(VxLuminanceEntryFor(data.targetLuminance), kVxLuminanceCustom);
  EXPECT_EQ(data.useNativeGamma, 0);
  EXPECT_EQ(data.gammaSelection, 9);

  const std::string white = WriteProfile(
      "white.icc", "mntr", "RGB ",
      "Options = {\n\t.WhiteX = \"190.1\"\n\t.WhiteY = \"200\"\n\t.WhiteZ = \"217.8\"\n}\n");
  location = Location(white);
  // The data still holds the first import's luminance and gamma; a profile that names neither must
  // switch both off, not leave them standing.
  ASSERT_EQ(VxImportTargetsFromProfile(&location, &data, kVxGammaNativeEntry), kQsaOk);
  EXPECT_EQ(data.whitePointSelection, kVxWhiteCustom);
  // Scaled to Y = 100: 190.1 x 100 / 200 = 95.05.
  EXPECT_NEAR(data.whiteXYZ[0], 95.05, 1e-9);
  EXPECT_NEAR(data.whiteXYZ[1], 100.0, 1e-9);
  EXPECT_NEAR(data.kelvin, 6500, 150);
  EXPECT_EQ(data.useTargetLuminance, 0);
  EXPECT_EQ(data.useNativeGamma, 1);
  EXPECT_EQ(data.gammaSelection, kVxGammaNativeEntry);
}
