/*
 * Exercises the curve interpolator and the matrix helpers on inputs small enough to work out by
 * hand. A curve is prepared once, which checks and may rewrite its x values, and then evaluated;
 * each step leaves its outcome in the status. The matrices are flat arrays stored row by row.
 */
#include "monitorcontrol/precal/curve_interpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Owns the points that the interpolator only points to. Prepare therefore edits xs itself, and a
// copied Curve would still point into the vectors of its source.
struct Curve {
  std::vector<double> xs, ys;
  CCurveInterpolator curve;
  Curve(std::vector<double> x, std::vector<double> y) : xs(std::move(x)), ys(std::move(y)) {
    curve.x = xs.data();
    curve.y = ys.data();
    curve.count = static_cast<int16_t>(xs.size());
  }
};

TEST(CurveInterpolatorTest, EvaluatesInsideOnTheSegmentAndOutsideOnTheLastSegmentsLine) {
  struct Case {
    std::vector<double> x;
    double at, value;
    int32_t status;
  };
  // With y 0, 10, 40 the last segment rises 60 per unit, so 2 gives 10 + 1.5 * 60 = 100 and -1
  // gives 10 - 1.5 * 60 = -80. Falling x values count as outside even between two points: 10 - 75
  // * 0.15 = -1.25.
  const Case cases[] = {
      {{0, 0.5, 1}, 0.75, 25, kInterpolatorInside},  {{0, 0.5, 1}, 2, 100, kInterpolatorOutside},
      {{0, 0.5, 1}, -1, -80, kInterpolatorOutside},  {{0, 0.5, 1}, 0, 0, kInterpolatorInside},
      {{1, 0.6, 0.2}, 0.75, -1.25, kInterpolatorOutside},
  };
  for (const Case& c : cases) {
    Curve k(c.x, {0, 10, 40});
    ASSERT_EQ(0, k.curve.Prepare());
    EXPECT_EQ(kInterpolatorPrepared, k.curve.status);
    EXPECT_NEAR(c.value, k.curve.Evaluate(c.at), 1e-12) << c.at;
    EXPECT_EQ(c.status, k.curve.status) << c.at;
    EXPECT_EQ(k.curve.lastValue, k.curve.Evaluate(c.at));
  }
}

TEST(CurveInterpolatorTest, EqualNeighboursLeaveNoCurveAndLeadingZerosAreSpread) {
  Curve repeated({0, 0.5, 0.5, 1}, {0, 1, 2, 3});
  EXPECT_EQ(1, repeated.curve.Prepare());
  EXPECT_EQ(kInterpolatorEqualNeighbours, repeated.curve.status);
  EXPECT_EQ(0, repeated.curve.count);
  EXPECT_EQ(-1.0, repeated.curve.Evaluate(0.5));
  EXPECT_EQ(kInterpolatorOutside, repeated.curve.status);

  // The -3 is treated like the zeros: everything before 0.6 is replaced by even steps of 0.6 / 3.
  Curve zeros({0, -3, 0, 0.6, 1}, {0, 1, 2, 3, 4});
  ASSERT_EQ(0, zeros.curve.Prepare());
  const std::vector<double> spread = {0, 0.2, 0.4, 0.6, 1};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(spread[i], zeros.xs[i], 1e-12);
  EXPECT_NEAR(1.5, zeros.curve.Evaluate(0.3), 1e-12);
}

TEST(MatrixHelpersTest, MultiplyTransposeAndMismatchedSizes) {
  const double a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  double t[6];
  MatrixTranspose(a, 2, 3, t);
  EXPECT_EQ((std::vector<double>{1, 4, 2, 5, 3, 6}), std::vector<double>(t, t + 6));
  double out[4] = {-7, -7, -7, -7};
  ASSERT_EQ(0, MatrixMultiply(a, 2, 3, t, 3, 2, out));
  EXPECT_EQ((std::vector<double>{14, 32, 32, 77}), std::vector<double>(out, out + 4));
  const double m3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, v2[2] = {1, 2};
  double untouched[3] = {-7, -7, -7};
  EXPECT_EQ(-1, MatrixMultiply(m3, 3, 3, v2, 2, 1, untouched));
  EXPECT_EQ(-7, untouched[0]);
}

TEST(MatrixHelpersTest, InvertPivotsAndRefusesSingularOrNonFiniteMatrices) {
  // A zero leading pivot needs a row exchange.
  double a[9] = {0, 1, 0, 1, 0, 0, 0, 0, 2};
  // Success returns the matrix's order and the inverse replaces the input; a refusal returns 0.
  ASSERT_EQ(3, MatrixInvert(a, 3));
  const std::vector<double> expected = {0, 1, 0, 1, 0, 0, 0, 0, 0.5};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(expected[i], a[i], 1e-12);
  double singular[4] = {1, 2, 2, 4};
  EXPECT_EQ(0, MatrixInvert(singular, 2));
  EXPECT_EQ(4, singular[3]);
  double notFinite[4] = {1, 0, 0, NAN};
  EXPECT_EQ(0, MatrixInvert(notFinite, 2));
}

// The points are the columns of Q and P. As P is computed from M without noise, the fit must
// return M itself.
TEST(MatrixHelpersTest, LeastSquaresFitRecoversAnExactMap) {
  // P = M Q with M = [[2, 1], [0, 3]] over four points.
  const double q[8] = {1, 0, 1, 2, 0, 1, 1, -1};
  const double m[4] = {2, 1, 0, 3};
  double p[8];
  MatrixMultiply(m, 2, 2, q, 2, 4, p);
  double fitted[4];
  ASSERT_EQ(0, MatrixLeastSquaresFit(p, 2, 4, q, 2, 4, fitted));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i], fitted[i], 1e-12);
  const double flat[8] = {1, 2, 3, 4, 2, 4, 6, 8};  // rank 1: Q Q^T singular
  EXPECT_EQ(-1, MatrixLeastSquaresFit(p, 2, 4, flat, 2, 4, fitted));
}

}  // namespace
