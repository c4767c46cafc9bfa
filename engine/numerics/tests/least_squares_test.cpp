/*
 * Checks the least-squares solvers against systems whose answers are known by construction.
 * Targets are built from chosen coefficients or are small enough to solve by hand, so results can
 * be compared with exact numbers. The design matrices are stored one basis vector after another,
 * while the regression driver asks for its samples through callbacks, and small adapters serve it
 * from the same matrices. The conditioning tests send one problem through five routes and repeat
 * others at several scales, so that rank has to be judged relative to the size of the data.
 * Shorter tests cover the weight and cosine helpers and the basis tables.
 */
#include "engine/numerics/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/numerics/singular_value_decomposition.h"
#include "framework/core/status.h"

namespace {

// Basis vectors 1, x, x^2 over six samples, stored basis by basis.
std::vector<double> PolynomialDesign(const std::vector<double>& xs) {
  // The values of one power stay together, so with six samples the value of basis j at sample g is
  // X[j * 6 + g]. At x = 0 the power 0 still gives 1, which keeps the constant basis constant.
  std::vector<double> X;
  for (int power = 0; power < 3; ++power) {
    for (double x : xs) X.push_back(std::pow(x, power));
  }
  return X;
}

TEST(WeightedLeastSquaresTest, RecoversExactCoefficientsWithAndWithoutUnitWeights) {
  const std::vector<double> xs = {0, 0.5, 1, 2, 3, 4.5};
  const std::vector<double> X = PolynomialDesign(xs);
  std::vector<double> y;
  for (double x : xs) y.push_back(2 - 3 * x + 0.5 * x * x);
  const std::vector<double> ones(xs.size(), 1.0);
  double plain[3], weighted[3];
  // The basis count comes before the sample count here. A null weight pointer has to give the same
  // answer as the explicit weights of 1 in the next call.
  ASSERT_EQ(kQsaOk, QsaWeightedLeastSquares(3, 6, X.data(), y.data(), nullptr, plain, false, false));
  ASSERT_EQ(kQsaOk, QsaWeightedLeastSquares(3, 6, X.data(), y.data(), ones.data(), weighted, false, false));
  const double expected[3] = {2, -3, 0.5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(expected[i], plain[i], 1e-10);
    EXPECT_DOUBLE_EQ(plain[i], weighted[i]);
  }
}

TEST(WeightedLeastSquaresTest, DropsTheLastOfTwoIdenticalBasisVectors) {
  const double X[2 * 4] = {1, 2, 3, 4, 1, 2, 3, 4};
  const double y[4] = {2, 4, 6, 8};
  double coef[2] = {9, 9};
  // The last flag permits dropping. Either vector alone fits y with coefficient 2, so the result
  // shows which one goes: the later vector gets an exact 0 and the earlier one keeps the 2.
  // Starting from 9 proves that both entries are written.
  EXPECT_EQ(kQsaOk, QsaWeightedLeastSquares(2, 4, X, y, nullptr, coef, false, true));
  EXPECT_NEAR(2.0, coef[0], 1e-12);
  EXPECT_EQ(0.0, coef[1]);
  // Without dropping, the singular system is reported.
  EXPECT_EQ(kQsaSingularMatrix, QsaWeightedLeastSquares(2, 4, X, y, nullptr, coef, true, false));
}

TEST(WeightedLeastSquaresTest, WeightsPullTheFitTowardsHeavySamples) {
  const double X[4] = {1, 1, 1, 1};  // a constant
  const double y[4] = {0, 0, 0, 10};
  const double w[4] = {1, 1, 1, 7};
  double coef[1];
  // Fitting a constant gives the weighted mean: (1 * 0 + 1 * 0 + 1 * 0 + 7 * 10) / (1 + 1 + 1 + 7)
  // = 7. Without weights it would be 2.5.
  ASSERT_EQ(kQsaOk, QsaWeightedLeastSquares(1, 4, X, y, w, coef, false, false));
  EXPECT_NEAR(7.0, coef[0], 1e-12);
}

TEST(LeastSquaresDroppingBasisTest, LeavesOutAnAllZeroFirstVector) {
  const std::vector<double> xs = {0, 1, 2, 3, 4};
  std::vector<double> X(5, 0.0);  // basis 0: all zeros
  X.insert(X.end(), xs.size(), 1.0);
  for (double x : xs) X.push_back(x);
  std::vector<double> y;
  for (double x : xs) y.push_back(1.5 + 2 * x);
  double coef[3] = {9, 9, 9};
  // The zero vector makes the full system singular, so it has to be left out. The other results
  // must stay at the caller's indices 1 and 2 and not move up into the gap.
  ASSERT_EQ(kQsaOk, QsaLeastSquaresDroppingBasis(3, 5, X.data(), y.data(), nullptr, coef));
  EXPECT_EQ(0.0, coef[0]);
  EXPECT_NEAR(1.5, coef[1], 1e-12);
  EXPECT_NEAR(2.0, coef[2], 1e-12);
}

TEST(LeastSquaresDroppingBasisTest, SearchesLargerSubsetsInLexicographicOrder) {
  // Vectors 0 and 1 are zero, 2 and 3 equal: {0, 1} leaves 2 and 3 (still
  // singular); {0, 2} is the first pair that leaves a solvable basis.
  std::vector<double> X(4 * 4, 0.0);
  for (int g = 0; g < 4; ++g) {
    X[2 * 4 + g] = g + 1.0;
    X[3 * 4 + g] = g + 1.0;
  }
  const double y[4] = {3, 6, 9, 12};
  double coef[4];
  // The four vectors span only one dimension, so three of them have to go. {0, 1, 2} comes before
  // {0, 1, 3}, which is why vector 3 carries the factor 3 and vector 2 gets 0; the opposite order
  // would swap those two results.
  ASSERT_EQ(kQsaOk, QsaLeastSquaresDroppingBasis(4, 4, X.data(), y, nullptr, coef));
  EXPECT_EQ(0.0, coef[0]);
  EXPECT_EQ(0.0, coef[1]);
  EXPECT_EQ(0.0, coef[2]);
  EXPECT_NEAR(3.0, coef[3], 1e-12);
}

TEST(LeastSquaresProjectionTest, SquareSystemReturnsTheTargetAndSolvesExactly) {
  const double X[2 * 2] = {1, 1, 1, -1};  // basis (1, 1) and (1, -1)
  const double y[2] = {3, 1};
  double fitted[2], coef[2];
  // The equations a + b = 3 and a - b = 1 give a = 2 and b = 1. With as many samples as vectors
  // the fitted values are the target itself and are compared exactly, while the solved
  // coefficients get a tolerance.
  ASSERT_EQ(kQsaOk, QsaLeastSquaresProjection(2, 2, X, y, fitted, coef));
  EXPECT_EQ(3.0, fitted[0]);
  EXPECT_EQ(1.0, fitted[1]);
  EXPECT_NEAR(2.0, coef[0], 1e-12);
  EXPECT_NEAR(1.0, coef[1], 1e-12);
}

TEST(LeastSquaresProjectionTest, ProjectsOntoTheSpanAndRefusesTooFewSamples) {
  const double X[3] = {1, 1, 0};  // span of (1, 1, 0)
  const double y[3] = {1, 3, 5};
  double fitted[3], coef[1];
  // This function takes the sample count first and the basis count second. The coefficient is (1 +
  // 3) / (1 + 1) = 2, and the 5 is orthogonal to the span, so it contributes nothing and the third
  // fitted value is 0.
  ASSERT_EQ(kQsaOk, QsaLeastSquaresProjection(3, 1, X, y, fitted, coef));
  EXPECT_NEAR(2.0, coef[0], 1e-12);
  EXPECT_NEAR(2.0, fitted[0], 1e-12);
  EXPECT_NEAR(2.0, fitted[1], 1e-12);
  EXPECT_NEAR(0.0, fitted[2], 1e-12);
  // One sample cannot determine three coefficients.
  EXPECT_EQ(kQsaBadArgument, QsaLeastSquaresProjection(1, 3, X, y, fitted, coef));
  // X holds three values only, so this call has to be refused before a 40 by 33 basis is read from
  // it.
  EXPECT_EQ(kQsaBadArgument, QsaLeastSquaresProjection(40, 33, X, y, nullptr, nullptr));
}

// A basis (stored basis by basis) and the coefficients that make the target.
struct KnownFit {
  int m, N;
  std::vector<double> X, coef;
  // Sums coef[j] times basis j, so the residual of the fit is zero up to rounding, and coef is the
  // one solution as long as the basis has full rank.
  std::vector<double> Target() const {
    std::vector<double> y(N, 0.0);
    for (int j = 0; j < m; ++j) {
      for (int g = 0; g < N; ++g) y[g] += coef[j] * X[static_cast<size_t>(j) * N + g];
    }
    return y;
  }
  double Condition() const {
    // The matrix has samples as rows, so the basis-by-basis storage is transposed while it is
    // copied.
    qsaMatrixG<double> samplesByBasis(N, m);
    for (int j = 0; j < m; ++j) {
      for (int g = 0; g < N; ++g) samplesByBasis(g, j) = X[static_cast<size_t>(j) * N + g];
    }
    return QsaConditionNumber(samplesByBasis);
  }
};

// Four rows of an order-8 Hadamard matrix, the second tilted towards the
// first, every entry times 1e-5: well conditioned, but its normal matrix
// holds nothing above 1e-9.
KnownFit ScaledHadamardBasis() {
  const int rows[4][8] = {{1, 1, 1, 1, 1, 1, 1, 1},
                          {1, -1, 1, -1, 1, -1, 1, -1},
                          {1, 1, -1, -1, 1, 1, -1, -1},
                          {1, -1, -1, 1, 1, -1, -1, 1}};
  KnownFit fit{4, 8, {}, {1.5, -2, 0.25, 3}};
  for (int j = 0; j < 4; ++j) {
    // For j = 1 the entries become 1.4e-5 and -0.6e-5. The tilt raises the condition number from 1
    // to about 1.49, and the largest entry of the normal matrix is 8 * 1.16 * 1e-10 = 9.28e-10.
    for (int g = 0; g < 8; ++g) fit.X.push_back(1e-5 * (rows[j][g] + (j == 1 ? 0.4 * rows[0][g] : 0.0)));
  }
  return fit;
}

// 1, x, ..., x^7 at 30 equally spaced points of [0, 1].
KnownFit PolynomialDegree7Basis() {
  KnownFit fit{8, 30, {}, {1, -2, 3, -1, 0.5, 2, -1.5, 0.25}};
  for (int power = 0; power < 8; ++power) {
    // Dividing by 29.0 avoids integer division and puts the last of the 30 points at exactly 1.
    for (int g = 0; g < 30; ++g) fit.X.push_back(std::pow(g / 29.0, power));
  }
  return fit;
}

// Basis functions that each pick one coordinate of the point, so that the
// regression driver sees a known design row by row.
const QsaBasisFunction kCoordinates[] = {
    [](const double* p) { return p[0]; }, [](const double* p) { return p[1]; },
    [](const double* p) { return p[2]; }, [](const double* p) { return p[3]; },
    [](const double* p) { return p[4]; }, [](const double* p) { return p[5]; },
    [](const double* p) { return p[6]; }, [](const double* p) { return p[7]; },
};

// Context for the two callbacks below. The fit is borrowed and must outlive the driver call, while
// y is held by value.
struct DesignRows {
  const KnownFit* fit;
  std::vector<double> y;
};

// Collects one sample across the basis vectors, which is one row of the design. With m = 4, N = 8
// and sample 2 it reads X[2], X[10], X[18] and X[26]; basis function j of kCoordinates then simply
// returns point[j].
QsaStatus DesignRow(int sample, double* point, void* context) {
  const auto* rows = static_cast<DesignRows*>(context);
  for (int j = 0; j < rows->fit->m; ++j) point[j] = rows->fit->X[static_cast<size_t>(j) * rows->fit->N + sample];
  return kQsaOk;
}

QsaStatus DesignTarget(int sample, double* target, void* context) {
  target[0] = static_cast<DesignRows*>(context)->y[sample];
  return kQsaOk;
}

TEST(LeastSquaresConditioningTest, WellPosedSystemsAreSolvedAtAnyScaleByEveryEntryPoint) {
  const struct {
    const char* name;
    KnownFit fit;
    double condition;  // of the basis, as the fixture's check
    double tolerance;
  } cases[] = {
      {"orthogonal rows times 1e-5", ScaledHadamardBasis(), 1.5, 1e-9},
      {"degree-7 polynomial", PolynomialDegree7Basis(), 1.06e5, 1e-7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KnownFit& fit = c.fit;
    // Checks the fixture before the solvers: the tolerances further down are chosen for bases of
    // this conditioning, so a changed basis should fail here first.
    EXPECT_NEAR(c.condition, fit.Condition(), 0.01 * c.condition);
    const std::vector<double> y = fit.Target();
    // Equal weights scale the whole sum of squares, so 0.5 everywhere must leave the solution
    // where it was.
    const std::vector<double> w(fit.N, 0.5);
    std::vector<double> plain(fit.m), weighted(fit.m), dropping(fit.m), projected(fit.m), fitted(fit.N);
    ASSERT_EQ(kQsaOk, QsaWeightedLeastSquares(fit.m, fit.N, fit.X.data(), y.data(), nullptr, plain.data(),
                                              false, false));
    // Dropping is permitted here although nothing should be dropped. None of the known
    // coefficients is 0, so a vector left out by mistake shows up in the comparison below.
    ASSERT_EQ(kQsaOk, QsaWeightedLeastSquares(fit.m, fit.N, fit.X.data(), y.data(), w.data(), weighted.data(),
                                              false, true));
    ASSERT_EQ(kQsaOk, QsaLeastSquaresDroppingBasis(fit.m, fit.N, fit.X.data(), y.data(), nullptr, dropping.data()));
    ASSERT_EQ(kQsaOk, QsaLeastSquaresProjection(fit.N, fit.m, fit.X.data(), y.data(), fitted.data(),
                                                projected.data()));
    DesignRows rows{&fit, y};
    std::vector<double> driven(fit.m);
    // The points have m coordinates and there are m basis functions, so the driver rebuilds the
    // same design row by row. With a single target channel it returns m coefficients.
    ASSERT_EQ(kQsaOk, QsaFitBasisFunctions(fit.N, fit.m, DesignRow, &rows, 1, DesignTarget, &rows, nullptr, nullptr,
                                           fit.m, kCoordinates, driven.data(), nullptr, nullptr, nullptr));
    for (int j = 0; j < fit.m; ++j) {
      for (const std::vector<double>* solved : {&plain, &weighted, &dropping, &projected, &driven}) {
        EXPECT_NEAR(fit.coef[j], (*solved)[j], c.tolerance) << "coefficient " << j;
      }
    }
    // The target lies in the span of the basis, so its projection is the target again.
    for (int g = 0; g < fit.N; ++g) EXPECT_NEAR(y[g], fitted[g], 1e-12);
  }
}

TEST(LeastSquaresConditioningTest, SquareScaledSystemIsSolvedExactly) {
  // Orthogonal basis vectors of length 2e-8; the target is their sum.
  std::vector<double> X = {1, 1, 1, 1, 1, -1, 1, -1, 1, 1, -1, -1, 1, -1, -1, 1};
  // Scaling leaves the condition number at 1 but makes the entries tiny, so a fixed cutoff for
  // small pivots could mistake this system for a singular one.
  for (double& x : X) x *= 1e-8;
  // At the first sample the four vectors add up to 4e-8; at the others two positive and two
  // negative entries cancel.
  const double y[4] = {4e-8, 0, 0, 0};
  double fitted[4], coef[4];
  ASSERT_EQ(kQsaOk, QsaLeastSquaresProjection(4, 4, X.data(), y, fitted, coef));
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(1.0, coef[j], 1e-12);
    EXPECT_EQ(y[j], fitted[j]);
  }
}

TEST(LeastSquaresConditioningTest, RankDeficientSystemsStaySingularAtAnyScale) {
  // The dependency is the same at each scale, so the verdict must not change with the magnitude of
  // the entries.
  for (double scale : {1e-5, 1.0, 1e5}) {
    SCOPED_TRACE(scale);
    // Basis 1, x, 2 - 3x over five samples: the third is a combination.
    std::vector<double> X;
    for (int j = 0; j < 3; ++j) {
      for (int g = 0; g < 5; ++g) X.push_back(scale * (j == 0 ? 1.0 : j == 1 ? g : 2.0 - 3.0 * g));
    }
    const double y[5] = {1, 2, 4, 8, 16};
    double coef[3];
    EXPECT_EQ(kQsaSingularMatrix, QsaWeightedLeastSquares(3, 5, X.data(), y, nullptr, coef, true, false));
    EXPECT_EQ(kQsaSingularMatrix, QsaLeastSquaresProjection(5, 3, X.data(), y, nullptr, coef));
    // Dropping the last vector leaves the line through the samples.
    ASSERT_EQ(kQsaOk, QsaWeightedLeastSquares(3, 5, X.data(), y, nullptr, coef, false, true));
    // The line through (0, 1), (1, 2), (2, 4), (3, 8), (4, 16) has slope 36 / 10 = 3.6 and
    // intercept 6.2 - 3.6 * 2 = -1. The basis carries the factor scale, so the coefficients and
    // their tolerance are divided by it.
    EXPECT_NEAR(-1.0 / scale, coef[0], 1e-9 / scale);
    EXPECT_NEAR(3.6 / scale, coef[1], 1e-9 / scale);
    EXPECT_EQ(0.0, coef[2]);
  }
}

TEST(LeastSquaresConditioningTest, NegativeWeightsAreRefused) {
  const double X[3] = {1, 1, 1};
  const double y[3] = {1, 2, 3};
  const double w[3] = {1, -1, 1};
  double coef[1];
  // The refusal holds even with dropping permitted: a negative weight is an argument error and not
  // a rank problem.
  EXPECT_EQ(kQsaBadArgument, QsaWeightedLeastSquares(1, 3, X, y, w, coef, false, true));
  EXPECT_EQ(kQsaBadArgument, QsaLeastSquaresDroppingBasis(1, 3, X, y, w, coef));
}

TEST(LeastSquaresToolsTest, CosineAndWeightNormalisation) {
  const double a[3] = {1, 0, 0}, b[3] = {1, 1, 0}, zero[3] = {0, 0, 0};
  EXPECT_NEAR(std::sqrt(0.5), QsaVectorCosine(3, a, b), 1e-15);
  // A zero vector has no direction, and the result is defined as 0 instead of the NaN that 0 / 0
  // would give.
  EXPECT_EQ(0.0, QsaVectorCosine(3, a, zero));

  double weights[3] = {2, 4, -1};
  // Divides by the largest signed value, here 4, so -1 becomes -0.25 and keeps its sign.
  QsaNormalizeWeightsToMax(weights, 3);
  EXPECT_EQ(0.5, weights[0]);
  EXPECT_EQ(1.0, weights[1]);
  EXPECT_EQ(-0.25, weights[2]);
  // With a largest value of 0 or below there is nothing sensible to divide by, and the weights
  // become 1.
  for (const std::vector<double>& degenerate : {std::vector<double>{0, 0}, std::vector<double>{-1, -3}}) {
    std::vector<double> w = degenerate;
    QsaNormalizeWeightsToMax(w.data(), 2);
    EXPECT_EQ(1.0, w[0]);
    EXPECT_EQ(1.0, w[1]);
  }
}

TEST(BasisTablesTest, EntriesFollowTheDocumentedOrder) {
  // These coordinates and their products are exact in binary, so most entries can be compared
  // without a tolerance.
  const double p[4] = {0.5, 0.25, 2.0, 3.0};
  EXPECT_EQ(1.0, QsaBasisTable3[0](p));
  EXPECT_EQ(2.0, QsaBasisTable3[3](p));
  EXPECT_EQ(0.25, QsaBasisTable3[18](p));  // x y z
  EXPECT_DOUBLE_EQ(1.1 - 0.11 / 0.6, QsaBasisTable3[4](p));
  EXPECT_EQ(3.0, QsaBasisTable4[4](p));                  // w
  EXPECT_EQ(1.5, QsaBasisTable4[7](p));                  // x w
  EXPECT_EQ(0.75, QsaBasisTable4[15](p));                // x y z w
  // Both tables must hold the same function here, although the index moves from 4 to 16 with the
  // fourth input.
  EXPECT_EQ(QsaBasisTable3[4](p), QsaBasisTable4[16](p));  // s1(x)
  EXPECT_EQ(QsaBasisTable3[17](p), QsaBasisTable4[29](p));  // s2(x + y + z)
  const double negative[3] = {-3, 0, 0};
  // The square keeps the sign of its argument: -3 * 3 = -9.
  EXPECT_EQ(-9.0, QsaBasisSignedSquareX(negative));
}

// Samples of a 3-channel device and linear targets, for the regression driver.
struct Samples {
  std::vector<std::vector<double>> inputs, targets;
  // Sample at which GetInput reports an error; -1 matches no sample.
  int failAt = -1;
};

QsaStatus GetInput(int sample, double* point, void* context) {
  const auto* s = static_cast<Samples*>(context);
  if (sample == s->failAt) return kQsaBadArgument;
  for (size_t c = 0; c < s->inputs[sample].size(); ++c) point[c] = s->inputs[sample][c];
  return kQsaOk;
}

QsaStatus GetTarget(int sample, double* target, void* context) {
  const auto* s = static_cast<Samples*>(context);
  for (size_t c = 0; c < s->targets[sample].size(); ++c) target[c] = s->targets[sample][c];
  return kQsaOk;
}

// The first coordinate runs from 0 to 1 in the samples below, so the weights vary between 1 and 2
// and stay positive.
double WeightByBrightness(int, int, const double* point, const double*, void*) { return 1.0 + point[0]; }

Samples MatrixSamples(bool noisy) {
  Samples s;
  const double m[3][3] = {{0.4, 0.35, 0.2}, {0.2, 0.7, 0.1}, {0.02, 0.1, 0.95}};
  for (int i = 0; i < 12; ++i) {
    // The three remainders vary the channels at different rates so that they are not proportional.
    // For i = 4 the point is (0.5, 0.9, 0).
    const std::vector<double> p = {(i % 3) * 0.5, ((i / 3) % 2) * 0.8 + 0.1, (i % 4) * 0.3};
    std::vector<double> t(3);
    for (int r = 0; r < 3; ++r) {
      // The noise is a fixed pattern between -0.02 and 0.02, so runs are repeatable; i = 4 and r =
      // 1 give 29 % 5 - 2 = 2, hence 0.02.
      t[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + (noisy ? 0.01 * ((i * 7 + r) % 5 - 2) : 0.0);
    }
    s.inputs.push_back(p);
    s.targets.push_back(t);
  }
  return s;
}

TEST(FitBasisFunctionsTest, RecoversALinearModelWithZeroResidual) {
  Samples s = MatrixSamples(false);
  double coef[3 * 4];
  // Starts at a value that cannot pass the check below if the driver leaves it unwritten.
  double residual = -1;
  // Basis 1, x, y, z of the three-input table.
  ASSERT_EQ(kQsaOk, QsaFitBasisFunctions(12, 3, GetInput, &s, 3, GetTarget, &s, WeightByBrightness, nullptr,
                                         4, QsaBasisTable3, coef, &residual, nullptr, nullptr));
  EXPECT_NEAR(0.0, coef[0], 1e-12);
  EXPECT_NEAR(0.4, coef[1], 1e-12);
  // Coefficients are stored target by target with four per target, so this is the z coefficient of
  // the third target. The data is exactly linear, so the uneven weights must not shift it.
  EXPECT_NEAR(0.95, coef[2 * 4 + 3], 1e-12);
  EXPECT_NEAR(0.0, residual, 1e-20);
}

TEST(FitBasisFunctionsTest, ConstrainedRowsSumExactlyToTheirConstraint) {
  Samples s = MatrixSamples(true);
  const double whiteRow[3] = {0.9642, 1.0, 0.8249};
  double coef[3 * 3];
  ASSERT_EQ(kQsaOk, QsaFitBasisFunctions(12, 3, GetInput, &s, 3, GetTarget, &s, nullptr, nullptr, 3,
                                         QsaBasisTable3 + 1, coef, nullptr, whiteRow, nullptr));
  // Starting the table at entry 1 skips the constant, so the sum of a row is the model's value at
  // (1, 1, 1). The matrix behind the samples has row sums 0.95, 1 and 1.07, so an unconstrained
  // fit would not land on these numbers.
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(whiteRow[i], coef[i * 3] + coef[i * 3 + 1] + coef[i * 3 + 2]);
}

TEST(FitBasisFunctionsTest, CallbackFailureEndsTheFit) {
  Samples s = MatrixSamples(false);
  // The status returned by the callback for sample 5 has to come back from the driver.
  s.failAt = 5;
  double coef[3 * 4];
  EXPECT_EQ(kQsaBadArgument, QsaFitBasisFunctions(12, 3, GetInput, &s, 3, GetTarget, &s, nullptr, nullptr, 4,
                                                  QsaBasisTable3, coef, nullptr, nullptr, nullptr));
}

}  // namespace
