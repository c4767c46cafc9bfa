#pragma once
// The editor's four adjustment groups as colour operations: the Lab edit
// (lightness, contrast, saturation), the grey-balance and colour-correction
// curve sets, the quick pixel filters of the previews, and the edited
// profile built with the profile edit engine in the chosen direction.
#include <cstdint>
#include <string>
#include <vector>

#include "cmm/edit/lab_adjust.h"
#include "cmm/transform/color_transform.h"
#include "colorlib/icc/profile.h"
#include "colorlib/separation/tone_curve_set.h"
#include "imaging/formats/pixmap.h"

// Adjustment groups.
enum : int32_t { kVxGroupLightness = 0, kVxGroupSaturation = 1, kVxGroupGrayBalance = 2, kVxGroupColorCorrection = 3 };
constexpr int kVxGroupCount = 4;
// A position unit is 1.25 percent; positions run from -80 to 80.
constexpr double kVxPercentPerPosition = 1.25;
constexpr int16_t kVxPositionLimit = 80;

// The four (x, y) positions: lightness and contrast, saturation (y always
// 0), grey balance, colour correction.
struct VxEditorPositions {
  int16_t x[kVxGroupCount] = {};
  int16_t y[kVxGroupCount] = {};
};

// "Variations" (seven values in percent) to positions: value x 0.8,
// truncated toward zero; and back: position x 1.25, truncated.
VxEditorPositions VxPositionsFromVariations(const int16_t* variations);
void VxVariationsFromPositions(const VxEditorPositions& positions, int16_t* variations);
// The percent value shown for a position.
int32_t VxPositionPercent(int16_t position);

// Lightness, contrast and saturation as fractions (position x 1.25 / 100).
QsaLabAdjust VxLabEditFromPositions(const VxEditorPositions& positions, uint32_t space);
bool VxHasLabEdit(const VxEditorPositions& positions);

// Moves control point 1 of channels 0..2 by the group's position (x 1.25):
// RGB: +0.433X + 0.25Y, -0.433X + 0.25Y, -0.5Y; ink spaces the negatives.
void VxApplyCastShift(toneCurveSet* curves, const VxEditorPositions& positions, int32_t group);
// False (no curves) when both colour-correction positions are 0 or the
// curves cannot be prepared: three points per channel in the space, shifted.
bool VxMakeColorCorrectionCurves(const VxEditorPositions& positions, uint32_t space, toneCurveSet* curves);
// False when both grey-balance positions are 0 or preparing fails: the
// base grey curves with a point at 50 on the base curve, shifted.
bool VxMakeGrayBalanceCurves(const VxEditorPositions& positions, const toneCurveSet& base, toneCurveSet* curves);

// The inverse table of the base grey curves: 4 doubles per level, levels
// 0..254 for RGB, 0..100 otherwise; entry (level, channel) = Invert(level).
std::vector<double> VxGreyInverseTable(const toneCurveSet& base);

// One pass of the edit engine: the direction side and the listed tags.
struct VxEditPass {
  int32_t inputSide;  // 1 device-to-connection tables (proof), 0 output tables (printer)
  std::vector<uint32_t> tags;
};
// The passes for a direction ("Printer", "Proof" or "Both"): previews one
// tag; the final profile the four curve tags and the tables, and with
// "Both" a second printer pass over B2A0..2.
std::vector<VxEditPass> VxEditorEditPasses(const std::string& direction, bool previewOnly);

// What building the edited profile needs.
struct VxEditInputs {
  const QsaProfileLocation* location = nullptr;
  std::string direction;
  VxEditorPositions positions;
  const toneCurveSet* greyBase = nullptr;  // null: no grey balance
  uint32_t imageSpace = 0;                 // space of the Lab edit record
  uint32_t profileSpace = 0;
};
// The profile at the location edited in memory; null when it cannot be
// opened.  An engine error ends the passes; the partly edited profile is
// returned, its status in *status when given.
QsaProfileRec* VxBuildEditedProfile(const VxEditInputs& inputs, bool previewOnly, QsaStatus* status = nullptr);

// The quick lightness, contrast and saturation filter of the previews.
class TVxEditorCntrstStrtnBrghtFilter : public TPixelTransform {
 public:
  // The transforms may be null: the colour library converts then.
  TVxEditorCntrstStrtnBrghtFilter(const QsaLabAdjust& edit, uint32_t space, const QsaTransform* toLab,
                                  const QsaTransform* fromLab);
  void Begin(QsaPixmap*, const QsaRect*) override {}
  void TransformPixel(int32_t x, int32_t y, uint8_t* pixel) override;
  void End() override {}

 private:
  QsaLabAdjust edit_;
  uint32_t space_;
  const QsaTransform* toLab_;
  const QsaTransform* fromLab_;
};

// The quick grey-balance filter: the profile's own grey rendering taken
// out through the inverse table, the shifted curves put in, each blended
// by how neutral the colour is.
class TVxEditorGrayCorrectionFilter : public TPixelTransform {
 public:
  TVxEditorGrayCorrectionFilter(const toneCurveSet* curves, const std::vector<double>* inverse);
  void Begin(QsaPixmap*, const QsaRect*) override {}
  void TransformPixel(int32_t x, int32_t y, uint8_t* pixel) override;
  void End() override {}

 private:
  void Blend(double* values, bool table) const;
  const toneCurveSet* curves_;
  const std::vector<double>* inverse_;
  int32_t channels_;
};
