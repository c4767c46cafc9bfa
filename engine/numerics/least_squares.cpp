#include "engine/numerics/least_squares.h"

#include <algorithm>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/work_memory.h"

namespace {

constexpr double kTiny = 1.2e-6;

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
  return norms > kTiny ? QsaVectorDot(n, a, b) / norms : 0.0;
}

void QsaNormalizeWeightsToMax(double* weights, int n) {
  double largest = 0.0;
  for (int i = 0; i < n; ++i) largest = std::max(largest, weights[i]);
  if (largest < kTiny) {
    QsaVectorFill(n, weights, 1.0);
  } else {
    QsaVectorScale(n, weights, 1.0 / largest, weights);
  }
}

QsaStatus QsaWeightedLeastSquares(int m, int N, const double* X, const double* y, const double* w,
                                  double* coef, bool useFallback, bool dropOnFailure) {
  if (m <= 0 || N <= 0 || !X || !y || !coef) return kQsaBadArgument;
  QsaWorkArray<double> normal(static_cast<size_t>(m) * m), inverse(static_cast<size_t>(m) * m),
      rhs(m), row(N);
  if (!normal || !inverse || !rhs || !row) return kQsaOutOfMemory;
  QsaVectorFill(m, coef, 0.0);

  for (int size = m;;) {
    for (int i = 0; i < size; ++i) {
      const double* basis = X + static_cast<size_t>(i) * N;
      if (w) {
        QsaVectorMul(N, basis, w, row.get());
      } else {
        QsaVectorCopy(N, basis, row.get());
      }
      for (int j = 0; j < size; ++j) {
        normal[static_cast<size_t>(i) * size + j] = QsaVectorDot(N, row.get(), X + static_cast<size_t>(j) * N);
      }
      rhs[i] = QsaVectorDot(N, row.get(), y);
    }
    QsaStatus status = QsaMatrixInvert(size, normal.get(), inverse.get());
    if (status != kQsaOk && useFallback) status = QsaMatrixInvertPivot(size, normal.get(), inverse.get());
    if (status == kQsaOk) {
      for (int i = 0; i < size; ++i) {
        coef[i] = QsaVectorDot(size, inverse.get() + static_cast<size_t>(i) * size, rhs.get());
      }
      return kQsaOk;
    }
    if (!dropOnFailure || --size <= 0) return status;
  }
}

QsaStatus QsaLeastSquaresDroppingBasis(int m, int N, const double* X, const double* y,
                                       const double* w, double* coef) {
  if (m <= 0 || N <= 0 || !X || !y || !coef) return kQsaBadArgument;
  QsaStatus status = QsaWeightedLeastSquares(m, N, X, y, w, coef, true, false);
  if (status == kQsaOk) return status;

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
    } while (NextSubset(leftOut.get(), k, m));
  }
  return status;
}

QsaStatus QsaLeastSquaresProjection(int N, int m, const double* X, const double* y,
                                    double* fitted, double* coef) {
  if (m <= 0 || N < m || m > kQsaLeastSquaresMax || !X || !y) return kQsaBadArgument;
  // Work matrix on the stack: no state survives the call.
  double work[kQsaLeastSquaresMax * kQsaLeastSquaresMax];
  if (N == m) {
    if (fitted) QsaVectorCopy(N, y, fitted);
    if (!coef) return kQsaOk;
    const QsaStatus status = QsaMatrixInvert(m, X, work);
    if (status != kQsaOk) return status;
    QsaMatrixTranspose(m, work);
    return QsaMatrixTimesVector(m, work, y, coef);
  }
  for (int i = 0; i < m; ++i) {
    for (int j = i; j < m; ++j) {
      const double g = QsaVectorDot(N, X + static_cast<size_t>(i) * N, X + static_cast<size_t>(j) * N);
      work[i * m + j] = g;
      work[j * m + i] = g;
    }
  }
  const QsaStatus status = QsaMatrixInvert(m, work, work);
  if (status != kQsaOk) return status;
  double t[kQsaLeastSquaresMax];
  double c[kQsaLeastSquaresMax];
  for (int i = 0; i < m; ++i) t[i] = QsaVectorDot(N, y, X + static_cast<size_t>(i) * N);
  QsaMatrixTimesVector(m, work, t, c);
  if (fitted) {
    QsaVectorFill(N, fitted, 0.0);
    for (int i = 0; i < m; ++i) {
      QsaVectorLinComb(N, 1.0, fitted, c[i], X + static_cast<size_t>(i) * N, fitted);
    }
  }
  if (coef) QsaVectorCopy(m, c, coef);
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
