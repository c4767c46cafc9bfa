// The small matrix kernel of the driver: row-major doubles.
#include <new>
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

// Gauss-Jordan elimination in place, without pivoting.
void VxsMatrixInvert(double* m, int n) {
  for (int a = 0; a < n; ++a) {
    double p = m[a * n + a];
    for (int l = 0; l < n; ++l)
      if (l != a) m[a * n + l] /= p;
    for (int k = 0; k < n; ++k) {
      if (k == a) continue;
      for (int l = 0; l < n; ++l)
        if (l != a) m[k * n + l] -= m[a * n + l] * m[k * n + a];
    }
    for (int k = 0; k < n; ++k)
      if (k != a) m[k * n + a] = -m[k * n + a] * (1 / p);
    m[a * n + a] = 1 / p;
  }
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
  VxsMatrixInvert(qqt.data(), sourceRows);
  return VxsMatrixMultiply(pqt.data(), rows, sourceRows, qqt.data(), sourceRows, sourceRows, r);
}
