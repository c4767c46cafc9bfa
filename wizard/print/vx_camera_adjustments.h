#pragma once
// The camera wizard's three picture pages without their windows: the pixel
// transforms that draw the variations of exposure and contrast, of
// saturation and of shadows and highlights on an 8-bit Lab preview, and
// the callbacks that turn the chosen position into profile options.
#include <cstdint>

#include "wizard/core/vx_pilot_pixel_transform.h"

class TVxDCWizardData;

// A cubic spline over 0..1 with at most six knots.
struct VxSplineCurve {
  static constexpr int kMaxKnots = 6;
  int16_t count = 0;
  double x[kMaxKnots] = {}, a[kMaxKnots] = {}, b[kMaxKnots] = {}, c[kMaxKnots] = {}, d[kMaxKnots] = {};

  // Sets the curve through the knots with the colour library's end
  // condition mode and end values; an empty curve when that fails.
  void Setup(int16_t knots, const double* xs, const double* ys, int32_t mode, double end0, double endN);
  // The value at t; false outside the knots or for an empty curve.
  bool Value(double t, double* out) const;
};

enum VxLightnessKind : int32_t { kVxLightnessExposure = 0, kVxLightnessHighlight = 1 };

VxSplineCurve VxLightnessCurve(VxLightnessKind kind, int32_t strength);
VxSplineCurve VxContrastCurve(int32_t strength);
VxSplineCurve VxShadowCurve();
// L* moved by 100 times the curve's value at L*/100 (unchanged outside 0..100).
double VxApplyLightnessCurve(const VxSplineCurve& curve, double lightness);
// The contrast curve mirrored about L* 50; contrast 0 changes nothing.
double VxApplyContrastCurve(const VxSplineCurve& curve, int32_t contrast, double lightness);
// Darkens (sign 1) or lightens (sign -1) L* below 40, weighted by strength.
double VxApplyShadowCurve(const VxSplineCurve& curve, int32_t sign, int32_t strength, double lightness);
// Scales the chroma of an LCh colour: saturated colours (C* above 50) by the
// saturated strength, pastel ones (below 30) by the pastel one, a blend between.
double VxScaleChroma(double chroma, int32_t strength, bool pastel);

class TExposureContrastTransform : public TVxPilotPixelTransform {
 public:
  void SetParameters(int16_t x, int16_t y) override;
  void TransformPixel(int32_t x, int32_t y, uint8_t* pixel) override;

 private:
  VxSplineCurve exposure_, contrast_;
  int16_t contrastStrength_ = 0;
};

class TSaturationTransform : public TVxPilotPixelTransform {
 public:
  void SetParameters(int16_t x, int16_t y) override;
  void TransformPixel(int32_t x, int32_t y, uint8_t* pixel) override;

 private:
  int16_t saturated_ = 0, pastel_ = 0;
};

class TShadowsHighlightsTransform : public TVxPilotPixelTransform {
 public:
  void SetParameters(int16_t x, int16_t y) override;
  void TransformPixel(int32_t x, int32_t y, uint8_t* pixel) override;

 private:
  int16_t shadowStrength_ = 0;
  bool highlightsOn_ = false;
  // Both curves are fixed; the position only weights and switches them.
  const VxSplineCurve shadow_ = VxShadowCurve();
  const VxSplineCurve highlight_ = VxLightnessCurve(kVxLightnessHighlight, 100);
};

// What leaving a picture page at (x, y) stores: each resets its options
// and values, and when "RecalculateProfile" is 1 drops the engine handle
// and stores the chosen adjustment.  On the shadows page y is the
// highlight switch (1 on).
void VxApplyExposureContrast(TVxDCWizardData& data, int16_t x, int16_t y);
void VxApplySaturation(TVxDCWizardData& data, int16_t x, int16_t y);
void VxApplyShadowsHighlights(TVxDCWizardData& data, int16_t x, int16_t highlightsOn);
