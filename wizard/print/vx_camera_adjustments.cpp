/*
 * Previews picture adjustments on 8-bit Lab pixels and stores the chosen position as profile
 * options. Small splines hold lightness offsets, which the apply functions scale by 100 and add to
 * L*. Each transform takes its strengths in SetParameters, then edits one pixel at a time through
 * EditLabPixel. The callbacks at the end work on the wizard data alone and clear its stored values
 * before StartRecalculation decides whether new ones follow.
 */
#include "wizard/print/vx_camera_adjustments.h"

#include <cmath>
#include <cstdlib>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "wizard/print/vx_dc_wizard_data.h"

void VxSplineCurve::Setup(int16_t knots, const double* xs, const double* ys, int32_t mode, double end0,
                          double endN) {
  // Count stays 0 until the solver succeeds, so after a failed setup Value refuses and the
  // lightness functions return their input unchanged.
  count = 0;
  if (knots < 2 || knots > kMaxKnots) return;
  for (int i = 0; i < knots; ++i) x[i] = xs[i];
  if (QsaSplineSetup(knots - 1, x, ys, end0, endN, mode, a, b, c, d) == kQsaOk) count = knots;
}

bool VxSplineCurve::Value(double t, double* out) const {
  if (count < 2 || !(t >= x[0] && t <= x[count - 1])) return false;
  return QsaSplineEvaluate(count - 1, x, a, b, c, d, t, out) == kQsaOk;
}

namespace {

// The buffer is filled before Setup checks the count, so callers must not pass more than kMaxKnots
// knots.
VxSplineCurve ScaledCurve(int16_t knots, const double* xs, const double* ys, double scale, int32_t mode) {
  double values[VxSplineCurve::kMaxKnots];
  for (int i = 0; i < knots; ++i) values[i] = ys[i] * scale;
  VxSplineCurve curve;
  curve.Setup(knots, xs, values, mode, 0.0, 0.0);
  return curve;
}

}  // namespace

VxSplineCurve VxLightnessCurve(VxLightnessKind kind, int32_t strength) {
  static const double kExposureX[] = {0, 0.1125, 0.4983, 0.8339, 1};
  static const double kExposureY[] = {0, 0.004, 0.332 / 3, 0.299 / 3, 0};
  // Three zero knots packed around 0.748 hold the curve nearly flat there and leave the dip to the
  // highlights: at strength 100, L* 90.119 drops by 2.109.
  static const double kHighlightX[] = {0, 0.74816, 0.74817, 0.74818, 0.90119, 1};
  static const double kHighlightY[] = {0, 0, 0, 0, -0.02109, 0};
  const double scale = std::abs(strength) / 100.0;
  if (kind == kVxLightnessExposure) return ScaledCurve(5, kExposureX, kExposureY, scale, kQsaSplineSecondDerivative);
  return ScaledCurve(6, kHighlightX, kHighlightY, scale, kQsaSplineSecondDerivative);
}

VxSplineCurve VxContrastCurve(int32_t strength) {
  static const double kX[] = {0, 0.1, 1};
  static const double kY[] = {0, 0.00015, 0};
  return ScaledCurve(3, kX, kY, std::abs(strength), kQsaSplineNotAKnot);
}

VxSplineCurve VxShadowCurve() {
  static const double kX[] = {0, 0.5, 1};
  static const double kY[] = {0, 0.075, 0};
  return ScaledCurve(3, kX, kY, 1.0, kQsaSplineFirstDerivative);
}

double VxApplyLightnessCurve(const VxSplineCurve& curve, double lightness) {
  double d = 0;
  return curve.Value(lightness / 100.0, &d) ? lightness + 100.0 * d : lightness;
}

double VxApplyContrastCurve(const VxSplineCurve& curve, int32_t contrast, double lightness) {
  if (contrast == 0) return lightness;
  const bool upper = lightness > 50;
  double d = 0;
  // L* 25 and 75 both read the curve at 0.5, and L* 50 reads it at 1, where the offset is 0 and
  // the halves meet. Positive contrast then darkens 25 and lightens 75.
  if (!curve.Value(upper ? 2.0 - 0.02 * lightness : 0.02 * lightness, &d)) return lightness;
  if (upper) d = -d;
  if (contrast > 0) d = -d;
  return lightness + 100.0 * d;
}

double VxApplyShadowCurve(const VxSplineCurve& curve, int32_t sign, int32_t strength, double lightness) {
  // L* 0..40 is stretched to the curve's 0..1, so L* 20 meets the knot at 0.5, an offset of 7.5
  // before weighting.
  const double t = 2.5 * (lightness / 100.0);
  double d = 0;
  if (t < 0 || t > 1 || !curve.Value(t, &d)) return lightness;
  if (sign > 0) d = -d;
  const double weight = QsaLerp(0, 0.1, 100, 1, strength);
  return lightness + 100.0 * weight * d;
}

double VxScaleChroma(double chroma, int32_t strength, bool pastel) {
  if (strength == 0) return chroma;
  // The weight is 0.5 at chroma 40, so strength 20 gives 40 * (1 + 0.2 * 0.5) = 44 for either
  // kind.
  double weight = (chroma - 30) * 0.05;
  if (chroma < 30) weight = 0;
  if (chroma > 50) weight = 1;
  return chroma * (1 + (strength / 100.0) * (pastel ? 1 - weight : weight));
}

namespace {

// The pixel's first three bytes as 8-bit Lab, changed by edit and written back.
template <typename Edit>
void EditLabPixel(uint8_t* pixel, Edit edit) {
  double lab[kQsaColorValues] = {};
  QsaColorFromBytes(kQsaSigLab, pixel, lab);
  edit(lab);
  QsaColorToBytes(kQsaSigLab, lab, pixel);
}

}  // namespace

void TExposureContrastTransform::SetParameters(int16_t x, int16_t y) {
  exposure_ = VxLightnessCurve(kVxLightnessExposure, 5 * x);
  // Only the sign of this value, or its being 0, matters to the preview; the amount is in the
  // curve, which is built from the size of y.
  contrastStrength_ = int16_t(5 * y);
  contrast_ = VxContrastCurve(-y);
}

void TExposureContrastTransform::TransformPixel(int32_t, int32_t, uint8_t* pixel) {
  EditLabPixel(pixel, [this](double* lab) {
    lab[0] = VxApplyContrastCurve(contrast_, contrastStrength_, VxApplyLightnessCurve(exposure_, lab[0]));
  });
}

void TSaturationTransform::SetParameters(int16_t x, int16_t y) {
  saturated_ = x;
  pastel_ = int16_t(-y);
}

void TSaturationTransform::TransformPixel(int32_t, int32_t, uint8_t* pixel) {
  EditLabPixel(pixel, [this](double* lab) {
    QsaColorRec lch{};
    if (QsaColorConvert(kQsaSigLab, lab, kQsaSigLCh, &lch) != kQsaOk) return;
    // The pastel step weighs the chroma already changed by the saturated step: 50 at strength -40
    // becomes 30, which the pastel strength then scales in full.
    lch.value[1] = VxScaleChroma(VxScaleChroma(lch.value[1], saturated_, false), pastel_, true);
    QsaColorRec back{};
    if (QsaColorConvert(kQsaSigLCh, lch.value, kQsaSigLab, &back) != kQsaOk) return;
    for (int i = 0; i < 3; ++i) lab[i] = back.value[i];
  });
}

void TShadowsHighlightsTransform::SetParameters(int16_t x, int16_t y) {
  shadowStrength_ = int16_t(5 * x);
  // Here y 0 switches the highlights on, whereas VxApplyShadowsHighlights takes a nonzero flag for
  // on.
  highlightsOn_ = y == 0;
}

void TShadowsHighlightsTransform::TransformPixel(int32_t, int32_t, uint8_t* pixel) {
  EditLabPixel(pixel, [this](double* lab) {
    const int32_t sign = shadowStrength_ < 0 ? 1 : -1;
    lab[0] = VxApplyShadowCurve(shadow_, sign, std::abs(shadowStrength_), lab[0]);
    if (highlightsOn_) lab[0] = VxApplyLightnessCurve(highlight_, lab[0]);
  });
}

namespace {

// True when the page's position asks for a new calculation; the engine
// handle is then dropped (the page's profile slot keeps it).
bool StartRecalculation(TVxDCWizardData& data) {
  if (data.Int("RecalculateProfile") != 1) return false;
  data.engineHandle = nullptr;
  return true;
}

}  // namespace

void VxApplyExposureContrast(TVxDCWizardData& data, int16_t x, int16_t y) {
  DCOptions& options = data.Options();
  // Saturation, dark and light settings are cleared even when no recalculation follows, so
  // applying this page discards what the other two put into the options.
  options.SetSaturation(0, 0, 0, 0);
  options.SetEnhanceDark(0, 0, 0);
  options.SetEnhanceLight(0, 0, 0);
  data.Short("AdjExposure") = 0;
  data.Short("AdjContrast") = 0;
  if (!StartRecalculation(data)) return;
  options.SetPush(5 * x);
  options.SetContrast(1, -5 * y);
  data.Short("AdjExposure") = int16_t(5 * x);
  data.Short("AdjContrast") = int16_t(-y);
}

void VxApplySaturation(TVxDCWizardData& data, int16_t x, int16_t y) {
  DCOptions& options = data.Options();
  options.SetEnhanceDark(0, 0, 0);
  options.SetEnhanceLight(0, 0, 0);
  data.Short("AdjSaturationSaturated") = 0;
  data.Short("AdjSaturationPastel") = 0;
  if (!StartRecalculation(data)) return;
  options.SetSaturation(1, 0, x, -y);
  data.Short("AdjSaturationSaturated") = x;
  data.Short("AdjSaturationPastel") = int16_t(-y);
}

void VxApplyShadowsHighlights(TVxDCWizardData& data, int16_t x, int16_t highlightsOn) {
  data.Short("AdjShadows") = 0;
  data.Int("AdjHighlights") = 0;
  if (!StartRecalculation(data)) return;
  DCOptions& options = data.Options();
  if (x > 0) options.SetEnhanceDark(1, -1, 5 * x);
  // The strength is passed as a positive number with the direction apart: x = -3 gives sign 1 and
  // strength 15, while AdjShadows keeps -15.
  if (x < 0) options.SetEnhanceDark(1, 1, -5 * x);
  data.Short("AdjShadows") = int16_t(5 * x);
  if (highlightsOn) options.SetEnhanceLight(1, 1, 100);
  data.Int("AdjHighlights") = highlightsOn ? 1 : 0;
}
