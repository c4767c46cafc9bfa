/*
 * Builds the per-hue target cusp and the inverse of the mapped hue as tables and periodic curves
 * over 360 degrees. The lightness and colourfulness builders share one pattern: differences are
 * taken at a few hues, TsmHueTableFill spreads them over the circle, and the result is added to a
 * base cusp. Row k of a table stands for 0.1 * k degrees. Work stops at the first failing status,
 * which is returned, so a target is complete only when the result is kQsaOk.
 */
#include "engine/gamut/ciecam_target_curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/device_corners.h"

namespace {

// Half the width in degrees of the plateau around each primary; the correction is constant across
// it, and only the space between two plateaus counts as room for change.
constexpr double kHalfWidths[kTsmHuePrimaries] = {4, 3, 5, 3, 5.1, 5};
constexpr int kMaxRatePasses = 1000;

// Share of the lightness limits allowed at hue h, in 0 to 360. At 275 it is 0.5, so a limit of 40
// becomes 20; at 290 it is 0 and the primary keeps its reference lightness.
double CorrectionBound(double h) {
  const double hs[] = {0, 20, 100, 120, 260, 290, 340, 360};
  const double vs[] = {0.5, 0.4, 0.4, 1, 1, 0, 0.5, 0.5};
  return QsaTableInterpolateLinear(8, hs, vs, h);
}

// Further damping by hue, applied after the clamp and only when controlLightnessCorrection is set.
double CorrectionControl(double h) {
  const double hs[] = {0, 220, 240, 260, 290, 345, 360};
  const double vs[] = {1, 1, 1, 0.9, 0.4, 0.4, 1};
  return QsaTableInterpolateLinear(7, hs, vs, h);
}

double LargestMagnitude(const qsaVectorG<double>& v) {
  double m = 0;
  for (int32_t i = 0; i < v.Size(); ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

// One pass pulling neighbouring corrections together; true when any moved.
bool LimitRatePass(const TsmCiecamParameters& p, const TsmHuePrimaries& pr, double* dJ) {
  // Neighbours are taken by index and the last pairs with the first, so the primaries must be in
  // hue order. A later pair can disturb an earlier one, which is why the caller repeats the pass.
  bool changed = false;
  for (int i = 0; i < kTsmHuePrimaries; ++i) {
    const int j = (i + 1) % kTsmHuePrimaries;
    double gap = std::fabs(TsmWrap180(pr.reference[j][2] - pr.reference[i][2])) - kHalfWidths[i] - kHalfWidths[j];
    // Plateaus that touch or overlap leave no room, so a tiny gap makes the rate huge and draws
    // the two corrections practically together.
    if (gap <= 1e-6) gap = 1e-6;
    const double rate = std::max(std::fabs(dJ[j] - dJ[i]) / gap, 1e-6);
    // The slack of 0.1 percent lets a pair already brought to the limit count as settled despite
    // rounding.
    if (rate <= p.maxLightnessCorrectionRate * 1.001) continue;
    const double k = p.maxLightnessCorrectionRate / rate;
    // Corrections of opposite sign both shrink towards zero first, so neither side bears the whole
    // change.
    if (dJ[i] * dJ[j] < 0) {
      dJ[i] *= k;
      dJ[j] *= k;
    }
    // The correction of larger magnitude moves towards the other. With 0 and 33 across a gap of 33
    // the rate is 1, k is 0.7 and the 33 becomes 23.1. As k is below 1, magnitudes do not grow
    // here.
    double& larger = std::fabs(dJ[i]) > std::fabs(dJ[j]) ? dJ[i] : dJ[j];
    const double smaller = &larger == &dJ[i] ? dJ[j] : dJ[i];
    larger = smaller + k * (larger - smaller);
    changed = true;
  }
  return changed;
}

// Setting the input range to 360 lets callers evaluate the curve directly in degrees.
QsaStatus PeriodicCurve(const std::vector<double>& values, int count, splineLookupTable1D* curve) {
  QsaStatus status = curve->SetFromPeriodicSamples(values.data(), count);
  if (status == kQsaOk) status = curve->SetInputRange(360);
  return status;
}

}  // namespace

QsaStatus TsmFitSmoothPeriodic(const double* samples, int n, double spacing, double slopeLimit,
                               double curvatureLimit, smoothingSpline1D* out, double* lambda) {
  // The spline is tested per sample step, so the limits are scaled: a slope limit of 0.56 at a
  // spacing of 0.1 allows 0.056 per sample.
  const double slopeBound = slopeLimit * spacing, curvatureBound = curvatureLimit * spacing;
  double lower = 0, upper = 1e8, value = 0;
  QsaStatus status = kQsaOk;
  // Trial 0 uses no smoothing and ends the search if it already meets the limits. Otherwise the
  // remaining 24 trials halve 0 to 1e8 down to a bracket about 6 wide. Each trial refits out, so
  // out and value belong to the last one.
  for (int trial = 0; trial < 25; ++trial) {
    if (trial > 0) value = (lower + upper) / 2;
    status = out->SetSmoothedPeriodic(samples, n, value, nullptr);
    if (status != kQsaOk) return status;
    const bool within = LargestMagnitude(out->KnotSlopes()) <= slopeBound &&
                        LargestMagnitude(out->KnotCurvatures()) <= curvatureBound;
    if (within && trial == 0) break;
    (within ? upper : lower) = value;
  }
  if (lambda) *lambda = value;
  return out->SetInputRange((n - 1) * spacing);
}

QsaStatus TsmPrimaryLightnessCorrection(const TsmCiecamParameters& p, const TsmHuePrimaries& pr,
                                        const TsmHueTable& reference, TsmHueTable* target) {
  double dJ[kTsmHuePrimaries];
  for (int i = 0; i < kTsmHuePrimaries; ++i) {
    const double hr = pr.reference[i][2], bound = CorrectionBound(TsmWrap360(hr));
    // A very dark device primary counts as minPrimaryLuminance, so it cannot drag the target down
    // further.
    const double Jd = std::max(pr.device[i][0], p.minPrimaryLuminance);
    // At hue 50 the bound is 0.4, so a device primary 20 lighter than the reference is corrected
    // by 16 with the default limit of 40.
    dJ[i] = std::clamp(Jd - pr.reference[i][0], p.minLightnessCorrection * bound, p.maxLightnessCorrection * bound);
    if (p.controlLightnessCorrection) dJ[i] *= CorrectionControl(TsmWrap360(hr));
  }
  for (int pass = 0; pass < kMaxRatePasses && LimitRatePass(p, pr, dJ); ++pass) {
  }
  // Three equal samples per primary form its plateau: hue 100 with half-width 5 gives 95, 100 and
  // 105. M stays zero because only the J column is used.
  double J[18], M[18], h[18];
  for (int i = 0; i < kTsmHuePrimaries; ++i)
    for (int k = 0; k < 3; ++k) {
      J[3 * i + k] = dJ[i];
      M[3 * i + k] = 0;
      h[3 * i + k] = pr.reference[i][2] + (k - 1) * kHalfWidths[i];
    }
  TsmHueTable correction;
  TsmHueTableInit(&correction);
  QsaStatus status = TsmHueTableFill(&correction, J, M, h, 18, kQsaSigJMh);
  for (int k = 0; k < kTsmHueSamples && status == kQsaOk; ++k) target->J[k] = reference.J[k] + correction.J[k];
  // The row at 360 degrees repeats row 0, so the extra row after it repeats row 1.
  target->J[kTsmHueSamples] = target->J[1];
  return status;
}

QsaStatus TsmCornerLightnessCorrection(const TsmCiecamParameters& p, const TsmHueTable& source,
                                       QsaMeasData* cornerSet, TsmHueTable* target) {
  smoothingSpline1D smooth;
  QsaStatus status = TsmFitSmoothPeriodic(source.J.data(), kTsmHueSamples, 0.1, 0.8 * p.maxLightnessCorrectionRate, 1e6,
                                          &smooth);
  icColorSpaceSignature polar = 0;
  if (status == kQsaOk && cornerSet) status = TsmPolarForm(QsaMeasDataGetColorSpace(cornerSet), &polar);
  if (status == kQsaOk && cornerSet) status = QsaMeasDataConvertWith(cornerSet, polar, QsaColorConvert);
  const int count = cornerSet ? QsaMeasDataGetCount(cornerSet) : 0;
  std::vector<double> y(count), zero(count), hues(count);
  for (int k = 0; k < count && status == kQsaOk; ++k) {
    double v[kQsaColorValues];
    status = QsaMeasDataGetPatch(cornerSet, k, v);
    hues[k] = v[2];
    // Only the distance from the smoothed cusp is spread between corners, which keeps the cusp's
    // shape there. A corner at 55 over a curve at 50 gives 5, and adding the curve back restores
    // 55.
    y[k] = v[0] - smooth.EvaluateClamped(v[2]);
  }
  TsmHueTable pull;
  TsmHueTableInit(&pull);
  if (status == kQsaOk) status = TsmHueTableFill(&pull, y.data(), zero.data(), hues.data(), count, kQsaSigJMh);
  if (status != kQsaOk) return status;
  std::vector<double> v(kTsmHueSamples);
  for (int k = 0; k < kTsmHueSamples; ++k) v[k] = smooth.EvaluateClamped(0.1 * k) + pull.J[k];
  splineLookupTable1D curve;
  status = PeriodicCurve(v, kTsmHueSamples, &curve);
  // Row k is read at the hue stored in source, which need not be 0.1 * k.
  for (int k = 0; k < kTsmHueSamples && status == kQsaOk; ++k) target->J[k] = curve.EvaluateClamped(source.hue[k]);
  target->J[kTsmHueSamples] = target->J[1];
  return status;
}

QsaStatus TsmBuildColourfulnessCurves(const TsmHueTable& device, const TsmHuePrimaries& pr, TsmHueTable* target,
                                      smoothingSpline1D* deviceCurve, splineLookupTable1D* upperCurve) {
  QsaStatus status = TsmFitSmoothPeriodic(device.M.data(), kTsmHueSamples, 0.1, 0.65, 1, deviceCurve);
  if (status != kQsaOk) return status;
  std::vector<double> excess, zero, hues;
  for (int i = 0; i < kTsmHuePrimaries; ++i) {
    // A primary that does not peak on both sides must not shape the upper curve.
    if (pr.peakLeft[i] <= 0 || pr.peakRight[i] <= 0) continue;
    const double h = TsmWrap360(pr.device[i][2]);
    excess.push_back(pr.device[i][1] - deviceCurve->EvaluateClamped(h));
    zero.push_back(0);
    hues.push_back(h);
  }
  TsmHueTable raise;
  TsmHueTableInit(&raise);
  status = TsmHueTableFill(&raise, zero.data(), excess.data(), hues.data(), static_cast<int>(hues.size()), kQsaSigJMh);
  std::vector<double> upper(kTsmHueSamples - 1);
  for (int k = 0; k < kTsmHueSamples - 1; ++k) upper[k] = deviceCurve->EvaluateClamped(0.1 * k) + raise.M[k];
  if (status == kQsaOk) status = PeriodicCurve(upper, kTsmHueSamples - 1, upperCurve);
  for (int k = 0; k < kTsmHueSamples && status == kQsaOk; ++k) target->M[k] = upperCurve->EvaluateClamped(0.1 * k);
  target->M[kTsmHueSamples] = target->M[1];
  return status;
}

// Bisects for each y the hue whose mapped hue is y, which relies on the mapped hue rising with the
// hue. Differences are wrapped to half a turn, so crossing 0 or 360 does no harm.
QsaStatus TsmBuildInverseHueCurve(const TsmHueTable& target, splineLookupTable1D* inverse) {
  const double range = 360, step = range / (kTsmHueSamples - 1);
  auto g = [&](double x) { return TsmHueTableHue(target, x); };
  double lo = 0, hi = range;
  std::vector<double> samples(kTsmHueSamples);
  for (int k = 0; k < kTsmHueSamples; ++k) {
    const double y = k * step;
    while (-range < lo && TsmWrap180(g(lo) - y) > 0) lo -= step;
    while (hi < 2 * range - step + 1e-6 && TsmWrap180(g(hi) - y) < 0) hi += step;
    // Enough halvings for 0.01 degrees: a width of 360 takes 16, and widths below 1 count as 1 and
    // take 7.
    const int steps = std::max(4, static_cast<int>(std::ceil(std::log2(std::max(hi - lo, 1.0) / 0.01))));
    double mid = (lo + hi) / 2;
    for (int m = 0; m < steps; ++m) {
      mid = (lo + hi) / 2;
      const double d = TsmWrap180(g(mid) - y);
      if (d == 0) break;
      (d > 0 ? hi : lo) = mid;
    }
    // Keeps the sample within half a turn of y, so the curve does not jump at 360: y = 359.9 with
    // mid = 1 gives 361.
    samples[k] = y + TsmWrap180(mid - y);
    // The next y is one step higher, so its bracket grows from this answer.
    lo = hi = samples[k];
  }
  // Not periodic, because the samples climb by about a full turn instead of returning to their
  // start.
  QsaStatus status = inverse->SetFromSamples(samples.data(), kTsmHueSamples);
  if (status == kQsaOk) status = inverse->SetInputRange(range);
  return status;
}
