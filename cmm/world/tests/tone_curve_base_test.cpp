// Tone-curve base curves taken from a profile's neutral axis.
#include <gtest/gtest.h>

#include <cmath>

#include "cmm/world/tests/hand_profiles.h"
#include "cmm/world/tone_curve_base.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

TEST(ToneCurveBase, DisplayGreyRampRunsFromBlackToWhite) {
  HandProfile display("mntr", "RGB ", "XYZ ");
  AddMatrixTags(display, TagBytes().Curve({0x0233}));
  toneCurveSet set{};
  // Channel -1 fills the base of all three channels, as the loop below checks.
  ASSERT_EQ(QsaToneCurveBaseFromProfile(display.p, &set, -1), 0);
  EXPECT_EQ(set.space, kQsaSigRGB);
  EXPECT_EQ(set.mode, kQsaToneCurveLinear);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(set.base[i][0], 0, 0.1);
    EXPECT_NEAR(set.base[i][99], 100, 0.1);
    // Entry i of the 100 stands for lightness i * 100 / 99, so entry 50 is L* 50.5. That gives y
    // of about 0.188, and undoing the 2.19921875 gamma gives a device value near 46.8.
    const double y = QsaYFromLightness(50 * 100.0 / 99) / 100;
    EXPECT_NEAR(set.base[i][50], 100 * std::pow(y, 1 / 2.19921875), 0.3) << i;
    // The control points lie on the base: the set reproduces the grey axis.
    EXPECT_NEAR(set.Evaluate(50 * 100.0 / 99, i), set.base[i][50], 1e-9);
  }
  toneCurveSet one{};
  // Naming one channel fills that base alone, with the same values as the full run; base 0 keeps
  // the zero from the initialiser.
  ASSERT_EQ(QsaToneCurveBaseFromProfile(display.p, &one, 1), 0);
  EXPECT_NEAR(one.base[1][50], set.base[1][50], 1e-12);
  EXPECT_EQ(one.base[0][50], 0);
}

TEST(ToneCurveBase, FailuresCarryTheWorldsStatus) {
  HandProfile unknown("xxxx", "RGB ", "XYZ ");
  toneCurveSet set{};
  EXPECT_EQ(QsaToneCurveBaseFromProfile(unknown.p, &set, -1), kQsaUnknownProfileClass);
  HandProfile display("mntr", "RGB ", "XYZ ");
  AddMatrixTags(display, TagBytes().Curve({0x0233}));
  // The profile is usable here, so the refusal comes from channel 3, one past the last index.
  EXPECT_EQ(QsaToneCurveBaseFromProfile(display.p, &set, 3), kQsaBadArgument);
  EXPECT_EQ(QsaToneCurveBaseFromProfile(nullptr, &set, 0), kQsaBadArgument);
}

}  // namespace
