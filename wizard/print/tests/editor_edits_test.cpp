// The editor's colour edits: positions and values, the Lab edit, the
// cast shift and its curve sets, the edit passes per direction and the
// quick preview filters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "wizard/print/vx_editor_adjustments.h"
#include "wizard/print/vx_editor_colour_edits.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

// Values of -100..100 become positions of -80..80, a factor of 0.8 with the fraction cut off: 13
// gives 10.4, so 10, and -13 gives -10. The seven values fill four x/y pairs in order, the second
// pair taking an x alone, so the last value, 80, lands in y[3] as 64.
TEST(EditorEdits, VariationsAndPositionsTruncateTowardZero) {
  const int16_t values[kVxVariationCount] = {13, -13, 100, -100, 1, 0, 80};
  const VxEditorPositions p = VxPositionsFromVariations(values);
  EXPECT_EQ(p.x[0], 10);
  EXPECT_EQ(p.y[0], -10);
  EXPECT_EQ(p.x[1], 80);
  EXPECT_EQ(p.y[1], 0);
  EXPECT_EQ(p.x[2], -80);
  EXPECT_EQ(p.y[2], 0);
  EXPECT_EQ(p.y[3], 64);
  int16_t back[kVxVariationCount] = {};
  VxVariationsFromPositions(p, back);
  // The way back multiplies by 1.25 and cuts again, so a round trip can lose a little: position 10
  // gives 12.5, hence 12 and not the 13 put in, and the 1 is lost altogether.
  const int16_t expected[kVxVariationCount] = {12, -12, 100, -100, 0, 0, 80};
  for (int i = 0; i < kVxVariationCount; ++i) EXPECT_EQ(back[i], expected[i]) << kVxVariationNames[i];
  EXPECT_EQ(VxPositionPercent(-3), -3);  // -3.75
}

TEST(EditorEdits, SaturationHasNoYAxisAndScopesAreClamped) {
  for (int32_t group = 0; group < kVxGroupCount; ++group) {
    const VxAxisLimits limits = VxGroupLimits(group);
    EXPECT_EQ(limits.xMin, -80);
    EXPECT_EQ(limits.xMax, 80);
    EXPECT_EQ(limits.yMin, group == kVxGroupSaturation ? 0 : -80);
    EXPECT_EQ(limits.yMax, group == kVxGroupSaturation ? 0 : 80);
  }
  const std::pair<int32_t, int32_t> scopes[] = {{-1, 0}, {0, 0}, {3, 3}, {7, 3}};
  for (const auto& [scope, group] : scopes) EXPECT_EQ(VxGroupOfScope(scope), group);
}

TEST(EditorEdits, LabEditTakesLightnessContrastAndSaturationAsFractions) {
  VxEditorPositions p;
  // The fractions are of the full travel of 80: 8 is 0.1, -16 is -0.2 and 40 is 0.5. x[2] belongs
  // to the grey balance and is set to show that it does not leak into coolness or aShift.
  p.x[0] = 8, p.y[0] = -16, p.x[1] = 40, p.x[2] = 30;
  const QsaLabAdjust edit = VxLabEditFromPositions(p, QsaFourCC("CMYK"));
  EXPECT_DOUBLE_EQ(edit.lightness, 0.1);
  EXPECT_DOUBLE_EQ(edit.contrast, -0.2);
  EXPECT_DOUBLE_EQ(edit.saturation, 0.5);
  EXPECT_EQ(edit.coolness, 0);
  EXPECT_EQ(edit.aShift, 0);
  EXPECT_EQ(edit.space, QsaFourCC("CMYK"));
  EXPECT_TRUE(VxHasLabEdit(p));
  EXPECT_FALSE(VxHasLabEdit(VxEditorPositions{}));
}

TEST(EditorEdits, CastShiftMovesTheMiddlePointOppositeForInks) {
  VxEditorPositions p;
  p.x[3] = 8, p.y[3] = -4;  // X = 10, Y = -5
  const double X = 10, Y = -5;
  // The sign turns for CMYK because more ink prints darker, where a higher RGB value is lighter.
  const std::pair<const char*, double> spaces[] = {{"RGB ", 1}, {"CMYK", -1}};
  for (const auto& [space, sign] : spaces) {
    toneCurveSet curves{};
    ASSERT_TRUE(VxMakeColorCorrectionCurves(p, QsaStringToSignature(space), &curves));
    EXPECT_EQ(curves.pointCount[0], 3);
    // With X = 10 and Y = -5 the RGB middle points are 53.08, 44.42 and 52.5. The shifts of 3.08,
    // -5.58 and 2.5 add up to nothing, so the set as a whole goes neither up nor down. CMYK takes
    // the same shifts reversed, and its black stays at 50.
    EXPECT_NEAR(curves.pointY[0][1], 50 + sign * (0.433 * X + 0.25 * Y), 1e-12) << space;
    EXPECT_NEAR(curves.pointY[1][1], 50 + sign * (-0.433 * X + 0.25 * Y), 1e-12) << space;
    EXPECT_NEAR(curves.pointY[2][1], 50 + sign * (-0.5 * Y), 1e-12) << space;
    EXPECT_NEAR(curves.Evaluate(50, 2), 50 + sign * (-0.5 * Y), 1e-9) << space;
    if (curves.space == QsaFourCC("CMYK")) EXPECT_NEAR(curves.pointY[3][1], 50, 1e-12);
  }
  toneCurveSet none{};
  EXPECT_FALSE(VxMakeColorCorrectionCurves(VxEditorPositions{}, QsaFourCC("RGB "), &none));
}

TEST(EditorEdits, GreyBalanceInsertsAPointAtFiftyOnTheBaseCurve) {
  toneCurveSet base{};
  ASSERT_EQ(base.Init(QsaFourCC("RGB "), 2, -1), kQsaOk);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < kQsaToneCurveBaseSamples; ++j) base.base[c][j] = std::pow(j / 99.0, 1.8) * 100;
  base.Prepare(-1);
  VxEditorPositions p;
  p.x[2] = 8;  // X = 10
  toneCurveSet grey{};
  ASSERT_TRUE(VxMakeGrayBalanceCurves(p, base, &grey));
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(grey.pointCount[c], 3);
    EXPECT_EQ(grey.pointX[c][1], 50.0);
    EXPECT_EQ(grey.pointX[c][2], 100.0);
  }
  // X = 10 shifts by 0.433 * 10 = 4.33, counted from the base curve's value at 50 and not from 50
  // itself. On this curve that value is about 28.7, so the first point goes to about 33 and the
  // second to about 24.4; the third depends on Y alone and stays.
  EXPECT_NEAR(grey.pointY[0][1], base.BaseValue(0, 50) + 4.33, 1e-9);
  EXPECT_NEAR(grey.pointY[1][1], base.BaseValue(1, 50) - 4.33, 1e-9);
  EXPECT_NEAR(grey.pointY[2][1], base.BaseValue(2, 50), 1e-9);
  // A point already at 50 is moved onto the base curve, not doubled.
  toneCurveSet again{};
  ASSERT_TRUE(VxMakeGrayBalanceCurves(p, grey, &again));
  EXPECT_EQ(again.pointCount[0], 3);
  EXPECT_FALSE(VxMakeGrayBalanceCurves(VxEditorPositions{}, base, &again));
  // The inverse table undoes the base curve.
  const std::vector<double> inverse = VxGreyInverseTable(base);
  ASSERT_EQ(inverse.size(), 255u * 4);
  // The table holds four channels for each of 255 levels, so this entry is channel 1 at level 40;
  // put through the curve it has to give 40 again.
  EXPECT_NEAR(base.Evaluate(inverse[40 * 4 + 1], 1), 40, 1e-3);
}

TEST(EditorEdits, PassesFollowTheDirection) {
  // Spells a pass's tags out in order, so one string comparison checks both which tags it has and
  // how they follow each other.
  auto tags = [](const VxEditPass& pass) {
    std::string text;
    for (uint32_t tag : pass.tags) {
      char name[5];
      text += QsaSignatureToString(tag, name);
      text += ' ';
    }
    return text;
  };
  const auto printer = VxEditorEditPasses("Printer", false);
  ASSERT_EQ(printer.size(), 1u);
  EXPECT_EQ(printer[0].inputSide, 0);
  EXPECT_EQ(tags(printer[0]), "rTRC gTRC bTRC kTRC B2A0 B2A1 B2A2 ");
  const auto proof = VxEditorEditPasses("Proof", false);
  ASSERT_EQ(proof.size(), 1u);
  EXPECT_EQ(proof[0].inputSide, 1);
  EXPECT_EQ(tags(proof[0]), "rTRC gTRC bTRC kTRC A2B0 A2B1 A2B2 ");
  const auto both = VxEditorEditPasses("Both", false);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].inputSide, 1);
  EXPECT_EQ(tags(both[0]), "rTRC gTRC bTRC kTRC A2B0 A2B1 A2B2 ");
  EXPECT_EQ(both[1].inputSide, 0);
  // The TRC tags stand in the first pass alone, so with both directions the second pass does not
  // edit them again.
  EXPECT_EQ(tags(both[1]), "B2A0 B2A1 B2A2 ");
  // With true as the second argument a direction narrows to a single table, B2A0 for Printer and
  // A2B1 for Proof, and Both comes down to one pass.
  EXPECT_EQ(tags(VxEditorEditPasses("Printer", true)[0]), "B2A0 ");
  EXPECT_EQ(tags(VxEditorEditPasses("Proof", true)[0]), "A2B1 ");
  EXPECT_EQ(VxEditorEditPasses("Both", true).size(), 1u);
}

// The caller has to dispose of the picture. The colour is stored in 8 bits per channel, so it
// reads back rounded, which the tolerances of the tests allow for.
QsaPixmap* OnePixel(const char* space, const double* colour) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, 1, 1, 0, QsaStringToSignature(space), 8), kQsaOk);
  QsaColorToBytes(pixmap->colorSpace, colour, static_cast<uint8_t*>(QsaLockPixmap(pixmap)));
  QsaUnlockPixmap(pixmap);
  return pixmap;
}

void PixelColour(QsaPixmap* pixmap, double* colour) {
  QsaColorFromBytes(pixmap->colorSpace, static_cast<uint8_t*>(QsaLockPixmap(pixmap)), colour);
  QsaUnlockPixmap(pixmap);
}

TEST(EditorEdits, LabFilterLightensAndSaturatesWithoutTransforms) {
  VxEditorPositions p;
  p.x[0] = 16, p.x[1] = 16;  // lightness +0.2, saturation +0.2
  const std::pair<const char*, double> colours[] = {{"Lab ", 0}, {"RGB ", 0}};
  for (const auto& [space, unused] : colours) {
    SCOPED_TRACE(space);
    const double lab[10] = {50, 20, -10};
    double colour[10] = {};
    QsaColorRec rec{};
    ASSERT_EQ(QsaColorConvert(QsaFourCC("Lab "), lab, QsaStringToSignature(space), &rec), kQsaOk);
    std::copy(rec.value, rec.value + 10, colour);
    QsaPixmap* pixmap = OnePixel(space, colour);
    TVxEditorCntrstStrtnBrghtFilter filter(VxLabEditFromPositions(p, pixmap->colorSpace), pixmap->colorSpace,
                                           nullptr, nullptr);
    ASSERT_EQ(QsaApplyPixelTransform(pixmap, nullptr, &filter), kQsaOk);
    double after[10] = {};
    PixelColour(pixmap, after);
    QsaColorRec out{};
    ASSERT_EQ(QsaColorConvert(pixmap->colorSpace, after, QsaFourCC("Lab "), &out), kQsaOk);
    // L goes from 50 to about 55, and the chroma from 22.4 to 1.2 times that, about 26.8. The
    // margins leave room for the rounding to bytes and, for RGB, the conversion there and back.
    EXPECT_NEAR(out.value[0], 55, 1.5);
    EXPECT_NEAR(std::hypot(out.value[1], out.value[2]), 1.2 * std::hypot(20, 10), 2.0);
    QsaDisposePixmap(pixmap);
  }
}

TEST(EditorEdits, GreyFilterLeavesColoursAndUnshiftedNeutrals) {
  toneCurveSet base{};
  ASSERT_EQ(base.Init(QsaFourCC("RGB "), 2, -1), kQsaOk);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < kQsaToneCurveBaseSamples; ++j) base.base[c][j] = std::pow(j / 99.0, 0.8) * 100;
  base.Prepare(-1);
  // The inverse is made from the unshifted base and serves all three cases. The filter undoes the
  // base with it and applies the curves it was given, so what remains is the difference between
  // the two: nothing for base, the shift for grey.
  const std::vector<double> inverse = VxGreyInverseTable(base);
  VxEditorPositions shifted;
  shifted.x[2] = 16;
  toneCurveSet grey{};
  ASSERT_TRUE(VxMakeGrayBalanceCurves(shifted, base, &grey));
  struct Case {
    const toneCurveSet* curves;
    double rgb[10];
    bool changes;
  };
  const Case cases[] = {{&base, {128, 128, 128}, false},  // unshifted: the passes cancel
                        {&grey, {128, 128, 128}, true},
                        {&grey, {250, 20, 20}, false}};  // far from neutral: weight 0
  for (const Case& c : cases) {
    QsaPixmap* pixmap = OnePixel("RGB ", c.rgb);
    TVxEditorGrayCorrectionFilter filter(c.curves, &inverse);
    ASSERT_EQ(QsaApplyPixelTransform(pixmap, nullptr, &filter), kQsaOk);
    double after[10] = {};
    PixelColour(pixmap, after);
    // Blue is left out of the sum, since a shift in x alone does not move its curve.
    const double moved = std::fabs(after[0] - c.rgb[0]) + std::fabs(after[1] - c.rgb[1]);
    if (c.changes)
      EXPECT_GT(moved, 4);
    else
      EXPECT_LE(moved, 2);
    QsaDisposePixmap(pixmap);
  }
}

}  // namespace
