// The angular integrals and the numerical inversion that the layer-optics
// tables interpolate.  Only the table generator and its check run them.
#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/layer_optics.h"

namespace {

constexpr int kSimpsonIntervals = 2000;  // even
constexpr int kBisectionSteps = 200;
constexpr double kSlopeStep = 1e-6;

// Fresnel reflectance of unpolarised light crossing the boundary between
// air and the layer, the ray making angle psi with the normal in air.
double Fresnel(double psi) {
  const double n = kQsaLayerRefractiveIndex;
  const double ci = std::cos(psi);
  const double st = std::sin(psi) / n;
  const double ct = std::sqrt(1.0 - st * st);
  const double rs = (ci - n * ct) / (ci + n * ct);
  const double rp = (n * ci - ct) / (n * ci + ct);
  return 0.5 * (rs * rs + rp * rp);
}

template <typename F>
double Simpson(F f, double a, double b) {
  const double h = (b - a) / kSimpsonIntervals;
  double sum = f(a) + f(b);
  for (int i = 1; i < kSimpsonIntervals; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
  return sum * h / 3.0;
}

// cos of the angle inside the layer of a ray leaving at psi in air.
double InsideCosine(double psi) {
  const double st = std::sin(psi) / kQsaLayerRefractiveIndex;
  return std::sqrt(1.0 - st * st);
}

// Full-tone layer model: R - x as a function of the absorbance.
double FullTone(double rg, double theta, const splineLookupTable1D& t1, const splineLookupTable1D& t2) {
  return kQsaEntranceTransmission * rg * std::exp(-kQsaPathLengthFactor * theta) * t1.EvaluateClamped(theta) /
         (kQsaDetectorShare * (1.0 - rg * t2.EvaluateClamped(theta)));
}

// Smallest absorbance at which the denominator of FullTone stays positive.
double LowestAbsorbance(double rg, const splineLookupTable1D& t2) {
  if (rg * t2.EvaluateClamped(0.0) < 1.0) return 0.0;
  double lo = 0.0, hi = kQsaAbsorbanceRange;
  for (int i = 0; i < kBisectionSteps && hi - lo > 1e-15; ++i) {
    const double mid = 0.5 * (lo + hi);
    (rg * t2.EvaluateClamped(mid) < 1.0 ? hi : lo) = mid;
  }
  return hi;
}

// The absorbance of R - x = r, continued below 0 for samples lighter than
// the paper: there ln(R - x) runs on linearly with the slope it has at 0,
// so that the table sees a smooth function instead of a kink (its users
// clamp the result at 0).
double SolveAbsorbance(double rg, double r, const splineLookupTable1D& t1, const splineLookupTable1D& t2) {
  double lo = LowestAbsorbance(rg, t2);
  if (lo == 0.0) {
    const double clear = FullTone(rg, 0.0, t1, t2);
    if (r >= clear) {
      const double slope = (std::log(FullTone(rg, kSlopeStep, t1, t2)) - std::log(clear)) / kSlopeStep;
      return (std::log(r) - std::log(clear)) / slope;
    }
  }
  double hi = kQsaAbsorbanceRange;
  if (FullTone(rg, hi, t1, t2) >= r) return hi;
  for (int i = 0; i < kBisectionSteps && hi - lo > 1e-15; ++i) {
    const double mid = 0.5 * (lo + hi);
    (FullTone(rg, mid, t1, t2) > r ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

qsaVectorG<double> AbsorbanceSamples(double (*integral)(double)) {
  qsaVectorG<double> samples(kQsaAbsorbanceSamples);
  const double step = kQsaAbsorbanceRange / (kQsaAbsorbanceSamples - 1);
  for (int k = 0; k < samples.Size(); ++k) samples[k] = integral(k * step);
  return samples;
}

}  // namespace

double QsaInversionRange() { return std::log(1.0 / kQsaInversionFloor) + std::log(2.0); }

double QsaExitTransmissionIntegral(double theta) {
  const double n2 = kQsaLayerRefractiveIndex * kQsaLayerRefractiveIndex;
  return Simpson(
      [theta, n2](double psi) {
        return (1.0 - Fresnel(psi)) / n2 * std::exp(-theta / InsideCosine(psi)) * std::sin(2.0 * psi);
      },
      0.0, 5.0 * kQsaPi / 180.0);
}

double QsaInternalReflectionIntegral(double theta) {
  // Below the critical angle the integral runs over the exit angle in air
  // (sin 2phi dphi = sin 2psi dpsi / n^2), which keeps the integrand smooth;
  // beyond it the reflection is total.
  const double n = kQsaLayerRefractiveIndex;
  const double inside = Simpson(
      [theta, n](double psi) {
        return Fresnel(psi) * std::exp(-2.0 * theta / InsideCosine(psi)) * std::sin(2.0 * psi) / (n * n);
      },
      0.0, kQsaPi / 2.0);
  const double total = Simpson(
      [theta](double phi) {
        const double c = std::cos(phi);
        return c <= 0.0 ? 0.0 : std::exp(-2.0 * theta / c) * std::sin(2.0 * phi);
      },
      std::asin(1.0 / n), kQsaPi / 2.0);
  return inside + total;
}

qsaVectorG<double> QsaExitTransmissionSamples() { return AbsorbanceSamples(QsaExitTransmissionIntegral); }
qsaVectorG<double> QsaInternalReflectionSamples() { return AbsorbanceSamples(QsaInternalReflectionIntegral); }

double QsaSolveFullToneAbsorbance(double rg, double r) {
  const LayerOpticsTables& tables = QsaLayerOptics();
  return std::max(0.0, SolveAbsorbance(rg, r, tables.t1, tables.t2));
}

qsaVectorG<double> QsaInversionSamples(const splineLookupTable1D& t1, const splineLookupTable1D& t2) {
  const int n = kQsaInversionSamples;
  qsaVectorG<double> samples(n * n);
  const double step = QsaInversionRange() / (n - 1);
  for (int j = 0; j < n; ++j) {
    const double r = kQsaInversionFloor * std::exp(j * step);
    for (int i = 0; i < n; ++i) {
      samples[j * n + i] = SolveAbsorbance(kQsaInversionFloor * std::exp(i * step), r, t1, t2);
    }
  }
  return samples;
}
