/*
 * Checks the settings in both directions: what the luminance list shows for given wizard data, and
 * what choosing a luminance or gamma entry writes back. The steps of a choosing test share one
 * TVxMonitorWizardData, so later expectations rest on earlier choices.
 */
#include <gtest/gtest.h>

#include "wizard/monitor/vx_calib_settings.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

TEST(CalibSettings, LuminanceListShowsTheTarget) {
  // 139.6 is shown rounded, as 140 on entry 9. 125 takes the custom entry with its text 90155, but
  // with use 0 the list shows none and still carries 125.
  struct Case { int32_t use; double luminance; int32_t entry, text, value; } cases[] = {
      {1, 125, kVxLuminanceCustom, 90155, 125}, {1, 120, 7, 90154, 120}, {1, 80, 3, 90154, 80},
      {0, 125, kVxLuminanceNone, 90154, 125},   {1, 139.6, 9, 90154, 140}};
  for (const Case& c : cases) {
    TVxMonitorWizardData data;
    data.useTargetLuminance = c.use;
    data.targetLuminance = c.luminance;
    const VxLuminanceShown shown = VxShowLuminance(data);
    EXPECT_EQ(shown.entry, c.entry) << c.luminance;
    EXPECT_EQ(shown.customText, c.text) << c.luminance;
    EXPECT_EQ(shown.value, c.value) << c.luminance;
  }
}

TEST(CalibSettings, ChoosingLuminanceEntries) {
  TVxMonitorWizardData data;
  EXPECT_TRUE(VxChooseLuminanceEntry(&data, 7));
  EXPECT_EQ(data.useTargetLuminance, 1);
  EXPECT_EQ(data.targetLuminance, 120);
  EXPECT_TRUE(VxChooseLuminanceEntry(&data, 2));
  EXPECT_EQ(data.useTargetLuminance, 0);
  EXPECT_FALSE(VxChooseLuminanceEntry(&data, kVxLuminanceCustom));
  // Neither dropping the target nor the refused custom entry touches the stored 120.
  EXPECT_EQ(data.targetLuminance, 120);
}

TEST(CalibSettings, GammaEntries) {
  TVxMonitorWizardData data;
  VxChooseGammaEntry(&data, 9, "1.8", kVxGammaNativeEntry);
  EXPECT_EQ(data.useNativeGamma, 0);
  EXPECT_DOUBLE_EQ(data.gamma, 1.8);
  // The number is taken from the front of the text; the remark after it must not disturb the 2.2.
  VxChooseGammaEntry(&data, 13, "2.2 (recommended)", kVxGammaNativeEntry);
  EXPECT_DOUBLE_EQ(data.gamma, 2.2);
  VxChooseGammaEntry(&data, 22, "", kVxGammaNativeEntry);  // the separator
  EXPECT_EQ(data.useNativeGamma, 1);
  VxChooseGammaEntry(&data, kVxGammaNativeEntry, "native", kVxGammaNativeEntry);
  EXPECT_EQ(data.useNativeGamma, 1);
  // Going native leaves the last number chosen in place.
  EXPECT_DOUBLE_EQ(data.gamma, 2.2);

  // Native gamma with a white point that is not native: back to 2.2.
  data.whitePointSelection = 4;
  VxSettleGammaAtSetUp(&data, kVxGammaNativeEntry);
  EXPECT_EQ(data.gammaSelection, kVxGammaEntry22);
  EXPECT_EQ(data.useNativeGamma, 0);
  data.useNativeGamma = 1;
  data.whitePointSelection = kVxWhiteNative;
  VxSettleGammaAtSetUp(&data, kVxGammaNativeEntry);
  EXPECT_EQ(data.gammaSelection, kVxGammaNativeEntry);
  EXPECT_EQ(data.useNativeGamma, 1);

  TVxMonitorWizardData lt;
  lt.isDisplayLt = 1;
  // Here the native entry is passed as 0, so entry 2 counts as an ordinary number.
  VxChooseGammaEntry(&lt, 2, "2.2", 0);
  EXPECT_EQ(lt.useNativeGamma, 0);
  EXPECT_DOUBLE_EQ(lt.gamma, 2.2);
}
