/*
 * Checks smoothing of evenly spaced samples, where lambda sets the strength and the filter horizon
 * grows with it. Results are read back as knot values or evaluated, then compared with properties
 * that smoothing must keep: straight lines, constants, and the rotation of a period. Lambda at or
 * below zero, and two samples, lead to plain interpolation. Periodic tables pass the horizon
 * through a pointer that serves as both input and output.
 */
#include "engine/numerics/smoothing_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/status.h"

namespace {

// The second term scatters the sine by whole numbers from -5 to 5 without a random generator: k =
// 1 gives 37 % 11 - 5 = -1 and k = 2 gives 3.
std::vector<double> Noisy(int count) {
  std::vector<double> s(count);
  for (int k = 0; k < count; ++k) s[k] = 50.0 * std::sin(0.2 * k) + ((k * 37) % 11 - 5);
  return s;
}

// The size of a sets the range, so b must have at least as many elements.
double MaxDifference(const qsaVectorG<double>& a, const qsaVectorG<double>& b) {
  double d = 0.0;
  for (int k = 0; k < a.Size(); ++k) d = std::max(d, std::fabs(a[k] - b[k]));
  return d;
}

TEST(SmoothingSplineTest, HorizonFollowsLambda) {
  const std::pair<double, int> cases[] = {{1.0 / 23.0, 22}, {0.1, 27}, {1.0, 48}, {10.0, 86}, {100.0, 154}};
  for (const auto& [lambda, horizon] : cases) EXPECT_EQ(horizon, QsaMakeSmoothingFilter(lambda).horizon) << lambda;
}

TEST(SmoothingSplineTest, StraightLinesAreReproducedForEveryLambda) {
  std::vector<double> line;
  // The horizons for lambda 1, 10 and 100 are 48, 86 and 154, longer than these 40 samples, so the
  // treatment beyond the ends has to preserve the line too.
  for (int k = 0; k < 40; ++k) line.push_back(-3.0 + 0.75 * k);
  for (double lambda : {0.01, 1.0 / 23.0, 0.1, 1.0, 10.0, 100.0}) {
    smoothingSpline1D table;
    ASSERT_EQ(kQsaOk, table.SetSmoothed(line.data(), 40, lambda));
    const qsaVectorG<double> values = table.KnotValues();
    // Below 1/24 the blend brings in the interpolating table, whose truncated
    // start value leaves errors of about 1e-9 of the sample scale.
    for (int k = 0; k < 40; ++k) EXPECT_NEAR(line[k], values[k], 3e-8) << lambda << " " << k;
  }
}

TEST(SmoothingSplineTest, ZeroOrNegativeLambdaAndTwoSamplesInterpolate) {
  const std::vector<double> s = Noisy(15);
  splineLookupTable1D interpolating;
  ASSERT_EQ(kQsaOk, interpolating.SetFromSamples(s.data(), 15));
  for (double lambda : {0.0, -1.0}) {
    smoothingSpline1D table;
    ASSERT_EQ(kQsaOk, table.SetSmoothed(s.data(), 15, lambda));
    ASSERT_EQ(interpolating.Size(), table.Size());
    // Exact equality is asked for, since both tables should hold the same interpolating
    // coefficients and not merely close ones.
    for (int k = 0; k < table.Size(); ++k) EXPECT_EQ(interpolating[k], table[k]);
  }
  smoothingSpline1D two;
  ASSERT_EQ(kQsaOk, two.SetSmoothed(s.data(), 2, 5.0));
  // Input 1.0 is the second sample, which must be hit despite a lambda of 5.
  EXPECT_NEAR(s[1], two.EvaluateClamped(1.0), 1e-12);
}

TEST(SmoothingSplineTest, SmoothingGrowsWithLambdaAndSmallLambdaIsContinuous) {
  // The lambda is called at once, so the vector can be filled element by element and still be
  // const afterwards.
  const qsaVectorG<double> samples = [] {
    const std::vector<double> s = Noisy(60);
    qsaVectorG<double> v(60);
    for (int k = 0; k < 60; ++k) v[k] = s[k];
    return v;
  }();
  double previousRoughness = 1e300;
  for (double lambda : {0.05, 1.0, 10.0}) {
    const qsaVectorG<double> smooth = QsaSmoothSamples(samples, lambda);
    ASSERT_EQ(60, smooth.Size());
    double roughness = 0.0;
    // Roughness sums the absolute second differences, which are zero for a straight line and large
    // for the scatter in the samples.
    for (int k = 1; k + 1 < 60; ++k) roughness += std::fabs(smooth[k - 1] - 2 * smooth[k] + smooth[k + 1]);
    EXPECT_LT(roughness, previousRoughness);
    previousRoughness = roughness;
  }
  // Just below 1/24 the table is close to the one at 1/23; near 0 it
  // approaches the samples.
  EXPECT_LT(MaxDifference(QsaSmoothSamples(samples, 1.0 / 24.0 - 1e-9), QsaSmoothSamples(samples, 1.0 / 23.0)),
            0.05 * MaxDifference(samples, QsaSmoothSamples(samples, 1.0 / 23.0)));
  EXPECT_LT(MaxDifference(QsaSmoothSamples(samples, 1e-9), samples), 1e-6);
}

TEST(SmoothingSplineTest, PeriodicTablesKeepConstantsAndReportTheirHorizon) {
  const std::vector<double> constant(16, 2.5);
  smoothingSpline1D table;
  int horizon = 0;
  // A horizon of 0 on entry asks for the computed one, which comes back as 48, the value for
  // lambda 1 in the table above.
  ASSERT_EQ(kQsaOk, table.SetSmoothedPeriodic(constant.data(), 16, 1.0, &horizon));
  EXPECT_EQ(48, horizon);
  for (double x : {0.0, 0.1, 0.5, 0.93, 1.0}) EXPECT_NEAR(2.5, table.EvaluateClamped(x), 1e-9);

  const std::vector<double> s = Noisy(24);
  smoothingSpline1D fixed;
  // A horizon above zero is used as given and comes back unchanged, here 30 instead of 48.
  horizon = 30;
  ASSERT_EQ(kQsaOk, fixed.SetSmoothedPeriodic(s.data(), 24, 1.0, &horizon));
  EXPECT_EQ(30, horizon);
  // The value at the end of the period must meet the value at its start.
  EXPECT_NEAR(fixed.Evaluate(0.0), fixed.EvaluateClamped(1.0), 1e-12);
}

TEST(SmoothingSplineTest, PeriodicSmoothingMatchesAShiftedPeriod) {
  // Rotating one period of samples rotates the smoothed values with it.
  const std::vector<double> s = Noisy(30);
  std::vector<double> rotated(s.begin() + 7, s.end());
  rotated.insert(rotated.end(), s.begin(), s.begin() + 7);
  smoothingSpline1D a, b;
  ASSERT_EQ(kQsaOk, a.SetSmoothedPeriodic(s.data(), 30, 2.0, nullptr));
  ASSERT_EQ(kQsaOk, b.SetSmoothedPeriodic(rotated.data(), 30, 2.0, nullptr));
  // Element k of rotated is s[(k + 7) % 30]. For k = 25 that is sample 2, so a is read at 2 / 30
  // and b at 25 / 30. The remainder is taken before the division.
  for (int k = 0; k < 30; ++k) EXPECT_NEAR(a.Evaluate((k + 7) % 30 / 30.0), b.Evaluate(k / 30.0), 1e-9);
}

}  // namespace
