/*
 * Checks cubic spline tables in one and two dimensions, from building them out of samples to
 * evaluating them. Inputs run from 0 to the input range, 1 by default, and the scale turns them
 * into knot positions. The plain evaluation is used inside that range, while the clamped one also
 * takes inputs outside it. Knot values, slopes and curvatures are read back to check the
 * coefficients, and further tests cover refusals, forced end values and buffer sharing.
 */
#include "engine/numerics/spline_lookup_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/status.h"

namespace {

std::vector<double> Wave(int count) {
  std::vector<double> s(count);
  for (int k = 0; k < count; ++k) s[k] = std::sin(0.7 * k) * 10.0 + k * 0.3;
  return s;
}

TEST(SplineLookupTableTest, ReproducesItsSamplesAtTheKnotsWithNaturalEnds) {
  // The counts 20 and 21 lie on either side of the point where the tolerance is relaxed from 1e-12
  // to 1e-8.
  for (int count : {2, 3, 5, 20, 21, 60}) {
    const std::vector<double> s = Wave(count);
    splineLookupTable1D table;
    ASSERT_EQ(kQsaOk, table.SetFromSamples(s.data(), count));
    // The table holds three entries more than there are samples, and the scale is the number of
    // intervals: 5 samples give 8 entries and a scale of 4.
    ASSERT_EQ(count + 3, table.Size());
    EXPECT_EQ(count - 1, table.Scale());
    const double tolerance = count > 20 ? 1e-8 : 1e-12;
    for (int k = 0; k < count; ++k) {
      EXPECT_NEAR(s[k], table.Evaluate(k / double(count - 1)), tolerance) << count << " " << k;
    }
    const qsaVectorG<double> curvature = table.KnotCurvatures();
    ASSERT_EQ(count, curvature.Size());
    // Natural ends mean that the second derivative vanishes at the first and last knot.
    EXPECT_NEAR(0.0, curvature[0], 1e-12);
    EXPECT_NEAR(0.0, curvature[count - 1], 1e-12);
  }
}

TEST(SplineLookupTableTest, OneSampleIsConstantAndTwoSamplesAStraightLine) {
  const double one = 4.5;
  splineLookupTable1D constant;
  ASSERT_EQ(kQsaOk, constant.SetFromSamples(&one, 1));
  EXPECT_EQ(4.5, constant.EvaluateClamped(0.3));
  const double two[2] = {1.0, 3.0};
  splineLookupTable1D line;
  ASSERT_EQ(kQsaOk, line.SetFromSamples(two, 2));
  EXPECT_DOUBLE_EQ(2.0, line.Evaluate(0.5));
  // The line is 1 + 2 x over the input range, so 0.25 gives 1.5.
  EXPECT_DOUBLE_EQ(1.5, line.Evaluate(0.25));
}

TEST(SplineLookupTableTest, StraightLineKnotsHaveEqualSlopesAndNoCurvature) {
  std::vector<double> s;
  for (int k = 0; k < 9; ++k) s.push_back(2.0 + 0.5 * k);
  splineLookupTable1D table;
  ASSERT_EQ(kQsaOk, table.SetFromSamples(s.data(), 9));
  const qsaVectorG<double> slopes = table.KnotSlopes();
  const qsaVectorG<double> curvatures = table.KnotCurvatures();
  const qsaVectorG<double> values = table.KnotValues();
  for (int k = 0; k < 9; ++k) {
    // Slopes are per knot step and not per unit of input: the samples rise by 0.5 a step, although
    // the line climbs by 4 over the range from 0 to 1.
    EXPECT_NEAR(0.5, slopes[k], 1e-12);
    EXPECT_NEAR(0.0, curvatures[k], 1e-12);
    EXPECT_NEAR(s[k], values[k], 1e-12);
  }
}

TEST(SplineLookupTableTest, ClampsInputsAndRefusesRangesNotAboveZero) {
  const std::vector<double> s = Wave(7);
  splineLookupTable1D table;
  ASSERT_EQ(kQsaOk, table.SetFromSamples(s.data(), 7));
  EXPECT_EQ(table.Evaluate(0.0), table.EvaluateClamped(-1.0));
  EXPECT_EQ(table.Evaluate(1.0), table.EvaluateClamped(1.0));
  EXPECT_EQ(table.Evaluate(1.0), table.EvaluateClamped(25.0));
  // NaN is treated like an input below the range and gives the value at 0.
  EXPECT_EQ(table.Evaluate(0.0), table.EvaluateClamped(std::nan("")));
  EXPECT_NEAR(s[6], table.EvaluateClamped(3.0), 1e-12);

  EXPECT_EQ(kQsaInvalidSplineRange, table.SetInputRange(0.0));
  EXPECT_EQ(kQsaInvalidSplineRange, table.SetInputRange(-2.0));
  // The refused ranges leave the table as it was: six intervals over a range of 1, so a scale of
  // 6.
  EXPECT_EQ(6.0, table.Scale());
  EXPECT_EQ(1.0, table.InputRange());
  ASSERT_EQ(kQsaOk, table.SetInputRange(3.0));
  EXPECT_EQ(2.0, table.Scale());
  // With range 3 the scale is 6 / 3 = 2, so input 1.5 falls on knot 3.
  EXPECT_NEAR(s[3], table.Evaluate(1.5), 1e-12);

  splineLookupTable1D empty;
  EXPECT_EQ(0.0, empty.EvaluateClamped(0.5));
}

TEST(SplineLookupTableTest, PeriodicTableRepeatsSampleZeroAtOne) {
  for (int count : {1, 4, 12, 20, 21, 40}) {
    std::vector<double> s(count);
    // Both terms complete whole cycles over count samples, one and three, so the sample after the
    // last would equal sample 0.
    for (int k = 0; k < count; ++k) s[k] = std::cos(2.0 * kQsaPi * k / count) + 0.2 * std::sin(6.0 * kQsaPi * k / count);
    splineLookupTable1D table;
    ASSERT_EQ(kQsaOk, table.SetFromPeriodicSamples(s.data(), count));
    // One entry more than in the open table, because the step from the last sample back to sample
    // 0 is an interval too.
    ASSERT_EQ(count + 4, table.Size());
    const double tolerance = count > 20 ? 1e-8 : 1e-12;
    EXPECT_NEAR(s[0], table.EvaluateClamped(1.0), tolerance) << count;
    // For the same reason knot k lies at k / count and not at k / (count - 1).
    for (int k = 0; k < count; ++k) EXPECT_NEAR(s[k], table.Evaluate(double(k) / count), tolerance);
  }
}

TEST(SplineLookupTableTest, EndValuesCanBeForced) {
  const std::vector<double> s = Wave(8);
  splineLookupTable1D table;
  ASSERT_EQ(kQsaOk, table.SetFromSamples(s.data(), 8));
  // The end values are changed after the fit, so the forced numbers replace the samples at knots 0
  // and 7.
  ASSERT_EQ(kQsaOk, QsaSetSplineEndValues(table, -1.0, 7.0));
  const qsaVectorG<double> values = table.KnotValues();
  EXPECT_DOUBLE_EQ(-1.0, values[0]);
  EXPECT_DOUBLE_EQ(7.0, values[7]);

  // Four coefficients are the fewest a cubic segment needs. Here all become 2.5, which makes the
  // spline constant; three are refused.
  qsaVectorG<double> four(4);
  ASSERT_EQ(kQsaOk, QsaSetSplineEndValue(four, 2.5));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(2.5, four[k]);
  qsaVectorG<double> three(3);
  EXPECT_EQ(kQsaTooFewSplineCoefficients, QsaSetSplineEndValue(three, 1.0));
  EXPECT_EQ(kQsaTooFewSplineCoefficients, QsaExtendSplineEnds(three));
}

TEST(SplineLookupTableTest, CopiesAreDeepAndSharedBuffersRefuseReshaping) {
  const std::vector<double> s = Wave(5);
  splineLookupTable1D table;
  ASSERT_EQ(kQsaOk, table.SetFromSamples(s.data(), 5));
  ASSERT_EQ(kQsaOk, table.SetInputRange(2.0));
  splineLookupTable1D copy;
  // Assignment gives the copy its own buffer and also takes over the input range, without which
  // 1.3 would be read at another knot position.
  copy = table;
  EXPECT_EQ(table.Scale(), copy.Scale());
  EXPECT_NE(table.Data(), copy.Data());
  EXPECT_EQ(table.Evaluate(1.3), copy.Evaluate(1.3));

  splineLookupTable1D sharer(table);  // shares the coefficients
  const std::vector<double> longer = Wave(30);
  // Going from 5 to 30 samples needs 33 entries instead of 8. The buffer cannot be resized while
  // sharer still uses it, so the call returns a status.
  EXPECT_EQ(2001, table.SetFromSamples(longer.data(), 30));
}

TEST(SplineLookupTableTest, EvaluatesMatricesElementByElement) {
  const double s[3] = {0, 1, 4};
  splineLookupTable1D table;
  ASSERT_EQ(kQsaOk, table.SetFromSamples(s, 3));
  qsaMatrixG<double> inputs(2, 2);
  inputs(0, 0) = 0;
  inputs(0, 1) = 0.5;
  inputs(1, 0) = 1;
  // Input 9 lies beyond the range and is clamped to 1, which gives the last sample, 4.
  inputs(1, 1) = 9;
  const qsaMatrixG<double> out = table.EvaluateMatrix(inputs);
  ASSERT_EQ(2, out.Rows());
  EXPECT_NEAR(1.0, out(0, 1), 1e-12);
  EXPECT_NEAR(4.0, out(1, 1), 1e-12);
}

TEST(SplineLookupTable2DTest, ClampsEachInputSeparately) {
  // Coefficients of the plane u + 2 v on a 7 x 7 grid: the B-spline of a
  // linear function has the function's values as coefficients, shifted by
  // one knot.
  splineLookupTable2D table;
  ASSERT_EQ(kQsaOk, table.Resize(7, 7));
  for (int r = 0; r < 7; ++r) {
    // The first input runs along the columns and the second along the rows. Index 1 stands for
    // input 0, so column 0 holds -1.
    for (int c = 0; c < 7; ++c) table(r, c) = (c - 1) + 2.0 * (r - 1);
  }
  EXPECT_EQ(kQsaInvalidSplineRange, table.SetInputRanges(0.0, 1.0));
  // Seven entries span three intervals, so a range of 3 makes one unit of input equal one knot
  // step and the plane can be evaluated in its own units.
  ASSERT_EQ(kQsaOk, table.SetInputRanges(3.0, 3.0));
  EXPECT_NEAR(1.5 + 2.0 * 2.25, table.Evaluate(1.5, 2.25), 1e-12);
  // The inputs -4 and 7 are clamped to 0 and 3 independently of each other.
  EXPECT_NEAR(0.0 + 2.0 * 3.0, table.EvaluateClamped(-4.0, 7.0), 1e-12);
  EXPECT_NEAR(3.0 + 2.0 * 0.5, table.EvaluateClamped(3.0, 0.5), 1e-12);
}

}  // namespace

namespace {

TEST(SplineLookupTable2DTest, SquareSamplesAreInterpolatedAtTheNodes) {
  // The table passes through every sample.
  const int n = 9;
  auto f = [](double u, double v) { return 1.0 + 2.0 * u - v * v + u * v * v * v; };
  std::vector<double> samples(n * n);
  for (int j = 0; j < n; ++j) {
    // Here i moves along a row with u, and j picks the row with v. Dividing by n - 1 = 8 spreads
    // the nodes over the default range from 0 to 1.
    for (int i = 0; i < n; ++i) samples[j * n + i] = f(i / (n - 1.0), j / (n - 1.0));
  }
  splineLookupTable2D table;
  ASSERT_EQ(kQsaOk, table.SetFromSamples(samples.data(), n));
  ASSERT_EQ(n + 3, table.Rows());
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) EXPECT_NEAR(samples[j * n + i], table.EvaluateClamped(i / 8.0, j / 8.0), 1e-12);
  }
  EXPECT_EQ(kQsaBadArgument, table.SetFromSamples(nullptr, n));
}

}  // namespace
