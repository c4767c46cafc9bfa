/*
 * Brings a monitor's white point, black point and white luminance to their targets by measuring a
 * patch, forming the ratio of target to measurement and turning that ratio into a new control
 * value. CCalibrationProcess carries the state between steps: a Calculate or Compute step leaves
 * its result there (whiteRatios, dRatio, CR, newContrast) and the matching Adjust or Apply step
 * consumes it, so the two must run in that order. The black point and luminance loops run here,
 * for at most 20 rounds each, while the white point pair does a single round per call. The
 * contrast searches instead compare full white with a 248 grey, either bisecting a range or
 * sweeping down through it.
 */
#include "monitorcontrol/precal/photometry_adjustment.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>

#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/color_debug.h"
#include "monitorcontrol/precal/curve_interpolator.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/monitor_colorimetry.h"
#include "monitorcontrol/precal/report_files.h"

namespace {

constexpr int kGainLimitIndex = 6;
constexpr int kBiasLimitIndex = 7;

// A missing record and a stored limit of 0 both mean "no limit known" and fall back to 255.
int Limit(CCalibrationProcess* p, int index) {
  const int16_t stored = p->Record() ? p->Record()->colorimetry.limits[index] : 0;
  return stored == 0 ? 255 : stored;
}

// Without a record the maximum is 0, so callers that clamp to it end up at 0.
int16_t StoredMaximum(CCalibrationProcess* p, int index) {
  return p->Record() ? p->Record()->controls[index].maximum : 0;
}

// Scales three values down so that none exceeds the maximum.
bool FitUnderLimit(double* values, int maximum) {
  // The return value tells whether scaling took place, which callers use to trace an overflow.
  if (values[0] <= maximum && values[1] <= maximum && values[2] <= maximum) return false;
  double factor = 1;
  for (int c = 0; c < 3; ++c) {
    // The smallest quotient wins, so the largest value lands on the maximum and the proportions
    // between the channels survive. With 300, 200, 100 and a maximum of 255 the factor is 0.85 and
    // the result 255, 170, 85. Values of 0 or less are passed over, since dividing by them would
    // give no usable factor.
    if (values[c] > 0) factor = std::min(factor, maximum / values[c]);
  }
  for (int c = 0; c < 3; ++c) values[c] = static_cast<int>(values[c] * factor + 0.5);
  return true;
}

// Converts into a local array first, so out keeps its old contents when any one of the three
// values is refused.
bool ToControlTriple(const double* values, int16_t* out) {
  int16_t result[3];
  for (int c = 0; c < 3; ++c) {
    if (!ToControlValue(values[c], &result[c])) return false;
  }
  std::copy(result, result + 3, out);
  return true;
}

bool MeasureWhite(CCalibrationProcess* p, YxyMeasurement* white) { return p->MeasurePatch(white, 255, 255, 255); }

}  // namespace

// The fraction is cut off, not rounded; a caller that wants rounding adds 0.5 beforehand. The
// finite and range tests come before the cast because converting an out-of-range double to int16_t
// is undefined. On false, out is untouched.
bool ToControlValue(double value, int16_t* out) {
  if (!std::isfinite(value) || value < 0 || value > 32767) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

// The ratio is target over measured black, so above 1 the brightness goes up. Each interval
// includes its lower break: 0.9 lies in 0.8 to 0.95 and gives -3, 1.6 lies in 1.5 to 2.0 and gives
// 5. No interval yields 0; apart from NaN the result always moves the control, so the caller must
// decide beforehand that a step is wanted.
int BrightnessStepForRatio(double ratio) {
  static const double kBreaks[10] = {0.1, 0.5, 0.67, 0.8, 0.95, 1.05, 1.2, 1.5, 2.0, 10.0};
  static const int kSteps[10] = {-20, -10, -5, -3, -2, 2, 3, 5, 10, 20};
  if (std::isnan(ratio)) return 0;
  if (ratio <= kBreaks[0]) return -20;
  for (int i = 0; i < 9; ++i) {
    if (ratio >= kBreaks[i] && ratio < kBreaks[i + 1]) return kSteps[i];
  }
  return kSteps[9];
}

// Works like BrightnessStepForRatio but has a dead zone: from 0.99 up to 1.02 the step is 0. A
// factor of 1.1 falls in 1.05 to 1.2 and gives 2.
int BiasStepForRatio(double factor) {
  static const double kBreaks[12] = {0.5, 0.7, 0.8, 0.95, 0.98, 0.99, 1.01, 1.02, 1.05, 1.2, 1.3, 1.5};
  static const int kSteps[12] = {-25, -15, -7, -2, -1, 0, 0, 1, 2, 7, 15, 25};
  if (std::isnan(factor)) return 0;
  if (factor <= kBreaks[0]) return -25;
  for (int i = 0; i < 11; ++i) {
    if (factor >= kBreaks[i] && factor < kBreaks[i + 1]) return kSteps[i];
  }
  return kSteps[11];
}

bool IsWithinTolerance(const double* ratios, double tolerance) {
  for (int c = 0; c < 3; ++c) {
    // Written as a negated "inside" test so that a NaN ratio counts as out of tolerance.
    if (!(ratios[c] > 1 - tolerance && ratios[c] < 1 + tolerance)) return false;
  }
  return true;
}

// Leaves in whiteRatios, per channel, how the target compares with the measured white. The
// intermediate results stay in locals and are copied to the process together, so a failure keeps
// the previous targetRgb, measuredRgb and whiteRatios. lastWhite is the exception: the measurement
// writes straight into it.
bool vxscmCalibrationWhitePointCalculate(CCalibrationProcess* p, const YxyMeasurement& target, bool relative) {
  if (!ColorDebugFile()) OpenColorDebugFile();
  ColorDebugTrace("\n<<-->> vxscmCalibrationWhitePointCalculate (Begin) {\n");
  ColorDebugTrace("\nvxscmCalibrationWhitePointCalculate::: (Yxy) %f, %f, %f\n", target.Y, target.x, target.y);
  p->busyWhite = 1;
  double targetRgb[3], measuredRgb[3];
  // The target is converted first, so no patch is measured when the conversion fails.
  bool ok = p->ComputeRelativeRGB(target, targetRgb) && MeasureWhite(p, &p->lastWhite);
  // With relative set, the target's own level is taken out here and that of the ratios below. The
  // measured white is normalised in either case.
  if (ok && relative) ok = vxscmCalcRelativeRatio(targetRgb);
  ok = ok && p->ComputeRelativeRGB(p->lastWhite, measuredRgb) && vxscmCalcRelativeRatio(measuredRgb);
  double ratios[3] = {p->whiteRatios[0], p->whiteRatios[1], p->whiteRatios[2]};
  ok = ok && vxscmCalcAbsoluteRatio(targetRgb, measuredRgb, ratios);
  if (ok && relative) ok = vxscmCalcRelativeRatio(ratios);
  ok = ok && std::isfinite(ratios[0]) && std::isfinite(ratios[1]) && std::isfinite(ratios[2]);
  if (ok) {
    std::copy(targetRgb, targetRgb + 3, p->targetRgb);
    std::copy(measuredRgb, measuredRgb + 3, p->measuredRgb);
    std::copy(ratios, ratios + 3, p->whiteRatios);
  }
  ColorDebugTrace("\nvxscmCalibrationWhitePointCalculate::: Measured WhiteYxy: %.3f %.3f %.3f\n", p->lastWhite.Y, p->lastWhite.x,
        p->lastWhite.y);
  ColorDebugTrace("+++ %s R:%f G:%f B:%f\n", "whitePointCalculate", p->whiteRatios[0], p->whiteRatios[1], p->whiteRatios[2]);
  ColorDebugTrace("\n<<-->>  } vxscmCalibrationWhitePointCalculate (End) \n");
  p->busyWhite = 0;
  return ok;
}

// Turns the whiteRatios left by vxscmCalibrationWhitePointCalculate into new gains. It rewrites
// those ratios in place, so each call needs a fresh calculation before it; a second call would
// work on ratios that are already scaled.
bool vxscmCalibrationWhitePointMeasureAndAdjust(CCalibrationProcess* p) {
  p->busyWhite = 1;
  p->State().valid = 0;
  p->SetOperationState(kOperationBusy);
  double* r = p->whiteRatios;
  // Red is the divisor for the other two channels, so a zero or non-finite red ends the step
  // before any gain is touched.
  if (r[0] == 0 || !std::isfinite(r[0])) return p->busyWhite = 0, false;
  // Ratios of 0.8, 1.0, 0.6 become 1, 1.25, 0.75. Red has to be overwritten last because both
  // divisions still need it.
  r[1] /= r[0];
  r[2] /= r[0];
  r[0] = 1;
  ColorDebugTrace("\n<<++>> vxscmCalibrationWhitePointMeasureAndAdjust (Begin) {\n");
  ColorDebugTrace("vxscmCalibrationWhitePointMeasureAndAdjust Normalized to red Gain RGB(%f, %f, %f)\n", r[0], r[1], r[2]);
  vxscmRootScaleRatio(r);
  ColorDebugTrace("+++ %s R:%f G:%f B:%f\n", "whitePointAdjust", r[0], r[1], r[2]);
  int16_t old[3] = {};
  p->GetGains(old);
  double gains[3];
  // Truncation makes small corrections vanish: a gain of 100 with a ratio of 1.005 stays at 100,
  // and the comparison at the end then reports that nothing changed.
  for (int c = 0; c < 3; ++c) gains[c] = std::trunc(old[c] * r[c]);
  if (FitUnderLimit(gains, Limit(p, kGainLimitIndex))) {
    ColorDebugTrace("vxscmCalibrationWhitePointMeasureAndAdjust Overflow! RGB %d, %d, %d, \n", static_cast<int>(gains[0]),
          static_cast<int>(gains[1]), static_cast<int>(gains[2]));
  }
  int16_t next[3];
  if (!ToControlTriple(gains, next)) return p->busyWhite = 0, false;
  if (p->HasGains()) {
    p->SetGains(next);
    ColorDebugTrace("\n<<++>> vxscmCalibrationWhitePointMeasureAndAdjust::: Setting Gains(RGB) - %d,%d,%d \n", next[0], next[1],
          next[2]);
  }
  p->State().valid = 1;
  p->busyWhite = 0;
  // Unchanged gains return false although the step itself completed, which tells the caller that
  // repeating it brings no further progress.
  if (std::equal(next, next + 3, old)) {
    ColorDebugTrace("<++>> vxscmCalibrationWhitePointMeasureAndAdjust ::: WARNING: GAINS NOT CHANGING\n");
    return false;
  }
  ColorDebugTrace("\n<<++>> } vxscmCalibrationWhitePointMeasureAndAdjust (End) \n");
  return true;
}

namespace {

constexpr int kColorCurveCode = 0x54;
constexpr int kProbePoints = 10;

// Picks the target in order of precedence: the monitor's own white if it is to be kept and can be
// read, then the CIE x, y target, then the plain kelvin value. Targets() is dereferenced
// unchecked, so the caller must have tested it.
double TargetKelvin(CCalibrationProcess* p) {
  const CalibrationParametersRecord* t = p->Targets();
  YxyMeasurement own{};
  if (p->KeepsNativeWhite() && p->GetTargetChromaticity(&own)) return CalcCorrelatedColorTemperature(own.x, own.y);
  return t->useCieXY ? CalcCorrelatedColorTemperature(t->whiteX, t->whiteY) : t->whitePointKelvin;
}

// Sets each probe value and measures the white's colour temperature.
bool ProbePoints(CCalibrationProcess* p, int16_t maximum, double* values, double* kelvins) {
  CVesaMonitorBase* monitor = p->Monitor();
  const int step = maximum / 9;
  for (int i = 0; i < kProbePoints; ++i) {
    // The division drops a remainder, so the last point is set to the maximum explicitly. For a
    // maximum of 100 the step is 11 and the points are 0, 11, 22 up to 88, then 100.
    const int16_t value = static_cast<int16_t>(i == kProbePoints - 1 ? maximum : i * step);
    int16_t now = 0, top = 0;
    monitor->GetVcpValue(kColorCurveCode, &now, &top);
    p->Pause(300);
    monitor->SetPhotometryControl(kVcpIndexColorCurveAdjust, value);
    p->Pause(300);
    YxyMeasurement white{};
    if (!MeasureWhite(p, &white)) return false;
    p->Pause(300);
    values[i] = value;
    kelvins[i] = CalcCorrelatedColorTemperature(white.x, white.y);
    DiagLogMessage(kColorCurveProbeLog, "%d\t\t(%.3f,%.3f.%.3f)\t%f\n", value, white.Y, white.x, white.y, kelvins[i]);
  }
  return true;
}

}  // namespace

bool ProbeColorCurve(CCalibrationProcess* p) {
  CVesaMonitorBase* monitor = p->Monitor();
  if (!monitor || !p->Targets()) return false;
  if (!p->HasColorCurve() || p->HasGains()) return false;
  int16_t current = 0, maximum = 0;
  // The value read here is kept until the end, because the probing overwrites the control and the
  // result is judged against the setting from before it.
  if (!monitor->GetVcpValue(kColorCurveCode, &current, &maximum) || maximum <= 0) return false;
  SetDiagLogLevel(kColorCurveProbeLog, kDiagLevelOff);
  DiagLogMessage(kColorCurveProbeLog, "ControlVal\t(Y,x,y)\t\tKelvin\n");
  double values[kProbePoints], kelvins[kProbePoints];
  if (!ProbePoints(p, maximum, values, kelvins)) return false;
  CCurveInterpolator curve;
  // The curve is laid out inverted, with kelvin as x and the control value as y, so that
  // evaluating it at the target temperature directly gives the control value.
  curve.x = kelvins;
  curve.y = values;
  curve.count = kProbePoints;
  curve.Prepare();
  const double target = TargetKelvin(p);
  ColorDebugTrace("\nTargetK: %f\n", target);
  const double chosen = curve.Evaluate(target);
  ColorDebugTrace("Chose Value: %f\n", chosen);
  int16_t value = 0;
  // The negative test has to look at the value before rounding: -0.3 plus 0.5 is 0.2, which
  // ToControlValue would accept as 0.
  if (chosen < 0 || !ToControlValue(chosen + 0.5, &value)) {
    ColorDebugTrace("ERROR: Still in saturation\n");
    return false;
  }
  monitor->SetPhotometryControl(kVcpIndexColorCurveAdjust, value);
  YxyMeasurement white{};
  if (!MeasureWhite(p, &white)) return false;
  return value != current;
}

bool vxscmCalibrationSetBlackPointByContrastRatio(CCalibrationProcess* p, double ratio, double tolerance) {
  YxyMeasurement white{};
  if (!MeasureWhite(p, &white)) return false;
  ColorDebugTrace("\n");
  ColorDebugTrace("<<**>> vxscmCalibrationSetBlackPointByContrastRatio::: whiteYxy: %.2f %.3f %.3f\n", white.Y, white.x, white.y);
  // The ratio is black over white, not the usual white over black: 0.001 with a white of 250 asks
  // for a black of 0.25.
  const double black = ratio * white.Y;
  // The negated comparison also refuses NaN.
  if (!(black > 0)) return false;
  ColorDebugTrace("<<**>> vxscmCalibrationSetBlackPointByContrastRatio::: contrast ratio: %.3f\n", ratio);
  ColorDebugTrace("<<**>> vxscmCalibrationSetBlackPointByContrastRatio::: computed blackpoint: %.3f\n", black);
  ColorDebugTrace("\n");
  return vxscmCalibrationSetSpecificBlackPoint(p, black, tolerance);
}

// Alternates measuring and adjusting until vxscmCalibrationBlackPointCalculate sees nothing left
// to do. True therefore covers more than a target met: it is also returned for a levelled-off
// black, brightness already at its maximum, a failed measurement or 20 used rounds. False means a
// stop request or a brightness that ran into its lower bound.
bool vxscmCalibrationSetSpecificBlackPoint(CCalibrationProcess* p, double luminance, double tolerance) {
  p->lumBlack = luminance;
  // These seeds lie far from any real black, so the levelling-off test in
  // vxscmCalibrationApproveBlackPoint cannot succeed before three readings of this run exist.
  p->previousBlack[0] = p->previousBlack[1] = 99999.0;
  ColorDebugTrace("\n");
  ColorDebugTrace("<<++>> vxscmCalibrationSetSpecificBlackPoint (%.3f) (Begin){ \n", luminance);
  for (int i = 0; i < 20; ++i) {
    YxyMeasurement black{};
    if (!vxscmCalibrationBlackPointCalculate(p, &black, tolerance)) break;
    if (!vxscmCalibrationBlackPointMeasureAndAdjust(p) || p->IsStopRequested()) return false;
  }
  ColorDebugTrace("\n");
  ColorDebugTrace("<<++>> } vxscmCalibrationSetSpecificBlackPoint (End) \n");
  return true;
}

// True means another adjustment is needed; dRatio is then ready for
// vxscmCalibrationBlackPointMeasureAndAdjust.
bool vxscmCalibrationBlackPointCalculate(CCalibrationProcess* p, YxyMeasurement* black, double tolerance) {
  int16_t brightness = 0;
  p->GetBrightness(&brightness);
  // A black that cannot be measured gives nothing to adjust by.
  if (!p->MeasurePatch(black, 0, 0, 0) || !(black->Y > 0)) return false;
  p->dRatio = p->lumBlack / black->Y;
  p->lastBlack = *black;
  // A ratio above 1 means the black is still too dark, and at maximum brightness there is no way
  // further up.
  if (p->dRatio > 1 && brightness == StoredMaximum(p, kVcpIndexBrightness)) return false;
  ColorDebugTrace("vxscmCalibrationBlackPointCalculate: lumBlack[%8.4f] Black.Y[%8.4f] dRatio[%8.4f]\n", p->lumBlack, black->Y,
        p->dRatio);
  return !vxscmCalibrationApproveBlackPoint(p, *black, tolerance);
}

// Each call pushes its reading into the two-entry history, so it must be called once per
// measurement; calling it twice with one reading would fake a levelled-off black.
bool vxscmCalibrationApproveBlackPoint(CCalibrationProcess* p, const YxyMeasurement& black, double tolerance) {
  p->dRatio = p->lumBlack / black.Y;
  ColorDebugTrace("vxscmCalibrationApproveBlackPoint: lumBlack[%8.4f] Black.Y[%8.4f] dRatio[%8.4f]\n", p->lumBlack, black.Y,
        p->dRatio);
  const double r = std::fabs(p->dRatio);
  bool approved = r > 1 - tolerance && r < 1 + tolerance;
  const double d1 = std::fabs(black.Y - p->previousBlack[0]), d2 = std::fabs(black.Y - p->previousBlack[1]),
               d3 = std::fabs(p->previousBlack[1] - p->previousBlack[0]);
  // Three readings within 0.025 of each other are accepted even if they miss the target. Readings
  // of 0.40, 0.41 and 0.40 end the search for a target of 0.30, since further steps no longer move
  // the black.
  if (d1 < 0.025 && d2 < 0.025 && d3 < 0.025) {
    approved = true;
    ColorDebugTrace("\nvxscmCalibrationApproveBlackPoint:  ( %f, %f, %f < %f )\n", d1, d2, d3, 0.025);
  }
  p->previousBlack[1] = p->previousBlack[0];
  p->previousBlack[0] = black.Y;
  return approved;
}

bool vxscmCalibrationBlackPointMeasureAndAdjust(CCalibrationProcess* p) {
  p->busyBlack = 1;
  p->State().valid = 0;
  p->SetOperationState(kOperationBusy);
  bool result = true;
  int16_t brightness = 0;
  p->GetBrightness(&brightness);
  ColorDebugTrace("vxscmCalibrationBlackPointMeasureAndAdjust:got brightness as %d\n", brightness);
  int value = brightness + BrightnessStepForRatio(p->dRatio);
  ColorDebugTrace("vxscmCalibrationBlackPointMeasureAndAdjust:dRatio:%f, new Brightness:%d\n", p->dRatio, value);
  const int maximum = StoredMaximum(p, kVcpIndexBrightness);
  // Biases take over where brightness runs out. At brightness 98 of 100 and a dRatio of 1.6 the
  // step of 5 gives 103, so brightness is set to 100 and the factor, capped at 1.1, raises each
  // bias by 2.
  if (value > maximum) {
    value = maximum;
    if (p->HasBiasControl()) {
      const double f = std::min(p->dRatio, 1.1);
      const double factors[3] = {f, f, f};
      vxscmScaleRGBBiases(p, factors);
      ColorDebugTrace("vxscmCalibrationBlackPointMeasureAndAdjust: Blackpoint Overflow, Scaling Bias By: %f\n", p->dRatio);
    }
  }
  // Brightness is not taken below 3. Reaching this bound still sets the value but returns false,
  // which ends the loop in vxscmCalibrationSetSpecificBlackPoint.
  if (value < 3) {
    value = 3;
    result = false;
  }
  p->SetBrightness(static_cast<int16_t>(value));
  ColorDebugTrace("vxscmCalibrationBlackPointMeasureAndAdjust: lumBlack[%8.4f] dRatio[%8.4f]\n", p->lumBlack, p->dRatio);
  p->State().valid = 1;
  p->busyBlack = 0;
  return result;
}

// The factors are not multiplied in; each one selects an additive step from BiasStepForRatio.
bool vxscmScaleRGBBiases(CCalibrationProcess* p, const double* factors) {
  int16_t old[3] = {};
  p->GetBiases(old);
  double biases[3];
  for (int c = 0; c < 3; ++c) biases[c] = old[c] + BiasStepForRatio(factors[c]);
  ColorDebugTrace("vxscmScaleRGBBiases RGB %d, %d, %d, \n", static_cast<int>(biases[0]), static_cast<int>(biases[1]),
        static_cast<int>(biases[2]));
  if (FitUnderLimit(biases, Limit(p, kBiasLimitIndex))) {
    ColorDebugTrace("vxscmScaleRGBBiases Overflow! RGB %d, %d, %d, \n", static_cast<int>(biases[0]), static_cast<int>(biases[1]),
          static_cast<int>(biases[2]));
  }
  // The floor of 1 comes after the scaling and also lifts negative sums, which ToControlTriple
  // would otherwise refuse.
  for (double& b : biases) b = std::max(b, 1.0);
  int16_t next[3];
  return ToControlTriple(biases, next) && p->SetBiases(next);
}

// Returns false for a stop request only. A target reached, a contrast that no longer moves,
// saturation and a failed measurement all leave the loop with true.
bool vxscmCalibrationSetSpecificWhitePoint(CCalibrationProcess* p, double luminance) {
  ColorDebugTrace("\n");
  ColorDebugTrace("<<++>> vxscmCalibrationSetSpecificWhitePoint (%.3f) (Begin){ \n", luminance);
  for (int i = 0; i < 20; ++i) {
    if (p->IsStopRequested()) return false;
    if (!vxscmCalibrationTrimLuminanceCompute(p, luminance) || !TrimLuminanceApply(p)) break;
  }
  ColorDebugTrace("\n");
  ColorDebugTrace("<<++>> } vxscmCalibrationSetSpecificWhitePoint (End) \n\n");
  return true;
}

// Returns true when newContrast holds a value to apply. In that case busyLuminance stays set and
// valid stays 0 until TrimLuminanceApply resets them, so a true result has to be followed by that
// call.
bool vxscmCalibrationTrimLuminanceCompute(CCalibrationProcess* p, double luminance) {
  p->m_dLmax = luminance;
  ColorDebugTrace("\n    <<<>>> vxscmCalibrationTrimLuminanceCompute (Begin) {\n");
  p->busyLuminance = 1;
  p->State().valid = 0;
  p->SetOperationState(kOperationBusy);
  YxyMeasurement white{};
  const bool measured = MeasureWhite(p, &white) && white.Y > 0;
  p->CR = measured ? p->m_dLmax / white.Y : 1;
  ColorDebugTrace("    <<<>>> vxscmCalibrationTrimLuminanceCompute::: WhiteYxy: %.3f %.3f %.3f\n", white.Y, white.x, white.y);
  // A deviation under 0.7 % counts as reached. A failed measurement takes the same exit, because
  // there is no ratio to correct by.
  if (!measured || (p->CR > 0.993 && p->CR < 1.007)) {
    p->State().valid = 1;
    p->busyLuminance = 0;
    return false;
  }
  p->GetContrast(&p->contrast);
  p->previousContrast = p->contrast;
  ColorDebugTrace("    <<<>>> vxscmCalibrationTrimLuminanceCompute::: Process->m_dLmax=%f\n", p->m_dLmax);
  // The square root damps the correction, so the target is approached over several rounds. For a
  // target of 120, a white of 100 and a contrast of 50, CR is 1.2 and the new contrast 50 * 1.095,
  // cut to 54.
  int value = static_cast<int>(p->contrast * std::pow(p->CR, 0.5));
  ColorDebugTrace("    <<<>>> vxscmCalibrationTrimLuminanceCompute::: contrast=sContrast*pow(CR,0.5)  contrast=%d CR=%.2f\n", value,
        p->CR);
  value = std::min<int>(value, StoredMaximum(p, kVcpIndexContrast));
  if (value < 0) value = p->Record() ? p->Record()->controls[kVcpIndexContrast].minimum : 0;
  p->newContrast = static_cast<int16_t>(value);
  if (p->newContrast == p->previousContrast) {
    p->State().valid = 1;
    p->busyLuminance = 0;
    ColorDebugTrace("    <<<>>>  } vxscmCalibrationTrimLuminanceCompute (End - not changing) \n\n");
    return false;
  }
  ColorDebugTrace("    <<<>>>  } vxscmCalibrationTrimLuminanceCompute (End) \n\n");
  return true;
}

bool TrimLuminanceApply(CCalibrationProcess* p) {
  p->SetContrast(p->newContrast);
  bool result = true;
  if (IsSaturated(p)) {
    ColorDebugTrace("\nWARNING: Request luminance too high - set into saturation - finding max lum for color temp\n");
    // -1 marks that no maximum has been searched yet. Once FindMaxLumContrast has stored one,
    // later saturations go straight to it and skip the slow search.
    if (p->contrastOfMaximum == -1) {
      FindMaxLumContrast(p, p->previousContrast, p->newContrast, 0);
    } else {
      ColorDebugTrace("\nMax for ccolor temp already found - setting to %d\n", p->contrastOfMaximum);
      p->SetContrast(p->contrastOfMaximum);
    }
    // The luminance cannot be raised further here, so false ends the loop in
    // vxscmCalibrationSetSpecificWhitePoint.
    result = false;
  }
  p->State().valid = 1;
  p->busyLuminance = 0;
  return result;
}

bool IsSaturated(CCalibrationProcess* p) {
  // The patches come last in the chain, so monitors without the desaturation setting are spared
  // the two measurements.
  return p->Monitor() && p->Monitor()->IsDesaturationEnabled() && TopGreysMerge(p);
}

// A failed measurement reads as "distinct", so callers do not lower the contrast on missing data.
// The grey patch is left on the screen.
bool TopGreysMerge(CCalibrationProcess* p) {
  YxyMeasurement white{}, grey{};
  p->ShowPatch(255, 255, 255);
  p->Pause(300);
  const bool ok = p->MeasureOnScreen(&white);
  p->Pause(200);
  p->ShowPatch(248, 248, 248);
  p->Pause(300);
  if (!ok || !p->MeasureOnScreen(&grey) || !(white.Y > 0)) return false;
  p->Pause(200);
  // A white of 200 and a grey of 192 differ by 4 % and count as merged; a grey of 185 differs by
  // 7.5 % and does not.
  return 1 - grey.Y / white.Y < 0.05;
}

namespace {

// Narrows the range by testing low, mid and high in turn. The monitor is left at whichever
// contrast was tested last, so the caller must set the returned one itself.
int16_t BisectMaxContrast(CCalibrationProcess* p, int16_t low, int16_t high, int16_t depth, bool* bailed) {
  if (low == -1 || high == -1 || low == high) return low;
  p->SetContrast(low);
  p->Pause(200);
  const bool lowSaturated = TopGreysMerge(p);
  const int16_t mid = static_cast<int16_t>(low + (high - low) / 2);
  p->SetContrast(mid);
  p->Pause(1000);
  const bool midSaturated = TopGreysMerge(p);
  p->SetContrast(high);
  p->Pause(1000);
  if (!TopGreysMerge(p)) return high;
  if (depth >= 6) {
    *bailed = true;
    return low;
  }
  // After a step to the upper half, low is one above a mid that was found distinct, so a merging
  // low makes low - 1 the answer. For 40 to 60 with merging above 50, mid 50 is distinct, the next
  // range is 51 to 60, 51 merges and 50 is returned.
  if (lowSaturated) return static_cast<int16_t>(low - 1);
  return midSaturated ? BisectMaxContrast(p, static_cast<int16_t>(low + 1), mid, depth + 1, bailed)
                      : BisectMaxContrast(p, static_cast<int16_t>(mid + 1), high, depth + 1, bailed);
}

}  // namespace

bool FindMaxLumContrast(CCalibrationProcess* p, int16_t low, int16_t high, int16_t depth) {
  bool bailed = false;
  const int16_t found = BisectMaxContrast(p, low, high, depth, &bailed);
  ColorDebugTrace(bailed ? "Too many iterations finding max contrast, bailing out at: %d\n\n"
               : "Found max lum for color temp at Contrast: %d\n\n",
        found);
  p->SetContrast(found);
  p->contrastOfMaximum = found;
  return true;
}

bool KeepTopGreysDistinct(CCalibrationProcess* p) {
  int16_t current = 0;
  if (!p->HasContrast() || !p->GetContrast(&current) || !TopGreysMerge(p)) return false;
  const int16_t lowest = p->Record() ? p->Record()->controls[kVcpIndexContrast].minimum : 0;
  ColorDebugTrace("\nWARNING: the top greys merge with the white at contrast %d - finding the highest contrast that keeps "
                  "them distinct\n",
                  current);
  // The search runs from the control's minimum up to the present contrast, which is already known
  // to merge.
  FindMaxLumContrast(p, lowest, current, 0);
  int16_t lowered = current;
  // The contrast is read back instead of taken from the search, so clipping is recorded only when
  // the monitor reports a lower value.
  if (p->GetContrast(&lowered) && lowered < current) p->contrastClippedAt = current;
  MeasureWhite(p, &p->lastWhite);  // the white the run leaves
  return true;
}

namespace {

struct ContrastProbe {
  int16_t control;
  double ratios[3];  // grey / white per channel, at most 1
};

// White and the 248 grey at one contrast; false on a failed measurement.
bool ProbeContrast(CCalibrationProcess* p, const char* log, int index, int16_t value, ContrastProbe* probe) {
  p->SetContrast(value);
  p->Pause(200);
  YxyMeasurement white{}, grey{};
  double whiteRgb[3], greyRgb[3];
  p->ShowPatch(255, 255, 255);
  p->Pause(300);
  if (!p->MeasureOnScreen(&white)) return false;
  p->Pause(200);
  p->ShowPatch(248, 248, 248);
  p->Pause(300);
  if (!p->MeasureOnScreen(&grey) || !(white.Y > 0)) return false;
  p->Pause(200);
  if (!p->ComputeRelativeRGB(white, whiteRgb) || !p->ComputeRelativeRGB(grey, greyRgb)) return false;
  const double luminance = std::min(grey.Y / white.Y, 1.0);
  probe->control = value;
  for (int c = 0; c < 3; ++c) {
    // The cap at 1 absorbs readings in which the grey comes out above the white. A channel with no
    // white signal is given 1, the same as full compression, which avoids a division by zero.
    probe->ratios[c] = whiteRgb[c] > 0 ? std::min(greyRgb[c] / whiteRgb[c], 1.0) : 1.0;
  }
  DiagLogMessage(log,
                 "%d\t%d\t(%.3f %.3f %.3f)\t(%.3f %.3f %.3f)\t(%.4f %.4f %.4f)\t(%.4f %.4f %.4f)\t%f\t%f\t%f\t%f\n",
                 index, value, white.Y, white.x, white.y, grey.Y, grey.x, grey.y, whiteRgb[0], whiteRgb[1], whiteRgb[2],
                 greyRgb[0], greyRgb[1], greyRgb[2], (1 - luminance) * 100, (1 - probe->ratios[0]) * 100,
                 (1 - probe->ratios[1]) * 100, (1 - probe->ratios[2]) * 100);
  return std::isfinite(probe->ratios[0]) && std::isfinite(probe->ratios[1]) && std::isfinite(probe->ratios[2]);
}

// The entry after which every channel's compression changes least.
int ChooseContrastEntry(const std::vector<ContrastProbe>& probes, const char* log) {
  DiagLogMessage(log, "\nsavedRGBRatios:\n");
  for (size_t i = 0; i + 1 < probes.size(); ++i) {
    DiagLogMessage(log, "%d\t%d\t%f\t%f\t%f\n", static_cast<int>(i), probes[i].control, probes[i].ratios[0],
                   probes[i].ratios[1], probes[i].ratios[2]);
  }
  DiagLogMessage(log, "\nDerivatives:\n");
  // The probes run from high to low contrast, so a ratio falls as the grey separates from the
  // white. The signed change is compared, so what is kept per channel is the steepest fall, and on
  // a tie the earlier, higher contrast.
  double smallest[3] = {999, 999, 999};
  int found[3] = {-1, -1, -1};
  for (size_t i = 1; i + 1 < probes.size(); ++i) {
    double change[3];
    for (int c = 0; c < 3; ++c) {
      change[c] = probes[i].ratios[c] - probes[i - 1].ratios[c];
      if (change[c] < smallest[c]) {
        smallest[c] = change[c];
        found[c] = static_cast<int>(i);
      }
    }
    DiagLogMessage(log, "%d\t%d\t%f\t%f\t%f\n", static_cast<int>(i), probes[i].control, change[0], change[1],
                   change[2]);
  }
  if (found[0] < 0 || found[1] < 0 || found[2] < 0) return -1;
  // The slowest channel decides, and two more entries are added to get past its fall. Ratios of
  // 1.00, 0.99, 0.95, 0.94, 0.935 in all channels change by -0.01, -0.04, -0.01, so entry 2 is
  // found and 4 returned. The sum can lie beyond the last probe; the caller checks for that.
  return std::max({found[0], found[1], found[2]}) + 2;
}

}  // namespace

bool vxscmCalibrationSetOptimumContrast(CCalibrationProcess* p, int16_t low, int16_t high, int16_t depth, int16_t step) {
  ColorDebugTrace("\n");
  ColorDebugTrace("<<++>> vxscmCalibrationSetOptimumContrast (Begin){ \n");
  char log[64];
  std::snprintf(log, sizeof log, "ContrastProbe-depth%d.txt", depth);
  SetDiagLogLevel(log, kDiagLevelAll);
  if (high == -1) high = StoredMaximum(p, kVcpIndexContrast);
  if (low == -1) low = static_cast<int16_t>(high * 0.1);
  // A high of 100 gives a stride of 5 and, with the default low of 10, 19 probes. Below 20 the 5 %
  // truncate to 0, and the minimum of 1 keeps the sweep from standing still.
  int stride = depth != 0 ? step : static_cast<int>(high * 0.05);
  if (stride < 1) stride = 1;
  DiagLogMessage(log, "contrastHighLimit: %d\n", high);
  DiagLogMessage(log, "contrastLowLimit: %d\n", low);
  DiagLogMessage(log, "\nindex\tcontrol\tmeasWhite(Y,x,y) \tmeasGrey(Y,x,y) \tmeasWhite(R,G,B) \tmeasGrey(R,G,B) "
                      "\tcompRatioPct\tcompRatioRPct\tcompRatioGPct\tcompRatioBPct\n");
  std::vector<ContrastProbe> probes;
  bool ok = true;
  // The counter is an int so that stepping below low cannot wrap in 16 bits. A stop request or a
  // failed probe ends the sweep and discards the probes gathered so far.
  for (int value = high; ok && value >= low; value -= stride) {
    ContrastProbe probe{};
    ok = !p->IsStopRequested() &&
         ProbeContrast(p, log, static_cast<int>(probes.size()), static_cast<int16_t>(value), &probe);
    if (ok) probes.push_back(probe);
  }
  const int chosen = ok ? ChooseContrastEntry(probes, log) : -1;
  // Catches both -1 and an entry past the end, which occurs when the steepest fall lies too close
  // to the low end of the sweep.
  if (chosen < 0 || chosen >= static_cast<int>(probes.size())) {
    ColorDebugTrace("\nFAILED\n");
    return false;
  }
  ColorDebugTrace("\nChose Index: %d\n", chosen);
  ColorDebugTrace("Derivative computed, setting contrast to %d\n", probes[chosen].control);
  p->SetContrast(probes[chosen].control);
  ColorDebugTrace("\n");
  ColorDebugTrace("<<++>>  } vxscmCalibrationSetOptimumContrast (End) \n\n");
  ColorDebugTrace("\nSUCCESS\n");
  return true;
}
