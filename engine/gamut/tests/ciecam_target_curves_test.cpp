// The target cusp of the CIECAM02 mapping: smoothing fits, the lightness
// correction, the colourfulness curves and the inverse hue curve.
#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/ciecam_target_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(CiecamTargetCurves, SmoothFitKeepsSmoothDataAndTamesRoughData) {
  // Both curves hold 3601 samples 0.1 degree apart, so index 3600 is hue 360, the same hue as
  // index 0. The sine changes by at most about 0.087 per degree, well under the 0.65 limit; the
  // square wave jumps by 4 within one step, which is 40 per degree.
  std::vector<double> smooth(3601), rough(3601);
  for (int k = 0; k < 3601; ++k) {
    smooth[k] = 50 + 5 * std::sin(2 * kQsaPi * k / 3600.0);
    rough[k] = (k / 300) % 2 ? 62 : 58;
  }
  rough[3600] = rough[0];
  smoothingSpline1D curve;
  // Starting at -1 shows that the fit itself writes the 0 expected for data that needs no
  // smoothing.
  double lambda = -1;
  ASSERT_EQ(TsmFitSmoothPeriodic(smooth.data(), 3601, 0.1, 0.65, 1, &curve, &lambda), kQsaOk);
  EXPECT_EQ(lambda, 0);
  EXPECT_NEAR(curve.EvaluateClamped(90), 55, 1e-6);
  EXPECT_DOUBLE_EQ(curve.InputRange(), 360);
  ASSERT_EQ(TsmFitSmoothPeriodic(rough.data(), 3601, 0.1, 0.65, 1, &curve, &lambda), kQsaOk);
  EXPECT_GT(lambda, 0);
  double steepest = 0;
  for (double h = 0; h < 360; h += 0.05)
    steepest = std::max(steepest, std::fabs(curve.EvaluateClamped(h + 0.05) - curve.EvaluateClamped(h)) / 0.05);
  EXPECT_LT(steepest, 0.65 * 1.05);
}

// Each row is lightness, colourfulness and hue in degrees, in rising hue order. Device and
// reference start out equal, so a lightness correction comes from changing device values alone.
TsmHuePrimaries ReferencePrimaries() {
  const double ref[6][3] = {{53, 105, 33}, {95, 67, 103}, {70, 90, 141.8}, {78, 70, 198}, {25, 80, 255}, {60, 86, 332}};
  TsmHuePrimaries pr{};
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 3; ++c) pr.reference[i][c] = pr.device[i][c] = ref[i][c];
  return pr;
}

// The hue entries stay as TsmHueTableInit leaves them, which the inverse hue test takes to be the
// identity.
TsmHueTable Table(double J, double M) {
  TsmHueTable t;
  TsmHueTableInit(&t);
  for (double& v : t.J) v = J;
  for (double& v : t.M) v = M;
  return t;
}

double Correction(const TsmHueTable& target, const TsmHueTable& reference, double h) {
  return TsmHueTableJ(target, h) - TsmHueTableJ(reference, h);
}

TEST(CiecamTargetCurves, PrimaryLightnessCorrection) {
  const TsmHueTable reference = Table(60, 80);
  TsmCiecamParameters p;
  TsmHuePrimaries pr = ReferencePrimaries();
  for (auto& d : pr.device) d[0] += 30;
  // No room for a correction: the reference cusp stands.
  p.maxLightnessCorrection = p.minLightnessCorrection = 0;
  TsmHueTable target = Table(0, 0);
  ASSERT_EQ(TsmPrimaryLightnessCorrection(p, pr, reference, &target), kQsaOk);
  for (int k = 0; k <= 3600; ++k) ASSERT_DOUBLE_EQ(target.J[k], reference.J[k]) << k;
  // A dark device red counts as "MinPrimaryLuminance"; red's bound is 0.4 x 40.
  p = TsmCiecamParameters();
  pr = ReferencePrimaries();
  for (double J : {10.0, 25.0}) {
    // Against the reference lightness 53 these are shifts of -43 and -28. Both go beyond the bound
    // of 16, so both end at -16, which takes the table from 60 to 44 at hue 33.
    pr.device[0][0] = J;
    ASSERT_EQ(TsmPrimaryLightnessCorrection(p, pr, reference, &target), kQsaOk);
    EXPECT_NEAR(Correction(target, reference, 33), -16, 1e-9) << J;
  }
  // Blue up by 40 and magenta down by 16 are pulled together to the rate.
  p.maxLightnessCorrectionRate = 0.3;
  pr = ReferencePrimaries();
  pr.device[4][0] += 40;
  pr.device[5][0] -= 16;
  ASSERT_EQ(TsmPrimaryLightnessCorrection(p, pr, reference, &target), kQsaOk);
  const double halfWidths[6] = {4, 3, 5, 3, 5.1, 5};
  for (int i = 0; i < 6; ++i) {
    const int j = (i + 1) % 6;
    // The rate applies to the hue left between two primaries after taking off a half width at
    // each. For blue and magenta that is 77 - 5.1 - 5 = 66.9 degrees, so their corrections may
    // differ by about 20, not by the 56 asked for. The pair from 332 to 33 wraps to 61 degrees.
    const double gap = std::fabs(TsmWrap180(pr.reference[j][2] - pr.reference[i][2])) - halfWidths[i] - halfWidths[j];
    const double step = std::fabs(Correction(target, reference, pr.reference[j][2]) -
                                  Correction(target, reference, pr.reference[i][2]));
    EXPECT_LE(step, 0.3 * 1.001 * gap + 1e-9) << i;
  }
  // Rules out meeting the rate by dropping every correction to zero.
  EXPECT_GT(Correction(target, reference, 255), 5);
}

// Without primaries peaking on both sides the target colourfulness is the
// smoothed device cusp; a peaking primary raises it at its hue.
TEST(CiecamTargetCurves, ColourfulnessFollowsTheDeviceCuspAndThePeaks) {
  TsmHueTable device = Table(60, 0);
  for (int k = 0; k <= 3601; ++k) device.M[k] = 60 + 10 * std::cos(2 * kQsaPi * k / 3600.0);
  TsmHuePrimaries pr = ReferencePrimaries();
  TsmHueTable target = Table(0, 0);
  smoothingSpline1D deviceCurve;
  splineLookupTable1D upper;
  ASSERT_EQ(TsmBuildColourfulnessCurves(device, pr, &target, &deviceCurve, &upper), kQsaOk);
  for (int k = 0; k <= 3600; k += 7) ASSERT_NEAR(target.M[k], deviceCurve.EvaluateClamped(0.1 * k), 1e-6) << k;
  // The device cusp at hue 33 is about 68.4, so reaching 105 there has to come from the peak.
  pr.peakLeft[0] = pr.peakRight[0] = 1;  // red at M 105 stands out
  ASSERT_EQ(TsmBuildColourfulnessCurves(device, pr, &target, &deviceCurve, &upper), kQsaOk);
  EXPECT_NEAR(TsmHueTableM(target, 33), 105, 0.5);
}

TEST(CiecamTargetCurves, InverseHueCurveUndoesTheMappedHue) {
  TsmHueTable identity = Table(0, 0);
  splineLookupTable1D inverse;
  ASSERT_EQ(TsmBuildInverseHueCurve(identity, &inverse), kQsaOk);
  for (double y = 0; y <= 360; y += 0.37) ASSERT_NEAR(inverse.EvaluateClamped(y), y, 0.01) << y;
  TsmHueTable shifted = Table(0, 0);
  // The slope stays between about 0.895 and 1.105, so the mapped hue keeps rising and has one
  // inverse. Hue 90 maps to 96, for example, so the inverse at 96 should return about 90.
  for (int k = 0; k <= 3601; ++k) shifted.hue[k] = 0.1 * k + 6 * std::sin(2 * kQsaPi * k / 3600.0);
  ASSERT_EQ(TsmBuildInverseHueCurve(shifted, &inverse), kQsaOk);
  for (double y = 1; y < 359; y += 0.83) {
    const double x = inverse.EvaluateClamped(y);
    ASSERT_NEAR(TsmWrap180(TsmHueTableHue(shifted, TsmWrap360(x)) - y), 0, 0.02) << y;
  }
}

}  // namespace
