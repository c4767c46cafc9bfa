/*
 * Checks the conversions between the wizard's list entries, typed texts and measured values and
 * the numbers they stand for. The tests are independent of each other: each feeds literal inputs,
 * mostly from a table of cases, to free functions and compares the results. Where a function takes
 * a bool, it picks a second, shorter numbering of the same list, so one selection number can mean
 * different values.
 */
#include <gtest/gtest.h>

#include <string>

#include "colorlib/spaces/spectral.h"
#include "wizard/monitor/vx_monitor_targets.h"

TEST(MonitorTargets, WhitePointAndGammaSelections) {
  // Selection 4 shows why the flag matters: it is 6500 K without it and 5000 K with it.
  struct Case { int32_t selection; bool lt; double kelvin; } kelvins[] = {
      {1, false, 5000}, {2, false, 5500}, {4, false, 6500}, {6, false, 7500}, {8, false, 5000},
      {2, true, 6500},  {3, true, 7500},  {4, true, 5000}};
  for (const Case& c : kelvins) EXPECT_EQ(VxKelvinForSelection(c.selection, c.lt), c.kelvin) << c.selection;
  // The way back takes the nearest entry, and a tie goes down: 5250 is midway between 5000 and
  // 5500 and gives 1, 5251 gives 2. More than 250 K above 7500 no entry fits and the result is 10.
  struct Back { double kelvin; bool lt; int32_t selection; } back[] = {
      {5250, false, 1}, {5251, false, 2}, {6500, false, 4}, {7750, false, 6}, {7751, false, 10},
      {6000, true, 1},  {6750, true, 2},  {7800, true, 10}};
  for (const Back& b : back) EXPECT_EQ(VxSelectionForKelvin(b.kelvin, b.lt), b.selection) << b.kelvin;
  EXPECT_DOUBLE_EQ(VxGammaForSelection(9, false), 1.8);
  EXPECT_DOUBLE_EQ(VxGammaForSelection(13, false), 2.2);
  EXPECT_DOUBLE_EQ(VxGammaForSelection(21, false), 3.0);
  // Entries 9 to 21 rise by 0.1 from 1.8, but 23 stands for 1.0. The two directions are not
  // inverse there: gamma 1.0 gives selection 0 below.
  EXPECT_DOUBLE_EQ(VxGammaForSelection(23, false), 1.0);
  EXPECT_DOUBLE_EQ(VxGammaForSelection(1, true), 1.8);
  EXPECT_DOUBLE_EQ(VxGammaForSelection(2, true), 2.2);
  EXPECT_EQ(VxSelectionForGamma(1.8, false), 9);
  EXPECT_EQ(VxSelectionForGamma(2.4, false), 15);
  EXPECT_EQ(VxSelectionForGamma(1.0, false), 0);
  EXPECT_EQ(VxSelectionForGamma(2.0, true), 1);
  EXPECT_EQ(VxSelectionForGamma(2.1, true), 2);
}

TEST(MonitorTargets, LuminanceEntries) {
  // Entries 3 to 9 stand for 80 to 140 in steps of 10. A value close to a step takes its entry
  // (119.6 counts as 120), while 125, between two steps, is custom and not rounded.
  struct Case { double luminance; int32_t entry; } cases[] = {
      {80, 3}, {100, 5}, {120, 7}, {119.6, 7}, {140, 9}, {125, kVxLuminanceCustom}, {70, kVxLuminanceCustom},
      {150, kVxLuminanceCustom}};
  for (const Case& c : cases) EXPECT_EQ(VxLuminanceEntryFor(c.luminance), c.entry) << c.luminance;
  EXPECT_EQ(VxLuminanceOfEntry(3), 80);
  EXPECT_EQ(VxLuminanceOfEntry(9), 140);
  EXPECT_EQ(VxLuminanceOfEntry(11), 0);
}

TEST(MonitorTargets, GammaEntryTextsReadAsNumbers) {
  EXPECT_DOUBLE_EQ(VxLeadingNumber("2.2 (recommended)"), 2.2);
  EXPECT_DOUBLE_EQ(VxLeadingNumber("  1.8"), 1.8);
  EXPECT_DOUBLE_EQ(VxLeadingNumber("native"), 0.0);
  EXPECT_DOUBLE_EQ(VxLeadingNumber(nullptr), 0.0);
}

TEST(MonitorTargets, CustomDialogValueRules) {
  struct Snap { int32_t slider, kelvin; } snaps[] = {{4049, 4000}, {4050, 4100}, {6500, 6500}, {9999, 10000}};
  for (const Snap& s : snaps) EXPECT_EQ(VxSnapKelvin(s.slider), s.kelvin) << s.slider;

  // A comma becomes a decimal point, further points and other characters are dropped: "6,5.3"
  // turns into "6." and then "6.53". The return value tells whether the text was altered.
  struct Filter { const char* text; const char* kept; bool changed; } filters[] = {
      {"6,5.3", "6.53", true}, {"0.3127", "0.3127", false}, {"0,33", "0.33", true}, {"a1b", "1", true}, {"", "", false}};
  for (const Filter& f : filters) {
    std::string kept;
    EXPECT_EQ(VxFilterNumberText(f.text, &kept), f.changed) << f.text;
    EXPECT_EQ(kept, f.kept) << f.text;
  }
  // The fraction is cut off, not rounded (120.9 shows 120), and the result is held within 50..250.
  struct Shown { double measured; int32_t shown; } shown[] = {{300, 250}, {30, 50}, {120.9, 120}, {250.5, 250}};
  for (const Shown& s : shown) EXPECT_EQ(VxMeasuredLuminanceShown(s.measured), s.shown) << s.measured;
}

TEST(MonitorTargets, WhiteTileCheckUsesMagnitudes) {
  // The limits themselves pass: L 90 with a 10 and b -10 is accepted, a 11 is not. The cases with
  // -30 would slip through a comparison that ignored the sign.
  struct Case { double lab[3]; QsaStatus status; } cases[] = {
      {{95, 0, 0}, kQsaOk},     {{90, 10, -10}, kQsaOk},      {{85, 0, 0}, kQsaCalibrationFailed},
      {{95, -30, 0}, kQsaCalibrationFailed}, {{95, 0, -30}, kQsaCalibrationFailed},
      {{95, 11, 0}, kQsaCalibrationFailed}};
  for (const Case& c : cases) EXPECT_EQ(VxCheckWhiteTile(c.lab), c.status) << c.lab[0] << " " << c.lab[1] << " " << c.lab[2];
}

TEST(MonitorTargets, AmbientIndicators) {
  EXPECT_DOUBLE_EQ(VxAmbientTemperatureIndicator(5000, 5000), 0.0);
  EXPECT_NEAR(VxAmbientTemperatureIndicator(6000, 5000), 0.6487, 1e-3);
  EXPECT_LT(VxAmbientTemperatureIndicator(3000, 5000), -1.0);  // the indicator clamps it
  EXPECT_DOUBLE_EQ(VxAmbientIlluminanceIndicator(55), 0.0);
  // The two sides have different scales: 50 below the neutral 55 gives -1, 100 above it gives 1.
  EXPECT_DOUBLE_EQ(VxAmbientIlluminanceIndicator(5), -1.0);
  EXPECT_DOUBLE_EQ(VxAmbientIlluminanceIndicator(155), 1.0);
}

TEST(MonitorTargets, CustomWhiteFromXy) {
  int32_t kelvin = 0;
  double white[3] = {};
  ASSERT_EQ(VxWhiteFromXy(0.3127, 0.3290, white, &kelvin), kQsaOk);
  EXPECT_NEAR(white[0], 95.05, 0.05);
  EXPECT_NEAR(white[1], 100.0, 1e-9);
  EXPECT_NEAR(white[2], 108.9, 0.05);
  EXPECT_NEAR(kelvin, 6500, 100);
  double daylight[3] = {};
  ASSERT_EQ(QsaDaylightWhitePoint(daylight, 5800), kQsaOk);
  // The fraction of a kelvin does not count, so 5800.7 still matches the daylight white of 5800,
  // whereas a shift of 0.01 in Z is enough to need the xy mode.
  EXPECT_FALSE(VxWhiteNeedsXyMode(5800.7, daylight));
  daylight[2] += 0.01;
  EXPECT_TRUE(VxWhiteNeedsXyMode(5800, daylight));
}
