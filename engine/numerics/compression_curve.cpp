#include "engine/numerics/compression_curve.h"

#include <cmath>

#include "engine/numerics/spline_lookup_table.h"

namespace {

// B-spline coefficients of the radius tables, written by
// tools/radius_table_generator.cpp.
#include "engine/numerics/radius_tables.inc"

constexpr double kCompressionRange = 0.99;
constexpr double kExpansionRange = 3.995;
constexpr double kLargestTableExpansion = 5.0;
constexpr double kIdentityBelow = 0.001;
constexpr int kBisectionSteps = 200;

struct RadiusTables {
  splineLookupTable1D compression;
  splineLookupTable1D expansion;
  RadiusTables() {
    Attach(compression, kCompressionCoefficients, kCompressionCoefficientCount, kCompressionRange);
    Attach(expansion, kExpansionCoefficients, kExpansionCoefficientCount, kExpansionRange);
  }
  static void Attach(splineLookupTable1D& table, double* coefficients, int count, double range) {
    // A view of the constant array: the buffer is never freed or written.
    static_cast<qsaMatrixCtG<double>&>(table) = qsaMatrixCtG<double>(coefficients, 1, count);
    table.SetInputRange(range);
  }
};

const RadiusTables& Tables() {
  static const RadiusTables tables;
  return tables;
}

// The increasing root of f on (lo, hi) where f(lo) < target < f(hi).
template <typename F>
double Bisect(F f, double target, double lo, double hi) {
  for (int i = 0; i < kBisectionSteps; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    (f(mid) < target ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

void QsaInitRadiusTables() { Tables(); }

double QsaSolveCompressionRadius(double g) {
  // r atan(1 / r) is even in r and rises from 0 to 1 on r > 0; in u = 1 / r
  // it is atan(u) / u, falling in u.
  const double u = Bisect([](double v) { return -std::atan(v) / v; }, -g, 1e-12, 1e12);
  return -1.0 / u;
}

double QsaSolveExpansionRadius(double g) {
  // tan(u) / u rises from 1 to infinity for u = 1 / r in (0, pi / 2).
  const double u = Bisect([](double v) { return std::tan(v) / v; }, g, 1e-12, 2.0 * std::atan(1.0));
  return 1.0 / u;
}

double QsaCompressionRadius(double g) {
  if (g < 0.005) return -0.001;
  if (g > 0.995) return -10.0;
  return Tables().compression.EvaluateClamped(g - kQsaCompressionFirstRatio);
}

double QsaExpansionRadius(double g) {
  if (g < 1.005) return 100.0;
  // Beyond the table the radius is solved on the same tangent branch, so the
  // result stays continuous at g = 5.
  if (g > kLargestTableExpansion) return QsaSolveExpansionRadius(g);
  return Tables().expansion.EvaluateClamped(g - kQsaExpansionFirstRatio);
}

double QsaCompressExpandValue(double x, double A, double B, bool noCompression, bool noExpansion) {
  if (A <= 0.0) return x;
  if (B <= 0.0) return 0.0;
  const double g = B / A;
  if (g == 1.0) return x;
  const double l = std::fmin(x / A, 1.0);
  if (l <= kIdentityBelow) return x;
  auto expand = [l](double r) { return r * std::tan(l / r) / l; };
  auto compress = [l](double r) { return r * std::atan(l / r) / l; };
  if (g > 1.0) {
    if (noExpansion) return x;
    if (g < 1.005) {
      const double t = 200.0 * (g - 1.0);
      return x * ((1.0 - t) + t * expand(QsaExpansionRadius(1.005)));
    }
    if (g > kLargestTableExpansion) return x * (expand(QsaExpansionRadius(5.0)) + g - 5.0);
    return x * expand(QsaExpansionRadius(g));
  }
  if (noCompression) return x;
  if (g < 0.005) return x * (200.0 * g) * compress(QsaCompressionRadius(0.005));
  if (g > 0.995) {
    const double t = 200.0 * (1.0 - g);
    return x * ((1.0 - t) + t * compress(QsaCompressionRadius(0.995)));
  }
  return x * compress(QsaCompressionRadius(g));
}
