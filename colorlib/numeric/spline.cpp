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

namespace {

// The tridiagonal system of a spline: one row per interior knot i = 1..n-1
// for the unknowns c[1..n-1].
struct SplineSystem {
  int32_t rows = 0;
  double sub[kQsaSplineMaxIntervals], diag[kQsaSplineMaxIntervals];
  double super[kQsaSplineMaxIntervals], rhs[kQsaSplineMaxIntervals];
};

// What the end conditions work with: the widths and slopes of the first and
// last intervals, the widths beside them and the conditions.
struct SplineEnds {
  double h0, hNext, s0, cond0;
  double hN, hPrevious, sN, condN;
};

// An end condition: how it changes the first and last rows of the system
// and, once c[1..n-1] are solved, how it gives c[0] and c[n].
struct EndCondition {
  void (*adjust)(const SplineEnds& e, SplineSystem& system);
  void (*close)(const SplineEnds& e, int32_t n, double* c);
};

const EndCondition kEndConditions[] = {
    // kQsaSplineNotAKnot: the third derivative is continuous at the second
    // and the last but one knot.
    {[](const SplineEnds& e, SplineSystem& s) {
       const int32_t last = s.rows - 1;
       s.diag[0] -= e.h0;
       s.super[0] -= e.h0;
       s.rhs[0] *= e.hNext / (e.h0 + e.hNext);
       s.diag[last] -= e.hN;
       s.sub[last] -= e.hN;
       s.rhs[last] *= e.hPrevious / (e.hPrevious + e.hN);
     },
     [](const SplineEnds& e, int32_t n, double* c) {
       c[0] = c[1] + (c[1] - c[2]) * e.h0 / e.hNext;
       c[n] = c[n - 1] + (c[n - 1] - c[n - 2]) * e.hN / e.hPrevious;
     }},
    // kQsaSplineFirstDerivative
    {[](const SplineEnds& e, SplineSystem& s) {
       const int32_t last = s.rows - 1;
       s.rhs[0] -= 1.5 * (e.s0 - e.cond0);
       s.diag[0] -= 0.5 * e.h0;
       s.rhs[last] -= 1.5 * (e.condN - e.sN);
       s.diag[last] -= 0.5 * e.hN;
     },
     [](const SplineEnds& e, int32_t n, double* c) {
       c[0] = (1.5 * (e.s0 - e.cond0) - 0.5 * e.h0 * c[1]) / e.h0;
       c[n] = (-1.5 * (e.sN - e.condN) - 0.5 * e.hN * c[n - 1]) / e.hN;
     }},
    // kQsaSplineSecondDerivative
    {[](const SplineEnds& e, SplineSystem& s) {
       s.rhs[0] -= 0.5 * e.h0 * e.cond0;
       s.rhs[s.rows - 1] -= 0.5 * e.hN * e.condN;
     },
     [](const SplineEnds& e, int32_t n, double* c) {
       c[0] = e.cond0 / 2.0;
       c[n] = e.condN / 2.0;
     }},
    // kQsaSplineThirdDerivative
    {[](const SplineEnds& e, SplineSystem& s) {
       const int32_t last = s.rows - 1;
       s.rhs[0] += 0.5 * e.h0 * e.h0 * e.cond0;
       s.diag[0] += e.h0;
       s.rhs[last] -= 0.5 * e.hN * e.hN * e.condN;
       s.diag[last] += e.hN;
     },
     [](const SplineEnds& e, int32_t n, double* c) {
       c[0] = c[1] - 0.5 * e.h0 * e.cond0;
       c[n] = c[n - 1] + 0.5 * e.hN * e.condN;
     }},
};
static_assert(sizeof(kEndConditions) / sizeof(kEndConditions[0]) == kQsaSplineThirdDerivative + 1,
              "one end condition per mode");

// The interval widths; kQsaBadSize for a count or mode out of range or
// knots that do not increase.
QsaStatus SplineWidths(int32_t n, const double* x, int32_t mode, double* h) {
  if (n < 1 || n > kQsaSplineMaxIntervals) return kQsaBadSize;
  if (mode < kQsaSplineNotAKnot || mode > kQsaSplineThirdDerivative) return kQsaBadSize;
  for (int32_t i = 0; i < n; ++i) {
    h[i] = x[i + 1] - x[i];
    if (!(h[i] > 0.0)) return kQsaBadSize;
  }
  return kQsaOk;
}

void BuildInteriorRows(int32_t n, const double* h, const double* y, SplineSystem& system) {
  system.rows = n - 1;
  for (int32_t r = 0; r < system.rows; ++r) {
    const int32_t i = r + 1;
    system.sub[r] = h[i - 1];
    system.diag[r] = 2.0 * (h[i - 1] + h[i]);
    system.super[r] = h[i];
    system.rhs[r] = 3.0 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
  }
}

// c[1..n-1] from the adjusted system (one row is solved directly).
QsaStatus SolveInterior(SplineSystem& system, double* c) {
  if (system.rows == 1) {
    c[1] = system.rhs[0] / system.diag[0];
    return kQsaOk;
  }
  const QsaStatus status =
      QsaTridiagonalSolve(system.sub, system.rows, 0, system.diag, system.super, system.rhs);
  if (status == kQsaOk) std::copy(system.rhs, system.rhs + system.rows, c + 1);
  return status;
}

// a, b and d of every interval from the values, widths and c.
void FillCoefficients(int32_t n, const double* y, const double* h, const double* c, double* a, double* b,
                      double* d) {
  for (int32_t i = 0; i < n; ++i) {
    a[i] = y[i];
    b[i] = (y[i + 1] - y[i]) / h[i] - h[i] * (2.0 * c[i] + c[i + 1]) / 3.0;
    d[i] = (c[i + 1] - c[i]) / (3.0 * h[i]);
  }
}

}  // namespace

QsaStatus QsaSplineSetup(int32_t n, const double* x, const double* y, double cond0, double condN, int32_t mode,
                         double* a, double* b, double* c, double* d) {
  double h[kQsaSplineMaxIntervals];
  const QsaStatus status = SplineWidths(n, x, mode, h);
  if (status != kQsaOk) return status;
  if (n == 1) {
    // A single interval is evaluated linearly.
    a[0] = y[0];
    a[1] = y[1];
    return kQsaOk;
  }
  SplineSystem system;
  BuildInteriorRows(n, h, y, system);
  if (mode == kQsaSplineNotAKnot && n == 2) {
    // The parabola through the three points.
    c[0] = c[1] = c[2] = system.rhs[0] / (3.0 * (h[0] + h[1]));
  } else {
    const SplineEnds ends = {h[0],     h[1],     (y[1] - y[0]) / h[0],         cond0,
                             h[n - 1], h[n - 2], (y[n] - y[n - 1]) / h[n - 1], condN};
    const EndCondition& end = kEndConditions[mode];
    end.adjust(ends, system);
    const QsaStatus solved = SolveInterior(system, c);
    if (solved != kQsaOk) return solved;
    end.close(ends, n, c);
  }
  FillCoefficients(n, y, h, c, a, b, d);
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
