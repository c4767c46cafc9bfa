/*
 * Turns measured lightness, distances and white points into needle values, and steps the
 * brightness guess by the sign of its needle. The functions keep no state: the guess and the white
 * point reading belong to the caller.
 */
#include "wizard/monitor/vx_adjustment_needles.h"

#include <algorithm>

#include "framework/platform/display_model.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {

double Clamp(double v) { return std::min(1.0, std::max(-1.0, v)); }

void ScaleToY(const double in[3], double y, double out[3]) {
  const double f = in[1] != 0.0 ? y / in[1] : 0.0;
  for (int i = 0; i < 3; ++i) out[i] = in[i] * f;
}

}  // namespace

// White 51, black 50, darkest black 52: c = 0.5, e = 1.5, so the needle is 0.35.
double VxContrastNeedle(double whiteL, double darkestBlackL, double blackL) {
  const double c = std::max(0.0, 1.0 - (whiteL - blackL) * 0.5);
  const double e = std::max(0.0, darkestBlackL - blackL - 0.5);
  return Clamp(c - 0.1 * e);
}

double VxBrightnessNeedle(double distance) {
  const double x = 4.0 * distance - 1.0;
  return Clamp(x < 0.0 ? x * 1.2 : x * 0.3);
}

// From 50 the steps run 25, 12.5, 6.25, 3.125, 1.5625 and then stay there, so the guess keeps
// moving however many readings follow. A needle of exactly 0 moves it down.
void VxAdvanceBrightnessGuess(double needle, VxBrightnessGuess* guess) {
  if (needle < 0.0)
    guess->position = std::min(100.0f, guess->position + guess->step);
  else
    guess->position = std::max(0.0f, guess->position - guess->step);
  if (guess->step > 2.0f) guess->step /= 2.0f;
}

int32_t VxWhitePointIndicatorKind(bool presets, bool lcd, bool luminanceTarget) {
  if (lcd) return presets ? 3 : 2;
  return (presets ? 8 : 6) + (luminanceTarget ? 1 : 0);
}

double VxLuminanceNeedle(double luminance, double target) { return (luminance - target) * 0.05; }

// The kelvin is written before the model's scale is asked for, so a failure there leaves the
// reading partly filled. The deviations are not clamped: an RGB difference of 20 gives 2.
QsaStatus VxReadWhitePoint(const DisplayModel& model, const double m[3], const double target[3], bool absolute,
                           double targetLuminance, VxWhitePointReading* out) {
  if (!m || !target || !out) return kQsaBadArgument;
  out->measuredKelvin = VxColorTemperatureOfXYZ(m);
  double scale = 0.0;
  const QsaStatus status = VxDisplayModelWhiteScale(&model, m, target, &scale);
  if (status != kQsaOk) return status;
  out->reachableLuminance = scale * target[1];
  double t[3], w[3];
  ScaleToY(target, absolute ? targetLuminance : 100.0, t);
  ScaleToY(m, absolute ? m[1] : 100.0, w);
  double tRgb[3], wRgb[3];
  model.XYZToRGB(t, tRgb);
  model.XYZToRGB(w, wRgb);
  for (int i = 0; i < 3; ++i) out->deviation[i] = (wRgb[i] - tRgb[i]) * 0.1;
  return kQsaOk;
}
