/*
 * Turns the measured grey ramp into one correction curve per channel. The measured white and
 * primaries give an XYZ-to-RGB matrix; the measured greys and the wanted ones (target white,
 * target gamma) both go through it and are scaled by their last grey. Each channel then looks up
 * which input level gives the wanted value, and the curve goes into the monitor's data. The state
 * must already hold white, red, green and blue in its first four patches, and the greys from
 * kFirstGreyPatch on, darkest to brightest.
 */
#include "monitorcontrol/precal/grey_scale_correction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/curve_interpolator.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/monitor_colorimetry.h"

namespace {

// On failure rgb is left untouched, which ComputeCorrection relies on for black.
bool GreyToRgb(const YxyMeasurement& m, const double* xyzToRgb, double* rgb) {
  double xyz[3];
  if (!CCalibrationProcess::ToXYZ(m, xyz)) return false;
  MatrixMultiply(xyzToRgb, 3, 3, xyz, 3, 1, rgb);
  return true;
}

// The monitor's colorimetry from the measured white and primaries.
bool MeasuredColorimetry(CCalibrationProcess* process, const ProcessState& state, MonitorColorimetry* c) {
  *c = process->Record()->colorimetry;
  c->white = state.measured[0];
  c->red = state.measured[1];
  c->green = state.measured[2];
  c->blue = state.measured[3];
  if (!CalcColorimetryFromMeasuredPrimaries(c)) return false;
  for (int k = 0; k < 3; ++k) c->whiteXYZ[k] = c->sumXYZ[k];
  return BuildRGBToXYZMatrices(c);
}

// The level each grey needs on one channel; false when not finite.
bool CorrectChannel(CCalibrationProcess* process, int channel, const std::vector<RgbTriple>& measured,
                    const std::vector<RgbTriple>& desired, const std::vector<double>& levels) {
  const int n = static_cast<int>(levels.size());
  std::vector<double> xs(n), ys(levels);
  DiagLogMessageText(kRgbMeasDataLog, "\nCorrection Curve:\n");
  for (int i = 0; i < n; ++i) {
    // Measured value as x and level as y make the curve the inverse of the monitor's response.
    // With levels 0, 0.5, 1 measured as 0, 0.3, 1 and gamma 2, the middle grey wants 0.25; a
    // straight line between the points would give 0.25 / 0.3 * 0.5, about 0.417, so the level is
    // lowered.
    xs[i] = measured[i][channel];
    DiagLogMessage(kRgbMeasDataLog, "dx[%d]: %.3f dy[%d]: %.3f\n", i, xs[i], i, ys[i]);
  }
  CCurveInterpolator curve;
  // The curve points into xs and ys, so both must outlive it.
  curve.x = xs.data();
  curve.y = ys.data();
  curve.count = static_cast<int16_t>(n);
  if (curve.Prepare() != 0) return false;
  double correction[kLutCurvePoints] = {};
  for (int i = 0; i < n && i < kLutCurvePoints; ++i) {
    correction[i] = curve.Evaluate(desired[i][channel]);
    if (!std::isfinite(correction[i])) return false;
  }
  CMonitorData* data = process->Monitor()->Data();
  if (channel == 0) data->SetRedCurve(correction);
  if (channel == 1) data->SetGreenCurve(correction);
  if (channel == 2) data->SetBlueCurve(correction);
  RgbLut& lut = process->Record()->ramp;
  uint16_t* identity[3] = {lut.red, lut.green, lut.blue};
  // Multiplying by 257 spreads 0..255 over 16 bits (255 * 257 = 65535). The record's ramp becomes
  // the identity for this channel, so it adds nothing to the curve just stored.
  for (int i = 0; i < kRampSize; ++i) identity[channel][i] = static_cast<uint16_t>(i * 257);
  return true;
}

bool AllFinite(const std::vector<RgbTriple>& list) {
  for (const auto& rgb : list) {
    for (double v : rgb) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

}  // namespace

// Luminances 0.2, 50.1 and 100 become 0, 0.5 and 1; the chromaticities stay.
void NormaliseLuminanceRange(YxyMeasurement* list, int n) {
  double low = 1e99, high = 0;
  for (int i = 0; i < n; ++i) {
    low = std::min(low, list[i].Y);
    high = std::max(high, list[i].Y);
  }
  if (high == low) return;
  for (int i = 0; i < n; ++i) list[i].Y = (list[i].Y - low) / (high - low);
}

void NormaliseByMaximum(RgbTriple* rgb, int n) {
  // Starting just above zero keeps an all-zero list from dividing by zero. One divisor for all
  // three channels preserves their ratios.
  double largest = 1e-99;
  for (int i = 0; i < n; ++i) largest = std::max({largest, rgb[i][0], rgb[i][1], rgb[i][2]});
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) rgb[i][c] /= largest;
  }
}

void NormaliseToLast(RgbTriple* rgb, int n) {
  if (n <= 0) return;
  // Copied first because the loop overwrites the last entry too. With a last entry of 0.9, 1, 0.8,
  // a grey of 0.45, 0.4, 0.4 becomes 0.5, 0.4, 0.5; a channel whose last value is 0 is not scaled.
  const double last[3] = {rgb[n - 1][0], rgb[n - 1][1], rgb[n - 1][2]};
  for (int c = 0; c < 3; ++c) {
    if (last[c] == 0) continue;
    for (int i = 0; i < n; ++i) rgb[i][c] /= last[c];
  }
}

bool ComputeCorrection(CCalibrationProcess* process, const ProcessState& state, const YxyMeasurement& targetWhite,
                       double gamma) {
  const int n = state.patchCount - kFirstGreyPatch;
  // Two greys are the minimum because the level divides by n - 1.
  if (n < 2 || n > 1024 || state.patchCount > kStatePatchLimit || !process->Record() || !process->Monitor()) return false;
  MonitorColorimetry c;
  if (!MeasuredColorimetry(process, state, &c)) return false;
  std::vector<YxyMeasurement> greys(state.measured + kFirstGreyPatch, state.measured + state.patchCount);
  NormaliseLuminanceRange(greys.data(), n);
  std::vector<RgbTriple> measured(n), desired(n);
  std::vector<double> levels(n);
  for (int i = 0; i < n; ++i) {
    // The darkest grey has Y 0 after the range step; if its conversion fails, its zero-initialised
    // RGB stands as black. A failure at another Y ends the correction.
    if (!GreyToRgb(greys[i], c.xyzToRgb, measured[i].data()) && greys[i].Y != 0) return false;
    levels[i] = static_cast<double>(i) / (n - 1);
    // With 11 greys and gamma 2.2, i = 5 gives level 0.5 and Y about 0.218.
    const YxyMeasurement want{std::pow(levels[i], gamma), targetWhite.x, targetWhite.y, targetWhite.z};
    if (!GreyToRgb(want, c.xyzToRgb, desired[i].data())) return false;
  }
  // The desired greys relative to the desired white, channel by channel,
  // as the measured ones are to the measured white: the table's last
  // entries stay 1, so it keeps the white (and its luminance) as the
  // adjustments left it, at the target, and brings the greys onto the
  // target gamma at that white's chromaticity.
  NormaliseByMaximum(measured.data(), n);
  NormaliseToLast(measured.data(), n);
  NormaliseToLast(desired.data(), n);
  if (!AllFinite(measured) || !AllFinite(desired)) return false;
  for (int channel = 0; channel < 3; ++channel) {
    if (!CorrectChannel(process, channel, measured, desired, levels)) return false;
  }
  return true;
}

bool CorrectGreyScale(CCalibrationProcess* process) {
  YxyMeasurement target{1, 0, 0, 0};
  if (!process->GetTargetChromaticity(&target) || !process->Targets()) return false;
  target.Y = 1;
  const ProcessState copy = process->State();
  return ComputeCorrection(process, copy, target, process->Targets()->gamma);
}
