#include "engine/numerics/least_squares.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/singular_value_decomposition.h"
#include "engine/numerics/work_memory.h"

namespace {

// Singular values not above this share of the largest make a system
// singular: the test follows the conditioning of the basis, whatever the
// scale of its entries.
constexpr double kRankTolerance = 1e-10;

// The weighted design sqrt(w[g]) X_j[g], stored basis by basis as X is,
// and the weighted target; 20003 for a negative or non-finite weight.
QsaStatus WeightDesign(int m, int N, const double* X, const double* y, const double* w, double* design,
                       double* target) {
  for (int g = 0; g < N; ++g) {
    if (w && !(w[g] >= 0.0 && std::isfinite(w[g]))) return kQsaBadArgument;
    const double root = w ? std::sqrt(w[g]) : 1.0;
    for (int j = 0; j < m; ++j) design[static_cast<size_t>(j) * N + g] = root * X[static_cast<size_t>(j) * N + g];
    target[g] = root * y[g];
  }
  return kQsaOk;
}

// |v| computed on v / max |v_i|, so that tiny entries do not underflow.
double ScaledNorm(int n, const double* v) {
  double largest = 0.0;
  for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(v[i]));
  if (largest == 0.0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += (v[i] / largest) * (v[i] / largest);
  return largest * std::sqrt(sum);
}

// Householder reduction of the N x m design (stored basis by basis) to the
// m x m triangle R, row-major in r; the target goes through the same
// reflections, so its first m values become Q^T target.
void ReduceToTriangle(int m, int N, double* design, double* target, double* r) {
  for (int k = 0; k < m; ++k) {
    double* v = design + static_cast<size_t>(k) * N + k;  // becomes the reflection vector
    const int length = N - k;
    const double norm = ScaledNorm(length, v);
    const double alpha = v[0] > 0.0 ? -norm : norm;
    if (norm > 0.0) {
      v[0] -= alpha;
      const double half = -alpha * v[0];  // v . v / 2
      for (int j = k + 1; j < m; ++j) {
        double* column = design + static_cast<size_t>(j) * N + k;
        QsaVectorLinComb(length, 1.0, column, -QsaVectorDot(length, v, column) / half, v, column);
      }
      QsaVectorLinComb(length, 1.0, target + k, -QsaVectorDot(length, v, target + k) / half, v, target + k);
    }
    for (int j = 0; j < m; ++j) {
      r[static_cast<size_t>(k) * m + j] = j < k ? 0.0 : j == k ? alpha : design[static_cast<size_t>(j) * N + k];
    }
  }
}

// The least-squares coefficients of m basis vectors (stored basis by basis)
// fitted to y with optional weights.  The weighted design is reduced to its
// triangle R by orthogonal reflections, which keep its condition (the
// normal equations square it), and R is solved through its singular value
// decomposition, whose values are those of the design.  20104 for a
// rank-deficient basis (fewer samples than vectors included), 21002 without
// work memory.
QsaStatus SolveLeastSquares(int m, int N, const double* X, const double* y, const double* w, double* coef) {
  if (N < m) return kQsaSingularMatrix;
  QsaWorkArray<double> design(static_cast<size_t>(N) * m), target(N), r(static_cast<size_t>(m) * m), values(m),
      v(static_cast<size_t>(m) * m);
  if (!design || !target || !r || !values || !v) return kQsaOutOfMemory;
  QsaStatus status = WeightDesign(m, N, X, y, w, design.get(), target.get());
  if (status != kQsaOk) return status;
  ReduceToTriangle(m, N, design.get(), target.get(), r.get());
  status = QsaSvdDecompose(m, m, r.get(), values.get(), v.get());
  if (status != kQsaOk) return status;
  const double largest = *std::max_element(values.get(), values.get() + m);
  for (int k = 0; k < m; ++k) {
    if (!(values[k] > kRankTolerance * largest)) return kQsaSingularMatrix;
  }
  // coef = V diag(1 / values) U^T (Q^T target), U R's left factor.
  QsaVectorFill(m, coef, 0.0);
  for (int k = 0; k < m; ++k) {
    double projection = 0.0;
    for (int i = 0; i < m; ++i) projection += r[static_cast<size_t>(i) * m + k] * target[i];
    projection /= values[k];
    for (int j = 0; j < m; ++j) coef[j] += v[static_cast<size_t>(j) * m + k] * projection;
  }
  return kQsaOk;
}

// Advances an ascending index list of length k over 0..m-1 to the next one
// in lexicographic order; false when there is none.
bool NextSubset(int* indices, int k, int m) {
  int p = k - 1;
  while (p >= 0 && indices[p] == m - k + p) --p;
  if (p < 0) return false;
  ++indices[p];
  for (int q = p + 1; q < k; ++q) indices[q] = indices[q - 1] + 1;
  return true;
}

}  // namespace

double QsaVectorCosine(int n, const double* a, const double* b) {
  const double norms = QsaVectorNorm(n, a) * QsaVectorNorm(n, b);
  return norms > kQsaNumericTiny ? QsaVectorDot(n, a, b) / norms : 0.0;
}

void QsaNormalizeWeightsToMax(double* weights, int n) {
  double largest = 0.0;
  for (int i = 0; i < n; ++i) largest = std::max(largest, weights[i]);
  if (largest < kQsaNumericTiny) {
    QsaVectorFill(n, weights, 1.0);
  } else {
    QsaVectorScale(n, weights, 1.0 / largest, weights);
  }
}

QsaStatus QsaWeightedLeastSquares(int m, int N, const double* X, const double* y, const double* w,
                                  double* coef, bool /*useFallback*/, bool dropOnFailure) {
  if (m <= 0 || N <= 0 || !X || !y || !coef) return kQsaBadArgument;
  QsaVectorFill(m, coef, 0.0);
  for (int size = m;;) {
    const QsaStatus status = SolveLeastSquares(size, N, X, y, w, coef);
    if (status != kQsaSingularMatrix || !dropOnFailure || --size <= 0) return status;
  }
}

QsaStatus QsaLeastSquaresDroppingBasis(int m, int N, const double* X, const double* y,
                                       const double* w, double* coef) {
  if (m <= 0 || N <= 0 || !X || !y || !coef) return kQsaBadArgument;
  QsaStatus status = QsaWeightedLeastSquares(m, N, X, y, w, coef, true, false);
  if (status != kQsaSingularMatrix) return status;

  QsaWorkArray<double> reduced(static_cast<size_t>(m) * N), solved(m);
  QsaWorkArray<int> leftOut(m);
  if (!reduced || !solved || !leftOut) return kQsaOutOfMemory;
  for (int k = 1; k < m; ++k) {
    for (int i = 0; i < k; ++i) leftOut[i] = i;
    do {
      int kept = 0;
      for (int j = 0, next = 0; j < m; ++j) {
        if (next < k && leftOut[next] == j) {
          ++next;
          continue;
        }
        QsaVectorCopy(N, X + static_cast<size_t>(j) * N, reduced.get() + static_cast<size_t>(kept++) * N);
      }
      status = QsaWeightedLeastSquares(m - k, N, reduced.get(), y, w, solved.get(), true, false);
      if (status == kQsaOk) {
        for (int j = 0, next = 0, from = 0; j < m; ++j) {
          if (next < k && leftOut[next] == j) {
            coef[j] = 0.0;
            ++next;
          } else {
            coef[j] = solved[from++];
          }
        }
        return kQsaOk;
      }
      if (status != kQsaSingularMatrix) return status;
    } while (NextSubset(leftOut.get(), k, m));
  }
  return status;
}

QsaStatus QsaLeastSquaresProjection(int N, int m, const double* X, const double* y,
                                    double* fitted, double* coef) {
  if (m <= 0 || N < m || m > kQsaLeastSquaresMax || !X || !y) return kQsaBadArgument;
  double c[kQsaLeastSquaresMax];
  if (N == m && !coef) {
    if (fitted) QsaVectorCopy(N, y, fitted);
    return kQsaOk;
  }
  const QsaStatus status = SolveLeastSquares(m, N, X, y, nullptr, c);
  if (status != kQsaOk) return status;
  if (coef) QsaVectorCopy(m, c, coef);
  if (!fitted) return kQsaOk;
  if (N == m) {
    // A square system reproduces its target: no rounding is added to it.
    QsaVectorCopy(N, y, fitted);
    return kQsaOk;
  }
  QsaVectorFill(N, fitted, 0.0);
  for (int i = 0; i < m; ++i) QsaVectorLinComb(N, 1.0, fitted, c[i], X + static_cast<size_t>(i) * N, fitted);
  return kQsaOk;
}

QsaStatus QsaEvaluateBasisSeries(int m, const QsaBasisFunction* table, const double* coefficients,
                                 const double* point, int n, double* out) {
  if (m > kQsaLeastSquaresMax || n > kQsaLeastSquaresMax || !table || !coefficients || !point || !out) {
    return kQsaBadArgument;
  }
  double values[kQsaLeastSquaresMax];
  for (int j = 0; j < m; ++j) values[j] = table[j](point);
  for (int i = 0; i < n; ++i) out[i] = QsaVectorDot(m, coefficients + static_cast<size_t>(i) * m, values);
  return kQsaOk;
}

QsaStatus QsaFitBasisFunctions(int N, int /*inputCount*/, QsaFitInputCallback getInput,
                               void* inputContext, int n, QsaFitTargetCallback getTarget,
                               void* targetContext, QsaFitWeightCallback getWeight,
                               void* weightContext, int m, const QsaBasisFunction* table,
                               double* coef, double* residual, const double* sumConstraint,
                               const double* weightPoint) {
  if (N <= 0 || n <= 0 || n > kQsaLeastSquaresMax || m <= 0 || m > kQsaLeastSquaresMax ||
      !getInput || !getTarget || !table || !coef) {
    return kQsaBadArgument;
  }
  const bool constrained = m == 3 && sumConstraint;
  const int freeCount = constrained ? 2 : m;
  QsaWorkArray<double> design(static_cast<size_t>(N) * m), column(N);
  QsaWorkArray<double> weights(getWeight ? N : 0);
  if (!design || !column || (getWeight && !weights)) return kQsaOutOfMemory;

  double point[kQsaLeastSquaresMax] = {};
  double target[kQsaLeastSquaresMax] = {};
  for (int i = 0; i < n; ++i) {
    for (int g = 0; g < N; ++g) {
      QsaStatus status = getInput(g, point, inputContext);
      if (status != kQsaOk) return status;
      const double third = constrained ? table[2](point) : 0.0;
      for (int j = 0; j < freeCount; ++j) design[static_cast<size_t>(j) * N + g] = table[j](point) - third;
      status = getTarget(g, target, targetContext);
      if (status != kQsaOk) return status;
      column[g] = constrained ? target[i] - point[2] * sumConstraint[i] : target[i];
      if (getWeight) weights[g] = getWeight(g, i, weightPoint ? weightPoint : point, target, weightContext);
    }
    if (getWeight) QsaNormalizeWeightsToMax(weights.get(), N);
    double* row = coef + static_cast<size_t>(i) * m;
    const QsaStatus status = QsaWeightedLeastSquares(freeCount, N, design.get(), column.get(),
                                                     getWeight ? weights.get() : nullptr, row, false, true);
    if (status != kQsaOk) return status;
    if (constrained) row[2] = sumConstraint[i] - row[0] - row[1];
  }

  if (residual) {
    double sum = 0.0;
    double fitted[kQsaLeastSquaresMax];
    for (int g = 0; g < N; ++g) {
      QsaStatus status = getInput(g, point, inputContext);
      if (status == kQsaOk) status = getTarget(g, target, targetContext);
      if (status != kQsaOk) return status;
      QsaEvaluateBasisSeries(m, table, coef, point, n, fitted);
      sum += QsaVectorDistanceSq(n, fitted, target);
    }
    *residual = sum;
  }
  return kQsaOk;
}
