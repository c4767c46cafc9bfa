#include "engine/printer/vector_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// f(x) = A x for a row-major m x n matrix A, recording every point at which
// it is evaluated.
class LinearFunction : public Function {
 public:
  LinearFunction(int n, int m, std::vector<double> a) : Function(n, m), n_(n), a_(std::move(a)) {}
  double Value(int j, const double* x) override {
    double sum = 0.0;
    for (int i = 0; i < n_; ++i) sum += a_[j * n_ + i] * x[i];
    return sum;
  }
  void Evaluate(const double* x, double* f, int m) override {
    points.emplace_back(x, x + n_);
    Function::Evaluate(x, f, m);
  }
  std::vector<std::vector<double>> points;

 private:
  int n_;
  std::vector<double> a_;
};

std::vector<double> Identity(int n) {
  std::vector<double> a(n * n, 0.0);
  for (int i = 0; i < n; ++i) a[i * n + i] = 1.0;
  return a;
}

// The Rosenbrock function as two residuals, 10 (y - x^2) and 1 - x, with an
// analytic Jacobian when asked for.
class RosenbrockResiduals : public Function {
 public:
  explicit RosenbrockResiduals(bool analytic) : Function(2, 2), analytic_(analytic) {}
  void Evaluate(const double* x, double* f, int) override {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
  }
  int Jacobian(const double* x, double* f, double* J) override {
    if (!analytic_) return -1;
    Evaluate(x, f, 2);
    J[0] = -20.0 * x[0], J[1] = 10.0, J[2] = -1.0, J[3] = 0.0;
    return 0;
  }

 private:
  bool analytic_;
};

// The settings most callers use: step test, absolute finite-difference
// steps, no sum bounds, no flags.
struct Problem {
  int n;
  std::vector<double> x, lower, upper, targets, weights;
  std::vector<char> isFree;
  double minSum = -1.0, maxSum = -1.0;
  int maxIter = 100;
  double stepTol = 1e-9;
  double step = 0.001;
  bool useStepTest = true, stopAtZero = false, ramp = false;
  int exemptIndex = -1;
  double resTol = 0.0;
  double cost = -1.0;
  bool done = true;

  Problem(int count, double lo, double hi, std::vector<double> start, std::vector<double> t)
      : n(count), x(std::move(start)), lower(count, lo), upper(count, hi), targets(std::move(t)),
        weights(targets.size(), 1.0), isFree(count, 1) {}

  int Run(Function& f) {
    std::vector<double> steps(n, step);
    bool* free = reinterpret_cast<bool*>(isFree.data());
    return f.Minimize(targets.data(), static_cast<int>(targets.size()), weights.data(), x.data(), n, free,
                      lower.data(), upper.data(), minSum, maxSum, 0.0, steps.data(), &cost, maxIter, stepTol,
                      resTol, useStepTest, &done, stopAtZero, exemptIndex, ramp, false, false, false);
  }
};

TEST(BoundedMinimizeTest, VariableWithoutInfluenceGivesSingularCode) {
  // The second variable reaches no component.
  LinearFunction f(2, 2, {1.0, 0.0, 2.0, 0.0});
  Problem p(2, 0.0, 100.0, {10.0, 10.0}, {5.0, 10.0});
  EXPECT_EQ(kMinimizeSingular, p.Run(f));
  EXPECT_FALSE(p.done);
}

TEST(BoundedMinimizeTest, FitsTheRosenbrockResidualsWithAndWithoutDerivatives) {
  for (bool analytic : {false, true}) {
    RosenbrockResiduals f(analytic);
    Problem p(2, -5.0, 5.0, {-1.2, 1.0}, {0.0, 0.0});
    EXPECT_EQ(kMinimizeFinished, p.Run(f)) << analytic;
    EXPECT_TRUE(p.done);
    EXPECT_NEAR(1.0, p.x[0], 1e-6) << analytic;
    EXPECT_NEAR(1.0, p.x[1], 1e-6) << analytic;
    EXPECT_LT(p.cost, 1e-12);
  }
}

TEST(BoundedMinimizeTest, BoundsClampTheStartAndStopTheSteps) {
  // Targets (150, -30, 40) for x itself within [0, 100]: the start (120, 50,
  // 50) is clamped first, the first two variables end on their bounds.
  LinearFunction f(3, 3, Identity(3));
  Problem p(3, 0.0, 100.0, {120.0, 50.0, 50.0}, {150.0, -30.0, 40.0});
  EXPECT_EQ(kMinimizeFinished, p.Run(f));
  EXPECT_EQ(100.0, f.points.front()[0]);
  EXPECT_EQ(100.0, p.x[0]);
  EXPECT_EQ(0.0, p.x[1]);
  EXPECT_NEAR(40.0, p.x[2], 1e-9);
  EXPECT_EQ(0, p.isFree[0] + p.isFree[1]);  // frozen and reported so
}

TEST(BoundedMinimizeTest, AStepThatOvershootsIsScaledToReachTheBoundExactly) {
  // From (20, 10) the step to the target (60, 30) crosses x0 <= 40 at half
  // its length, so the first trial point is (40, 20).
  LinearFunction f(2, 2, Identity(2));
  Problem p(2, 0.0, 100.0, {20.0, 10.0}, {60.0, 30.0});
  p.upper[0] = 40.0;
  p.Run(f);
  // Evaluations: the start, one probe per variable, then the trial.
  ASSERT_GE(f.points.size(), 4u);
  EXPECT_DOUBLE_EQ(40.0, f.points[3][0]);
  EXPECT_NEAR(20.0, f.points[3][1], 1e-9);
  EXPECT_EQ(40.0, p.x[0]);
  EXPECT_NEAR(30.0, p.x[1], 1e-9);
}

TEST(BoundedMinimizeTest, EqualSumBoundsKeepTheSumFixed) {
  // The nearest point to (10, 20, 30) with sum 30 is (0, 10, 20); the start
  // (5, 5, 5) is first brought onto the sum.
  LinearFunction f(3, 3, Identity(3));
  Problem p(3, -100.0, 100.0, {5.0, 5.0, 5.0}, {10.0, 20.0, 30.0});
  p.minSum = p.maxSum = 30.0;
  EXPECT_EQ(kMinimizeFinished, p.Run(f));
  // Every point keeps the sum but the finite-difference probes, which add
  // their step of 0.001.
  for (const std::vector<double>& point : f.points) {
    const double excess = point[0] + point[1] + point[2] - 30.0;
    EXPECT_TRUE(std::fabs(excess) < 1e-9 || std::fabs(excess - 0.001) < 1e-9) << excess;
  }
  EXPECT_NEAR(0.0, p.x[0], 1e-6);
  EXPECT_NEAR(10.0, p.x[1], 1e-6);
  EXPECT_NEAR(20.0, p.x[2], 1e-6);
}

TEST(BoundedMinimizeTest, ASumBoundStopsTheStepsAndThenFixesTheSum) {
  // Targets (80, 80) with a sum of at most 100 and no bound at the bottom:
  // the answer is (50, 50).
  LinearFunction f(2, 2, Identity(2));
  Problem p(2, 0.0, 100.0, {10.0, 30.0}, {80.0, 80.0});
  p.maxSum = 100.0;
  EXPECT_EQ(kMinimizeFinished, p.Run(f));
  EXPECT_NEAR(100.0, p.x[0] + p.x[1], 1e-9);
  EXPECT_NEAR(50.0, p.x[0], 1e-6);
}

TEST(BoundedMinimizeTest, EarlyExitsAndTheirCodes) {
  struct Case {
    const char* name;
    std::vector<double> start;
    double minSum, maxSum;
    bool freeVariables, stopAtZero, residualTest;
    int exemptIndex, maxIter;
    double step;
    int code;
    bool done;
  };
  const Case cases[] = {
      // Each variable can carry at most 100 of a sum of 500.
      {"sum out of reach", {0.0, 0.0}, 500.0, -1.0, true, false, false, -1, 100, 0.001, kMinimizeSumUnreachable, false},
      {"nothing free", {150.0, -3.0}, -1.0, -1.0, false, false, false, -1, 100, 0.001, kMinimizeFinished, true},
      {"one iteration", {50.0, 50.0}, -1.0, -1.0, true, false, true, -1, 0, 0.001, kMinimizeIterationLimit, true},
      // The target -5 pulls the first variable onto its bound 0 twice.
      {"frozen at zero", {2.0, 50.0}, -1.0, -1.0, true, true, false, -1, 100, 0.001, kMinimizeStoppedAtZero, false},
      {"exempt from stop", {2.0, 50.0}, -1.0, -1.0, true, true, false, 0, 100, 0.001, kMinimizeFinished, true},
      // A sum bound of 0 is met once every variable reaches its bound 0.
      {"zero sum maximum", {5.0, 5.0}, -1.0, 0.0, true, false, false, -1, 100, 0.001, kMinimizeFinished, true},
      // No difference step at 0: no slope, a singular system.
      {"no difference step", {0.0, 0.0}, -1.0, -1.0, true, false, false, -1, 100, 0.0, kMinimizeSingular, false},
  };
  for (const Case& c : cases) {
    LinearFunction f(2, 2, Identity(2));
    Problem p(2, 0.0, 100.0, c.start, {-5.0, 20.0});
    p.minSum = c.minSum, p.maxSum = c.maxSum;
    p.isFree.assign(2, c.freeVariables ? 1 : 0);
    p.stopAtZero = c.stopAtZero, p.exemptIndex = c.exemptIndex;
    p.useStepTest = !c.residualTest, p.maxIter = c.maxIter, p.step = c.step;
    EXPECT_EQ(c.code, p.Run(f)) << c.name;
    EXPECT_EQ(c.done, p.done) << c.name;
    if (c.code == kMinimizeStoppedAtZero) {
      EXPECT_EQ(0.0, p.x[0]);
    }
  }
}

TEST(BoundedMinimizeTest, NothingFreeEvaluatesTheClampedStartOnly) {
  LinearFunction f(2, 2, Identity(2));
  Problem p(2, 0.0, 100.0, {150.0, -3.0}, {10.0, 10.0});
  p.isFree.assign(2, 0);
  EXPECT_EQ(kMinimizeFinished, p.Run(f));
  EXPECT_EQ(100.0, p.x[0]);
  EXPECT_EQ(0.0, p.x[1]);
  EXPECT_DOUBLE_EQ(90.0 * 90.0 + 10.0 * 10.0, p.cost);
}

// A Jacobian of the wrong sign sends the first step uphill; the step is
// within the tolerance, so the call ends at once on the previous point.
class MisleadingSlope : public LinearFunction {
 public:
  MisleadingSlope() : LinearFunction(1, 1, {1.0}) {}
  int Jacobian(const double* x, double* f, double* J) override {
    f[0] = x[0];
    J[0] = -1.0;
    return 0;
  }
};

TEST(BoundedMinimizeTest, AWorseStepWithinTheToleranceRestoresThePreviousPoint) {
  MisleadingSlope f;
  Problem p(1, -100.0, 100.0, {0.0}, {10.0});
  p.stepTol = 50.0;
  EXPECT_EQ(kMinimizeFinished, p.Run(f));
  EXPECT_TRUE(p.done);
  ASSERT_EQ(2u, f.points.size());  // the trial, then the previous point again
  EXPECT_EQ(-10.0, f.points[0][0]);
  EXPECT_EQ(0.0, p.x[0]);
  EXPECT_EQ(100.0, p.cost);
}

TEST(BoundedMinimizeTest, RampTakesAFiftiethOfTheFirstStep) {
  LinearFunction f(1, 1, {1.0});
  Problem p(1, 0.0, 200.0, {0.0}, {100.0});
  p.ramp = true;
  EXPECT_EQ(kMinimizeFinished, p.Run(f));
  ASSERT_GE(f.points.size(), 3u);
  EXPECT_DOUBLE_EQ(2.0, f.points[2][0]);  // start, probe, first trial
  // The damped steps pass the relative step test (1e-9 of 100) before the
  // full steps begin.
  EXPECT_NEAR(100.0, p.x[0], 1e-6);
}

TEST(OptSolveLinearTest, PivotsPastAZeroAndReportsASingularMatrix) {
  double a[9] = {0.0, 2.0, 1.0, 1.0, 1.0, 1.0, 2.0, 1.0, 3.0};
  double b[3] = {5.0, 4.0, 7.0};  // x = (1, 2, 1)
  double x[3];
  int rows[3], rhs[3];
  bool singular = true;
  OptSolveLinear(b, a, x, 3, &singular, rows, rhs);
  ASSERT_FALSE(singular);
  EXPECT_NEAR(1.0, x[0], 1e-12);
  EXPECT_NEAR(2.0, x[1], 1e-12);
  EXPECT_NEAR(1.0, x[2], 1e-12);

  double s[4] = {1.0, 2.0, 2.0, 4.0};
  double sb[2] = {1.0, 2.0};
  OptSolveLinear(sb, s, x, 2, &singular, rows, rhs);
  EXPECT_TRUE(singular);
}

TEST(OptNormalMatrixTest, FormsTransposeProducts) {
  const double a[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};  // 3 x 2
  double n[4];
  OptNormalMatrix(a, 3, 2, n);
  EXPECT_EQ(35.0, n[0]);
  EXPECT_EQ(44.0, n[1]);
  EXPECT_EQ(44.0, n[2]);
  EXPECT_EQ(56.0, n[3]);
  const double v[3] = {1.0, 0.0, -1.0};
  double out[2];
  OptTransposeTimes(a, 3, 2, v, out);
  EXPECT_EQ(-4.0, out[0]);
  EXPECT_EQ(-4.0, out[1]);
}

}  // namespace
