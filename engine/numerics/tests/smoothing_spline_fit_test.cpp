/*
 * Checks the weighted smoothing fit through its cubic coefficients, then the band LU routines on
 * small systems of their own. On interval i the curve is a + b h + c h^2 + d h^3, with h measured
 * from knot i. The argument n counts intervals, so the points and weights have n + 1 entries.
 * Larger weights draw the curve to the points, smaller ones let it relax towards a straight line.
 */
#include "engine/numerics/smoothing_spline_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/status.h"

namespace {

// Keeps n + 1 slots per coefficient, since a and c are also read at the last knot, which starts no
// interval. Run hands over bare pointers, so its n must not exceed the constructor's and x, y and
// w need n + 1 entries.
struct Fit {
  std::vector<double> a, b, c, d;
  explicit Fit(int n) : a(n + 1), b(n + 1), c(n + 1), d(n + 1) {}
  QsaStatus Run(int n, const std::vector<double>& x, const std::vector<double>& y,
                const std::vector<double>& w) {
    return QsaSmoothingSplineFit(n, x.data(), y.data(), w.data(), a.data(), b.data(), c.data(),
                                 d.data());
  }
};

struct Points {
  std::vector<double> x, y;
};

Points NoisySine(int n) {
  Points p;
  for (int i = 0; i <= n; ++i) {
    // The knots rise by 0.75, 0.75 and 0.6 in turn, so the spacing is uneven but strictly
    // increasing.
    const double x = i * 0.7 + 0.05 * (i % 3);
    p.x.push_back(x);
    p.y.push_back(std::sin(x) + ((i % 2) ? 0.1 : -0.1));
  }
  return p;
}

TEST(SmoothingSplineFitTest, ReproducesAStraightLineForAnyWeights) {
  const int n = 8;
  Points p;
  std::vector<double> w;
  for (int i = 0; i <= n; ++i) {
    // Knots 0, 1.1, 2.4, 3.9 and so on widen steadily. A straight line has neither residual nor
    // curvature, so the weights, from 0.01 to 8.01, cannot change the fit.
    p.x.push_back(i * i * 0.1 + i);
    p.y.push_back(3.0 - 2.0 * p.x.back());
    w.push_back(0.01 + i);
  }
  Fit fit(n);
  ASSERT_EQ(kQsaOk, fit.Run(n, p.x, p.y, w));
  for (int i = 0; i <= n; ++i) {
    EXPECT_NEAR(p.y[i], fit.a[i], 1e-10);
    EXPECT_NEAR(0.0, fit.c[i], 1e-10);
  }
  // b and d belong to intervals, so they are checked for n entries where a and c had n + 1.
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(-2.0, fit.b[i], 1e-10);
    EXPECT_NEAR(0.0, fit.d[i], 1e-10);
  }
}

TEST(SmoothingSplineFitTest, LargeWeightsInterpolateAndSmallWeightsFlatten) {
  const int n = 10;
  const Points p = NoisySine(n);
  Fit tight(n), loose(n);
  ASSERT_EQ(kQsaOk, tight.Run(n, p.x, p.y, std::vector<double>(n + 1, 1e9)));
  ASSERT_EQ(kQsaOk, loose.Run(n, p.x, p.y, std::vector<double>(n + 1, 1e-9)));
  for (int i = 0; i <= n; ++i) EXPECT_NEAR(p.y[i], tight.a[i], 1e-6);
  // The least-squares line of the points.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i <= n; ++i) {
    sx += p.x[i];
    sy += p.y[i];
    sxx += p.x[i] * p.x[i];
    sxy += p.x[i] * p.y[i];
  }
  const double count = n + 1;
  // Slope and offset solve the normal equations of an unweighted line; equal weights in the loose
  // fit make this its limit.
  const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
  const double offset = (sy - slope * sx) / count;
  for (int i = 0; i <= n; ++i) EXPECT_NEAR(offset + slope * p.x[i], loose.a[i], 1e-6);
}

TEST(SmoothingSplineFitTest, CurveAndTwoDerivativesAreContinuousAtInnerKnots) {
  const int n = 9;
  const Points p = NoisySine(n);
  Fit fit(n);
  ASSERT_EQ(kQsaOk, fit.Run(n, p.x, p.y, std::vector<double>(n + 1, 5.0)));
  EXPECT_EQ(0.0, fit.c[0]);
  EXPECT_EQ(0.0, fit.c[n]);
  for (int i = 0; i < n; ++i) {
    const double h = p.x[i + 1] - p.x[i];
    EXPECT_NEAR(fit.a[i + 1], fit.a[i] + fit.b[i] * h + fit.c[i] * h * h + fit.d[i] * h * h * h, 1e-12);
    // The second derivative is 2 c + 6 d h; half of it gives the next c.
    EXPECT_NEAR(fit.c[i + 1], fit.c[i] + 3.0 * fit.d[i] * h, 1e-12);
    // Knot n has no interval to its right, so slopes are compared at inner knots only.
    if (i + 1 < n) {
      EXPECT_NEAR(fit.b[i + 1], fit.b[i] + 2.0 * fit.c[i] * h + 3.0 * fit.d[i] * h * h, 1e-12);
    }
  }
}

TEST(SmoothingSplineFitTest, RefusesShortOrInvalidData) {
  Points six = NoisySine(6);
  Fit fit(6);
  const std::vector<double> ones(7, 1.0);
  EXPECT_EQ(kQsaOk, fit.Run(6, six.x, six.y, ones));
  // The arrays are valid and only their first six points would be used, so the refusal is due to
  // the interval count: 6 is accepted, 5 is not.
  EXPECT_EQ(kQsaBadSize, fit.Run(5, six.x, six.y, ones));  // five intervals

  Points repeated = six;
  // Two equal knots make an interval of width zero, which the fit would have to divide by.
  repeated.x[3] = repeated.x[2];
  EXPECT_EQ(kQsaBadSize, fit.Run(6, repeated.x, repeated.y, ones));
  std::vector<double> zeroWeight = ones;
  zeroWeight[4] = 0.0;
  EXPECT_EQ(kQsaBadSize, fit.Run(6, six.x, six.y, zeroWeight));
}

TEST(BandLUTest, SolvesAPentadiagonalSystem) {
  const int n = 6;
  std::vector<double> m(n * n, 99.0);  // outside the band: never read
  const double expected[n] = {1, -2, 3, 0.5, -1, 2};
  for (int i = 0; i < n; ++i) {
    for (int j = std::max(0, i - 2); j <= std::min(n - 1, i + 2); ++j) {
      // The diagonal runs from 10 to 15 while the other band entries are at most 1/2, so
      // elimination without row exchanges meets no small pivot.
      m[i * n + j] = i == j ? 10.0 + i : 1.0 / (1 + i + j);
    }
  }
  std::vector<double> rhs(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // The right side is formed before the decomposition, which overwrites m with its factors.
    for (int j = std::max(0, i - 2); j <= std::min(n - 1, i + 2); ++j) rhs[i] += m[i * n + j] * expected[j];
  }
  ASSERT_EQ(kQsaOk, QsaBandLUDecompose(m.data(), n, 2, 2));
  // The solve needs the same band widths as the decomposition and puts the solution in rhs.
  ASSERT_EQ(kQsaOk, QsaBandLUSolve(n, 2, 2, m.data(), rhs.data()));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(expected[i], rhs[i], 1e-12);
}

TEST(BandLUTest, ReportsAVanishingPivotAndTooSmallSystems) {
  // This matrix is invertible, with determinant -2, but its first pivot is 0. The status therefore
  // reports the pivot and not a singular matrix.
  double m[9] = {0, 1, 0, 1, 2, 1, 0, 1, 2};
  EXPECT_EQ(kQsaTridiagonalPivot, QsaBandLUDecompose(m, 3, 1, 1));
  // The factors are those of the identity, so only the size of 2 can cause the refusal.
  double f[4] = {1, 0, 0, 1};
  double rhs[2] = {1, 1};
  EXPECT_EQ(kQsaBadSize, QsaBandLUSolve(2, 1, 1, f, rhs));
}

}  // namespace
