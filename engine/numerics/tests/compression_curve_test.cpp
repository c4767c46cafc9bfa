/*
 * Checks the radius lookups against their defining equations, the direct solvers and a freshly
 * built spline table, then the value mapping that uses a source range, a destination range and two
 * switches. The mapping tests cover the end of the range, the cases that return the input
 * unchanged, and the joins between branches. Ratios g below 1 compress and ratios above 1 expand.
 */
#include "engine/numerics/compression_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/spline_lookup_table.h"

namespace {

TEST(CompressionCurveTest, RadiiSolveTheirEquations) {
  // Ratios 0.5 and 2 share the angle 1.1656, where tan(t) = 2t: the radii are -1 / tan(t) = -0.429
  // and 1 / t = 0.858.
  const double r = QsaCompressionRadius(0.5);
  EXPECT_NEAR(-0.42898, r, 1e-4);
  EXPECT_NEAR(0.5, r * std::atan(1.0 / r), 1e-6);
  const double e = QsaExpansionRadius(2.0);
  EXPECT_NEAR(0.85796, e, 1e-4);
  EXPECT_NEAR(2.0, e * std::tan(1.0 / e), 1e-5);
  // These ratios expect fixed limits, hence the exact comparison.
  EXPECT_EQ(-0.001, QsaCompressionRadius(0.001));
  EXPECT_EQ(-10.0, QsaCompressionRadius(0.999));
  EXPECT_EQ(100.0, QsaExpansionRadius(1.001));
}

TEST(CompressionCurveTest, ExpansionRadiusStaysContinuousBeyondTheTable) {
  EXPECT_NEAR(0.6983, QsaExpansionRadius(5.0), 1e-4);
  EXPECT_NEAR(QsaExpansionRadius(5.0), QsaExpansionRadius(5.0 + 1e-9), 1e-6);
  // e * tan(1 / e) grows without bound as 1 / e nears pi / 2, so a radius has to stay above 2 /
  // pi, about 0.637.
  EXPECT_GT(QsaExpansionRadius(50.0), 2.0 / kQsaPi);
  EXPECT_LT(QsaExpansionRadius(50.0), QsaExpansionRadius(6.0));
}

TEST(CompressionCurveTest, TablesMatchTheSolvedRadiiBetweenSamples) {
  // The radius grows steeply towards g = 1 from either side, where the
  // spline's error grows with it.
  for (double g = 0.0075; g < 0.99; g += 0.0173) {
    const double exact = QsaSolveCompressionRadius(g);
    // From 0.9 on the tolerance becomes relative, since the radius itself grows large.
    EXPECT_NEAR(exact, QsaCompressionRadius(g), g < 0.9 ? 1e-6 : 1e-3 * std::fabs(exact)) << g;
  }
  for (double g = 1.02; g < 5.0; g += 0.0731) EXPECT_NEAR(QsaSolveExpansionRadius(g), QsaExpansionRadius(g), 1e-6);
}

TEST(CompressionCurveTest, EndOfTheSourceRangeLandsOnTheDestination) {
  for (double g : {0.003, 0.5, 0.997, 1.002, 2.0, 7.0}) {
    EXPECT_NEAR(g * 40.0, QsaCompressExpandValue(40.0, 40.0, g * 40.0, false, false), 1e-12 * g * 40.0) << g;
    // Beyond A the curve continues with the factor g.
    EXPECT_NEAR(g * 60.0, QsaCompressExpandValue(60.0, 40.0, g * 40.0, false, false), 1e-12 * g * 60.0) << g;
  }
}

TEST(CompressionCurveTest, IdentityCasesAndSwitchedOffDirections) {
  // 0.02 / 40 is 0.0005, below the limit.
  EXPECT_EQ(0.02, QsaCompressExpandValue(0.02, 40.0, 10.0, false, false));  // x / A at or below 0.001
  EXPECT_EQ(-3.0, QsaCompressExpandValue(-3.0, 40.0, 10.0, false, false));
  EXPECT_EQ(17.0, QsaCompressExpandValue(17.0, 40.0, 40.0, false, false));
  EXPECT_EQ(17.0, QsaCompressExpandValue(17.0, 0.0, 40.0, false, false));
  EXPECT_EQ(0.0, QsaCompressExpandValue(17.0, 40.0, 0.0, false, false));
  // The first switch turns off compression (40 to 10), the second expansion (40 to 80).
  EXPECT_EQ(17.0, QsaCompressExpandValue(17.0, 40.0, 10.0, true, false));
  EXPECT_EQ(17.0, QsaCompressExpandValue(17.0, 40.0, 80.0, false, true));
  // Small values stay almost unchanged.
  EXPECT_NEAR(2.0, QsaCompressExpandValue(2.0, 100.0, 80.0, false, false), 0.01);
}

TEST(CompressionCurveTest, BlendedBranchesMeetTheTableBranchesAndApproachTheIdentity) {
  for (double g : {0.995, 1.005}) {
    // The two destinations differ by only 2e-10, so a larger gap than the tolerance would be a
    // jump between branches.
    EXPECT_NEAR(QsaCompressExpandValue(25.0, 40.0, g * 40.0 - 1e-10, false, false),
                QsaCompressExpandValue(25.0, 40.0, g * 40.0 + 1e-10, false, false), 1e-6);
  }
  EXPECT_NEAR(25.0, QsaCompressExpandValue(25.0, 40.0, 40.0 * (1 + 1e-9), false, false), 1e-6);
  EXPECT_NEAR(25.0, QsaCompressExpandValue(25.0, 40.0, 40.0 * (1 - 1e-9), false, false), 1e-6);
}

TEST(CompressionCurveTest, CheckedInCoefficientsAreThoseOfTheGenerator) {
  // The table file carries coefficients of SetFromSamples on the solved
  // radii: rebuild a few and compare through the public lookups.
  double radii[kQsaCompressionSampleCount];
  for (int k = 0; k < kQsaCompressionSampleCount; ++k) {
    radii[k] = QsaSolveCompressionRadius(kQsaCompressionFirstRatio + kQsaRadiusRatioStep * k);
  }
  splineLookupTable1D rebuilt;
  ASSERT_EQ(0, rebuilt.SetFromSamples(radii, kQsaCompressionSampleCount));
  // Must follow SetFromSamples, which resets the range to 1. The table then spans ratios 0.005 to
  // 0.995, which is why the lookup below subtracts 0.005.
  ASSERT_EQ(0, rebuilt.SetInputRange(0.99));
  // EXPECT_DOUBLE_EQ allows only a few units in the last place, so a change to the solver or the
  // spline filter that moves the results further requires new table coefficients.
  for (double g = 0.005; g <= 0.995; g += 0.0123) EXPECT_DOUBLE_EQ(rebuilt.EvaluateClamped(g - 0.005), QsaCompressionRadius(g));
}

}  // namespace
