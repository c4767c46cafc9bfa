// The small matrix kernel of the driver: row-major doubles.
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

int VxsMatrixMultiply(const double* a, int rows, int columns, const double* b, int rows2, int columns2, double* c) {
  if (columns != rows2) return kVxsFailed;
  for (int i = 0; i < rows; ++i) {
    for (int k = 0; k < columns2; ++k) {
      double sum = 0;
      for (int j = 0; j < columns; ++j) sum += a[i * columns + j] * b[j * columns2 + k];
      c[i * columns2 + k] = sum;
    }
  }
  return kVxsOk;
}

void VxsMatrixTranspose(const double* a, int rows, int columns, double* b) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) b[j * rows + i] = a[i * columns + j];
}

namespace {

// Swaps rows a and b of an n x (2n) working matrix.
void SwapRows(std::vector<double>& w, int n, int a, int b) {
  for (int l = 0; l < 2 * n; ++l) std::swap(w[size_t(a) * 2 * n + l], w[size_t(b) * 2 * n + l]);
}

// The row from `column` on with the largest magnitude in that column.
int PivotRow(const std::vector<double>& w, int n, int column) {
  int best = column;
  for (int r = column + 1; r < n; ++r)
    if (std::fabs(w[size_t(r) * 2 * n + column]) > std::fabs(w[size_t(best) * 2 * n + column])) best = r;
  return best;
}

// Largest magnitude of the matrix, the scale a pivot is judged against.
double MatrixScale(const double* m, int n) {
  double scale = 0;
  for (int k = 0; k < n * n; ++k) scale = std::fmax(scale, std::fabs(m[k]));
  return scale;
}

}  // namespace

// Gauss-Jordan elimination with partial pivoting.  A singular (or nearly
// singular) matrix, or one holding a value that is not finite, is refused
// with -500 and left as it was; the result is written only when every
// element of the inverse is finite.
int VxsMatrixInvert(double* m, int n) {
  double scale = MatrixScale(m, n);
  if (n <= 0 || !std::isfinite(scale) || scale == 0) return kVxsMatrixFailed;
  std::vector<double> w(size_t(n) * 2 * n, 0.0);
  for (int r = 0; r < n; ++r) {
    for (int l = 0; l < n; ++l) w[size_t(r) * 2 * n + l] = m[r * n + l];
    w[size_t(r) * 2 * n + n + r] = 1;
  }
  for (int a = 0; a < n; ++a) {
    SwapRows(w, n, a, PivotRow(w, n, a));
    double p = w[size_t(a) * 2 * n + a];
    if (std::fabs(p) <= scale * 1e-12) return kVxsMatrixFailed;
    for (int l = 0; l < 2 * n; ++l) w[size_t(a) * 2 * n + l] /= p;
    for (int k = 0; k < n; ++k) {
      double f = w[size_t(k) * 2 * n + a];
      if (k == a || f == 0) continue;
      for (int l = 0; l < 2 * n; ++l) w[size_t(k) * 2 * n + l] -= f * w[size_t(a) * 2 * n + l];
    }
  }
  for (int r = 0; r < n; ++r)
    for (int l = 0; l < n; ++l)
      if (!std::isfinite(w[size_t(r) * 2 * n + n + l])) return kVxsMatrixFailed;
  for (int r = 0; r < n; ++r)
    for (int l = 0; l < n; ++l) m[r * n + l] = w[size_t(r) * 2 * n + n + l];
  return kVxsOk;
}

// R (rows x sourceRows) = P Q^T (Q Q^T)^-1 for P (rows x n), Q (sourceRows x n).
int VxsLeastSquares(const double* p, int rows, int n, const double* q, int sourceRows, double* r) {
  std::vector<double> qt, pqt, qqt;
  try {
    qt.resize(size_t(n) * sourceRows);
    pqt.resize(size_t(rows) * sourceRows);
    qqt.resize(size_t(sourceRows) * sourceRows);
  } catch (const std::bad_alloc&) {
    return kVxsFailed;
  }
  VxsMatrixTranspose(q, sourceRows, n, qt.data());
  if (VxsMatrixMultiply(p, rows, n, qt.data(), n, sourceRows, pqt.data()) != kVxsOk) return kVxsFailed;
  if (VxsMatrixMultiply(q, sourceRows, n, qt.data(), n, sourceRows, qqt.data()) != kVxsOk) return kVxsFailed;
  if (VxsMatrixInvert(qqt.data(), sourceRows) != kVxsOk) return kVxsMatrixFailed;
  return VxsMatrixMultiply(pqt.data(), rows, sourceRows, qqt.data(), sourceRows, sourceRows, r);
}
