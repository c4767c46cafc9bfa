/*
 * Gives a vector function its default behaviour and finite-difference derivative, and holds the
 * dense kernels for normal equations. A subclass may override Value per component or Evaluate for
 * the whole vector; NumericColumn calls the virtual Evaluate and Residual, so it follows either
 * choice. It works in the shared members probePoint_ and probeValues_, so calls on one object must
 * not overlap. OptNormalMatrix and OptTransposeTimes can form the matrix and right side that
 * OptSolveLinear then uses up.
 */
#include "engine/printer/vector_function.h"

#include <cmath>
#include <utility>

#include "colorlib/numeric/numeric_kernel.h"

// The products are taken as size_t because m * n could overflow int. Later calls must stay within
// this n and m: NumericColumn fills the probe buffers without checking.
Function::Function(int n, int m)
    : previousPoint_(n), step_(n), fullStep_(n), previousValues_(m), trialValues_(m),
      valueChange_(m), weightedResidual_(m), trialResidual_(m), gradient_(n), column_(m),
      analyticJacobian_(static_cast<size_t>(m) * n), eliminatedColumn_(m),
      weightedJacobian_(static_cast<size_t>(m) * n), normalMatrix_(static_cast<size_t>(n) * n),
      diffSteps_(n), rowOrder_(n), rhsOrder_(n), probePoint_(n), probeValues_(m) {}

double Function::Value(int, const double*) { return 0.0; }

void Function::Evaluate(const double* x, double* f, int m) {
  for (int j = 0; j < m; ++j) f[j] = Value(j, x);
}

int Function::Jacobian(const double*, double*, double*) { return -1; }

void Function::Residual(double* out, const double* a, const double* b, int m) {
  QsaVectorSub(m, a, b, out);
}

void Function::NumericColumn(const double* x, int n, const double* f, int m, double relStep,
                             const double* diffSteps, int i, double* column, bool backward) {
  QsaVectorCopy(n, x, probePoint_.data());
  // With x[i] = 50, relStep 0.001 and diffSteps[i] 0.01 the step is 0.05; at x[i] = 0 the absolute
  // 0.01 takes over.
  double h = std::max(std::fabs(x[i]) * relStep, diffSteps[i]);
  if (h == 0.0) {  // no step: the variable shows no influence
    QsaVectorFill(m, column, 0.0);
    return;
  }
  // The division below uses the same signed h, so a backward column still holds the derivative in
  // the positive direction.
  if (backward) h = -h;
  probePoint_[i] += h;
  Evaluate(probePoint_.data(), probeValues_.data(), m);
  Residual(column, probeValues_.data(), f, m);
  QsaVectorScale(m, column, 1.0 / h, column);
}

void OptTransposeTimes(const double* a, int m, int k, const double* v, double* out) {
  for (int c = 0; c < k; ++c) {
    double sum = 0.0;
    for (int j = 0; j < m; ++j) sum += a[j * k + c] * v[j];
    out[c] = sum;
  }
}

void OptNormalMatrix(const double* a, int m, int k, double* out) {
  for (int r = 0; r < k; ++r) {
    for (int c = r; c < k; ++c) {
      double sum = 0.0;
      for (int j = 0; j < m; ++j) sum += a[j * k + r] * a[j * k + c];
      out[r * k + c] = sum;
      out[c * k + r] = sum;
    }
  }
}

namespace {

// Position (from c on) of the row order whose entry in column c is largest.
int PivotPosition(const double* a, int k, int c, const int* rowOrder) {
  int best = c;
  for (int r = c + 1; r < k; ++r) {
    if (std::fabs(a[rowOrder[r] * k + c]) > std::fabs(a[rowOrder[best] * k + c])) best = r;
  }
  return best;
}

void EliminateBelow(double* b, double* a, int k, int c, const int* rowOrder, const int* rhsOrder) {
  const double* pivotRow = a + rowOrder[c] * k;
  for (int r = c + 1; r < k; ++r) {
    double* row = a + rowOrder[r] * k;
    // Taken before the loop, which overwrites row[c].
    const double factor = row[c] / pivotRow[c];
    for (int col = c; col < k; ++col) row[col] -= factor * pivotRow[col];
    b[rhsOrder[r]] -= factor * b[rhsOrder[c]];
  }
}

}  // namespace

void OptSolveLinear(double* b, double* a, double* x, int k, bool* singular, int* rowOrder,
                    int* rhsOrder) {
  *singular = false;
  for (int i = 0; i < k; ++i) rowOrder[i] = rhsOrder[i] = i;
  for (int c = 0; c < k; ++c) {
    const int p = PivotPosition(a, k, c, rowOrder);
    if (a[rowOrder[p] * k + c] == 0.0) {
      *singular = true;
      // x is still unwritten here, while a and b may already be partly eliminated.
      return;
    }
    std::swap(rowOrder[c], rowOrder[p]);
    std::swap(rhsOrder[c], rhsOrder[p]);
    EliminateBelow(b, a, k, c, rowOrder, rhsOrder);
  }
  // Only rows are permuted, so x comes out in its natural order. For rows (0, 2), (4, 0) and b =
  // (6, 8) the row order becomes 1, 0, giving x[1] = 6 / 2 = 3, then x[0] = 8 / 4 = 2.
  for (int c = k - 1; c >= 0; --c) {
    const double* row = a + rowOrder[c] * k;
    double sum = b[rhsOrder[c]];
    for (int col = c + 1; col < k; ++col) sum -= row[col] * x[col];
    x[c] = sum / row[c];
  }
}
