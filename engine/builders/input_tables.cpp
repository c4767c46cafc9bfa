/*
 * Fills 16-bit colour tables node by node and supplies the per-node work for both directions,
 * device to connection space and back. The public fill functions check their arguments, bundle the
 * settings and hand a step to one shared grid walk, which reports progress, runs the step and
 * stores its three values. A forward step takes the node's levels through the device curves, the
 * model, the camera adjustments and a gamut clip, all in Lab, before converting to the connection
 * space. Camera adjustment states are prepared once before the walk and only read during it.
 */
#include "engine/builders/input_tables.h"

#include <algorithm>
#include <cmath>

#include "cmm/edit/selective_edit.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/builders/camera_adjustments.h"
#include "engine/gamut/colour_plausibility.h"

namespace {

constexpr double kInkTop = 100;
constexpr double kPlausibilityPull = 0.01;

// With g = 33, i = 16 and j = 16 the share done is 544 / 1089, about half of the way from start to
// end. The last row reports a little less than end, since the call comes before the row's work. A
// nonzero return from the progress entry cancels the fill; without an entry the fill simply goes
// on.
QsaStatus Report(const TsmTableProgress& progress, int i, int j, int g) {
  if (!progress.handle || !progress.handle->progress) return kQsaOk;
  const double fraction = progress.start + (progress.end - progress.start) * (i * g + j) / (double(g) * g);
  const auto value = static_cast<uint16_t>(std::clamp(fraction, 0.0, 1.0) * 65535);
  return progress.handle->progress(progress.handle->progressContext, value) ? QsaStatus(kQsaCancelled)
                                                                           : QsaStatus(kQsaOk);
}

void Store(uint16_t* entry, icColorSpaceSignature space, const double* values) {
  for (int c = 0; c < 3; ++c)
    entry[c] = QsaScaleToWord(values[c], QsaColorSpaceChannelMin(space, c), QsaColorSpaceChannelMax(space, c));
}

// The camera adjustments' states, prepared once per table.
struct ToneStates {
  // The list points into this array, so a copied ToneStates would still refer to the edits of the
  // one it was copied from.
  QsaSelectiveEdit edits[2];
  QsaSelectiveEditList list;
  QsaCameraCurve push, contrast, highKey;
  QsaCameraDarkState dark;
};

// Preparation and use both ask this same question, so the states are read only after they were set
// up.
bool ToneActive(const TsmToneAdjustments* tone) { return tone && tone->camera && tone->perceptual; }

// One record of the fixed edit: centre and target (L, C, h) with the same
// ranges below and above (L, C, h) on both sides.
QsaStatus EditRecord(QsaSelectiveEdit* edit, const double* centre, const double* target, const double* range) {
  *edit = QsaSelectiveEdit{};
  edit->space = kQsaSigLCh;
  QsaStatus status = QsaSelectiveEditSetCentre(edit, centre[0], centre[1], centre[2], false);
  if (status == kQsaOk) status = QsaSelectiveEditSetTarget(edit, target[0], target[1], target[2], false);
  if (status == kQsaOk) status = QsaSelectiveEditSetCentreRange(edit, range);
  if (status == kQsaOk) status = QsaSelectiveEditSetTargetRange(edit, range);
  return status;
}

// Skin tones a little warmer and less saturated, foliage a little richer.
QsaStatus FixedColourEdit(ToneStates* states) {
  // Lightness stays at 88 while chroma falls from 20 to 16 and hue turns from 44 to 48.
  const double skin[3] = {88, 20, 44}, skinTarget[3] = {88, 16, 48}, skinRange[6] = {18, 6, 4, 11, 12, 15};
  // Hue stays at 121; chroma rises from 23 to 29 and lightness drops by 1.
  const double leaf[3] = {44, 23, 121}, leafTarget[3] = {43, 29, 121}, leafRange[6] = {9, 9, 6, 8, 9, 12};
  QsaStatus status = EditRecord(&states->edits[0], skin, skinTarget, skinRange);
  if (status == kQsaOk) status = EditRecord(&states->edits[1], leaf, leafTarget, leafRange);
  states->list = QsaSelectiveEditList{states->edits, 2, 0, 0};
  return status;
}

// Sets up just the states that AdjustTone will read, so the conditions in the two must stay in
// step. Saturation and tint removal keep no state and do not appear here.
QsaStatus PrepareTone(const TsmToneAdjustments& tone, ToneStates* states) {
  QsaStatus status = tone.fixedEdit ? FixedColourEdit(states) : QsaStatus(kQsaOk);
  if (status == kQsaOk && tone.push) status = QsaCameraToneSetup(&states->push, kQsaCameraTonePush, tone.push);
  if (status == kQsaOk && tone.contrast) status = QsaCameraContrastSetup(&states->contrast, tone.contrast);
  if (status == kQsaOk && tone.enhanceDark) status = QsaCameraDarkSetup(&states->dark);
  if (status == kQsaOk && tone.highKeyContrast)
    status = QsaCameraToneSetup(&states->highKey, kQsaCameraToneHighKey, 100);
  return status;
}

// Works in place on Lab, each step seeing the result of the one before, so reordering them changes
// the colours. The first failure skips the remaining steps.
QsaStatus AdjustTone(const TsmToneAdjustments& tone, const ToneStates& states, double* lab) {
  QsaStatus status = kQsaOk;
  if (tone.fixedEdit) {
    QsaColorRec edited{{lab[0], lab[1], lab[2]}, kQsaSigLab};
    status = QsaSelectiveEditNodeProc(kQsaSigLab, edited.value, kQsaSigLab, &edited,
                                      const_cast<QsaSelectiveEditList*>(&states.list), 0, nullptr);
    std::copy(edited.value, edited.value + 3, lab);
  }
  if (status == kQsaOk && tone.push) status = QsaCameraToneApply(lab, kQsaSigLab, &states.push);
  if (status == kQsaOk && tone.contrast)
    status = QsaCameraContrastApply(lab, kQsaSigLab, &states.contrast, tone.contrast);
  if (status == kQsaOk && tone.enhanceDark)
    status = QsaCameraDarkApply(lab, kQsaSigLab, &states.dark, tone.enhanceDark, 0, tone.enhanceDarkStrength, 0);
  if (status == kQsaOk && tone.highKeyContrast) status = QsaCameraToneApply(lab, kQsaSigLab, &states.highKey);
  if (status == kQsaOk && tone.saturateSaturated)
    status = QsaCameraSaturation(lab, kQsaSigLab, tone.saturateSaturated, false);
  if (status == kQsaOk && tone.saturatePastel) status = QsaCameraSaturation(lab, kQsaSigLab, tone.saturatePastel, true);
  // Zero is a working strength here, unlike in the other fields: it still gives f = 0.05, so only
  // a negative value switches the step off.
  if (status == kQsaOk && tone.neutraliseTints >= 0) status = QsaNeutralizeTints(lab, kQsaSigLab, tone.neutraliseTints);
  return status;
}

// What a forward fill needs at every node.
struct ForwardFill {
  int g, channels;
  icColorSpaceSignature deviceSpace, pcs;
  int flags;
  TsmDeviceModel model;
  void* context;
  const QsaChannelCurveRec* pcsCurves;
  const QsaChannelCurveRec* deviceCurves;
  const TsmToneAdjustments* tone;
  // May be null when tone is, as in the four-channel table.
  const ToneStates* states;
};

// The node's Lab colour, or false when the flags fix it (then in lab).
bool ForcedColour(const int* index, const ForwardFill& fill, double* lab) {
  // lab is written only when true is returned; otherwise the caller goes on to the model.
  bool none = true, full = true;
  for (int c = 0; c < fill.channels; ++c) {
    none = none && index[c] == 0;
    full = full && index[c] == fill.g - 1;
  }
  // On RGB grids the node without signal is black; on ink grids it is paper.
  const bool black = fill.channels == 3 ? none : full, white = fill.channels == 3 ? full : none;
  if (!(black && (fill.flags & kTsmForceBlack)) && !(white && (fill.flags & kTsmForceWhite))) return false;
  lab[0] = white ? 100 : 0;
  lab[1] = lab[2] = 0;
  return true;
}

QsaStatus ModelColour(const int* index, const ForwardFill& fill, double* lab) {
  const double top = fill.channels == 3 ? kTsmRgbLevelTop : kInkTop;
  double device[kQsaCurveChannels] = {};
  for (int c = 0; c < fill.channels; ++c) {
    // With g = 33 on an RGB grid, index 16 gives 255 x 16 / 32 = 127.5. The division relies on
    // FillForward having refused g below 2.
    device[c] = top * index[c] / (fill.g - 1);
    // The grid levels lie on the far side of the device curves, while the model expects plain
    // device values.
    if (fill.deviceCurves) QsaChannelCurveInverse(fill.deviceCurves, fill.deviceSpace, c, device[c], &device[c]);
  }
  // Lab is asked for whatever the table's space is, because the adjustments and the clip below
  // work in Lab.
  QsaStatus status = fill.model(fill.context, device, kQsaSigLab, lab);
  if (status == kQsaOk && ToneActive(fill.tone)) status = AdjustTone(*fill.tone, *fill.states, lab);
  if (status != kQsaOk || fill.channels != 3) return status;
  // The camera field alone is enough for the lenient clip, even when perceptual is off and no
  // adjustment ran.
  const bool lenient = (fill.flags & kTsmLenientPlausibility) || (fill.tone && fill.tone->camera);
  return (lenient ? QsaClipLabToGamutLenient : QsaClipLabToGamutStrict)(kQsaSigLab, lab, lab, kPlausibilityPull);
}

// Forced nodes bypass the model, adjustments and clip, but still go through the conversion and the
// PCS curves like their neighbours.
QsaStatus ForwardNode(const int* index, const ForwardFill& fill, double* out) {
  double lab[kQsaColorValues] = {};
  QsaStatus status = ForcedColour(index, fill, lab) ? QsaStatus(kQsaOk) : ModelColour(index, fill, lab);
  if (status == kQsaOk) status = QsaColorConvertTristimulus(kQsaSigLab, lab, fill.pcs, out);
  // The curves belong to the channels of pcs, so they can only follow the conversion from Lab.
  for (int c = 0; status == kQsaOk && fill.pcsCurves && c < 3; ++c)
    status = QsaChannelCurveForward(fill.pcsCurves, fill.pcs, c, out[c], &out[c]);
  return status;
}

// Spreads the indexes evenly over each channel's range, so index 0 is the minimum and g - 1 the
// maximum, then lets the node routine find the RGB values.
QsaStatus InverseNode(const int* index, int g, icColorSpaceSignature pcs, TsmTableNode node, void* context,
                      const QsaChannelCurveRec* postCurves, int forced, double* out) {
  double in[3];
  for (int c = 0; c < 3; ++c) {
    const double lo = QsaColorSpaceChannelMin(pcs, c), hi = QsaColorSpaceChannelMax(pcs, c);
    in[c] = lo + (hi - lo) * index[c] / (g - 1);
  }
  const bool lab = pcs == kQsaSigLab;
  const bool black = lab ? index[0] == 0 && 2 * index[1] == g && 2 * index[2] == g
                         : index[0] == 0 && index[1] == 0 && index[2] == 0;
  const bool white = lab && index[0] == g - 1 && 2 * index[1] == g && 2 * index[2] == g;
  if ((black && (forced & kTsmForceBlack)) || (white && (forced & kTsmForceWhite))) {
    // A forced node skips the routine and the post-curves as well, so the stored values are
    // exactly 0 or 255.
    std::fill(out, out + 3, white ? kTsmRgbLevelTop : 0.0);
    return kQsaOk;
  }
  QsaStatus status = node(context, in, out);
  for (int c = 0; status == kQsaOk && c < 3; ++c) {
    if (postCurves) QsaChannelCurveForward(postCurves, kQsaSigRGB, c, out[c], &out[c]);
    // Clamping comes last so that it also covers what the post-curves return.
    out[c] = std::clamp(out[c], 0.0, kTsmRgbLevelTop);
  }
  return status;
}

// Walks the g^channels grid in table order, row by row of the last
// channel: progress is reported before every row (as the fraction of the
// first two indexes), then each node's three values are stored, scaled
// for space, as the step gives them.
template <typename Step>
QsaStatus WalkGrid(uint16_t* table, int g, int channels, icColorSpaceSignature space,
                   const TsmTableProgress& progress, Step step) {
  // One row per combination of all channels but the last: 33 x 33 x 33 = 35937 rows for four
  // channels at g = 33.
  int rows = 1;
  for (int c = 1; c < channels; ++c) rows *= g;
  for (int row = 0; row < rows; ++row) {
    // Four entries set the limit on channels.
    int index[4] = {};
    // Reads the row number as digits in base g, last digit first. With four channels and g = 33,
    // row 1200 gives indexes 1, 3 and 12, as 1089 + 99 + 12 = 1200.
    for (int c = channels - 2, rest = row; c >= 0; --c, rest /= g) index[c] = rest % g;
    // A cancel or a failing node ends the walk at once and leaves the rows already stored in the
    // table. With four channels, g successive rows share the same first two indexes and report the
    // same fraction.
    QsaStatus status = Report(progress, index[0], index[1], g);
    for (int k = 0; status == kQsaOk && k < g; ++k) {
      index[channels - 1] = k;
      double out[kQsaColorValues];
      status = step(index, out);
      // The row is widened to size_t before multiplying, which keeps the offset of a large
      // four-channel grid out of int arithmetic.
      if (status == kQsaOk) Store(table + 3 * (size_t(row) * g + k), space, out);
    }
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus FillForward(uint16_t* table, const ForwardFill& fill, const TsmTableProgress& progress) {
  if (!table) return kQsaMissingData;
  if (fill.g < 2 || !fill.model) return kQsaBadArgument;
  return WalkGrid(table, fill.g, fill.channels, fill.pcs, progress,
                  [&](const int* index, double* out) { return ForwardNode(index, fill, out); });
}

}  // namespace

QsaStatus QsaFillInputTable3(uint16_t* table, int g, icColorSpaceSignature pcs, int flags, TsmDeviceModel model,
                             void* context, const QsaChannelCurveRec* pcsCurves,
                             const QsaChannelCurveRec* deviceCurves, const TsmTableProgress& progress,
                             const TsmToneAdjustments* tone) {
  // Lives on this call's stack, which is enough because the walk that reads it ends before the
  // return.
  ToneStates states{};
  // Without a table nothing is prepared; FillForward then returns kQsaMissingData before visiting
  // a node.
  if (ToneActive(tone) && table) {
    QsaStatus status = PrepareTone(*tone, &states);
    if (status != kQsaOk) return status;
  }
  const ForwardFill fill{g, 3, kQsaSigRGB, pcs, flags, model, context, pcsCurves, deviceCurves, tone, &states};
  return FillForward(table, fill, progress);
}

QsaStatus QsaFillInputTable4(uint16_t* table, int g, icColorSpaceSignature pcs, int flags, TsmDeviceModel model,
                             void* context, const QsaChannelCurveRec* pcsCurves,
                             const QsaChannelCurveRec* deviceCurves, const TsmTableProgress& progress) {
  // The null tone keeps ToneActive false, so the null states are never read.
  const ForwardFill fill{g, 4, kQsaSigCMYK, pcs, flags, model, context, pcsCurves, deviceCurves, nullptr, nullptr};
  return FillForward(table, fill, progress);
}

QsaStatus TsmFillInverseTable(uint16_t* table, int g, icColorSpaceSignature pcs, TsmTableNode node, void* context,
                              const QsaChannelCurveRec* postCurves, int forced, const TsmTableProgress& progress) {
  // A grid of one node would divide by g - 1 = 0 in InverseNode.
  if (!table || g < 2 || !node) return kQsaBadArgument;
  return WalkGrid(table, g, 3, kQsaSigRGB, progress, [&](const int* index, double* out) {
    return InverseNode(index, g, pcs, node, context, postCurves, forced, out);
  });
}

QsaStatus QsaNeutralizeTints(double* colour, icColorSpaceSignature space, double strength) {
  if (!colour) return kQsaBadArgument;
  double lab[kQsaColorValues] = {};
  QsaStatus status = QsaColorConvertTristimulus(space, colour, kQsaSigLab, lab);
  // Strength 0 gives 0.05 and strength 100 gives 1.
  const double f = 0.05 + 0.0095 * strength;
  const double h = lab[1] * lab[1] + lab[2] * lab[2];
  // h is the squared chroma. At L = 100 and strength 100, chroma 10 gives 1 / (10000 / 10000 + 1)
  // = 0.5, while chroma 20 gives about 0.94, so strong colours hardly change. Darker colours
  // shrink the divisor and lose more. The test on h avoids dividing by zero for exact neutrals,
  // and the floor on L keeps the root real.
  const double k = h > 0 ? 1 / (f * 10000 / ((std::sqrt(std::max(lab[0], 0.0) * 0.01) + 1) * 0.5) / (h * h) + 1) : 0;
  lab[1] *= k;
  lab[2] *= k;
  // Checked before the conversion back, so a failed first conversion leaves the caller's colour as
  // it was.
  if (status != kQsaOk) return status;
  return QsaColorConvertTristimulus(kQsaSigLab, lab, space, colour);
}
