/*
 * Fills a spline table with smoothed coefficients by running a second-order recursion forward over
 * the samples and then backward over its own result. Both setters derive the constants from
 * lambda, sum finitely many terms for the starting values, filter in place, blend for small lambda
 * and set the outer entries last. Past the ends the open table continues its samples by point
 * reflection, the periodic one by wrapping the index.
 */
#include "engine/numerics/smoothing_spline.h"

#include <algorithm>
#include <cmath>

#include "framework/core/status.h"

namespace {

// Below 1/24 the filter's poles are not usable; 1/23 stands in and the
// result is blended towards the interpolating table.
constexpr double kSubstituteLambda = 1.0 / 23.0;
constexpr double kSmallestLambda = 1.0 / 24.0;

// Sample k of the sequence extended by point reflection about both end
// samples, repeatedly: s[-k] = 2 s[0] - s[k], s[n-1+k] = 2 s[n-1] - s[n-1-k].
double Reflected(const double* s, int n, int k) {
  // Needs n of at least 2, which the caller's exit for n < 3 ensures. For s = {1, 2, 4, 7} and k =
  // -1: r = 5, q = -1, so 2 * 7 - s[1] - 12 = 0, the same as 2 * s[0] - s[1].
  const int period = 2 * (n - 1);
  int q = k / period;
  int r = k % period;
  if (r < 0) {
    r += period;
    --q;
  }
  const double base = r <= n - 1 ? s[r] : 2.0 * s[n - 1] - s[period - r];
  return base + q * 2.0 * (s[n - 1] - s[0]);
}

// Blends the smoothing coefficients towards the interpolating ones when
// lambda was substituted; 21002 when the temporary table cannot be made.
QsaStatus Blend(qsaVectorG<double>& coefficients, const double* samples, int count, double lambda,
                bool periodic) {
  if (lambda >= kSmallestLambda) return kQsaOk;
  splineLookupTable1D interpolating;
  const QsaStatus status = periodic ? interpolating.SetFromPeriodicSamples(samples, count)
                                    : interpolating.SetFromSamples(samples, count);
  if (status != kQsaOk) return kQsaOutOfMemory;
  // Equals 1 - 23 lambda: 0.01 gives 0.77, and towards 0 the result tends to the interpolating
  // table that the setters use for lambda <= 0.
  const double g = 23.0 * (kSubstituteLambda - lambda);
  for (int k = 0; k < coefficients.Size(); ++k) {
    coefficients[k] = (1.0 - g) * coefficients[k] + g * interpolating[k];
  }
  return kQsaOk;
}

}  // namespace

double QsaSmoothingFilter::Weight(int j) const {
  return std::pow(rho, j) * std::sin((j + 1) * omega) / std::sin(omega);
}

QsaSmoothingFilter QsaMakeSmoothingFilter(double lambda) {
  const double root = std::sqrt(3.0 + 144.0 * lambda);
  // At lambda = 1/24 this is 1 - 4 + 3 = 0, and it divides twice below; the setters pass at least
  // 1/23.
  const double xi = 1.0 - 96.0 * lambda + 24.0 * lambda * root;
  QsaSmoothingFilter f;
  f.omega = std::atan(std::sqrt((144.0 * lambda - 1.0) / xi));
  f.rho = ((24.0 * lambda - 1.0 - std::sqrt(xi)) / (24.0 * lambda)) *
          std::sqrt((48.0 * lambda + 24.0 * lambda * root) / xi);
  f.a = 2.0 * f.rho * std::cos(f.omega);
  f.b = f.rho * f.rho;
  // Each of the two passes multiplies a constant by 1 / (1 - a + b); d cancels both, so a constant
  // level is preserved.
  f.d = (1.0 - f.a + f.b) * (1.0 - f.a + f.b);
  f.horizon = static_cast<int>(std::floor(-15.0 / std::log10(f.rho)));
  return f;
}

QsaStatus smoothingSpline1D::SetSmoothed(const double* s, int n, double lambda) {
  if (lambda <= 0.0 || n < 3) return SetFromSamples(s, n);
  const QsaSmoothingFilter f = QsaMakeSmoothingFilter(std::max(lambda, kSubstituteLambda));
  QsaStatus status = Resize(n + 3);
  if (status != kQsaOk) return status;
  double* y = Data() + 1;

  double sum0 = 0.0, sum1 = 0.0;
  for (int j = 0; j < f.horizon; ++j) {
    const double reflected = Reflected(s, n, -j);
    sum0 += f.Weight(j) * reflected;
    sum1 += f.Weight(j + 1) * reflected;
  }
  y[0] = f.d * sum0;
  y[1] = f.d * (s[1] + sum1);
  for (int k = 2; k < n; ++k) y[k] = f.d * s[k] + f.a * y[k - 1] - f.b * y[k - 2];

  // Undoes the recursion, which leaves s[n - 1]. The next line solves the backward step for y[n -
  // 2] with y[n] = 2 y[n - 1] - y[n - 2]; it needs the new y[n - 1] and the still causal y[n - 2].
  y[n - 1] = (y[n - 1] - f.a * y[n - 2] + f.b * y[n - 3]) / f.d;
  y[n - 2] = (y[n - 2] + y[n - 1] * (f.a - 2.0 * f.b)) / (1.0 - f.b);
  for (int k = n - 3; k >= 0; --k) y[k] = y[k] + f.a * y[k + 1] - f.b * y[k + 2];

  status = Blend(*this, s, n, lambda, false);
  if (status != kQsaOk) return status;
  QsaExtendSplineEnds(*this);
  SetScale(n - 1, 1.0);
  return kQsaOk;
}

QsaStatus smoothingSpline1D::SetSmoothedPeriodic(const double* s, int n, double lambda, int* horizon) {
  if (lambda <= 0.0 || n < 3) return SetFromPeriodicSamples(s, n);
  QsaSmoothingFilter f = QsaMakeSmoothingFilter(std::max(lambda, kSubstituteLambda));
  if (horizon && *horizon != 0) f.horizon = *horizon;
  QsaStatus status = Resize(n + 4);
  if (status != kQsaOk) return status;
  double* y = Data() + 1;
  auto wrap = [n](int k) { return ((k % n) + n) % n; };

  double sum0 = 0.0, sum1 = 0.0;
  for (int j = 0; j + 1 < f.horizon; ++j) {
    sum0 += f.Weight(j) * s[wrap(-j)];
    sum1 += f.Weight(j + 1) * s[wrap(-j)];
  }
  y[0] = f.d * sum0;
  y[1] = f.d * (s[1] + sum1);
  for (int k = 2; k < n; ++k) y[k] = f.d * s[k] + f.a * y[k - 1] - f.b * y[k - 2];

  // Kept in locals because the sums wrap round the table and must read forward-pass values
  // throughout.
  double last = 0.0, beforeLast = y[n - 2];
  for (int j = 0; j + 1 < f.horizon; ++j) {
    const double causal = y[wrap(n - 1 + j)];
    last += f.Weight(j) * causal;
    beforeLast += f.Weight(j + 1) * causal;
  }
  y[n - 1] = last;
  y[n - 2] = beforeLast;
  for (int k = n - 3; k >= 0; --k) y[k] = y[k] + f.a * y[k + 1] - f.b * y[k + 2];

  status = Blend(*this, s, n, lambda, true);
  if (status != kQsaOk) return status;
  double* c = Data();
  // Entries 1..n hold the knots, so the four outer ones repeat knots one period away; copying
  // after the blend keeps them equal.
  c[0] = c[n];
  c[n + 1] = c[1];
  c[n + 2] = c[2];
  c[n + 3] = c[3];
  SetScale(n, 1.0);
  if (horizon) *horizon = f.horizon;
  return kQsaOk;
}

qsaVectorG<double> QsaSmoothSamples(const qsaVectorG<double>& samples, double lambda) {
  smoothingSpline1D table;
  // A failure of any kind comes back as an empty vector, without its status.
  if (table.SetSmoothed(samples.Data(), samples.Size(), lambda) != kQsaOk) return qsaVectorG<double>();
  return table.KnotValues();
}
