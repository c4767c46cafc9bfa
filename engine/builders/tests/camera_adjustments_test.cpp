// The camera tone adjustments on Lab colours.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/builders/camera_adjustments.h"

namespace {

// Each mode is set up at full strength and at half, then both curves are applied to the same
// colour. The lift must scale with the strength's size: if L* 50 rises to 58 at 100, it must reach
// 54 at -50, with a* unchanged.
TEST(CameraAdjustments, ToneCurvesLiftTheMiddleAndKeepTheEnds) {
  for (int mode : {kQsaCameraTonePush, kQsaCameraToneHighKey}) {
    QsaCameraCurve full{}, half{};
    ASSERT_EQ(QsaCameraToneSetup(&full, mode, 100), kQsaOk);
    ASSERT_EQ(QsaCameraToneSetup(&half, mode, -50), kQsaOk);  // the strength's size counts
    double lab[10] = {50, 10, -5}, halfLab[10] = {50, 10, -5};
    ASSERT_EQ(QsaCameraToneApply(lab, kQsaSigLab, &full), kQsaOk);
    ASSERT_EQ(QsaCameraToneApply(halfLab, kQsaSigLab, &half), kQsaOk);
    EXPECT_GT(lab[0], 55) << mode;
    EXPECT_NEAR(halfLab[0] - 50, (lab[0] - 50) / 2, 1e-9) << mode;
    EXPECT_NEAR(lab[1], 10, 1e-9);
    // L* 0 and 100 are fixed points even at full strength, so black and white stay put and nothing
    // leaves the range.
    for (double end : {0.0, 100.0}) {
      double edge[10] = {end, 0, 0};
      ASSERT_EQ(QsaCameraToneApply(edge, kQsaSigLab, &full), kQsaOk);
      EXPECT_NEAR(edge[0], end, 1e-9) << mode;
    }
  }
  // Mode 2 is neither of the two tone modes, so the setup must refuse it, though the strength is
  // valid.
  QsaCameraCurve curve{};
  EXPECT_EQ(QsaCameraToneSetup(&curve, 2, 100), kQsaBadArgument);
}

// One curve serves all the cases, since the strength that varies is passed at apply time. Its sign
// picks the direction: at 100, L* 75 goes to 76.5 and 25 to 23.5; at -100, 75 drops to 73.5.
TEST(CameraAdjustments, ContrastMovesLightnessAwayFromTheMiddle) {
  QsaCameraCurve curve{};
  ASSERT_EQ(QsaCameraContrastSetup(&curve, 100), kQsaOk);
  struct Case {
    double lightness, strength;
    int direction;  // of the change
  } cases[] = {{75, 100, 1}, {25, 100, -1}, {75, -100, -1}, {25, -100, 1}, {50, 100, 0}, {75, 0, 0}};
  for (const Case& c : cases) {
    double lab[10] = {c.lightness, 3, 4};
    ASSERT_EQ(QsaCameraContrastApply(lab, kQsaSigLab, &curve, c.strength), kQsaOk);
    const double change = lab[0] - c.lightness;
    // No change is due at the pivot, L* 50, whatever the strength, nor at strength 0.
    if (c.direction == 0) {
      EXPECT_NEAR(change, 0, 1e-9) << c.lightness << " " << c.strength;
    } else {
      EXPECT_NEAR(change, c.direction * 1.5, 1e-6) << c.lightness << " " << c.strength;  // 100 x 0.015 at mid-range
    }
  }
}

// The mode's sign is opposite to the change: with dark mode -1, L* 20 rises by 2.75 to 22.75, and
// with 1 it falls to 17.25. L* 42 stays put with both modes on.
TEST(CameraAdjustments, DarkEnhancementInsideItsRangesOnly) {
  QsaCameraDarkState state{};
  ASSERT_EQ(QsaCameraDarkSetup(&state), kQsaOk);
  struct Case {
    double lightness;
    int darkMode, lightMode;
    double change;
  } cases[] = {
      {20, -1, 0, 0.05 * 100 * 0.55},   // middle of the dark range, strength 50
      {20, 1, 0, -0.05 * 100 * 0.55},   // a positive mode lowers
      {42, -1, -1, 0},                  // between the ranges
      {65, -1, 0, 0},                   // light range switched off
      {65, 0, -1, 0.04 * 100 * 0.55},   // middle of the light range
  };
  for (const Case& c : cases) {
    double lab[10] = {c.lightness, 0, 0};
    ASSERT_EQ(QsaCameraDarkApply(lab, kQsaSigLab, &state, c.darkMode, c.lightMode, 50, 50), kQsaOk);
    EXPECT_NEAR(lab[0] - c.lightness, c.change, 1e-6) << c.lightness << " " << c.darkMode << " " << c.lightMode;
  }
}

// The strength of 20 fades in with chroma for saturated colours (none at 20, half at 40, full at
// 60) and the other way round for pastels.
TEST(CameraAdjustments, SaturationOfSaturatedOrPastelColours) {
  struct Case {
    double chroma;
    bool pastel;
    double factor;
  } cases[] = {{20, false, 1}, {40, false, 1.1}, {60, false, 1.2},
               {20, true, 1.2}, {40, true, 1.1}, {60, true, 1}};
  for (const Case& c : cases) {
    // 0.6 and 0.8 make a 3-4-5 triangle, so the chroma is exactly the case's: 40 gives a* 24 and
    // b* 32, and a factor of 1.1 must bring it to 44.
    double lab[10] = {50, c.chroma * 0.6, c.chroma * 0.8};
    ASSERT_EQ(QsaCameraSaturation(lab, kQsaSigLab, 20, c.pastel), kQsaOk);
    EXPECT_NEAR(std::hypot(lab[1], lab[2]), c.chroma * c.factor, 1e-6) << c.chroma << " " << c.pastel;
    EXPECT_NEAR(lab[0], 50, 1e-9);
  }
  // Strength 0 must return XYZ input bit for bit, hence the exact comparison; a round trip through
  // Lab could leave rounding errors.
  double xyz[10] = {20, 30, 40}, before[3] = {20, 30, 40};
  ASSERT_EQ(QsaCameraSaturation(xyz, kQsaSigXYZ, 0, false), kQsaOk);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(xyz[c], before[c]);
}

}  // namespace
