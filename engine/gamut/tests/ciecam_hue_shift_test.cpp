// The hue part of the CIECAM02 mapping: the bump functions, the peak
// factors of device primaries and the mapped hue column.
#include "engine/gamut/ciecam_hue_shift.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CiecamHueShift, BumpFunctions) {
  const struct {
    double x, kernel;
  } kernel[] = {{0, 1}, {1, 0.25}, {-1, 0.25}, {1.5, 0.25 * 0.125}, {2, 0}, {3, 0}};
  for (const auto& c : kernel) EXPECT_NEAR(TsmBumpKernel(c.x), c.kernel, 1e-12) << c.x;
  EXPECT_NEAR(TsmBumpShift(1), -0.999 * 0.25 * std::atan(1.0), 1e-12);
  // The primary bump: its full height at the centre, bounded by both limits.
  EXPECT_NEAR(TsmPrimaryShift(0, 6, 4), 4, 1e-12);
  EXPECT_NEAR(TsmPrimaryShift(0, 3, 8), 3, 1e-12);
  EXPECT_EQ(TsmPrimaryShift(1, 0, 5), 0);
  EXPECT_EQ(TsmPrimaryShift(50, 5, 5), 0);
  // No width, no corner shift; neighbours at the same hue give none either.
  EXPECT_EQ(TsmCornerShift(30, 0, 31, 40, 40), 0);
  EXPECT_EQ(TsmCornerShift(30, 4, 31, 0, 0), 0);
  TsmCiecamParameters p;
  const struct {
    double J, factor;
  } factors[] = {{-5, 0}, {15, 0}, {27.5, 0.5}, {40, 1}, {62.5, 1.5}, {85, 2}, {120, 2}};
  for (const auto& c : factors) EXPECT_NEAR(TsmHueShiftLightnessFactor(p, c.J), c.factor, 1e-12) << c.J;
}

TsmHueTable FlatTable(double M) {
  TsmHueTable t;
  TsmHueTableInit(&t);
  for (double& m : t.M) m = M;
  return t;
}

TEST(CiecamHueShift, PeakFactorsAreCappedAndZeroWithoutAPeak) {
  const TsmHueTable device = FlatTable(50);
  TsmHuePrimaries pr{};
  const double M[6] = {50, 40, 51.2, 68, 200, 50.6};
  const double expected[6] = {0, 0, 1.2 / 60 / 0.03, 2, 2, 0.6 / 60 / 0.03};
  for (int i = 0; i < 6; ++i) {
    pr.device[i][0] = 50;
    pr.device[i][1] = M[i];
    pr.device[i][2] = 60.0 * i + 10;
  }
  TsmMeasurePrimaryPeaks(device, &pr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(pr.peakLeft[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(pr.peakRight[i], expected[i], 1e-9) << i;
  }
}

// Six primaries, all peaking, at the reference hues apart from the offsets.
TsmHuePrimaries Primaries(const double* offsets) {
  const double hues[6] = {33, 103, 141.8, 198, 255, 332};
  TsmHuePrimaries pr{};
  for (int i = 0; i < 6; ++i) {
    pr.reference[i][0] = pr.device[i][0] = 60;
    pr.reference[i][1] = pr.device[i][1] = 80;
    pr.reference[i][2] = hues[i];
    pr.device[i][2] = TsmWrap360(hues[i] + offsets[i]);
    pr.peakLeft[i] = pr.peakRight[i] = 1;
  }
  return pr;
}

double MaxShift(const TsmHueTable& t, double from, double to) {
  double largest = 0;
  for (int k = 0; k <= 3600; ++k) {
    const double x = 0.1 * k;
    if (x >= from && x <= to) largest = std::max(largest, std::fabs(TsmWrap180(t.hue[k] - x)));
  }
  return largest;
}

TEST(CiecamHueShift, PrimaryShiftCarriesTheReferenceTowardsTheDevice) {
  TsmCiecamParameters p;
  p.applyHueFlattening = 0;
  const struct {
    const char* what;
    double offsets[6];
    double atRed;  // shift at the reference red
    double bound;  // largest shift anywhere
  } cases[] = {
      {"device at the reference", {0, 0, 0, 0, 0, 0}, 0, 0},
      {"red 10 degrees on", {10, 0, 0, 0, 0, 0}, 10, 10},
      {"red 6 degrees back", {-6, 0, 0, 0, 0, 0}, -6, 6},
      {"blue alone gets no shift", {0, 0, 0, 0, 12, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    TsmHueTable t;
    TsmHueTableInit(&t);
    TsmBuildPrimaryHueShift(p, Primaries(c.offsets), &t);
    EXPECT_NEAR(TsmWrap180(TsmHueTableHue(t, 33) - 33), c.atRed, 0.05) << c.what;
    EXPECT_LE(MaxShift(t, 0, 360), c.bound + 1e-9) << c.what;
    for (int k = 1; k <= 3600; ++k) ASSERT_GT(t.hue[k], t.hue[k - 1]) << c.what << " " << k;  // order kept
  }
  // Without any lightness factor the widths and limits vanish.
  p.hueCorrectionFactor40 = p.hueCorrectionFactor85 = 0;
  const double offsets[6] = {10, -8, 6, 5, 0, -7};
  TsmHueTable t;
  TsmHueTableInit(&t);
  TsmBuildPrimaryHueShift(p, Primaries(offsets), &t);
  EXPECT_EQ(MaxShift(t, 0, 360), 0);
}

// Small differences are flattened: the device hue range near each primary
// maps onto the primary, smoothly and in order.
TEST(CiecamHueShift, FlatteningKeepsHueOrder) {
  TsmCiecamParameters p;
  const double offsets[6] = {2, -1.5, 1, 0.5, 0, -2};
  TsmHueTable t;
  TsmHueTableInit(&t);
  TsmBuildPrimaryHueShift(p, Primaries(offsets), &t);
  EXPECT_GT(MaxShift(t, 20, 45), 0.1);
  EXPECT_LE(MaxShift(t, 0, 360), 10);
  for (int k = 1; k <= 3600; ++k) ASSERT_GE(t.hue[k], t.hue[k - 1] - 1e-9) << k;
}

TEST(CiecamHueShift, CornerShiftNeedsACornerSet) {
  TsmCiecamParameters p;
  TsmHueTable t;
  TsmHueTableInit(&t);
  EXPECT_EQ(TsmBuildCornerHueShift(p, nullptr, &t), kQsaBadArgument);
}

}  // namespace
