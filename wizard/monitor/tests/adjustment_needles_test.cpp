// The adjustment pages' needles and the brightness page's position guess.
#include <gtest/gtest.h>

#include "wizard/core/vx_display_model.h"
#include "wizard/monitor/vx_adjustment_needles.h"

namespace {

// The needle has two sides: positive when white is too close to black, negative when black has
// dropped below the darkest reading. The last row falls by 28, which at the rate of the row before
// would give -0.1 x 27.5 = -2.75, so it checks the clamp at -1.
TEST(AdjustmentNeedles, Contrast) {
  struct Case { double white, darkest, black, needle; } cases[] = {
      {100.0, 2.0, 2.0, 0.0},   // plenty of contrast, black steady
      {1.0, 0.0, 0.5, 0.75},    // white hardly above black
      {1.0, 0.0, 2.5, 1.0},     // white below black: clamped
      {100.0, 8.0, 2.0, -0.55},  // black fell 6 below the darkest: -0.1 x 5.5
      {100.0, 30.0, 2.0, -1.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VxContrastNeedle(c.white, c.darkest, c.black), c.needle, 1e-12) << c.white << " " << c.black;
}

// The needle's sign alone steers the guess: below 0 moves it up, 0 or above moves it down, and the
// step is halved after the move until it reaches its floor.
TEST(AdjustmentNeedles, BrightnessGuessHalvesItsStepDownTo1_5625) {
  struct Case { double distance, needle; } cases[] = {{0.0, -1.0}, {0.125, -0.6}, {0.25, 0.0}, {0.5, 0.3}, {2.0, 1.0}};
  for (const Case& c : cases) EXPECT_NEAR(VxBrightnessNeedle(c.distance), c.needle, 1e-12) << c.distance;

  VxBrightnessGuess guess;
  VxAdvanceBrightnessGuess(-0.3, &guess);  // too dark: up by the first step
  EXPECT_FLOAT_EQ(guess.position, 50.0f);
  EXPECT_FLOAT_EQ(guess.step, 25.0f);
  VxAdvanceBrightnessGuess(0.0, &guess);  // exactly 0 moves down
  EXPECT_FLOAT_EQ(guess.position, 25.0f);
  // The second move left a step of 12.5, so these six moves add 12.5, 6.25, 3.125 and then 1.5625
  // three times, ending at 51.5625. The values listed are the steps left after each move.
  const float steps[] = {6.25f, 3.125f, 1.5625f, 1.5625f, 1.5625f, 1.5625f};
  for (float step : steps) {
    VxAdvanceBrightnessGuess(-1.0, &guess);
    EXPECT_FLOAT_EQ(guess.step, step);
  }
  EXPECT_FLOAT_EQ(guess.position, 25.0f + 12.5f + 6.25f + 3.125f + 1.5625f * 3);
  // Both moves would leave the control's range, 90 + 25 = 115 and 10 - 25 = -15, so the position
  // must stop at 100 and 0.
  VxBrightnessGuess top{90.0f, 25.0f}, bottom{10.0f, 25.0f};
  VxAdvanceBrightnessGuess(-1.0, &top);
  VxAdvanceBrightnessGuess(1.0, &bottom);
  EXPECT_FLOAT_EQ(top.position, 100.0f);
  EXPECT_FLOAT_EQ(bottom.position, 0.0f);
}

// Luminance matters to the indicator kind only without an LCD, where it adds one: 6 becomes 7, and
// 8 becomes 9 with presets. An LCD without presets gives 2 either way.
TEST(AdjustmentNeedles, LuminanceAndWhitePointKinds) {
  EXPECT_DOUBLE_EQ(VxLuminanceNeedle(140.0, 120.0), 1.0);  // full scale at 20 cd/m2
  EXPECT_DOUBLE_EQ(VxLuminanceNeedle(110.0, 120.0), -0.5);
  EXPECT_DOUBLE_EQ(VxLuminanceNeedle(120.0, 120.0), 0.0);
  struct Case { bool presets, lcd, luminance; int32_t kind; } kinds[] = {
      {false, true, false, 2}, {false, true, true, 2},  {false, false, false, 6}, {false, false, true, 7},
      {true, true, true, 3},   {true, false, false, 8}, {true, false, true, 9},
  };
  for (const Case& c : kinds) EXPECT_EQ(VxWhitePointIndicatorKind(c.presets, c.lcd, c.luminance), c.kind);
}

TEST(AdjustmentNeedles, WhitePointComparesChromaticityOrAbsoluteLight) {
  DisplayModel model{};
  BuildToneCurves(&model, 1.0, 1.0, 1.0);
  // The three primaries add up to the target below, Y being 21.26 + 71.52 + 7.22 = 100, so equal
  // amounts of each make exactly the target's colour.
  const double red[3] = {41.24, 21.26, 1.93}, green[3] = {35.76, 71.52, 11.92}, blue[3] = {18.05, 7.22, 95.05};
  ASSERT_EQ(SetPrimaries(&model, red, green, blue), kQsaOk);
  const double target[3] = {95.05, 100.0, 108.9};
  const double measured[3] = {95.05 * 1.5, 150.0, 108.9 * 1.5};  // the target's colour at 150 cd/m2
  VxWhitePointReading relative, absolute;
  ASSERT_EQ(VxReadWhitePoint(model, measured, target, false, 120.0, &relative), kQsaOk);
  // In absolute mode brightness counts too: the measured white is 1.5 of each primary and 120
  // cd/m2 needs 1.2, hence the same excess of 0.3 in all three channels.
  ASSERT_EQ(VxReadWhitePoint(model, measured, target, true, 120.0, &absolute), kQsaOk);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(relative.deviation[i], 0.0, 1e-6);  // the same chromaticity
    EXPECT_NEAR(absolute.deviation[i], 3.0, 0.01);  // 30 % too bright, x 0.1
  }
  EXPECT_NEAR(relative.measuredKelvin, 6500, 100);
  // The colour already matches, so no channel has to come down and the full 150 cd/m2 stays
  // reachable.
  EXPECT_NEAR(relative.reachableLuminance, 150.0, 1.0);
  EXPECT_EQ(VxReadWhitePoint(model, nullptr, target, false, 120.0, &relative), kQsaBadArgument);
}

}  // namespace
