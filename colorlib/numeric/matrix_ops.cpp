// Square-matrix arithmetic: products, transposition and inverses.
#include <algorithm>
#include <cmath>
#include <utility>

#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/memory.h"

namespace {

// Determinant thresholds relative to the sum of the element magnitudes.
constexpr double kSingular2Factor = 3e-7;
constexpr double kSingular3Factor = 1.333333333333333e-7;

constexpr int32_t kNotPivoted = -1;

double MagnitudeSum(int32_t count, const double* a) {
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) sum += std::fabs(a[i]);
  return sum;
}

bool TooSmall(double det, double magnitudes, double factor) {
  return det == 0.0 || std::fabs(det) < magnitudes * factor;
}

// Moves row (or column) i of an n x n matrix to position destination[i]
// for every i, following the cycles of the permutation in place.
void PermuteLines(int32_t n, double* m, int32_t* destination, bool rows) {
  for (int32_t i = 0; i < n; ++i) {
    while (destination[i] != i) {
      const int32_t j = destination[i];
      if (rows) {
        std::swap_ranges(m + i * n, m + i * n + n, m + j * n);
      } else {
        for (int32_t r = 0; r < n; ++r) std::swap(m[r * n + i], m[r * n + j]);
      }
      std::swap(destination[i], destination[j]);
    }
  }
}

constexpr int32_t kSmallVectorLimit = 16;

// out = M * v through a scratch row of Size elements, so that out may be v.
// Not inlined, so that only the calls that need the large row get its frame.
template <int32_t Size>
[[gnu::noinline]] void ProductThroughScratch(int32_t n, const double* m, const double* v, double* out) {
  double scratch[Size];
  for (int32_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int32_t k = 0; k < n; ++k) sum += m[i * n + k] * v[k];
    scratch[i] = sum;
  }
  std::copy(scratch, scratch + n, out);
}

}  // namespace

void QsaMatrixMultiply(int32_t n, const double* a, const double* b, double* c) {
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int32_t k = 0; k < n; ++k) sum += a[i * n + k] * b[k * n + j];
      c[i * n + j] = sum;
    }
  }
}

QsaStatus QsaMatrixTimesVector(int32_t n, const double* m, const double* v, double* out) {
  if (n > kQsaMatrixLimit) return kQsaBadSize;
  if (n <= 0) return kQsaOk;
  // Every colour conversion comes here with n = 3; a frame sized for the
  // largest n would be probed page by page on each of those calls.
  if (n <= kSmallVectorLimit) {
    ProductThroughScratch<kSmallVectorLimit>(n, m, v, out);
  } else {
    ProductThroughScratch<kQsaMatrixLimit>(n, m, v, out);
  }
  return kQsaOk;
}

void QsaMatrixTranspose(int32_t n, double* m) {
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j) std::swap(m[i * n + j], m[j * n + i]);
  }
}

void QsaMatrixCopy(int32_t n, const double* src, double* dst) {
  if (n > 0 && src != dst) std::copy(src, src + n * n, dst);
}

QsaStatus QsaMatrix2Invert(const double* a, double* out) {
  const double a00 = a[0], a01 = a[1], a10 = a[2], a11 = a[3];
  const double det = a00 * a11 - a10 * a01;
  if (TooSmall(det, MagnitudeSum(4, a), kSingular2Factor)) return kQsaSingularMatrix;
  out[0] = a11 / det;
  out[1] = -a01 / det;
  out[2] = -a10 / det;
  out[3] = a00 / det;
  return kQsaOk;
}

QsaStatus QsaMatrix3Invert(const double* a, double* out) {
  const double a00 = a[0], a01 = a[1], a02 = a[2];
  const double a10 = a[3], a11 = a[4], a12 = a[5];
  const double a20 = a[6], a21 = a[7], a22 = a[8];
  const double m00 = a11 * a22 - a12 * a21;
  const double m01 = a10 * a22 - a12 * a20;
  const double m02 = a10 * a21 - a11 * a20;
  const double det = a00 * m00 - a01 * m01 + a02 * m02;
  if (TooSmall(det, MagnitudeSum(9, a), kSingular3Factor)) return kQsaSingularMatrix;
  const double inverse[9] = {
      m00 / det,
      (a02 * a21 - a01 * a22) / det,
      (a01 * a12 - a02 * a11) / det,
      -m01 / det,
      (a00 * a22 - a02 * a20) / det,
      (a02 * a10 - a00 * a12) / det,
      m02 / det,
      (a01 * a20 - a00 * a21) / det,
      (a00 * a11 - a01 * a10) / det,
  };
  std::copy(inverse, inverse + 9, out);
  return kQsaOk;
}

QsaStatus QsaMatrixInvertPivot(int32_t n, const double* a, double* out) {
  if (n <= 0 || n >= kQsaMatrixLimit) return kQsaBadSize;
  if (a != out) std::copy(a, a + n * n, out);

  // pivotColumnOfRow[r]: the column pivoted in row r; pivotRowOfColumn[k]:
  // the row pivoted in column k.  Both kNotPivoted until used.
  int32_t pivotColumnOfRow[kQsaMatrixLimit - 1];
  int32_t pivotRowOfColumn[kQsaMatrixLimit - 1];
  std::fill(pivotColumnOfRow, pivotColumnOfRow + n, kNotPivoted);
  std::fill(pivotRowOfColumn, pivotRowOfColumn + n, kNotPivoted);

  for (int32_t step = 0; step < n; ++step) {
    // The first element of largest magnitude in row-major order among
    // the rows and columns not yet pivoted.
    double largest = 0.0;
    int32_t r = kNotPivoted, k = kNotPivoted;
    for (int32_t row = 0; row < n; ++row) {
      if (pivotColumnOfRow[row] != kNotPivoted) continue;
      for (int32_t col = 0; col < n; ++col) {
        if (pivotRowOfColumn[col] != kNotPivoted) continue;
        const double magnitude = std::fabs(out[row * n + col]);
        if (magnitude > largest) {
          largest = magnitude;
          r = row;
          k = col;
        }
      }
    }
    if (largest < kQsaNumericZero) return kQsaSingularMatrix;

    // Exchange step: row r and column k trade their roles.
    double* pivotRow = out + r * n;
    const double v = 1.0 / pivotRow[k];
    for (int32_t w = 0; w < n; ++w) {
      if (w == r) continue;
      double* row = out + w * n;
      const double m = v * row[k];
      for (int32_t j = 0; j < n; ++j) row[j] -= m * pivotRow[j];
      row[k] = m;
    }
    for (int32_t j = 0; j < n; ++j) pivotRow[j] = -v * pivotRow[j];
    pivotRow[k] = v;
    pivotColumnOfRow[r] = k;
    pivotRowOfColumn[k] = r;
  }

  // Row r of the result belongs at row pivotColumnOfRow[r] of the inverse,
  // column k at column pivotRowOfColumn[k].
  PermuteLines(n, out, pivotColumnOfRow, true);
  PermuteLines(n, out, pivotRowOfColumn, false);
  return kQsaOk;
}

QsaStatus QsaMatrixInvert(int32_t n, const double* a, double* out) {
  switch (n) {
    case 1:
      if (!(std::fabs(a[0]) > kQsaNumericTiny)) return kQsaSingularMatrix;
      out[0] = 1.0 / a[0];
      return kQsaOk;
    case 2:
      return QsaMatrix2Invert(a, out);
    case 3:
      return QsaMatrix3Invert(a, out);
    default:
      return QsaMatrixInvertPivot(n, a, out);
  }
}

QsaStatus QsaMatrixRightDivide(int32_t n, const double* a, const double* b, double* c) {
  if (n <= 0 || n >= kQsaMatrixLimit) return kQsaBadSize;
  auto* inverse = static_cast<double*>(QsaAllocMemory(sizeof(double) * n * n));
  if (!inverse) return kQsaOutOfMemory;
  const QsaStatus status = QsaMatrixInvert(n, a, inverse);
  if (status == kQsaOk) QsaMatrixMultiply(n, b, inverse, c);
  QsaFreeMemory(inverse);
  return status;
}
