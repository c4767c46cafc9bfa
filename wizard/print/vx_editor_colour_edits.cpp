/*
 * Turns the editor's positions into colour changes, for single pixels and for whole profiles.
 * Positions become a Lab edit for lightness, contrast and saturation, and tone curves for grey
 * balance and colour correction. VxBuildEditedProfile puts them into one edit job and applies it
 * to the profile in passes chosen by the edit direction. The two pixel filters imitate the Lab and
 * grey parts on image bytes for quick previews.
 */
#include "wizard/print/vx_editor_colour_edits.h"

#include <algorithm>
#include <cmath>

#include "cmm/edit/edit_job.h"
#include "cmm/edit/tone_edit_procs.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

// The cast shift's weight of the x position (not quite half the root of 3).
constexpr double kCastX = 0.433;

double Percent(int16_t position) { return position * kVxPercentPerPosition; }

// The colour through the transform, or the colour library without one.
QsaStatus ConvertColour(const QsaTransform* transform, uint32_t from, const double* in, uint32_t to, double* out) {
  // Colours travel as arrays of ten values whatever the space, so in and out must both hold ten.
  // The output is written even when the status reports a failure, which makes the status the thing
  // to check.
  if (transform) {
    double source[1][10] = {}, result[1][10] = {};
    std::copy(in, in + 10, source[0]);
    const QsaStatus status = QsaICCTransformColors(transform, source, result, 1);
    std::copy(result[0], result[0] + 10, out);
    return status;
  }
  QsaColorRec rec{};
  const QsaStatus status = QsaColorConvert(from, in, to, &rec);
  std::copy(rec.value, rec.value + 10, out);
  return status;
}

// Applies one pass of the record to the profile.
QsaStatus ApplyPass(QsaProfileRec* profile, QsaEditJob* job, const VxEditPass& pass) {
  // The same job serves several passes. Direction "Both" lists seven tags first and three
  // afterwards; without the clearing, four of the first would stay in the second.
  std::fill(job->tags, job->tags + kQsaEditJobTags, 0u);
  std::copy(pass.tags.begin(), pass.tags.begin() + std::min<size_t>(pass.tags.size(), kQsaEditJobTags), job->tags);
  job->proofDirection = pass.inputSide;
  return QsaEditProfile(profile, job);
}

}  // namespace

// Percentages shrink by 0.8 and lose their fraction: 100 gives 80, and 33 gives 26.4 and so 26.
VxEditorPositions VxPositionsFromVariations(const int16_t* v) {
  auto position = [](int16_t value) { return int16_t(std::trunc(value * 0.8)); };
  VxEditorPositions p;
  p.x[0] = position(v[kVxLightness]), p.y[0] = position(v[kVxContrast]);
  p.x[1] = position(v[kVxSaturationX]), p.y[1] = 0;
  p.x[2] = position(v[kVxGrayBalanceX]), p.y[2] = position(v[kVxGrayBalanceY]);
  p.x[3] = position(v[kVxColorCorrectionX]), p.y[3] = position(v[kVxColorCorrectionY]);
  return p;
}

// Truncation goes toward zero, so plus and minus behave alike: 33 gives 41.25 and so 41, -33 gives
// -41.
int32_t VxPositionPercent(int16_t position) { return int32_t(std::trunc(Percent(position))); }

void VxVariationsFromPositions(const VxEditorPositions& p, int16_t* v) {
  v[kVxLightness] = int16_t(VxPositionPercent(p.x[0]));
  v[kVxContrast] = int16_t(VxPositionPercent(p.y[0]));
  v[kVxSaturationX] = int16_t(VxPositionPercent(p.x[1]));
  v[kVxGrayBalanceX] = int16_t(VxPositionPercent(p.x[2]));
  v[kVxGrayBalanceY] = int16_t(VxPositionPercent(p.y[2]));
  v[kVxColorCorrectionX] = int16_t(VxPositionPercent(p.x[3]));
  v[kVxColorCorrectionY] = int16_t(VxPositionPercent(p.y[3]));
}

// The edit takes fractions: position 40 is 50 percent and becomes 0.5.
QsaLabAdjust VxLabEditFromPositions(const VxEditorPositions& p, uint32_t space) {
  QsaLabAdjust edit{};
  QsaLabAdjustInit(space, &edit);
  edit.lightness = Percent(p.x[0]) / 100;
  edit.contrast = Percent(p.y[0]) / 100;
  edit.saturation = Percent(p.x[1]) / 100;
  return edit;
}

bool VxHasLabEdit(const VxEditorPositions& p) { return p.x[0] || p.y[0] || p.x[1]; }

// Shifts the second point of the first three curves to add or remove a colour cast. The three
// shifts add up to zero. In RGB an x of 40 (50 percent) adds 21.65 to channel 0 and takes it from
// channel 1; a y of 40 adds 12.5 to both and takes 25 from channel 2.
void VxApplyCastShift(toneCurveSet* curves, const VxEditorPositions& p, int32_t group) {
  const double X = Percent(p.x[group]), Y = Percent(p.y[group]);
  // In spaces other than RGB a higher value means more colorant and not more light, so the shift
  // is reversed.
  const double sign = curves->space == kQsaSigRGB ? 1 : -1;
  curves->pointY[0][1] += sign * (kCastX * X + 0.25 * Y);
  curves->pointY[1][1] += sign * (-kCastX * X + 0.25 * Y);
  curves->pointY[2][1] += sign * (-0.5 * Y);
}

// False means that there are no curves to apply, either because the position is 0/0 or because
// making them failed. Callers then leave this step out.
bool VxMakeColorCorrectionCurves(const VxEditorPositions& p, uint32_t space, toneCurveSet* curves) {
  if (!p.x[3] && !p.y[3]) return false;
  // Three points per curve, so the point the cast shift moves is the middle one.
  if (curves->Init(space, 3, -1)) return false;
  VxApplyCastShift(curves, p, kVxGroupColorCorrection);
  return curves->Prepare(-1) == kQsaOk;
}

// Starts from the profile's own grey curves and gives the first three channels a point at 50
// before the cast shift. The added point lies on the base curve, so by itself it marks the
// existing value there.
bool VxMakeGrayBalanceCurves(const VxEditorPositions& p, const toneCurveSet& base, toneCurveSet* curves) {
  if (!p.x[2] && !p.y[2]) return false;
  *curves = base;
  for (int c = 0; c < 3; ++c) {
    const double middle = base.BaseValue(c, 50.0);
    int32_t& n = curves->pointCount[c];
    double* xs = curves->pointX[c];
    double* ys = curves->pointY[c];
    // Finds the first point at or above 50, which relies on the x values being in rising order.
    const int32_t at = int32_t(std::lower_bound(xs, xs + n, 50.0) - xs);
    if (at < n && xs[at] == 50.0) {
      ys[at] = middle;
      continue;
    }
    // A full curve has no room for another point.
    if (n >= kQsaToneCurveMaxPoints) return false;
    // Copied from the back because source and target overlap. With points at 0 and 100, the 100
    // moves to index 2, 50 takes index 1 and the count becomes 3.
    std::copy_backward(xs + at, xs + n, xs + n + 1);
    std::copy_backward(ys + at, ys + n, ys + n + 1);
    xs[at] = 50.0, ys[at] = middle;
    ++n;
  }
  VxApplyCastShift(curves, p, kVxGroupGrayBalance);
  return curves->Prepare(-1) == kQsaOk;
}

std::vector<double> VxGreyInverseTable(const toneCurveSet& base) {
  const int levels = base.space == kQsaSigRGB ? 255 : 101;
  const int channels = std::min<int>(QsaColorSpaceChannels(base.space), 4);
  // Four entries per level whatever the space, so Blend can find a value at level * 4 + channel;
  // the entries of missing channels stay 0.
  std::vector<double> table(size_t(levels) * 4, 0.0);
  for (int level = 0; level < levels; ++level)
    for (int c = 0; c < channels; ++c) table[size_t(level) * 4 + c] = base.Invert(level, c);
  return table;
}

// "Printer" gives one pass on side 0 with the curve tags and the three B2A tables. "Proof" gives
// one on side 1 with the curve tags and the A2B tables, and "Both" adds a second pass on side 0
// for B2A. Any other direction changes just the curve tags on side 1.
std::vector<VxEditPass> VxEditorEditPasses(const std::string& direction, bool previewOnly) {
  const bool printer = direction == "Printer";
  const int32_t side = printer ? 0 : 1;
  if (previewOnly) return {{side, {QsaFourCC(printer ? "B2A0" : "A2B1")}}};
  VxEditPass first{side,
                   {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC"), QsaFourCC("kTRC")}};
  const std::vector<uint32_t> b2a = {QsaFourCC("B2A0"), QsaFourCC("B2A1"), QsaFourCC("B2A2")};
  if (printer) first.tags.insert(first.tags.end(), b2a.begin(), b2a.end());
  if (direction == "Proof" || direction == "Both")
    first.tags.insert(first.tags.end(), {QsaFourCC("A2B0"), QsaFourCC("A2B1"), QsaFourCC("A2B2")});
  std::vector<VxEditPass> passes{first};
  if (direction == "Both") passes.push_back({0, b2a});
  return passes;
}

// The job only points to lab, colour and grey, so these locals have to live until the last pass is
// done. The profile returned belongs to the caller, who frees it.
QsaProfileRec* VxBuildEditedProfile(const VxEditInputs& in, bool previewOnly, QsaStatus* status) {
  QsaEditJob job;
  QsaEditJobClear(&job);
  QsaLabAdjust lab = VxLabEditFromPositions(in.positions, in.imageSpace);
  job.labAdjustOn = 1, job.labAdjust = &lab;
  toneCurveSet colour{}, grey{};
  job.toneCurvesOn = VxMakeColorCorrectionCurves(in.positions, in.profileSpace, &colour) ? 1 : 0;
  job.toneCurves = job.toneCurvesOn ? &colour : nullptr;
  job.greyCurvesOn = in.greyBase && VxMakeGrayBalanceCurves(in.positions, *in.greyBase, &grey) ? 1 : 0;
  job.greyCurves = job.greyCurvesOn ? &grey : nullptr;
  QsaProfileRec* profile = nullptr;
  QsaStatus result = in.location ? QsaICCOpenProfile(&profile, in.location) : kQsaBadArgument;
  for (const VxEditPass& pass : VxEditorEditPasses(in.direction, previewOnly))
    if (!result) result = ApplyPass(profile, &job, pass);
  if (status) *status = result;
  return profile;
}

TVxEditorCntrstStrtnBrghtFilter::TVxEditorCntrstStrtnBrghtFilter(const QsaLabAdjust& edit, uint32_t space,
                                                                 const QsaTransform* toLab,
                                                                 const QsaTransform* fromLab)
    : edit_(edit), space_(space), toLab_(toLab), fromLab_(fromLab) {}

// The pixel is written in the last step alone, so a failed conversion on the way leaves it as it
// was. An image already in Lab skips both conversions.
void TVxEditorCntrstStrtnBrghtFilter::TransformPixel(int32_t, int32_t, uint8_t* pixel) {
  double colour[10] = {}, lab[10] = {};
  if (QsaColorFromBytes(space_, pixel, colour)) return;
  const bool isLab = space_ == kQsaSigLab;
  if (isLab)
    std::copy(colour, colour + 10, lab);
  else if (ConvertColour(toLab_, space_, colour, kQsaSigLab, lab))
    return;
  QsaLabAdjustColor(lab, &edit_);
  if (isLab)
    std::copy(lab, lab + 10, colour);
  else if (ConvertColour(fromLab_, kQsaSigLab, lab, space_, colour))
    return;
  QsaColorToBytes(space_, colour, pixel);
}

TVxEditorGrayCorrectionFilter::TVxEditorGrayCorrectionFilter(const toneCurveSet* curves,
                                                             const std::vector<double>* inverse)
    : curves_(curves), inverse_(inverse), channels_(QsaColorSpaceChannels(curves->space)) {}

// Mixes the corrected value with the old one by how neutral the colour is, so strong colours keep
// their values. For a channel from 0 to 255 holding 51, t is 20; if the curve gives 30, that is
// 76.5, and a weight of 0.25 yields 57.375.
void TVxEditorGrayCorrectionFilter::Blend(double* v, bool table) const {
  const uint32_t space = curves_->space;
  const double w = QsaNeutralWeight(space, v);
  if (w == 0) return;
  const int levels = int(inverse_->size() / 4);
  for (int c = 0; c < channels_ && c < 4; ++c) {
    const double lo = QsaColorSpaceChannelMin(space, c), range = QsaColorSpaceChannelMax(space, c) - lo;
    const double t = 100 * (v[c] - lo) / range;
    // The table is read at the whole percent below t, 20.7 at level 20, while the curve is
    // evaluated at t itself.
    const int level = std::clamp(int(t), 0, levels - 1);
    const double g = table ? (*inverse_)[size_t(level) * 4 + c] : curves_->Evaluate(t, c);
    v[c] = w * (lo + g * range / 100) + (1 - w) * v[c];
  }
}

void TVxEditorGrayCorrectionFilter::TransformPixel(int32_t, int32_t, uint8_t* pixel) {
  double v[10] = {};
  if (QsaColorFromBytes(curves_->space, pixel, v)) return;
  // The table first takes the base curve out, then the edited curve goes in, so the order matters.
  // The second call weighs neutrality anew on the values the first one left.
  Blend(v, true);
  Blend(v, false);
  QsaColorToBytes(curves_->space, v, pixel);
}
