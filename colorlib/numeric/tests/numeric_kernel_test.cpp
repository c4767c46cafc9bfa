/*
 * Checks the numeric kernel against hand-worked values, mathematical identities and simple
 * reference loops. Exact comparison is used where the arithmetic is exact or the order of
 * additions is itself under test; elsewhere a small tolerance absorbs rounding. Several tests pass
 * one array as both input and output, or look at the output after a failure, because callers may
 * depend on that behaviour. Failure codes are often written as numbers, so renumbering the status
 * values breaks these tests.
 */
#include "colorlib/numeric/numeric_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The two sign functions differ at zero only; NaN clamps to the low end.
TEST(Scalars, SignsAndClamp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // -0.0 compares equal to 0.0, so both zeros must give 0 from QsaSign and 1 from
  // QsaSignPositiveAtZero. NaN has to give the same results as zero.
  struct { double x, sign, signPositiveAtZero, clamped; } cases[] = {
      {-2.5, -1, -1, 0}, {-0.0, 0, 1, 0}, {0.0, 0, 1, 0}, {0.25, 1, 1, 0.25}, {7, 1, 1, 1}, {nan, 0, 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(QsaSign(c.x), c.sign) << c.x;
    EXPECT_EQ(QsaSignPositiveAtZero(c.x), c.signPositiveAtZero) << c.x;
    EXPECT_EQ(QsaClamp(c.x, 0, 1), c.clamped) << c.x;
  }
}

TEST(Scaling, RoundsAndHoldsToTheIntegerRange) {
  struct Case {
    double x, lo, hi;
    unsigned word, byte;
  };
  // The word for 50 is 0.5 * 65535 + 0.5 = 32768. Values outside the range, such as -0.001 and
  // 250, must stop at the nearest end instead of wrapping in the unsigned result.
  const Case cases[] = {
      {50, 0, 100, 32768, 128},  // 127.5 + 0.5 truncated
      {100, 0, 100, 65535, 255},
      {-0.001, 0, 100, 0, 0},
      {250, 0, 100, 65535, 255},
      {0.5, 1, 0, 32768, 128},   // a reversed range counts down
      {5, 5, 5, 0, 0},           // an empty range gives 0, not a NaN cast
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QsaScaleToWord(c.x, c.lo, c.hi), c.word) << c.x;
    EXPECT_EQ(QsaScaleToByte(c.x, c.lo, c.hi), c.byte) << c.x;
  }
  EXPECT_DOUBLE_EQ(QsaScaleFromWord(65535, 0, 100), 100.0);
  // 51 / 255 is 0.2, and 0.2 of the way from -1 to 1 is -0.6.
  EXPECT_DOUBLE_EQ(QsaScaleFromByte(51, -1, 1), -0.6);
  EXPECT_DOUBLE_EQ(QsaScaleFromByte(510, 0, 1), 2.0);  // not clamped
}

TEST(FixedPoint, ConvertsS15Fixed16BothWays) {
  struct Case {
    double x;
    uint32_t fixed;
  };
  // The pair just below 1 pins the rounding: 0.999995 * 65536 is about 65535.67 and rounds up to
  // 0x10000, while 0.99999 * 65536 is about 65535.34 and rounds down to 0xFFFF. Negative results
  // are in two's complement, so -0.5 becomes -32768, or 0xFFFF8000.
  const Case cases[] = {
      {0.0, 0x00000000u},      {1.0, 0x00010000u},        {0.999995, 0x00010000u},
      {0.99999, 0x0000FFFFu},  {-0.5, 0xFFFF8000u},       {1.5, 0x00018000u},
      {-1.0, 0xFFFF0000u},     {0.9642, 0x0000F6D6u},     {-2.25, 0xFFFDC000u},
      {40000.0, 0x7FFFFFFFu},  {-40000.0, 0x80000000u},   // saturated, not wrapped
      {std::numeric_limits<double>::quiet_NaN(), 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(QsaDoubleToFixed16(c.x), c.fixed) << c.x;

  EXPECT_EQ(QsaFixed16ToDouble(0xFFFF8000u), -0.5);
  EXPECT_EQ(QsaFixed16ToDouble(0x00010000u), 1.0);
  EXPECT_EQ(QsaFixed16ToDouble(0x00018000u), 1.5);
  EXPECT_EQ(QsaFixed16ToDouble(0x80000000u), -32768.0);
  // These values are multiples of 1/16, which 16 fraction bits hold exactly, so the round trip
  // must lose nothing.
  for (const double x : {0.25, -0.75, 3.0625, -100.5}) EXPECT_EQ(QsaFixed16ToDouble(QsaDoubleToFixed16(x)), x);
}

TEST(FixedPoint, ConvertsU8Fixed8) {
  EXPECT_EQ(QsaFixed8ToDouble(0), 0.0);
  EXPECT_EQ(QsaFixed8ToDouble(0x0100), 1.0);
  EXPECT_EQ(QsaFixed8ToDouble(0x0180), 1.5);
  EXPECT_EQ(QsaFixed8ToDouble(0xFFFF), 255.0 + 255.0 / 256.0);
}

// Adds n elements from first in plain left-to-right order. The pairwise tests build their expected
// values from it, because the order of additions decides the last bits.
double SequentialSum(const std::vector<double>& v, size_t first, size_t n) {
  double s = 0.0;
  for (size_t i = first; i < first + n; ++i) s += v[i];
  return s;
}

TEST(Vector, LongSumsArePairwise) {
  // The single +1 steps vanish beside 1e16 in a running sum; the pairwise
  // split adds the 17 ones of the second half first.
  std::vector<double> v(33, 0.0);
  v[0] = 1e16;
  for (int i = 16; i < 33; ++i) v[i] = 1.0;
  // The halves sum to 1e16 and 17. Doubles near 1e16 are 2 apart, so 1e16 + 17 is a tie that
  // rounds to even and gives 1e16 + 16.
  EXPECT_EQ(QsaVectorSum(33, v.data()), 1e16 + 16.0);
  EXPECT_EQ(SequentialSum(v, 0, 33), 1e16);

  // The split is n/2 and n - n/2 at every level; up to 32 elements the
  // sum runs in element order.
  std::mt19937 random(7);
  // Magnitudes from 1e-8 to 1e8 with mixed signs make rounding sensitive to the order of
  // additions, so an exact match is strong evidence for the expected split.
  std::uniform_real_distribution<double> exponent(-8, 8);
  std::vector<double> w(101);
  for (double& x : w) x = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
  EXPECT_EQ(QsaVectorSum(32, w.data()), SequentialSum(w, 0, 32));
  EXPECT_EQ(QsaVectorSum(33, w.data()), SequentialSum(w, 0, 16) + SequentialSum(w, 16, 17));
  // 101 splits into 50 and 51, then into 25 + 25 and 25 + 26; these blocks are at most 32 long and
  // are summed in order.
  const double left = SequentialSum(w, 0, 25) + SequentialSum(w, 25, 25);
  const double right = SequentialSum(w, 50, 25) + SequentialSum(w, 75, 26);
  EXPECT_EQ(QsaVectorSum(101, w.data()), left + right);
  std::vector<double> ones(101, 1.0);
  // Multiplying by 1.0 is exact, so equality here means the dot product splits its range just as
  // the sum does.
  EXPECT_EQ(QsaVectorDot(101, w.data(), ones.data()), QsaVectorSum(101, w.data()));
  EXPECT_EQ(QsaVectorSum(0, w.data()), 0.0);
}

TEST(Vector, ElementwiseOperations) {
  const double a[5] = {1, -2, 3, 0, 5}, b[5] = {2, 2, 0, 4, -1};
  double out[5];
  QsaVectorDiv(5, a, b, out);
  // 3 / 0 must give kQsaInfinite.
  EXPECT_EQ(out[2], kQsaInfinite);
  EXPECT_EQ(out[1], -1.0);
  QsaVectorLinComb(5, 2, a, -1, b, out);
  // 2 * 5 + (-1) * (-1) = 11.
  EXPECT_EQ(out[4], 11.0);
  QsaVectorClamp(5, a, 0, 2, out);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(out[4], 2.0);
  EXPECT_EQ(QsaVectorDistanceSq(5, a, b), 1 + 16 + 9 + 16 + 36);
  const double side[2] = {3, 4};
  EXPECT_EQ(QsaVectorNorm(2, side), 5.0);

  double v[4] = {9, 9, 9, 9};
  QsaVectorSet(3, v, 1, 2.5, 3);  // integer arguments become doubles
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 2.5);
  EXPECT_EQ(v[2], 3.0);
  EXPECT_EQ(v[3], 9.0);
  QsaVectorSet(4, v, 7);  // only the values given are stored
  EXPECT_EQ(v[0], 7.0);
  EXPECT_EQ(v[1], 2.5);

  double p[3] = {1, 2, 3}, q[3] = {4, 5, 6};
  QsaVectorSwap(3, p, q);
  EXPECT_EQ(p[0], 4.0);
  EXPECT_EQ(q[2], 3.0);
}

TEST(Vector, NormalizeKeepsAZeroVector) {
  const double zero[3] = {0, 0, 0};
  double out[3] = {5, 5, 5};
  QsaVectorNormalize(3, zero, out);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[2], 0.0);
  double v[2] = {3, -4};
  // Input and output are the same array, so the length, 5, must be complete before an element is
  // overwritten.
  QsaVectorNormalize(2, v, v);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  EXPECT_DOUBLE_EQ(v[1], -0.8);
}

// max |A * B - I|
double DistanceFromIdentity(int32_t n, const double* a, const double* b) {
  // Row-major, like the inputs: element (i, j) is at i * n + j.
  std::vector<double> product(n * n);
  QsaMatrixMultiply(n, a, b, product.data());
  double worst = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) worst = std::max(worst, std::fabs(product[i * n + j] - (i == j ? 1.0 : 0.0)));
  }
  return worst;
}

TEST(MatrixInvert, RefusesSingularAndBadSizes) {
  double out[16];
  // Not zero, yet small enough to count as singular.
  const double tiny[1] = {1e-6};
  EXPECT_EQ(QsaMatrixInvert(1, tiny, out), 20104);
  const double twice[4] = {1, 2, 2, 4};
  EXPECT_EQ(QsaMatrixInvert(2, twice, out), 20104);
  // The rows are evenly spaced, so the determinant is -3 + 12 - 9 = 0.
  const double flat[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(QsaMatrixInvert(3, flat, out), 20104);
  const double equalRows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 1, 0, 1};
  EXPECT_EQ(QsaMatrixInvert(4, equalRows, out), 20104);
  // The limit is exclusive here: kQsaMatrixLimit itself is refused. The check has to come before
  // any element is read, since equalRows holds just 16 values.
  EXPECT_EQ(QsaMatrixInvertPivot(0, equalRows, out), 20103);
  EXPECT_EQ(QsaMatrixInvertPivot(kQsaMatrixLimit, equalRows, out), 20103);
}

TEST(MatrixInvert, ClosedFormsAndPivotingAgree) {
  const double a1[1] = {4};
  double out[36];
  ASSERT_EQ(QsaMatrixInvert(1, a1, out), 0);
  EXPECT_EQ(out[0], 0.25);

  // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7, -2, 4} / 10.
  const double a2[4] = {4, 7, 2, 6};
  ASSERT_EQ(QsaMatrixInvert(2, a2, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 0.6);
  EXPECT_DOUBLE_EQ(out[1], -0.7);
  EXPECT_DOUBLE_EQ(out[2], -0.2);
  EXPECT_DOUBLE_EQ(out[3], 0.4);

  const double a3[9] = {2, -1, 0, -1, 2, -1, 0, -1, 2};
  const double expected3[9] = {0.75, 0.5, 0.25, 0.5, 1, 0.5, 0.25, 0.5, 0.75};
  ASSERT_EQ(QsaMatrixInvert(3, a3, out), 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out[i], expected3[i], 1e-15) << i;
  // Calling the pivoting routine directly on the same matrix ties its result to the same expected
  // values.
  double pivoted[9];
  ASSERT_EQ(QsaMatrixInvertPivot(3, a3, pivoted), 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(pivoted[i], expected3[i], 1e-15) << i;

  double identity[16] = {};
  for (int i = 0; i < 4; ++i) identity[i * 5] = 1;
  ASSERT_EQ(QsaMatrixInvert(4, identity, out), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], identity[i]);
}

TEST(MatrixInvert, PivotingUndoesRowAndColumnExchanges) {
  // A scaled permutation: every pivot lies off the diagonal.
  const double perm[16] = {0, 0, 2, 0, 0, 0, 0, -4, 8, 0, 0, 0, 0, 0.5, 0, 0};
  double out[16];
  // The nonzero entries are powers of two, so their reciprocals are exact and the comparison needs
  // no tolerance. The 8 at row 2, column 0 must come back as 0.125 at row 0, column 2.
  ASSERT_EQ(QsaMatrixInvert(4, perm, out), 0);
  const double expected[16] = {0, 0, 0.125, 0, 0, 0, 0, 2, 0.5, 0, 0, 0, 0, -0.25, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;

  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-1, 1);
  const int32_t n = 6;
  double a[n * n];
  for (double& x : a) x = value(random);
  double inverse[n * n];
  ASSERT_EQ(QsaMatrixInvert(n, a, inverse), 0);
  EXPECT_LT(DistanceFromIdentity(n, a, inverse), 1e-12);
  double inPlace[n * n];
  // Inverts a copy in place. Exact equality shows that overlapping input and output do not change
  // the result.
  QsaMatrixCopy(n, a, inPlace);
  ASSERT_EQ(QsaMatrixInvert(n, inPlace, inPlace), 0);
  for (int i = 0; i < n * n; ++i) EXPECT_EQ(inPlace[i], inverse[i]);
}

TEST(Matrix, RightDivideAndProducts) {
  const double a[9] = {2, 0, 0, 1, 3, 0, 0, 1, 4};
  const double b[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  double c[9];
  // Solves c * a = b, so multiplying c by a on the right must give b back. Swapping the factors
  // would be a different equation.
  ASSERT_EQ(QsaMatrixRightDivide(3, a, b, c), 0);
  double back[9];
  QsaMatrixMultiply(3, c, a, back);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], b[i], 1e-13);

  const double singular[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  double untouched[9] = {42, 42, 42, 42, 42, 42, 42, 42, 42};
  // A singular divisor must be reported before the output is written.
  EXPECT_EQ(QsaMatrixRightDivide(3, singular, b, untouched), 20104);
  EXPECT_EQ(untouched[0], 42.0);

  double v[3] = {1, 1, 1};
  // With a vector of ones the results are the row sums of b: 6, 15 and 25.
  ASSERT_EQ(QsaMatrixTimesVector(3, b, v, v), 0);  // the output may be the input
  EXPECT_EQ(v[0], 6.0);
  EXPECT_EQ(v[1], 15.0);
  EXPECT_EQ(v[2], 25.0);
  std::vector<double> big(1);
  // The array holds one element, so the size must be refused before any access.
  EXPECT_EQ(QsaMatrixTimesVector(kQsaMatrixLimit + 1, big.data(), big.data(), big.data()), 20103);

  double t[9];
  QsaMatrixCopy(3, b, t);
  QsaMatrixTranspose(3, t);
  EXPECT_EQ(t[1], 4.0);
  EXPECT_EQ(t[6], 3.0);
}

TEST(TableLookup, FindsIntervalsAndInterpolates) {
  const double xs[5] = {0, 1, 2, 4, 8};
  const double ys[5] = {0, 10, 20, 40, 80};
  struct Case {
    double x;
    int32_t interval;
  };
  // An inner knot belongs to the interval it starts, so 1 gives 1. The last knot, 8, stays in
  // interval 3, but 9 gives 4, which has no right-hand knot; callers that read xs[i + 1] must
  // handle that case first.
  const Case cases[] = {{-1, 0}, {0, 0}, {0.5, 0}, {1, 1}, {3.9, 2}, {4, 3}, {8, 3}, {9, 4}};
  for (const Case& c : cases) EXPECT_EQ(QsaTableFindInterval(5, xs, c.x), c.interval) << c.x;

  EXPECT_EQ(QsaLerp(2, 5, 2, 9, 7), 7.0);  // degenerate interval passes x
  EXPECT_EQ(QsaLerp(0, 1, 2, 3, 1), 2.0);
  EXPECT_EQ(QsaTableInterpolateLinear(5, xs, ys, 3), 30.0);
  EXPECT_EQ(QsaTableInterpolateLinear(5, xs, ys, -3), 0.0);
  EXPECT_EQ(QsaTableInterpolateLinear(5, xs, ys, 100), 80.0);
  // Without a table the input comes back unchanged.
  EXPECT_EQ(QsaTableInterpolateLinear(5, nullptr, ys, 3.5), 3.5);
}

TEST(Tridiagonal, SolvesAndReusesTheFactorisation) {
  // Rows: [2 1 0; 1 3 1; 0 1 2] x = rhs
  double sub[3] = {0, 1, 1}, diag[3] = {2, 3, 2};
  const double super[3] = {1, 1, 0};
  double rhs[3] = {3, 5, 3};  // x = (1, 1, 1)
  // Factoring overwrites both arrays: sub becomes {0, 0.5, 0.4} and diag {2, 2.5, 1.6}. sub[0] and
  // super[2] are not read.
  ASSERT_EQ(QsaTridiagonalSolve(sub, 3, 0, diag, super, rhs), 0);
  for (double x : rhs) EXPECT_NEAR(x, 1.0, 1e-15);
  double rhs2[3] = {2, 8, 6};  // x = (0, 2, 2)
  // Passing factored = 1 reuses those overwritten arrays. Passing 0 would factor them a second
  // time and solve a different system.
  ASSERT_EQ(QsaTridiagonalSolve(sub, 3, 1, diag, super, rhs2), 0);
  EXPECT_NEAR(rhs2[0], 0.0, 1e-15);
  EXPECT_NEAR(rhs2[1], 2.0, 1e-15);
  EXPECT_NEAR(rhs2[2], 2.0, 1e-15);

  double zeroSub[2] = {0, 1}, zeroDiag[2] = {0, 1}, zeroRhs[2] = {1, 1};
  // The first pivot is zero and the solver exchanges no rows, so it has to stop with
  // kQsaTridiagonalPivot.
  EXPECT_EQ(QsaTridiagonalSolve(zeroSub, 2, 0, zeroDiag, super, zeroRhs), 20102);
  EXPECT_EQ(QsaTridiagonalSolve(sub, 1, 0, diag, super, rhs), 20103);
}

double SplineCubic(double x) { return 1 + 2 * x - x * x + 0.5 * x * x * x; }
double Parabola(double x) { return 3 - x + 2 * x * x; }

TEST(Spline, EveryEndConditionReproducesACubic) {
  // A cubic is reproduced by a spline whose end conditions it satisfies;
  // the not-a-knot spline through three points is the parabola.
  struct Case {
    int32_t n, mode;
    double (*f)(double);
    double cond0, condN;
  };
  // f' = 2 - 2x + 1.5x^2, f'' = -2 + 3x, f''' = 3 of the cubic.
  const Case cases[] = {
      {4, 0, SplineCubic, 0, 0},   {2, 0, Parabola, 0, 0}, {4, 1, SplineCubic, 2, 9.5}, {2, 1, SplineCubic, 2, 4},
      {4, 2, SplineCubic, -2, 7},  {2, 2, SplineCubic, -2, 4},   {4, 3, SplineCubic, 3, 3},   {2, 3, SplineCubic, 3, 3},
  };
  for (const Case& c : cases) {
    // The knots are unevenly spaced so that a mix-up of neighbouring interval widths shows in the
    // result.
    const double knots4[5] = {0, 0.5, 1.5, 2, 3}, knots2[3] = {0, 0.5, 2};
    const double* x = c.n == 4 ? knots4 : knots2;
    double y[5], a[5], b[5], cc[5], d[5];
    for (int i = 0; i <= c.n; ++i) y[i] = c.f(x[i]);
    ASSERT_EQ(QsaSplineSetup(c.n, x, y, c.cond0, c.condN, c.mode, a, b, cc, d), 0) << c.mode;
    // The first and last points lie outside the knots; there the end pieces are extended, and they
    // must still match the cubic or parabola.
    for (const double q : {-0.5, 0.25, 0.7, 1.9, x[c.n], x[c.n] + 1}) {
      double s = 0;
      EXPECT_EQ(QsaSplineEvaluate(c.n, x, a, b, cc, d, q, &s), 0);
      EXPECT_NEAR(s, c.f(q), 1e-12) << "n " << c.n << " mode " << c.mode << " at " << q;
    }
  }
}

TEST(Spline, NaturalSplineHasNoCurvatureAtTheEnds) {
  const double x[4] = {0, 1, 2, 3}, y[4] = {0, 1, 0, 1};
  double a[4], b[4], c[4], d[4];
  ASSERT_EQ(QsaSplineSetup(3, x, y, 0, 0, kQsaSplineSecondDerivative, a, b, c, d), 0);
  // c holds half the second derivative, so the zero end conditions appear directly as c[0] and
  // c[3].
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[3], 0.0);
  // The last knot is evaluated as the end of piece 2 with t = 1, so rounding can enter and a
  // tolerance is needed.
  for (int i = 0; i < 4; ++i) {
    double s = 0;
    QsaSplineEvaluate(3, x, a, b, c, d, x[i], &s);
    EXPECT_NEAR(s, y[i], 1e-14);
  }
}

TEST(Spline, RejectsBadKnotsSizesAndModes) {
  double x[40], y[40], a[40], b[40], c[40], d[40];
  for (int i = 0; i < 40; ++i) x[i] = y[i] = i;
  EXPECT_EQ(QsaSplineSetup(kQsaSplineMaxIntervals, x, y, 0, 0, 0, a, b, c, d), 0);
  EXPECT_EQ(QsaSplineSetup(kQsaSplineMaxIntervals + 1, x, y, 0, 0, 0, a, b, c, d), 20103);
  EXPECT_EQ(QsaSplineSetup(0, x, y, 0, 0, 0, a, b, c, d), 20103);
  // Modes run from 0 to 3, so 4 is the first one out of range.
  EXPECT_EQ(QsaSplineSetup(3, x, y, 0, 0, 4, a, b, c, d), 20103);
  const double repeated[3] = {0, 1, 1}, decreasing[3] = {0, 2, 1};
  EXPECT_EQ(QsaSplineSetup(2, repeated, y, 0, 0, 2, a, b, c, d), 20103);
  EXPECT_EQ(QsaSplineSetup(2, decreasing, y, 0, 0, 0, a, b, c, d), 20103);
  // Starting at the second element gives the knots {1, 1}. The widths are checked before the
  // single-interval shortcut, so even the linear case refuses them.
  EXPECT_EQ(QsaSplineSetup(1, repeated + 1, y, 0, 0, 0, a, b, c, d), 20103);
  double s = 0;
  EXPECT_EQ(QsaSplineEvaluate(0, x, a, b, c, d, 1, &s), 20103);
}

TEST(Spline, OneIntervalIsLinear) {
  const double x[2] = {1, 3}, y[2] = {10, 20};
  double a[2], b[2], c[2], d[2];
  // With one interval the setup ignores the end conditions and fills just a[0] and a[1]. The
  // evaluation must therefore not read b, c or d, which stay uninitialised here.
  ASSERT_EQ(QsaSplineSetup(1, x, y, 5, 5, 1, a, b, c, d), 0);
  double s = 0;
  QsaSplineEvaluate(1, x, a, b, c, d, 4, &s);
  // The line rises 5 per unit and is not held at its end: 10 + 5 * (4 - 1) = 25.
  EXPECT_EQ(s, 25.0);
}

TEST(Spline, CurveFillScalesHoldsAndKeepsValuesBelowTheFirstKnot) {
  const double xs[3] = {0, 0.5, 1}, ys[3] = {0, 0.5, 1};
  double even[5];
  // In even mode the positions are i / 4 and the old contents are not read, so the array may start
  // uninitialised.
  ASSERT_EQ(QsaSplineCurveFill(3, xs, ys, 5, even, 255, 1), 0);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(even[i], 255.0 * i / 4, 1e-12);

  const double xs2[3] = {0.2, 0.6, 1}, ys2[3] = {0.2, 0.8, 1.2};
  // Divided by the maximum of 200, the positions are 0.05, 0.51, 1 and 1.5. At position 1 the
  // curve gives 1.2, or 240 after scaling, which is cut to 200.
  double values[4] = {10, 102, 200, 300};
  ASSERT_EQ(QsaSplineCurveFill(3, xs2, ys2, 4, values, 200, 0), 0);
  EXPECT_EQ(values[0], 10.0);   // position 0.05 lies below the first knot
  EXPECT_GT(values[1], 102.0);  // the curve rises above the diagonal
  EXPECT_EQ(values[2], 200.0);  // held to the maximum
  EXPECT_EQ(values[3], 200.0);  // a position beyond 1 is taken as 1

  double tooMany[40] = {};
  // 40 points make 39 intervals, and the count is refused before the knots are looked at.
  EXPECT_EQ(QsaSplineCurveFill(40, tooMany, tooMany, 4, values, 200, 0), 20103);
}

TEST(Bisect, FindsTheRootOfAnIncreasingFunction) {
  const auto cube = [](double x, void*) { return x * x * x; };
  double root = 0;
  QsaBisect(cube, 0.125, 0, 1, 100, &root, nullptr);
  EXPECT_NEAR(root, 0.5, 1e-7);
  // 0.125 is met by the first midpoint, 0.5, but 0.3 has its root near 0.669, so this call depends
  // on repeated halving.
  QsaBisect(cube, 0.3, 0, 1, 100, &root, nullptr);
  EXPECT_NEAR(root * root * root, 0.3, 1e-6);
  QsaBisect(cube, 0.3, 0, 1, 0, &root, nullptr);
  EXPECT_EQ(root, 0.5);  // no iteration leaves the first midpoint
}

// Reaches the callbacks as an untyped pointer. The sort itself handles indices only, so the
// element type is known to the callbacks alone.
struct SortData {
  std::vector<int> values;
  int swaps = 0;
};

TEST(QuickSort, SortsThroughTheCallbacks) {
  const auto compare = [](int32_t i, int32_t j, void* data, void*) -> int16_t {
    const auto& v = static_cast<SortData*>(data)->values;
    return v[i] < v[j] ? -1 : (v[i] > v[j] ? 1 : 0);
  };
  const auto swap = [](int32_t i, int32_t j, void* data, void*) {
    auto* d = static_cast<SortData*>(data);
    std::swap(d->values[i], d->values[j]);
    ++d->swaps;
  };
  std::mt19937 random(11);
  // 257 elements drawn from 17 possible values force many equal keys, and size 1 gives a range
  // with nothing to sort.
  for (const int size : {1, 2, 3, 10, 257}) {
    SortData data;
    for (int i = 0; i < size; ++i) data.values.push_back(static_cast<int>(random() % 17));
    std::vector<int> expected = data.values;
    std::sort(expected.begin(), expected.end());
    QsaQuickSort(0, size - 1, compare, swap, &data, nullptr);
    EXPECT_EQ(data.values, expected) << size;
  }
  SortData part;
  part.values = {9, 5, 4, 3, 0};
  // Both bounds are inclusive. The 9 and the 0 are out of order on purpose: they would move if the
  // sort left the range 1 to 3.
  QsaQuickSort(1, 3, compare, swap, &part, nullptr);
  EXPECT_EQ(part.values, (std::vector<int>{9, 3, 4, 5, 0}));
}

TEST(ShapingCurves, AreInverseAndFixTheEnds) {
  // One base below 1 and two above it cover both signs of log(base).
  for (const double base : {0.1, 10.0, 1000.0}) {
    EXPECT_NEAR(QsaCurveLog(0, base), 0.0, 1e-15);
    EXPECT_NEAR(QsaCurveLog(1, base), 1.0, 1e-15);
    EXPECT_NEAR(QsaCurveExp(1, base), 1.0, 1e-15);
    for (const double x : {0.1, 0.5, 0.9}) EXPECT_NEAR(QsaCurveExp(QsaCurveLog(x, base), base), x, 1e-12) << base;
  }
  // For a base at or very near 1, log(base) is almost zero, so both curves return x itself.
  EXPECT_EQ(QsaCurveLog(0.3, 1.0000001), 0.3);
  EXPECT_EQ(QsaCurveExp(0.3, 1.0), 0.3);
  // The argument of the logarithm is held at 1.2e-6.
  EXPECT_NEAR(QsaCurveLog(-5, 10), std::log(1.2e-6) / std::log(10.0), 1e-12);
}

TEST(Membership, RampsOfEachType) {
  struct Case {
    int32_t type;
    double x, expected;
  };
  // Type 1 reaches 0 and 1 at the ends of the range, whereas type 2 is still at 0.01 and 0.99
  // there and approaches 0 only far outside. The unknown type 9 gives 0.
  const Case cases[] = {
      {1, -1, 0},      {1, 2.5, 0.25}, {1, 10, 1},  {2, 0, 0.01}, {2, 10, 0.99}, {2, 5, 0.5},
      {2, -100, 0},    {3, 5, 0.5},    {3, -1, 0},  {3, 10, 1},   {9, 5, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(QsaMembership(c.type, 0, 10, c.x), c.expected, 1e-12) << c.type << " " << c.x;
}

TEST(ModelTerms, TablesHoldTheTermsInOrder) {
  const double x[3] = {0.5, -0.25, 2};
  // The order is 1, the three inputs, the products 01, 02 and 12, then the triple product: 0.5 *
  // -0.25 * 2 = -0.25.
  const double trilinear[8] = {1, 0.5, -0.25, 2, -0.125, 1, -0.5, -0.25};
  for (int i = 0; i < kQsaTrilinearTermCount; ++i) EXPECT_DOUBLE_EQ(QsaTermsTrilinear[i](x), trilinear[i]) << i;

  const double ones[3] = {1, 1, 1}, zeros[3] = {0, 0, 0};
  // Both saturating curves pass through 1 at 1: 1.1 - 0.11 / 1.1 and 3 - 6 / 3. Index 0 is left
  // out because it is the constant term, checked separately below.
  for (int i = 1; i < 10; ++i) EXPECT_DOUBLE_EQ(QsaTermsSaturating[i](ones), 1.0) << i;
  for (int i = 1; i < kQsaSaturatingTermCount; ++i) EXPECT_EQ(QsaTermsSaturating[i](zeros), 0.0) << i;
  EXPECT_EQ(QsaTermsSaturating[0](zeros), 1.0);
  // Reference forms of the two curves. copysign makes them odd, so f(-0.25) is -f(0.25).
  const auto f = [](double u) { return std::copysign(1.1 - 0.11 / (std::fabs(u) + 0.1), u); };
  const auto g = [](double u) { return std::copysign(3 - 6 / (std::fabs(u) + 2), u); };
  EXPECT_DOUBLE_EQ(QsaTermsSaturating[5](x), f(-0.25));
  EXPECT_DOUBLE_EQ(QsaTermsSaturating[9](x), g(2));
  // The later arguments are sums of inputs: 0.5 + 2 = 2.5, -0.25 + 2 = 1.75, and 2.25 for all
  // three. Term 18 is the plain product of the three inputs.
  EXPECT_DOUBLE_EQ(QsaTermsSaturating[11](x), f(2.5));
  EXPECT_DOUBLE_EQ(QsaTermsSaturating[15](x), g(1.75));
  EXPECT_DOUBLE_EQ(QsaTermsSaturating[16](x), f(2.25));
  EXPECT_DOUBLE_EQ(QsaTermsSaturating[17](x), g(2.25));
  EXPECT_DOUBLE_EQ(QsaTermsSaturating[18](x), -0.25);
}

}  // namespace
