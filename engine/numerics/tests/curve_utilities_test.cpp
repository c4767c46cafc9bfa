/*
 * Exercises small curve helpers with inputs whose results can be worked out by hand: fixed-point
 * conversion, sampling through measured points, polynomial segments, monotonic repair, smoothing,
 * sorting, normalising and ramps. Most helpers change the caller's array in place, so several
 * tests keep a copy or a mirrored twin to compare with. Inputs that are too short or degenerate
 * must be answered with kQsaBadArgument.
 */
#include "engine/numerics/curve_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(CurveUtilitiesTest, DoubleToFixed8) {
  // Eight fraction bits: 2 * 256 + 0.5 * 256 = 0x0280.
  EXPECT_EQ(0x0280, QsaDoubleToFixed8(2.5));
  EXPECT_EQ(0x0100, QsaDoubleToFixed8(1.0));
  // 0.999 * 256 is 255.7 and is cut, not rounded, so the fraction cannot carry into the integer
  // part.
  EXPECT_EQ(0x01FF, QsaDoubleToFixed8(1.999));
  EXPECT_EQ(0, QsaDoubleToFixed8(-0.5));
  EXPECT_EQ(0, QsaDoubleToFixed8(std::nan("")));
  EXPECT_EQ(0, QsaDoubleToFixed8(std::numeric_limits<double>::infinity()));
  // 260 is 0x104, of which 0x04 remains; 0.25 gives the 0x40.
  EXPECT_EQ(0x0440, QsaDoubleToFixed8(260.25));  // the integer part keeps its low 8 bits
}

TEST(CurveUtilitiesTest, SamplerReproducesAStraightLine) {
  const double xs[3] = {0, 0.5, 1}, ys[3] = {0, 0.5, 1};
  double out[11];
  ASSERT_EQ(kQsaOk, QsaSampleCurveThroughPoints(3, xs, ys, out, 11, 1.0, 0.0, true));
  for (int k = 0; k < 11; ++k) EXPECT_NEAR(k / 10.0, out[k], 1e-12);
  // Two points are too few for a curve, and a single output sample is refused as well.
  EXPECT_EQ(kQsaBadArgument, QsaSampleCurveThroughPoints(2, xs, ys, out, 11, 1.0, 0.0, true));
  EXPECT_EQ(kQsaBadArgument, QsaSampleCurveThroughPoints(3, xs, ys, out, 1, 1.0, 0.0, true));
}

TEST(CurveUtilitiesTest, SamplerFollowsMeasuredPointsAndFlattensClosePairs) {
  const double xs[5] = {0, 0.25, 0.2505, 0.75, 1}, ys[5] = {0, 0.3, 0.4, 0.8, 1};
  double out[5];
  ASSERT_EQ(kQsaOk, QsaSampleCurveThroughPoints(5, xs, ys, out, 5, 100.0, 0.0, true));
  EXPECT_EQ(0.0, out[0]);
  // Output 3 of 5 sits at 0.75, exactly on a measured point: 0.8 times the scale 100.
  EXPECT_NEAR(80.0, out[3], 1e-9);
  EXPECT_EQ(100.0, out[4]);
  // The pair closer than 0.001 is a flat segment at its mean (f = 0.2502).
  double mid[4000];
  ASSERT_EQ(kQsaOk, QsaSampleCurveThroughPoints(5, xs, ys, mid, 4000, 1.0, 0.0, false));
  // Sample 1000 of 4000 sits at 1000 / 3999 = 0.25006, between the close pair, whose mean is (0.3
  // + 0.4) / 2.
  EXPECT_NEAR(0.35, mid[1000], 1e-12);
}

TEST(CurveUtilitiesTest, SegmentsHitTheirEndsAndSlopes) {
  const double x[2] = {0.2, 0.6}, y[2] = {1, 3}, slope[2] = {0.5, 2};
  double c[4];
  ASSERT_EQ(kQsaOk, QsaCubicSegment(x, y, slope, c, false));
  // The coefficients are powers of t itself, not of the distance from the segment's start.
  auto p = [&c](double t) { return c[0] + t * (c[1] + t * (c[2] + t * c[3])); };
  auto dp = [&c](double t) { return c[1] + t * (2 * c[2] + 3 * t * c[3]); };
  EXPECT_NEAR(1.0, p(0.2), 1e-12);
  EXPECT_NEAR(3.0, p(0.6), 1e-12);
  EXPECT_NEAR(0.5, dp(0.2), 1e-12);
  EXPECT_NEAR(2.0, dp(0.6), 1e-12);
  const double same[2] = {0.3, 0.3};
  EXPECT_EQ(kQsaBadArgument, QsaCubicSegment(same, y, slope, c, false));

  // A vertex above 255 inside the interval makes the slope shrink.
  const double qx[2] = {0, 1}, qy[2] = {200, 200};
  // A parabola through both points that leaves x = 0 with slope 400 is 200 + 400t - 400t^2 and
  // would peak at 300.
  ASSERT_EQ(kQsaOk, QsaQuadraticEndSegment(qx, qy, 0.0, 400.0, c));
  const double vertex = -c[1] / (2 * c[2]);
  EXPECT_LT(c[0] + c[1] * vertex + c[2] * vertex * vertex, 255.0);
  EXPECT_NEAR(200.0, c[0] + c[1] + c[2], 1e-9);
}

TEST(CurveUtilitiesTest, MonotonicRepairAndLimits) {
  // The repeated 1 shows that equal neighbours already count as monotonic and must stay exactly as
  // they are.
  std::vector<double> sorted = {0, 1, 1, 3, 7};
  const std::vector<double> before = sorted;
  ASSERT_EQ(kQsaOk, QsaMakeCurveMonotonic(5, sorted.data()));
  EXPECT_EQ(before, sorted);

  std::vector<double> bumpy = {0, 4, 2, 6, 5, 10};
  ASSERT_EQ(kQsaOk, QsaMakeCurveMonotonic(6, bumpy.data()));
  EXPECT_TRUE(std::is_sorted(bumpy.begin(), bumpy.end()));

  std::vector<double> limited = {0, 9, 2, 6, 5, 10};
  ASSERT_EQ(kQsaOk, QsaLimitCurveToMonotonic(6, limited.data(), 0.2));
  EXPECT_LT(limited[1], 9.0);
  EXPECT_EQ(kQsaBadArgument, QsaMakeCurveMonotonic(2, limited.data()));
  EXPECT_EQ(kQsaBadArgument, QsaSmoothCurve(2, limited.data(), 0.2));
}

TEST(CurveUtilitiesTest, SpreadAndSmoothTreatsAFallingCurveAsTheMirroredRisingOne) {
  std::vector<double> rising = {0, 0.1, 0.1, 0.1, 0.5, 0.9, 0.9, 1.0};
  // Because the falling curve is the reverse of the rising one, element i must match element 7 - i
  // afterwards.
  std::vector<double> falling(rising.rbegin(), rising.rend());
  ASSERT_EQ(kQsaOk, QsaSpreadAndSmoothCurve(8, rising.data(), 0.25, 0.5));
  ASSERT_EQ(kQsaOk, QsaSpreadAndSmoothCurve(8, falling.data(), 0.25, 0.5));
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(rising[i], falling[7 - i]);
  // Both elements started at 0.1, so the flat run must have been spread apart.
  EXPECT_GT(rising[2] - rising[1], 0.0);
}

// Three-way comparison by index, as QsaBubbleSort expects: it passes positions and the data
// pointer, and the callbacks alone know the element type.
int16_t CompareValues(int32_t i, int32_t j, void* data, void*) {
  const double* v = static_cast<double*>(data);
  return v[i] > v[j] ? 1 : (v[i] < v[j] ? -1 : 0);
}

void SwapValues(int32_t i, int32_t j, void* data, void*) {
  double* v = static_cast<double*>(data);
  std::swap(v[i], v[j]);
}

TEST(CurveUtilitiesTest, SortingNormalisingAndRamps) {
  double xs[5] = {0.5, 0.1, 0.9, 0.3, 0.7}, ys[5] = {5, 1, 9, 3, 7};
  ASSERT_EQ(kQsaOk, QsaSortCurvePoints(5, xs, ys));
  // Each y was ten times its x, so this fails if the sort moves one array without the other.
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(xs[i] * 10, ys[i]);

  double values[4] = {3, 1, 2, 0};
  // Both bounds are inclusive; a first index above the last, as below, is an empty range and
  // leaves the data alone.
  EXPECT_EQ(0, QsaBubbleSort(0, 3, CompareValues, SwapValues, values, nullptr));
  EXPECT_EQ(0.0, values[0]);
  EXPECT_EQ(3.0, values[3]);
  double untouched[2] = {2, 1};
  EXPECT_EQ(0, QsaBubbleSort(1, 0, CompareValues, SwapValues, untouched, nullptr));
  EXPECT_EQ(2.0, untouched[0]);

  double curve[3] = {10, 15, 30};
  ASSERT_EQ(kQsaOk, QsaNormalizeCurve(3, curve));
  // The first value maps to 0 and the last to 1: (15 - 10) / (30 - 10) = 0.25.
  EXPECT_DOUBLE_EQ(0.25, curve[1]);
  EXPECT_EQ(1.0, curve[2]);
  double flat[3] = {2, 5, 2};
  // Equal end values leave no span to divide by; the curve must then stay unchanged.
  EXPECT_EQ(kQsaBadArgument, QsaNormalizeCurve(3, flat));
  EXPECT_EQ(5.0, flat[1]);

  double ramp[5];
  QsaLinearRamp(5, ramp);
  EXPECT_EQ(0.75, ramp[3]);
  QsaPowerRamp(5, ramp, 2.0);
  // (1 / 4)^2 = 0.0625.
  EXPECT_EQ(0.0625, ramp[1]);
  // A ramp of one element has no step to divide by and is expected to hold 0.
  QsaLinearRamp(1, ramp);
  EXPECT_EQ(0.0, ramp[0]);

  EXPECT_TRUE(QsaNearlyEqual(1.0, 1.0 + 5e-7));
  EXPECT_FALSE(QsaNearlyEqual(1.0, 1.0 + 2e-6));
  EXPECT_FALSE(QsaIsFinite(std::nan("")));
  EXPECT_TRUE(QsaIsFinite(-1e300));
}

}  // namespace
