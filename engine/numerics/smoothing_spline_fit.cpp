/*
 * Turns noisy points into piecewise cubics by solving one pentadiagonal system for the inner c
 * values and deriving a, b and d from them. The fit checks its input, assembles the system in a
 * full matrix and has it factored in place, then solved in place inside c itself. The factors must
 * therefore exist before the solve, and both steps need the same band widths.
 */
#include "engine/numerics/smoothing_spline_fit.h"

#include <algorithm>
#include <cmath>

#include "framework/core/status.h"
#include "engine/numerics/work_memory.h"

namespace {
constexpr double kPivotTolerance = 1.2e-7;
}  // namespace

QsaStatus QsaBandLUDecompose(double* matrix, int n, int lowerWidth, int upperWidth) {
  for (int k = 0; k + 1 < n; ++k) {
    const double pivot = matrix[k * n + k];
    if (std::fabs(pivot) < kPivotTolerance) return kQsaTridiagonalPivot;
    const int lastRow = std::min(k + lowerWidth, n - 1);
    const int lastCol = std::min(k + upperWidth, n - 1);
    for (int i = k + 1; i <= lastRow; ++i) {
      const double l = matrix[i * n + k] / pivot;
      // The multiplier takes the place of the element it eliminates, where QsaBandLUSolve reads it
      // as L; the unit diagonal of L is not stored.
      matrix[i * n + k] = l;
      for (int j = k + 1; j <= lastCol; ++j) matrix[i * n + j] -= l * matrix[k * n + j];
    }
  }
  return kQsaOk;
}

QsaStatus QsaBandLUSolve(int n, int lowerWidth, int upperWidth, const double* factors,
                         double* rhs) {
  if (n < 3) return kQsaBadSize;
  for (int i = 1; i < n; ++i) {
    for (int k = std::max(0, i - lowerWidth); k < i; ++k) rhs[i] -= factors[i * n + k] * rhs[k];
  }
  for (int i = n - 1; i >= 0; --i) {
    const int lastCol = std::min(i + upperWidth, n - 1);
    for (int j = i + 1; j <= lastCol; ++j) rhs[i] -= factors[i * n + j] * rhs[j];
    rhs[i] /= factors[i * n + i];
  }
  return kQsaOk;
}

QsaStatus QsaSmoothingSplineFit(int n, const double* x, const double* y, const double* w,
                                double* a, double* b, double* c, double* d) {
  if (n < 6 || !x || !y || !w || !a || !b || !c || !d) return kQsaBadSize;
  for (int i = 0; i < n; ++i) {
    // The negated comparison rejects NaN as well as equal or falling abscissae.
    if (!(x[i] < x[i + 1])) return kQsaBadSize;
  }
  for (int i = 0; i <= n; ++i) {
    if (!(w[i] > 0.0)) return kQsaBadSize;
  }

  const int order = n - 1;  // unknowns c[1] .. c[n-1]
  QsaWorkArray<double> h(n), r(n), q(n + 1), band(static_cast<size_t>(order) * order);
  if (!h || !r || !q || !band) return kQsaOutOfMemory;

  for (int i = 0; i < n; ++i) {
    h[i] = x[i + 1] - x[i];
    r[i] = 1.0 / h[i];
  }
  for (int i = 0; i <= n; ++i) q[i] = 6.0 / w[i];

  // Row i - 1 of the system belongs to the unknown c[i]; the right-hand side
  // is assembled in c[1] .. c[n-1] and solved there.
  double* rhs = c + 1;
  for (int i = 1; i <= n - 1; ++i) {
    double* row = band.get() + static_cast<size_t>(i - 1) * order;
    // With unit spacing and unit weights, h = r = 1 and q = 6: the diagonal is 4 + 6 + 24 + 6 =
    // 40, its neighbour 1 - 12 - 12 = -23 and the outer entry 6.
    const double diagonal = 2.0 * (h[i - 1] + h[i]) + q[i - 1] * r[i - 1] * r[i - 1] +
                            q[i] * (r[i - 1] + r[i]) * (r[i - 1] + r[i]) + q[i + 1] * r[i] * r[i];
    row[i - 1] = diagonal;
    if (i < n - 1) {
      const double next = h[i] - q[i] * r[i] * (r[i - 1] + r[i]) - q[i + 1] * r[i] * (r[i] + r[i + 1]);
      row[i] = next;
      // The elimination reads both triangles, so the symmetric entry is stored too.
      band[static_cast<size_t>(i) * order + (i - 1)] = next;
    }
    if (i < n - 2) {
      const double second = q[i + 1] * r[i] * r[i + 1];
      row[i + 1] = second;
      band[static_cast<size_t>(i + 1) * order + (i - 1)] = second;
    }
    // Points on a straight line make this zero, so all c vanish and a equals y.
    rhs[i - 1] = 3.0 * ((y[i + 1] - y[i]) * r[i] - (y[i] - y[i - 1]) * r[i - 1]);
  }

  QsaStatus status = QsaBandLUDecompose(band.get(), order, 2, 2);
  if (status == kQsaOk) status = QsaBandLUSolve(order, 2, 2, band.get(), rhs);
  if (status != kQsaOk) return status;
  // The loop below reads both end values through c[i - 1] and c[i + 1], so they must be set first.
  c[0] = 0.0;
  c[n] = 0.0;

  a[0] = y[0] - (q[0] / 3.0) * r[0] * c[1];
  for (int i = 1; i < n; ++i) {
    a[i] = y[i] - (q[i] / 3.0) * (r[i - 1] * c[i - 1] - (r[i - 1] + r[i]) * c[i] + r[i] * c[i + 1]);
  }
  a[n] = y[n] - (q[n] / 3.0) * r[n - 1] * (c[n - 1] - c[n]);
  for (int i = 0; i < n; ++i) {
    b[i] = (a[i + 1] - a[i]) * r[i] - (2.0 * c[i] + c[i + 1]) * h[i] / 3.0;
    d[i] = (c[i + 1] - c[i]) * r[i] / 3.0;
  }
  return kQsaOk;
}
