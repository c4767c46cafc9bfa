/*
 * Runs the decomposition, pseudo-inverse and condition number routines on fixed-seed random and
 * hand-built matrices, and judges them by algebraic properties instead of stored factors. Matrices
 * lie row by row, so entry (i, j) of an m by n matrix is at i * n + j. The decomposition replaces
 * its input by U, which is why the tests keep the original values beside the working array.
 * ExpectValidDecomposition holds the checks shared by the raw-pointer tests; the last group goes
 * through qsaMatrixG and qsaVectorG.
 */
#include "engine/numerics/singular_value_decomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "framework/core/status.h"

namespace {

// The same seed gives the same matrix on every run with one standard library, so a failure can be
// repeated. Entries stay within -10 and 10, a bound that a later tolerance relies on.
std::vector<double> RandomMatrix(int rows, int cols, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  std::vector<double> m(static_cast<size_t>(rows) * cols);
  for (double& x : m) x = value(engine);
  return m;
}

// Checks A = U diag(w) V^T, orthonormal columns of U and V and w >= 0.
void ExpectValidDecomposition(int m, int n, const std::vector<double>& original) {
  // u begins as a copy of the input because the call turns it into U in place. U keeps the m by n
  // shape, while V is n by n.
  std::vector<double> u = original, w(n), v(static_cast<size_t>(n) * n);
  ASSERT_EQ(kQsaOk, QsaSvdDecompose(m, n, u.data(), w.data(), v.data()));
  // The largest absolute entry makes the tolerance relative: with entries up to 10 the
  // reconstruction may be off by 1e-11.
  double scale = 0.0;
  for (double x : original) scale = std::max(scale, std::fabs(x));
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += u[i * n + k] * w[k] * v[j * n + k];
      EXPECT_NEAR(original[i * n + j], sum, 1e-12 * scale) << i << "," << j;
    }
  }
  for (int p = 0; p < n; ++p) {
    EXPECT_GE(w[p], 0.0);
    for (int q = 0; q < n; ++q) {
      // uu and vv are entry (p, q) of U^T U and V^T V. Columns of U have m elements and those of V
      // have n, hence the two loop limits.
      double uu = 0.0, vv = 0.0;
      for (int i = 0; i < m; ++i) uu += u[i * n + p] * u[i * n + q];
      for (int i = 0; i < n; ++i) vv += v[i * n + p] * v[i * n + q];
      EXPECT_NEAR(p == q ? 1.0 : 0.0, uu, 1e-12);
      EXPECT_NEAR(p == q ? 1.0 : 0.0, vv, 1e-12);
    }
  }
}

TEST(SingularValueDecompositionTest, ReconstructsRandomMatrices) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    ExpectValidDecomposition(5, 3, RandomMatrix(5, 3, seed));
    ExpectValidDecomposition(7, 7, RandomMatrix(7, 7, seed + 100));
    ExpectValidDecomposition(40, 12, RandomMatrix(40, 12, seed + 200));
  }
}

TEST(SingularValueDecompositionTest, RankDeficientMatrixHasAZeroSingularValue) {
  std::vector<double> a = RandomMatrix(6, 3, 9);
  // The third column is a combination of the first two, so the rank is at most 2 and one of the
  // three singular values must vanish up to rounding.
  for (int i = 0; i < 6; ++i) a[i * 3 + 2] = 2.0 * a[i * 3 + 0] - a[i * 3 + 1];
  ExpectValidDecomposition(6, 3, a);
  std::vector<double> w(3), v(9);
  // The helper worked on its own copy, so a still holds the matrix here; this call overwrites it.
  ASSERT_EQ(kQsaOk, QsaSvdDecompose(6, 3, a.data(), w.data(), v.data()));
  // Searching for the extremes keeps the check independent of the order of w, and dividing the
  // limit by the largest value makes it independent of scale.
  EXPECT_LT(*std::min_element(w.begin(), w.end()), 1e-12 * *std::max_element(w.begin(), w.end()));
}

TEST(SingularValueDecompositionTest, ManyRepeatedColumnsStayFinite) {
  // Rank-deficient residues shrink towards the underflow limit during the
  // reduction; they must not overflow when the transformations accumulate.
  const int n = 60;
  std::vector<double> a(n * n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int column = i < 30 ? i : 7;
      // The halved indices make columns 0 to 29 equal in pairs, and columns 30 to 59 all repeat
      // column 7. At most 15 of the 60 columns differ, so at least 45 singular values are zero in
      // exact arithmetic.
      a[j * n + i] = std::hypot((j / 2 - column / 2) * 10.0, ((j / 2) % 7 - (column / 2) % 7) * 3.0);
    }
  }
  ExpectValidDecomposition(n, n, a);
}

TEST(SingularValueDecompositionTest, HypotAvoidsOverflowAndHandlesZeros) {
  EXPECT_DOUBLE_EQ(5.0, QsaHypot(3.0, -4.0));
  EXPECT_DOUBLE_EQ(5.0, QsaHypot(-4.0, 3.0));
  EXPECT_EQ(0.0, QsaHypot(0.0, 0.0));
  EXPECT_DOUBLE_EQ(2.0, QsaHypot(0.0, 2.0));
  // Squaring 3e300 directly would exceed the range of a double, about 1.8e308, so the routine has
  // to scale before it squares.
  EXPECT_DOUBLE_EQ(5e300, QsaHypot(3e300, 4e300));
}

TEST(PseudoInverseTest, IsTheLeftInverseOfAFullRankTallMatrix) {
  const std::vector<double> a = RandomMatrix(6, 3, 4);
  std::vector<double> work = a, p(3 * 6);
  ASSERT_EQ(kQsaOk, QsaPseudoInverse(6, 3, work.data(), p.data()));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      // Only the product P A is the 3 by 3 identity. A P is 6 by 6 with rank 3 and cannot be one.
      for (int k = 0; k < 6; ++k) sum += p[i * 6 + k] * a[k * 3 + j];
      EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-12);
    }
  }
}

TEST(PseudoInverseTest, RepeatedColumnsShareTheLeastSquaresSolution) {
  // Columns 0 and 1 equal: the minimum-norm solution splits the weight.
  const double a[4 * 2] = {1, 1, 2, 2, 3, 3, 4, 4};
  std::vector<double> work(a, a + 8), p(2 * 4);
  ASSERT_EQ(kQsaOk, QsaPseudoInverse(4, 2, work.data(), p.data()));
  // y is twice either column, so any two coefficients that sum to 2 fit exactly. The pair with the
  // smallest norm is 1 and 1.
  const double y[4] = {2, 4, 6, 8};
  for (int i = 0; i < 2; ++i) {
    double coefficient = 0.0;
    for (int k = 0; k < 4; ++k) coefficient += p[i * 4 + k] * y[k];
    EXPECT_NEAR(1.0, coefficient, 1e-12);
  }
}

TEST(PseudoInverseTest, RefusesFewerRowsThanColumns) {
  double a[2 * 3] = {1, 2, 3, 4, 5, 6};
  double p[3 * 2];
  EXPECT_EQ(kQsaBadArgument, QsaPseudoInverse(2, 3, a, p));
}

}  // namespace

namespace {

// Values are given row by row, and the list must not be longer than rows * cols.
qsaMatrixG<double> Matrix(int rows, int cols, std::initializer_list<double> values) {
  qsaMatrixG<double> m(rows, cols);
  int i = 0;
  for (double v : values) m.Data()[i++] = v;
  return m;
}

TEST(ConditionNumberTest, IdentityDiagonalAndSingularMatrices) {
  EXPECT_DOUBLE_EQ(1.0, QsaConditionNumber(Matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1})));
  EXPECT_DOUBLE_EQ(4.0, QsaConditionNumber(Matrix(2, 2, {4, 0, 0, 1})));
  // The zero row makes the smallest singular value zero. The result -1 marks this case, as it does
  // the empty matrix below.
  EXPECT_EQ(-1.0, QsaConditionNumber(Matrix(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 7})));
  EXPECT_EQ(-1.0, QsaConditionNumber(qsaMatrixG<double>()));
}

TEST(ConditionNumberTest, WideAndTallMatricesCountMinOfRowsAndColumnsValues) {
  // Singular values 2 and sqrt(2) whichever way the matrix lies.
  EXPECT_NEAR(std::sqrt(2.0), QsaConditionNumber(Matrix(2, 3, {1, 1, 0, 0, 0, 2})), 1e-12);
  // For this matrix A^T A is diag(2, 4), so the ratio is 2 / sqrt(2) = sqrt(2). Its wide transpose
  // has a third, zero value if columns are counted, which would make it look singular.
  EXPECT_NEAR(std::sqrt(2.0), QsaConditionNumber(Matrix(3, 2, {1, 0, 1, 0, 0, 2})), 1e-12);
  // A single row has one singular value, here 5, and 5 / 5 = 1.
  EXPECT_DOUBLE_EQ(1.0, QsaConditionNumber(Matrix(1, 4, {0, 3, 0, 4})));
  // Rows that are multiples of each other stay singular.
  EXPECT_EQ(-1.0, QsaConditionNumber(Matrix(2, 3, {1, 2, 3, 2, 4, 6})));
}

TEST(ConditionNumberTest, TemplateDecompositionReconstructsAndLeavesTheInputAlone) {
  const std::vector<double> values = RandomMatrix(5, 3, 77);
  qsaMatrixG<double> a(5, 3);
  std::copy(values.begin(), values.end(), a.Data());
  const double before = QsaConditionNumber(a);
  EXPECT_GT(before, 1.0);
  EXPECT_EQ(values[4], a.Data()[4]);  // the condition number works on a copy

  qsaVectorG<double> w;
  qsaMatrixG<double> v;
  // From here on a holds U, so the product is compared with values.
  ASSERT_EQ(kQsaOk, QsaSingularValueDecomposition(a, w, v));
  ASSERT_EQ(3, w.Size());
  ASSERT_EQ(3, v.Rows());
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += a(i, k) * w[k] * v(j, k);
      EXPECT_NEAR(values[i * 3 + j], sum, 1e-12 * 10.0);
    }
  }
}

}  // namespace
