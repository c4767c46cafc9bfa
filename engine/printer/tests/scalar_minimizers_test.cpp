/*
 * Runs the simplex, direction-set and conjugate-gradient minimizers, and the bracketing and line
 * searches, on functions whose minima are known in closed form. The objectives are plain functions
 * paired with a context pointer in ScalarObjective, and the small builders below supply start
 * points, axis directions and the first simplex. The searches work in place: the start point,
 * directions or simplex passed in are overwritten with the result, so a new search needs them
 * built again. The remaining cases cover early exits, the evaluation limit and independence from
 * earlier searches.
 */
#include "engine/printer/scalar_minimizers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Counter {
  int evaluations = 0;
};

// Minimum 0 at (1, 1), at the end of a narrow curved valley. At the usual start (-1.2, 1) the
// value is 100 * 0.44^2 + 2.2^2 = 24.2.
double Rosenbrock(const qsaVectorG<double>& x, void* context) {
  if (context) ++static_cast<Counter*>(context)->evaluations;
  return 100.0 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1.0 - x[0], 2);
}

// Partial derivatives of Rosenbrock, written into g, which must already have two elements.
void RosenbrockGradient(const qsaVectorG<double>& x, qsaVectorG<double>& g, void*) {
  g[0] = -400.0 * x[0] * (x[1] - x[0] * x[0]) - 2.0 * (1.0 - x[0]);
  g[1] = 200.0 * (x[1] - x[0] * x[0]);
}

// (x - 3)^2 + 4 (y + 1)^2 + 2: separable, minimum 2 at (3, -1).
double Bowl(const qsaVectorG<double>& x, void*) {
  return std::pow(x[0] - 3.0, 2) + 4.0 * std::pow(x[1] + 1.0, 2) + 2.0;
}

// Exactly zero at (3, -1), which the conjugate-gradient case in EdgeExits depends on.
void BowlGradient(const qsaVectorG<double>& x, qsaVectorG<double>& g, void*) {
  g[0] = 2.0 * (x[0] - 3.0);
  g[1] = 8.0 * (x[1] + 1.0);
}

// Minimum -1 at t = 0.7.
double Parabola(double t, void*) { return 3.0 * (t - 0.7) * (t - 0.7) - 1.0; }

// Has no lower bound, so no tolerance can end a search on it.
double Falling(const qsaVectorG<double>& x, void*) { return -std::fabs(x[0]) - std::fabs(x[1]); }

qsaVectorG<double> Vector(std::vector<double> values) {
  qsaVectorG<double> v(static_cast<int>(values.size()));
  for (int i = 0; i < v.Size(); ++i) v[i] = values[i];
  return v;
}

// Sets the diagonal alone and relies on a new matrix being zero elsewhere. As a set of directions
// its columns are the coordinate axes.
qsaMatrixG<double> Identity(int n) {
  qsaMatrixG<double> m(n, n);
  for (int i = 0; i < n; ++i) m(i, i) = 1.0;
  return m;
}

// A simplex around start with vertex i moved by 0.5 in coordinate i - 1.
void StartSimplex(const std::vector<double>& start, ScalarObjective f, qsaMatrixG<double>& p,
                  qsaVectorG<double>& y) {
  // Row 0 is the start itself. From (-1.2, 1) the rows are (-1.2, 1), (-0.7, 1) and (-1.2, 1.5).
  const int n = static_cast<int>(start.size());
  p = qsaMatrixG<double>(n + 1, n);
  y = qsaVectorG<double>(n + 1);
  qsaVectorG<double> vertex(n);
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j < n; ++j) p(i, j) = start[j] + (i == j + 1 ? 0.5 : 0.0);
    for (int j = 0; j < n; ++j) vertex[j] = p(i, j);
    // y[i] must be the value at row i, because SimplexMinimize takes both and does not get the
    // start values in any other way.
    y[i] = f(vertex);
  }
}

TEST(ScalarMinimizersTest, EachMethodFindsTheRosenbrockMinimum) {
  const ScalarObjective f{Rosenbrock, nullptr};
  qsaMatrixG<double> simplex;
  qsaVectorG<double> values;
  StartSimplex({-1.2, 1.0}, f, simplex, values);
  int evaluations = 0;
  SimplexMinimize(simplex, values, 1e-15, f, &evaluations);
  EXPECT_NEAR(1.0, simplex(0, 0), 1e-6);
  EXPECT_NEAR(1.0, simplex(0, 1), 1e-6);
  // Staying under 5000 shows that the tolerance ended the search and not the evaluation limit.
  EXPECT_LT(evaluations, 5000);

  qsaVectorG<double> point = Vector({-1.2, 1.0});
  qsaMatrixG<double> directions = Identity(2);
  int sweeps = 0;
  double value = 0.0;
  DirectionSetMinimize(point, directions, 1e-14, &sweeps, &value, f);
  EXPECT_NEAR(1.0, point[0], 1e-6);
  EXPECT_NEAR(1.0, point[1], 1e-6);
  EXPECT_NEAR(0.0, value, 1e-12);

  // The previous search moved point to the minimum, so the start is set again.
  point = Vector({-1.2, 1.0});
  int iterations = 0;
  ConjugateGradientMinimize(point, 1e-14, &iterations, &value, f, RosenbrockGradient);
  EXPECT_NEAR(1.0, point[0], 1e-6);
  EXPECT_NEAR(1.0, point[1], 1e-6);
  EXPECT_LT(iterations, 200);
}

TEST(ScalarMinimizersTest, BracketAndBrentFindTheMinimumOfAQuadratic) {
  double a = 0.0, b = 1.0, c, fa, fb, fc, t;
  BracketMinimum(&a, &b, &c, &fa, &fb, &fc, Parabola, nullptr);
  // A valid bracket has its middle value below both ends. The product two lines down is positive
  // whether the search went up or down in t.
  EXPECT_LT(fb, fa);
  EXPECT_LT(fb, fc);
  EXPECT_GT((b - a) * (c - b), 0.0);  // b lies between a and c
  EXPECT_NEAR(-1.0, BrentMinimum(a, b, c, Parabola, nullptr, 1e-8, &t), 1e-12);
  // The position is held less tightly than the value because a parabola is flat at its minimum: an
  // error of 1e-7 in t changes the value by just 3e-14.
  EXPECT_NEAR(0.7, t, 1e-6);

  // Along a line through a two-dimensional bowl: from (0, -1) towards +x.
  qsaVectorG<double> point = Vector({0.0, -1.0});
  // The start already has the best y, so the minimum along this line is that of the whole bowl.
  qsaVectorG<double> direction = Vector({1.0, 0.0});
  EXPECT_NEAR(2.0, LineMinimize(point, direction, {Bowl, nullptr}), 1e-12);
  EXPECT_NEAR(3.0, point[0], 1e-6);
  EXPECT_NEAR(3.0, direction[0], 1e-6);  // the displacement
}

TEST(ScalarMinimizersTest, EdgeExits) {
  // Equal values: the simplex stops at once and row 0 stays where it is.
  const ScalarObjective flat{[](const qsaVectorG<double>&, void*) { return 5.0; }, nullptr};
  qsaMatrixG<double> simplex;
  qsaVectorG<double> values;
  StartSimplex({1.0, 2.0}, flat, simplex, values);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int evaluations = -1;
  SimplexMinimize(simplex, values, 1e-10, flat, &evaluations);
  EXPECT_EQ(0, evaluations);
  EXPECT_EQ(1.0, simplex(0, 0));
  EXPECT_EQ(2.0, simplex(0, 1));

  // Unbounded below: the search ends at the evaluation limit.
  const ScalarObjective falling{Falling, nullptr};
  StartSimplex({1.0, 2.0}, falling, simplex, values);
  SimplexMinimize(simplex, values, 1e-10, falling, &evaluations);
  EXPECT_GE(evaluations, 5000);
  // The count may pass the limit by up to two evaluations, so the limit need not hold to the exact
  // call.
  EXPECT_LE(evaluations, 5000 + 2);

  // Powell with the axes: the first sweep reaches the minimum of a
  // separable bowl, the second finds nothing left.
  qsaVectorG<double> point = Vector({0.0, 0.0});
  qsaMatrixG<double> directions = Identity(2);
  int sweeps = 0;
  double value = 0.0;
  DirectionSetMinimize(point, directions, 1e-10, &sweeps, &value, {Bowl, nullptr});
  EXPECT_EQ(2, sweeps);
  EXPECT_NEAR(3.0, point[0], 1e-6);
  EXPECT_NEAR(-1.0, point[1], 1e-6);

  // Conjugate gradients at the minimum: a zero gradient ends it at once.
  point = Vector({3.0, -1.0});
  int iterations = -1;
  ConjugateGradientMinimize(point, 1e-10, &iterations, &value, {Bowl, nullptr}, BowlGradient);
  EXPECT_EQ(0, iterations);
  EXPECT_EQ(2.0, value);
  EXPECT_EQ(3.0, point[0]);
}

TEST(ScalarMinimizersTest, ASearchNeverDependsOnAnEarlierOne) {
  // Builds its own point and directions for each run, so any difference between runs could come
  // only from state kept inside the minimizer.
  auto powell = [](std::vector<double> start, ScalarFunction function) {
    qsaVectorG<double> point = Vector(start);
    qsaMatrixG<double> directions = Identity(2);
    int sweeps = 0;
    double value = 0.0;
    DirectionSetMinimize(point, directions, 1e-10, &sweeps, &value, {function, nullptr});
    return std::vector<double>{point[0], point[1], value, static_cast<double>(sweeps)};
  };
  const std::vector<double> first = powell({-1.2, 1.0}, Rosenbrock);
  const std::vector<double> second = powell({-1.2, 1.0}, Rosenbrock);
  // A search on another function from another start, placed between equal runs to disturb any
  // state left behind. The results are then compared exactly, without a tolerance.
  powell({4.0, 4.0}, Bowl);
  const std::vector<double> third = powell({-1.2, 1.0}, Rosenbrock);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, third);
}

TEST(ScalarMinimizersTest, CopySignKeepsTheMagnitude) {
  // A zero second argument counts as positive, and a negative one as small as -1e-300 still turns
  // the sign.
  EXPECT_EQ(2.0, CopySign(-2.0, 0.0));
  EXPECT_EQ(-2.0, CopySign(2.0, -1e-300));
  EXPECT_EQ(3.0, CopySign(3.0, 5.0));
}

}  // namespace
