/*
 * Builds, smooths, orders and rescales one-dimensional curves held in caller-owned arrays.
 * QsaSampleCurveThroughPoints estimates slopes at the inner points, turns each interval into four
 * polynomial coefficients and then evaluates them on an even grid. The smoothing functions work on
 * sampled curves: QsaLimitCurveToMonotonic relies on QsaMakeCurveMonotonic, which repeats
 * QsaSmoothCurve until the values are in order or its passes run out. Most results overwrite the
 * input array, so a caller that needs the original has to copy it first.
 */
#include "engine/numerics/curve_utilities.h"

#include <algorithm>
#include <cmath>

#include "engine/numerics/work_memory.h"

namespace {

constexpr double kFlatGap = 0.001;
constexpr double kMonotonicMargin = 0.0001;
constexpr int kCubicTries = 20;
constexpr int kQuadraticTries = 10;
constexpr int kMonotonicPasses = 20;

double Polynomial(const double* c, double x) { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }

void Constant(double value, double* c) {
  c[0] = value;
  c[1] = c[2] = c[3] = 0.0;
}

// Hermite cubic on [x0, x1], expanded in absolute x.
void HermiteCubic(const double* x, const double* y, double s0, double s1, double* c) {
  const double h = x[1] - x[0];
  const double secant = (y[1] - y[0]) / h;
  // a and b are the square and cubic coefficients in t = x - x0; the lines below expand them into
  // powers of x. On [0, 1] from 0 to 1 with both slopes 0, a = 3 and b = -2, giving 3 t^2 - 2 t^3.
  const double a = (3.0 * secant - 2.0 * s0 - s1) / h;
  const double b = (s0 + s1 - 2.0 * secant) / (h * h);
  const double x0 = x[0];
  c[3] = b;
  c[2] = a - 3.0 * b * x0;
  c[1] = s0 - 2.0 * a * x0 + 3.0 * b * x0 * x0;
  c[0] = y[0] - s0 * x0 + a * x0 * x0 - b * x0 * x0 * x0;
}

// Looks for roots of the derivative c1 + 2 c2 x + 3 c3 x^2. Without a positive discriminant the
// derivative never changes sign. Roots within the margin of either end do not count.
bool HasInnerExtremum(const double* x, const double* c) {
  const double discriminant = c[2] * c[2] - 3.0 * c[1] * c[3];
  if (!(discriminant > 0.0)) return false;
  const double root = std::sqrt(discriminant);
  for (double r : {(-c[2] + root) / (3.0 * c[3]), (-c[2] - root) / (3.0 * c[3])}) {
    if (r > x[0] + kMonotonicMargin && r < x[1] - kMonotonicMargin) return true;
  }
  return false;
}

struct CurvePoints {
  double* xs;
  double* ys;
};

// Never returns a positive value, so it does not fit QsaBubbleSort, which swaps only on a positive
// result.
int16_t ComparePoints(int32_t i, int32_t j, void* data, void*) {
  const auto* p = static_cast<CurvePoints*>(data);
  return p->xs[i] < p->xs[j] ? -1 : 0;
}

void SwapPoints(int32_t i, int32_t j, void* data, void*) {
  const auto* p = static_cast<CurvePoints*>(data);
  std::swap(p->xs[i], p->xs[j]);
  if (p->ys) std::swap(p->ys[i], p->ys[j]);
}

}  // namespace

QsaStatus QsaCubicSegment(const double* x, const double* y, const double* slope, double* c, bool monotonic) {
  if (x[1] == x[0]) return kQsaBadArgument;
  HermiteCubic(x, y, slope[0], slope[1], c);
  // Only the start slope shrinks, from 95% down to 5% of its value in 19 steps; the last cubic
  // stands even if an extremum remains. A reduced slope no longer matches the neighbouring segment
  // at x[0].
  for (int k = 1; monotonic && k < kCubicTries && HasInnerExtremum(x, c); ++k) {
    HermiteCubic(x, y, (1.0 - 0.05 * k) * slope[0], slope[1], c);
  }
  return kQsaOk;
}

QsaStatus QsaQuadraticEndSegment(const double* x, const double* y, double xs, double s, double* c) {
  if (std::fabs(y[0] - y[1]) < 0.05 && std::fabs(s) < 0.0002) {
    Constant(y[0], c);
    return kQsaOk;
  }
  for (int attempt = 0; attempt < kQuadraticTries; ++attempt) {
    // Zero when the two x coincide or when xs is their midpoint, where the slope of a quadratic is
    // fixed by the secant. For (0, 0), (1, 1), xs = 1 and s = 2, d = -1 and c2 = 1, which gives
    // x^2.
    const double d = (x[0] - x[1]) * (2.0 * xs - x[0] - x[1]);
    if (d == 0.0) return kQsaBadArgument;
    c[2] = ((x[0] - x[1]) * s - (y[0] - y[1])) / d;
    c[1] = s - 2.0 * c[2] * xs;
    c[0] = y[0] - (c[1] + c[2] * x[0]) * x[0];
    c[3] = 0.0;
    // A nearly straight segment is accepted before the division by c2 that locates the vertex.
    if (std::fabs(c[2]) < 0.0005) break;
    const double vertex = -c[1] / (2.0 * c[2]);
    const double top = Polynomial(c, vertex);
    if (vertex < x[0] || vertex > x[1] || (top < 255.0 && top > 0.0)) break;
    s *= 0.8;
  }
  return kQsaOk;
}

QsaStatus QsaSampleCurveThroughPoints(int count, const double* xs, const double* ys, double* out, int n,
                                      double maxValue, double minValue, bool monotonic) {
  if (count < 3 || n < 2 || !xs || !ys || !out) return kQsaBadArgument;
  const int segments = count - 1;
  QsaWorkArray<double> coefficients(static_cast<size_t>(segments) * 4), slopes(count + 1);
  if (!coefficients || !slopes) return kQsaOutOfMemory;
  for (int i = 1; i <= count - 2; ++i) {
    const double gap = xs[i + 1] - xs[i - 1];
    // Central difference over both neighbours. The end points get no slope, as each end segment
    // uses the one at its inner point.
    slopes[i] = gap < kFlatGap ? 1.0 : (ys[i + 1] - ys[i - 1]) / gap;
  }
  for (int i = 0; i < segments; ++i) {
    double* c = coefficients.get() + 4 * i;
    if (std::fabs(xs[i + 1] - xs[i]) < kFlatGap) {
      Constant((ys[i] + ys[i + 1]) / 2.0, c);
      continue;
    }
    QsaStatus status;
    if (i == 0) {
      status = QsaQuadraticEndSegment(xs, ys, xs[1], slopes[1], c);
    } else if (i == segments - 1) {
      status = QsaQuadraticEndSegment(xs + i, ys + i, xs[i], slopes[i], c);
    } else {
      status = QsaCubicSegment(xs + i, ys + i, slopes.get() + i, c, monotonic);
    }
    if (status != kQsaOk) return kQsaBadArgument;
  }
  for (int k = 0; k < n; ++k) {
    const double f = static_cast<double>(k) / (n - 1);
    double value;
    if (f <= xs[0]) {
      value = ys[0];
    } else if (f < xs[1]) {
      value = Polynomial(coefficients.get(), f);
    } else if (f >= xs[count - 1]) {
      value = ys[count - 1];
    } else if (f >= xs[count - 2]) {
      value = Polynomial(coefficients.get() + 4 * (segments - 1), f);
    } else {
      // f lies in [xs[1], xs[count - 2]) here, so the search can start at the first cubic segment.
      int i = 1;
      while (i < count - 2 && f >= xs[i + 1]) ++i;
      value = Polynomial(coefficients.get() + 4 * i, f);
    }
    // minValue is in output units, after scaling. With maxValue 255 a value of 1.1 gives 280.5 and
    // is cut to 255.
    out[k] = std::min(maxValue, std::max(value * maxValue, minValue));
  }
  return kQsaOk;
}

QsaStatus QsaSmoothCurve(int count, double* curve, double w) {
  if (count <= 2 || !curve) return kQsaBadArgument;
  // Works in place, so curve[i - 1] is already smoothed: with w = 0.25, {0, 4, 0, 0} becomes {0,
  // 2, 0.5, 0}. The ends stay fixed.
  for (int i = 1; i <= count - 2; ++i) curve[i] = (1.0 - 2.0 * w) * curve[i] + w * (curve[i - 1] + curve[i + 1]);
  return kQsaOk;
}

QsaStatus QsaSpreadAndSmoothCurve(int count, double* curve, double w, double stepFactor) {
  if (count < 3 || !curve) return kQsaBadArgument;
  QsaWorkArray<double> work(count);
  if (!work) return kQsaOutOfMemory;
  const bool rising = curve[count - 1] > curve[0];
  auto at = [rising, count](int u) { return rising ? u : count - 1 - u; };
  for (int u = 0; u < count; ++u) work[u] = curve[at(u)];
  const double h = stepFactor * std::fabs(work[count - 1] - work[0]) / (count - 1);
  const int half = count / 2;
  // The lower half is pushed up from the start and the upper half down from the end, so both ends
  // keep their values. With stepFactor 0.5, {0, 0, 2, 4, 4} has h = 0.5 and becomes {0, 0.5, 2,
  // 3.5, 4}.
  for (int j = 1; j <= half - 1; ++j) {
    if (work[j] - work[j - 1] < h) work[j] = work[j - 1] + h;
  }
  for (int k = count - 2; k >= half + 1; --k) {
    if (work[k + 1] - work[k] < h) work[k] = work[k + 1] - h;
  }
  // Reads only work, so unlike QsaSmoothCurve no value sees an already smoothed neighbour.
  for (int u = 1; u <= count - 2; ++u) curve[at(u)] = w * (work[u - 1] + work[u + 1]) + (1.0 - 2.0 * w) * work[u];
  return kQsaOk;
}

QsaStatus QsaMakeCurveMonotonic(int count, double* curve) {
  if (count < 3 || !curve) return kQsaBadArgument;
  // Smoothing never moves the ends, so a falling curve could not become ordered unless they are
  // replaced first: {5, 3, 1} becomes {1, 3, 5}.
  if (curve[0] > curve[count - 1]) {
    const auto [lowest, highest] = std::minmax_element(curve, curve + count);
    // Copied before the writes, because highest may point at curve[0].
    const double lo = *lowest, hi = *highest;
    curve[0] = lo;
    curve[count - 1] = hi;
  }
  for (int pass = 0; pass < kMonotonicPasses && !std::is_sorted(curve, curve + count); ++pass) {
    const QsaStatus status = QsaSmoothCurve(count, curve, 0.2);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus QsaLimitCurveToMonotonic(int count, double* curve, double w) {
  if (count < 3 || !curve) return kQsaBadArgument;
  QsaWorkArray<double> monotonic(count);
  if (!monotonic) return kQsaOutOfMemory;
  QsaVectorCopy(count, curve, monotonic.get());
  const QsaStatus status = QsaMakeCurveMonotonic(count, monotonic.get());
  if (status != kQsaOk) return status;
  // The absolute value keeps the clamp bounds ordered. Ends 0 and 1 with w = 0.1 allow a deviation
  // of 0.05; w = 0 yields the monotonic version itself.
  const double band = std::fabs((monotonic[count - 1] - monotonic[0]) * w / 2.0);
  for (int i = 0; i < count; ++i) curve[i] = std::clamp(curve[i], monotonic[i] - band, monotonic[i] + band);
  return kQsaOk;
}

QsaStatus QsaSortCurvePoints(int count, double* xs, double* ys) {
  if (count > 0 && !xs) return kQsaBadArgument;
  CurvePoints points{xs, ys};
  QsaQuickSort(0, count - 1, ComparePoints, SwapPoints, &points, nullptr);
  return kQsaOk;
}

QsaStatus QsaNormalizeCurve(int count, double* curve) {
  if (count < 2 || !curve || curve[count - 1] == curve[0]) return kQsaBadArgument;
  // Saved before the ends are overwritten. A falling curve has a negative span and still maps to
  // 0..1: {10, 4, 2} becomes {0, 0.75, 1}.
  const double first = curve[0], span = curve[count - 1] - curve[0];
  for (int i = 1; i < count - 1; ++i) curve[i] = (curve[i] - first) / span;
  curve[0] = 0.0;
  curve[count - 1] = 1.0;
  return kQsaOk;
}

void QsaLinearRamp(int count, double* curve) {
  const double step = count > 1 ? 1.0 / (count - 1) : 0.0;
  for (int i = 0; i < count; ++i) curve[i] = i * step;
}

void QsaPowerRamp(int count, double* curve, double power) {
  QsaLinearRamp(count, curve);
  for (int i = 0; i < count; ++i) curve[i] = std::pow(curve[i], power);
}

// Each pass carries the largest remaining element to end. Elements are reached only by index
// through the callbacks, and equal neighbours keep their order.
int QsaBubbleSort(int first, int last, QsaSortCompare compare, QsaSortSwap swap, void* data, void* user) {
  for (int end = last; end > first; --end) {
    for (int i = first; i < end; ++i) {
      if (compare(i, i + 1, data, user) > 0) swap(i, i + 1, data, user);
    }
  }
  return last > first ? first : last;
}

bool QsaNearlyEqual(double a, double b) { return std::fabs(a - b) < 1e-6; }

bool QsaIsFinite(double x) { return std::isfinite(x); }

uint16_t QsaDoubleToFixed8(double x) {
  if (!(x >= 0.0) || !std::isfinite(x)) return 0;
  const double whole = std::floor(x);
  // Reduced modulo 256 while still a double, since converting a value too large for unsigned is
  // undefined. Both 2.0 and 258.0 therefore have the high byte 2.
  const unsigned high = static_cast<unsigned>(std::fmod(whole, 256.0));
  const unsigned low = QsaScaleToByte(x - whole, 0.0, 1.0);
  return static_cast<uint16_t>(high * 256 + low);
}
