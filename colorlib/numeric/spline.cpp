// Tridiagonal systems and cubic splines with four kinds of end condition.
#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

QsaStatus QsaTridiagonalSolve(double* sub, int32_t n, int factored, double* diag, const double* super, double* rhs) {
  if (n < 2) return kQsaBadSize;
  if (!factored) {
    for (int32_t i = 1; i < n; ++i) {
      if (std::fabs(diag[i - 1]) < kQsaNumericZero) return kQsaTridiagonalPivot;
      sub[i] /= diag[i - 1];
      diag[i] -= sub[i] * super[i - 1];
    }
    if (std::fabs(diag[n - 1]) < kQsaNumericZero) return kQsaTridiagonalPivot;
  }
  for (int32_t i = 1; i < n; ++i) rhs[i] -= sub[i] * rhs[i - 1];
  rhs[n - 1] /= diag[n - 1];
  for (int32_t i = n - 2; i >= 0; --i) rhs[i] = (rhs[i] - super[i] * rhs[i + 1]) / diag[i];
  return kQsaOk;
}

QsaStatus QsaSplineSetup(int32_t n, const double* x, const double* y, double cond0, double condN, int32_t mode,
                         double* a, double* b, double* c, double* d) {
  // The interval widths and the system live in fixed tables.
  if (n < 1 || n > kQsaSplineMaxIntervals) return kQsaBadSize;
  if (mode < kQsaSplineNotAKnot || mode > kQsaSplineThirdDerivative) return kQsaBadSize;
  double h[kQsaSplineMaxIntervals];
  for (int32_t i = 0; i < n; ++i) {
    h[i] = x[i + 1] - x[i];
    if (!(h[i] > 0.0)) return kQsaBadSize;
  }
  if (n == 1) {
    // A single interval is evaluated linearly.
    a[0] = y[0];
    a[1] = y[1];
    return kQsaOk;
  }

  // One row per interior knot i = 1..n-1 for the unknowns c[1..n-1].
  const int32_t rows = n - 1;
  double sub[kQsaSplineMaxIntervals], diag[kQsaSplineMaxIntervals];
  double super[kQsaSplineMaxIntervals], rhs[kQsaSplineMaxIntervals];
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t i = r + 1;
    sub[r] = h[i - 1];
    diag[r] = 2.0 * (h[i - 1] + h[i]);
    super[r] = h[i];
    rhs[r] = 3.0 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
  }

  const double h0 = h[0], hN = h[n - 1];
  const double s0 = (y[1] - y[0]) / h0;
  const double sN = (y[n] - y[n - 1]) / hN;
  const int32_t last = rows - 1;
  switch (mode) {
    case kQsaSplineNotAKnot:
      if (n == 2) {
        // The parabola through the three points.
        const double value = rhs[0] / (3.0 * (h0 + h[1]));
        c[0] = c[1] = c[2] = value;
        break;
      }
      diag[0] -= h0;
      super[0] -= h0;
      rhs[0] *= h[1] / (h0 + h[1]);
      diag[last] -= hN;
      sub[last] -= hN;
      rhs[last] *= h[n - 2] / (h[n - 2] + hN);
      break;
    case kQsaSplineFirstDerivative:
      rhs[0] -= 1.5 * (s0 - cond0);
      diag[0] -= 0.5 * h0;
      rhs[last] -= 1.5 * (condN - sN);
      diag[last] -= 0.5 * hN;
      break;
    case kQsaSplineSecondDerivative:
      rhs[0] -= 0.5 * h0 * cond0;
      rhs[last] -= 0.5 * hN * condN;
      break;
    default:  // kQsaSplineThirdDerivative
      rhs[0] += 0.5 * h0 * h0 * cond0;
      diag[0] += h0;
      rhs[last] -= 0.5 * hN * hN * condN;
      diag[last] += hN;
      break;
  }

  if (mode != kQsaSplineNotAKnot || n > 2) {
    if (n == 2) {
      c[1] = rhs[0] / diag[0];
    } else {
      const QsaStatus status = QsaTridiagonalSolve(sub, rows, 0, diag, super, rhs);
      if (status != kQsaOk) return status;
      std::copy(rhs, rhs + rows, c + 1);
    }
    switch (mode) {
      case kQsaSplineNotAKnot:
        c[0] = c[1] + (c[1] - c[2]) * h0 / h[1];
        c[n] = c[n - 1] + (c[n - 1] - c[n - 2]) * hN / h[n - 2];
        break;
      case kQsaSplineFirstDerivative:
        c[0] = (1.5 * (s0 - cond0) - 0.5 * h0 * c[1]) / h0;
        c[n] = (-1.5 * (sN - condN) - 0.5 * hN * c[n - 1]) / hN;
        break;
      case kQsaSplineSecondDerivative:
        c[0] = cond0 / 2.0;
        c[n] = condN / 2.0;
        break;
      default:
        c[0] = c[1] - 0.5 * h0 * cond0;
        c[n] = c[n - 1] + 0.5 * hN * condN;
        break;
    }
  }

  for (int32_t i = 0; i < n; ++i) {
    a[i] = y[i];
    b[i] = (y[i + 1] - y[i]) / h[i] - h[i] * (2.0 * c[i] + c[i + 1]) / 3.0;
    d[i] = (c[i + 1] - c[i]) / (3.0 * h[i]);
  }
  return kQsaOk;
}

QsaStatus QsaSplineEvaluate(int32_t n, const double* x, const double* a, const double* b, const double* c,
                            const double* d, double xq, double* out) {
  if (n < 1) return kQsaBadSize;
  if (n == 1) {
    *out = QsaLerp(x[0], a[0], x[1], a[1], xq);
    return kQsaOk;
  }
  // The search runs over the first n knots, so points beyond x[n-1] use
  // the last piece and extrapolate with it.
  const int32_t i = QsaTableFindInterval(n, x, xq);
  const double t = xq - x[i];
  *out = a[i] + t * (b[i] + t * (c[i] + t * d[i]));
  return kQsaOk;
}

QsaStatus QsaSplineCurveFill(int32_t count, const double* xs, const double* ys, int32_t n, double* values, double max,
                             int evenly) {
  double a[kQsaSplineMaxIntervals + 1], b[kQsaSplineMaxIntervals + 1];
  double c[kQsaSplineMaxIntervals + 1], d[kQsaSplineMaxIntervals + 1];
  const int32_t intervals = count - 1;
  const QsaStatus status = QsaSplineSetup(intervals, xs, ys, 0.0, 0.0, kQsaSplineSecondDerivative, a, b, c, d);
  if (status != kQsaOk) return status;
  for (int32_t i = 0; i < n; ++i) {
    double t;
    if (evenly) {
      t = i == n - 1 ? 1.0 : static_cast<double>(i) / (n - 1);
    } else {
      t = values[i] / max;
      if (std::fabs(values[i] - max) < 0.0001 || !(t < 1.0)) t = 1.0;
    }
    if (t >= xs[0]) {
      double s = 0.0;
      QsaSplineEvaluate(intervals, xs, a, b, c, d, t, &s);
      values[i] = std::min(max * s, max);
    }
  }
  return kQsaOk;
}
