/*
 * Changes a colour in place by small shifts of L* or a scaling of a* and b*. For tone, contrast
 * and dark/light, a setup call first fills a sampled offset curve, which the apply call then only
 * reads, so one state can serve many colours. Tone and contrast build the size of the strength
 * into the curve, whereas dark/light takes its strengths at apply time. Saturation needs no setup.
 */
#include "engine/builders/camera_adjustments.h"

#include <algorithm>
#include <cmath>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/numerics/curve_utilities.h"

namespace {

constexpr double kPushX[5] = {0, 0.25, 0.5, 0.75, 1};
constexpr double kPushY[5] = {0, 0.06, 0.08, 0.05, 0};
constexpr double kHighKeyX[6] = {0, 0.2, 0.4, 0.6, 0.8, 1};
constexpr double kHighKeyY[6] = {0, 0.03, 0.07, 0.09, 0.06, 0};
constexpr double kContrastX[3] = {0, 0.5, 1};
constexpr double kContrastStep = 0.00015;
constexpr double kBumpX[3] = {0, 0.5, 1};
constexpr double kDarkBump[3] = {0, 0.05, 0};
constexpr double kLightBump[3] = {0, 0.04, 0};
constexpr double kDarkRange[2] = {0, 40}, kLightRange[2] = {45, 85};

// The local buffer limits count to 8 points; the callers pass 3, 5 or 6.
QsaStatus SampleCurve(int count, const double* xs, const double* ys, double scale, QsaCameraCurve* curve) {
  double scaled[8];
  for (int i = 0; i < count; ++i) scaled[i] = ys[i] * scale;
  return QsaSampleCurveThroughPoints(count, xs, scaled, curve->value, QsaCameraCurve::kSamples, 1, -1, false);
}

// The curve at x (held to 0..1), linear between samples.
double CurveAt(const QsaCameraCurve& curve, double x) {
  const double at = std::clamp(x, 0.0, 1.0) * (QsaCameraCurve::kSamples - 1);
  // At x = 1 the position is 256; holding i at 255 keeps i + 1 inside the array, and the fraction
  // of 1 then yields the last sample.
  const int i = std::min(static_cast<int>(at), QsaCameraCurve::kSamples - 2);
  return curve.value[i] + (at - i) * (curve.value[i + 1] - curve.value[i]);
}

// The colour in Lab, changed by edit, converted back into its space.
template <typename Edit>
QsaStatus InLab(double* colour, icColorSpaceSignature space, Edit edit) {
  // If the first conversion fails, the colour is returned unchanged.
  double lab[kQsaColorValues] = {};
  QsaStatus status = QsaColorConvertTristimulus(space, colour, kQsaSigLab, lab);
  if (status != kQsaOk) return status;
  edit(lab);
  return QsaColorConvertTristimulus(kQsaSigLab, lab, space, colour);
}

// The range's change of L*: zero outside it or with mode 0.
double RangeShift(const QsaCameraCurve& curve, const double* range, double lightness, int mode, double strength) {
  if (mode == 0 || lightness < range[0] || lightness > range[1]) return 0;
  // Strength 0 still applies a tenth of the curve. For L* 20 in the dark range the position is
  // 0.5, where the bump is 0.05; strength 50 gives 0.05 x 100 x 0.55 = 2.75, so a positive mode
  // lowers L* to 17.25.
  const double shift = CurveAt(curve, (lightness - range[0]) / (range[1] - range[0])) * 100 * (0.1 + 0.009 * strength);
  return mode > 0 ? -shift : shift;
}

}  // namespace

QsaStatus QsaCameraToneSetup(QsaCameraCurve* state, int mode, double strength) {
  if (!state || (mode != kQsaCameraTonePush && mode != kQsaCameraToneHighKey)) return kQsaBadArgument;
  // The sign of the strength is dropped, so -50 and 50 build the same curve.
  const double scale = std::abs(strength) * 0.01;
  return mode == kQsaCameraTonePush ? SampleCurve(5, kPushX, kPushY, scale, state)
                                    : SampleCurve(6, kHighKeyX, kHighKeyY, scale, state);
}

QsaStatus QsaCameraToneApply(double* colour, icColorSpaceSignature space, const QsaCameraCurve* state) {
  if (!colour || !state) return kQsaBadArgument;
  return InLab(colour, space, [&](double* lab) { lab[0] += 100 * CurveAt(*state, lab[0] / 100); });
}

QsaStatus QsaCameraContrastSetup(QsaCameraCurve* state, double strength) {
  if (!state) return kQsaBadArgument;
  const double ys[3] = {0, std::abs(strength) * kContrastStep, 0};
  return SampleCurve(3, kContrastX, ys, 1, state);
}

QsaStatus QsaCameraContrastApply(double* colour, icColorSpaceSignature space, const QsaCameraCurve* state,
                                 double strength) {
  // Tested before the pointers, so strength 0 succeeds even with a null state.
  if (strength == 0) return kQsaOk;
  if (!colour || !state) return kQsaBadArgument;
  return InLab(colour, space, [&](double* lab) {
    // With strength 50 the middle offset is 0.0075. L* 75 lies halfway between 50 and 100 and
    // moves up by 0.75, while L* 25 moves down by 0.75; a negative strength swaps the two
    // directions.
    const double side = lab[0] >= 50 ? 1 : -1, sign = strength > 0 ? 1 : -1;
    lab[0] += sign * side * 100 * CurveAt(*state, std::abs(lab[0] - 50) / 50);
  });
}

QsaStatus QsaCameraDarkSetup(QsaCameraDarkState* state) {
  if (!state) return kQsaBadArgument;
  QsaStatus status = SampleCurve(3, kBumpX, kDarkBump, 1, &state->dark);
  return status == kQsaOk ? SampleCurve(3, kBumpX, kLightBump, 1, &state->light) : status;
}

QsaStatus QsaCameraDarkApply(double* colour, icColorSpaceSignature space, const QsaCameraDarkState* state,
                             int darkMode, int lightMode, double darkStrength, double lightStrength) {
  if (!colour || !state) return kQsaBadArgument;
  return InLab(colour, space, [&](double* lab) {
    lab[0] += RangeShift(state->dark, kDarkRange, lab[0], darkMode, darkStrength);
    // Reads the L* already changed by the dark range, so the order of these two lines matters.
    lab[0] += RangeShift(state->light, kLightRange, lab[0], lightMode, lightStrength);
  });
}

QsaStatus QsaCameraSaturation(double* colour, icColorSpaceSignature space, double strength, bool pastel) {
  if (strength == 0) return kQsaOk;
  if (!colour) return kQsaBadArgument;
  return InLab(colour, space, [&](double* lab) {
    const double chroma = std::hypot(lab[1], lab[2]);
    const double w = std::clamp((chroma - 30) * 0.05, 0.0, 1.0);
    // Scaling a* and b* by one factor keeps hue and L*. At chroma 40 the weight is 0.5 either way,
    // so strength 20 gives a factor of 1.1 for both saturated and pastel colours.
    const double factor = 1 + strength / 100 * (pastel ? 1 - w : w);
    lab[1] *= factor;
    lab[2] *= factor;
  });
}
