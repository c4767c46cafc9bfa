// The colour solver's search: the bounded least squares, or one of the
// unconstrained scalar methods on the solver's objective, in up to two
// attempts.
#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/b2a_solver.h"
#include "engine/printer/scalar_minimizers.h"

namespace {

// Limits for Solve: it makes a second attempt only if the first leaves an error of kGoodEnough or
// more.
constexpr int kAttempts = 2;
constexpr double kGoodEnough = 1.0;
constexpr double kSimplexTolerance = 1e-10;
constexpr double kDirectionSetTolerance = 0.001;
constexpr double kGradientTolerance = 1e-6;
constexpr double kGradientStep = 0.01;

// Adapts the member function to the plain callback of the minimizers. The pointer must be the
// B2ASolver that was passed along with the callback.
double B2ASolverObjective(const qsaVectorG<double>& x, void* solver) {
  return static_cast<B2ASolver*>(solver)->Objective(x.Data());
}

// Forward differences, stepping down from the upper half of the range.
void B2ASolverGradient(const qsaVectorG<double>& x, qsaVectorG<double>& gradient, void* solver) {
  const double value = B2ASolverObjective(x, solver);
  qsaVectorG<double> probe(x.Size());
  probe.CopyFrom(x);
  for (int i = 0; i < x.Size(); ++i) {
    // From 99.995 the step goes down to 99.985 and not above 100, so probes of a point within 0 to
    // 100 stay there. Dividing by the signed h keeps the sign of the slope right.
    const double h = x[i] < 50.0 ? kGradientStep : -kGradientStep;
    probe[i] = x[i] + h;
    gradient[i] = (B2ASolverObjective(probe, solver) - value) / h;
    // Restores the coordinate so that the next difference varies one coordinate alone.
    probe[i] = x[i];
  }
}

// The first attempt spreads the simplex over the middle of the ink range,
// the second builds it from the start with steps of 50 towards the middle.
void FillSimplex(qsaMatrixG<double>& simplex, const std::vector<double>& start, int attempt) {
  const int n = simplex.Cols();
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (attempt == 0) {
        // Row 0 has 25 everywhere and row i raises coordinate i - 1 to 75. For n = 2 the vertices
        // are (25, 25), (75, 25) and (25, 75).
        simplex(i, j) = i == j + 1 ? 75.0 : 25.0;
      } else {
        // A start of 30 moves to 80 and one of 70 to 20, so the vertices stay within 0 to 100 if
        // the start does.
        const double shift = start[j] <= 50.0 ? 50.0 : -50.0;
        simplex(i, j) = start[j] + (i == j + 1 ? shift : 0.0);
      }
    }
  }
}

}  // namespace

// Overwrites components_ with the values at x, so afterwards they belong to the last point tried.
double B2ASolver::Objective(const double* x) {
  double* c = components_.data();
  Evaluate(x, c, m_);
  double r[kQsaColorValues + 8];
  for (int j = 0; j < m_; ++j) r[j] = targets_[j] - c[j];
  const double* w = weights_.data();
  // Residuals 0 to 2 share w[0], and the n_ residuals from index 5 share w[5]. Three single ones
  // follow at 5 + n_ to 7 + n_; with n_ = 4 the last index is 12, so m_ must be at least 13.
  return w[0] * (r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) + w[3] * r[3] * r[3] + w[4] * r[4] * r[4] +
         w[5] * QsaVectorNorm(n_, r + 5) + w[5 + n_] * r[5 + n_] * r[5 + n_] +
         w[6 + n_] * r[6 + n_] * r[6 + n_] + w[7 + n_] * r[7 + n_] * r[7 + n_];
}

void B2ASolver::RunBoundedLeastSquares(std::vector<double>& x, bool ramp) {
  bool isFree[kQsaColorValues];
  // All n_ variables may move; the limits come from lower_, upper_ and the bounds on their sum.
  // The result replaces the start in x.
  std::fill(isFree, isFree + n_, true);
  double cost = 0.0;
  bool done = false;
  Minimize(targets_.data(), m_, weights_.data(), x.data(), n_, isFree, lower_.data(), upper_.data(), minSum_,
           maxSum_, relStep_, steps_.data(), &cost, maxIter_, stepTol_, resTol_, useStepTest_, &done, stopAtZero_,
           -1, ramp, adaptSteps_, absoluteStepTest_, clipEach_);
}

void B2ASolver::RunScalarMethod(std::vector<double>& x, int attempt) {
  const ScalarObjective f{B2ASolverObjective, this};
  qsaVectorG<double> point(n_);
  // The first attempt searches from zero and the second from start_. The simplex branch ignores
  // this point and builds its own vertices from the attempt number.
  for (int i = 0; i < n_; ++i) point[i] = attempt == 0 ? 0.0 : start_[i];
  int count = 0;
  double value = 0.0;
  if (s_.options->OptAlg == kQsaMcsSimplex) {
    qsaMatrixG<double> simplex(n_ + 1, n_);
    qsaVectorG<double> values(n_ + 1), vertex(n_);
    FillSimplex(simplex, start_, attempt);
    // The simplex search expects the objective at each vertex beforehand, in the same order as the
    // rows.
    for (int i = 0; i <= n_; ++i) {
      for (int j = 0; j < n_; ++j) vertex[j] = simplex(i, j);
      values[i] = f(vertex);
    }
    SimplexMinimize(simplex, values, kSimplexTolerance, f, &count);
    for (int j = 0; j < n_; ++j) point[j] = simplex(0, j);
  } else if (s_.options->OptAlg == kQsaMcsDirectionSet) {
    qsaMatrixG<double> directions(n_, n_);
    // The unit diagonal makes the coordinate axes the first search directions.
    for (int i = 0; i < n_; ++i) directions(i, i) = 1.0;
    DirectionSetMinimize(point, directions, kDirectionSetTolerance, &count, &value, f);
  } else {
    ConjugateGradientMinimize(point, kGradientTolerance, &count, &value, f, B2ASolverGradient);
  }
  // These searches know no bounds, so a result such as 104 is cut to 100 here. The caller then
  // measures the error at the clamped point.
  for (int i = 0; i < n_; ++i) x[i] = QsaClamp(point[i], 0.0, 100.0);
}

// The weighted distance of the first k components from their targets.
double B2ASolver::SolverError(const std::vector<double>& x, int k) {
  // Evaluated again because the search leaves components_ at whatever point it tried last.
  Evaluate(x.data(), components_.data(), m_);
  double error = 0.0;
  for (int j = 0; j < k; ++j) {
    const double r = targets_[j] - components_[j];
    // With leastSquares the weight is squared as well: weight 2 and residual 3 give 36, otherwise
    // 18.
    error += s_.options->leastSquares ? std::pow(weights_[j] * r, 2) : weights_[j] * r * r;
  }
  return error;
}

// Needs steps, start, targets and weights to be set beforehand, and returns kQsaBadArgument
// without touching the outputs if one is empty. The error covers the first k components, so k must
// not exceed m_.
QsaStatus B2ASolver::Solve(double* out, double* error, int k) {
  if (steps_.empty() || start_.empty() || targets_.empty() || weights_.empty()) return kQsaBadArgument;
  const bool scalarMethod = s_.options->OptAlg > kQsaMcsBoundedLeastSquares;
  std::vector<double> x(n_);
  double err = 0.0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Each attempt starts afresh, so nothing of the first result leaks into the second.
    x = start_;
    if (scalarMethod) {
      RunScalarMethod(x, attempt);
    } else {
      // The ramp is switched on for the second attempt only.
      RunBoundedLeastSquares(x, attempt == 1);
    }
    err = SolverError(x, k);
    // TestParam ends the search after one attempt whatever the error.
    if (s_.options->TestParam || err < kGoodEnough) break;
  }
  double device[kQsaColorValues];
  // The search works on n_ variables, the caller expects d_ device values, so x is converted
  // before it is copied out.
  ToDevice(x.data(), device);
  QsaVectorCopy(d_, device, out);
  *error = err;
  return kQsaOk;
}
