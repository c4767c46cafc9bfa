// The camera's picture pages without windows: the options and values each
// page stores for the chosen position, the lightness, contrast, shadow and
// chroma curves at their knots, and the pixel transforms run over an 8-bit
// Lab preview.
#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "imaging/formats/pixmap.h"
#include "wizard/print/vx_camera_adjustments.h"
#include "wizard/print/vx_dc_wizard_data.h"

namespace {

// A made-up address that serves only for comparison. KeepHandle does nothing with what it is
// given, so the address is not followed there.
TsmHandle* const kSomeHandle = reinterpret_cast<TsmHandle*>(0x1000);
void KeepHandle(TsmHandle*) {}

// Wizard data with saturation, shadows and highlights already switched on, so a test can see
// whether a callback resets them. The argument is the RecalculateProfile setting: with 1 the tests
// expect the engine handle to be gone after a change, with 0 they expect it kept.
struct PageData : TVxDCWizardData {
  explicit PageData(int32_t recalculate) : TVxDCWizardData(1, 1, KeepHandle) {
    Int("RecalculateProfile") = recalculate;
    engineHandle = kSomeHandle;
    // Values a reset must clear.
    Options().SetSaturation(1, 0, 30, 30);
    Options().SetEnhanceDark(1, 1, 40);
    Options().SetEnhanceLight(1, 1, 40);
  }
  // Cleared before the base destructor runs, so that it does not find the made-up handle.
  ~PageData() override { engineHandle = nullptr; }
};

TEST(CameraPictureCallbacks, ExposureAndContrastStoreTheChosenPosition) {
  PageData data(1);
  // Each step of the position counts five: exposure 20 is stored as 100. The vertical axis is
  // turned round, so -20 is stored as AdjContrast 20 with a strength of 100.
  VxApplyExposureContrast(data, 20, -20);
  const DCOptions& o = data.Options();
  EXPECT_EQ(data.engineHandle, nullptr);
  EXPECT_EQ(o.DCPush, 100);
  EXPECT_EQ(o.DCContrast, 1);
  EXPECT_EQ(o.DCContrastStrength, 100);
  EXPECT_EQ(data.Short("AdjExposure"), 100);
  EXPECT_EQ(data.Short("AdjContrast"), 20);
  EXPECT_EQ(o.DCSaturation, 0);
  EXPECT_EQ(o.DCUseEnhanceDark, 0);
  EXPECT_EQ(o.DCUseEnhanceLight, 0);
}

TEST(CameraPictureCallbacks, CentreOnlyResetsAndKeepsTheHandle) {
  // The three callbacks share one signature, so the same centre position can be put through each
  // of them.
  for (auto apply : {VxApplyExposureContrast, VxApplySaturation, VxApplyShadowsHighlights}) {
    PageData data(0);
    const int32_t push = data.Options().DCPush;
    apply(data, 0, 0);
    EXPECT_EQ(data.engineHandle, kSomeHandle);
    EXPECT_EQ(data.Options().DCPush, push);
    for (const char* name : {"AdjExposure", "AdjContrast", "AdjSaturationSaturated", "AdjSaturationPastel", "AdjShadows"})
      EXPECT_EQ(data.Short(name), 0) << name;
    EXPECT_EQ(data.Int("AdjHighlights"), 0);
  }
  PageData data(0);
  VxApplySaturation(data, 0, 0);
  EXPECT_EQ(data.Options().DCUseEnhanceDark, 0);
  EXPECT_EQ(data.Options().DCSaturation, 1);  // the saturation page leaves saturation to its callback
}

TEST(CameraPictureCallbacks, SaturationStoresPercentValues) {
  PageData data(1);
  VxApplySaturation(data, 7, -3);
  EXPECT_EQ(data.engineHandle, nullptr);
  // Unlike exposure, these values are stored without the factor of five: 7 stays 7, and -3 only
  // changes its sign to 3.
  EXPECT_EQ(data.Options().DCSaturation, 1);
  EXPECT_EQ(data.Options().DCSatStrengthSaturation, 7);
  EXPECT_EQ(data.Options().DCSatStrengthPastel, 3);
  EXPECT_EQ(data.Short("AdjSaturationSaturated"), 7);
  EXPECT_EQ(data.Short("AdjSaturationPastel"), 3);
}

TEST(CameraPictureCallbacks, ShadowsAndHighlights) {
  struct Case {
    int16_t x, on;
    int32_t useDark, kind, strength, useLight, lightStrength;
    int16_t shadows;
    int32_t highlights;
  };
  // The sign of x picks the kind and its size the strength: 4 gives kind -1 and strength 4 * 5 =
  // 20, -4 gives kind 1 with the same strength. At x 0 the shadow edit is off, while the highlight
  // switch works by itself and sets strength 100.
  const Case cases[] = {
      {4, 0, 1, -1, 20, 0, 0, 20, 0},
      {-4, 0, 1, 1, 20, 0, 0, -20, 0},
      {0, 1, 0, 0, 0, 1, 100, 0, 1},
      {20, 1, 1, -1, 100, 1, 100, 100, 1},
  };
  for (const Case& c : cases) {
    PageData data(1);
    // Without these two calls the strengths of 40 from PageData could be mistaken for a callback's
    // result in the rows that expect 0.
    data.Options().SetEnhanceDark(0, 0, 0);
    data.Options().SetEnhanceLight(0, 0, 0);
    VxApplyShadowsHighlights(data, c.x, c.on);
    const DCOptions& o = data.Options();
    EXPECT_EQ(o.DCUseEnhanceDark, c.useDark) << c.x;
    EXPECT_EQ(o.DCContrastEnhanceDark, c.kind) << c.x;
    EXPECT_EQ(o.DCEnhanceDarkStrength, c.strength) << c.x;
    EXPECT_EQ(o.DCUseEnhanceLight, c.useLight) << c.x;
    EXPECT_EQ(o.DCEnhanceLightStrength, c.lightStrength) << c.x;
    EXPECT_EQ(data.Short("AdjShadows"), c.shadows) << c.x;
    EXPECT_EQ(data.Int("AdjHighlights"), c.highlights) << c.x;
  }
}

TEST(CameraPictureCurves, PassThroughTheirKnotsAndLeaveTheRestAlone) {
  struct Case {
    const char* what;
    double in, out;
  };
  const VxSplineCurve exposure = VxLightnessCurve(kVxLightnessExposure, 100);
  const VxSplineCurve halfExposure = VxLightnessCurve(kVxLightnessExposure, -50);
  const VxSplineCurve highlight = VxLightnessCurve(kVxLightnessHighlight, 100);
  const VxSplineCurve contrast = VxContrastCurve(-100);
  const VxSplineCurve shadow = VxShadowCurve();
  // Here "in" holds the computed value and "out" the expected one. Exposure at its knot adds 100 *
  // 0.332 / 3, about 11.07. Contrast 5 and -5 move a lightness of 5 by 1.5 in opposite directions.
  // The shadow curve at 20 moves by 0.75 at strength 0 and by 7.5 at strength 100. Chroma 20
  // answers only to the pastel scale and 60 only to the saturated one; at 40 each has half its
  // effect, so 100 percent gives 60 instead of 80.
  const Case cases[] = {
      {"exposure knot", VxApplyLightnessCurve(exposure, 49.83), 49.83 + 100 * 0.332 / 3},
      {"exposure knot at half strength", VxApplyLightnessCurve(halfExposure, 83.39), 83.39 + 50 * 0.299 / 3},
      {"exposure ends", VxApplyLightnessCurve(exposure, 100), 100},
      {"outside 0..100", VxApplyLightnessCurve(exposure, 101), 101},
      {"highlight knot", VxApplyLightnessCurve(highlight, 90.119), 90.119 - 2.109},
      {"highlight flat below", VxApplyLightnessCurve(highlight, 50), 50},
      {"contrast up, shadows", VxApplyContrastCurve(contrast, 5, 5), 3.5},
      {"contrast up, lights", VxApplyContrastCurve(contrast, 5, 95), 96.5},
      {"contrast down, shadows", VxApplyContrastCurve(contrast, -5, 5), 6.5},
      {"contrast 0", VxApplyContrastCurve(contrast, 0, 5), 5},
      {"shadows darker, strength 0", VxApplyShadowCurve(shadow, 1, 0, 20), 20 - 0.75},
      {"shadows darker, strength 100", VxApplyShadowCurve(shadow, 1, 100, 20), 12.5},
      {"shadows lighter", VxApplyShadowCurve(shadow, -1, 100, 20), 27.5},
      {"above the shadows", VxApplyShadowCurve(shadow, 1, 100, 50), 50},
      {"pastel only", VxScaleChroma(VxScaleChroma(20, 50, false), 50, true), 30},
      {"saturated only", VxScaleChroma(VxScaleChroma(60, 50, false), -50, true), 90},
      {"saturated at half weight", VxScaleChroma(40, 100, false), 60},
      {"pastel at half weight", VxScaleChroma(40, -100, true), 20},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.in, c.out, 1e-4) << c.what;
}

// A one-pixel 8-bit Lab preview run through a transform at (x, y).
void Transform(TVxPilotPixelTransform& transform, int16_t x, int16_t y, const double* labIn, double* labOut) {
  QsaPixmap* pixmap = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on with labOut unchanged.
  ASSERT_EQ(QsaAllocPixmap(&pixmap, 1, 1, 0, kQsaSigLab, 8), kQsaOk);
  uint8_t bytes[4] = {};
  // The colour goes through 8-bit values on the way in and out, which is why the callers allow 0.5
  // or 1 where the curve test allows 0.0001.
  QsaColorToBytes(kQsaSigLab, labIn, bytes);
  QsaSetPixel(pixmap, 0, 0, bytes);
  transform.SetParameters(x, y);
  QsaApplyPixelTransform(pixmap, nullptr, &transform);
  QsaGetPixel(pixmap, 0, 0, bytes);
  QsaDisposePixmap(pixmap);
  QsaColorFromBytes(kQsaSigLab, bytes, labOut);
}

TEST(CameraPictureTransforms, ChangeTheLabPreview) {
  const double mid[10] = {49.8, 10, -10};
  double out[10] = {};
  TExposureContrastTransform exposure;
  // The centre position must leave the colour as it was, apart from rounding.
  Transform(exposure, 0, 0, mid, out);
  EXPECT_NEAR(out[0], 49.8, 0.5);
  Transform(exposure, 20, 0, mid, out);
  // The same lift as at the exposure knot of the curve test, since 49.8 lies almost on it.
  EXPECT_NEAR(out[0], 49.8 + 11.07, 0.5);
  EXPECT_NEAR(out[1], 10, 1);

  const double dark[10] = {20, 0, 0};
  TShadowsHighlightsTransform shadows;
  // Position 20 stands for strength 100, so the results match the shadow curve's 27.5 and 12.5.
  Transform(shadows, 20, 1, dark, out);  // strength 100 lightens, highlights off
  EXPECT_NEAR(out[0], 27.5, 0.5);
  Transform(shadows, -20, 1, dark, out);
  EXPECT_NEAR(out[0], 12.5, 0.5);

  const double vivid[10] = {50, 60, 0};
  const double pastel[10] = {50, 20, 0};
  TSaturationTransform saturation;
  Transform(saturation, 20, 0, vivid, out);
  // Position 20 means 20 percent here: 60 * 1.2 = 72. The same setting leaves the pastel chroma of
  // 20 alone.
  EXPECT_NEAR(out[1], 72, 1);
  Transform(saturation, 20, 0, pastel, out);
  EXPECT_NEAR(out[1], 20, 1);
  Transform(saturation, 0, -20, pastel, out);
  // The vertical axis is turned round here as well: -20 raises pastel chroma by 20 percent, 20 *
  // 1.2 = 24, and the lightness stays at 50.
  EXPECT_NEAR(out[1], 24, 1);
  EXPECT_NEAR(out[0], 50, 0.5);
}

}  // namespace
