// Interval search and linear interpolation in ascending tables.
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

int32_t QsaTableFindInterval(int32_t n, const double* xs, double x) {
  if (n <= 1 || x <= xs[0]) return 0;
  if (x > xs[n - 1]) return n - 1;
  int32_t lo = 0, hi = n - 1;
  while (lo + 1 < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (x >= xs[mid]) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

double QsaLerp(double x0, double y0, double x1, double y1, double x) {
  // A degenerate interval passes its input through, which keeps an
  // identity-like curve the identity there.
  if (std::fabs(x1 - x0) <= kQsaNumericZero) return x;
  return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

double QsaTableInterpolateLinear(int32_t n, const double* xs, const double* ys, double x) {
  if (!xs || !ys || n <= 0) return x;
  if (x <= xs[0]) return ys[0];
  if (x >= xs[n - 1]) return ys[n - 1];
  const int32_t i = QsaTableFindInterval(n, xs, x);
  return QsaLerp(xs[i], ys[i], xs[i + 1], ys[i + 1], x);
}
