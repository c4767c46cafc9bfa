/*
 * Fits colour models to a measured chart and writes the grey, CMYK and fixed-model RGB tags of an
 * input profile. The grey path fits luminance as a function of one device value and samples the
 * fit into tone curves. The CMYK path adds ink corners to copies of the chart, fits a
 * basis-function model in Lab and tabulates it on a four-dimensional grid. The RGB path refits one
 * polynomial model for two table passes. Every step runs only while the status is kQsaOk, so the
 * first failure reaches the caller and the frees at the end still run.
 */
#include "engine/builders/input_grey_cmyk.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "colorlib/icc/tag_values.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/profile_assembly.h"
#include "engine/builders/input_builder.h"
#include "engine/builders/input_matrix_trc.h"
#include "engine/builders/input_tables.h"
#include "engine/builders/lut_tag_writer.h"
#include "engine/numerics/least_squares.h"

namespace {

// The factors keep the terms comparable in size over the 0 to 100 device range: at x = 100 they
// are 1, 100, 100, 10 and 10. The fit and the evaluation both come through here, so coefficients
// are valid only for this order and scaling. A negative x counts as 0 in the square root alone.
void ToneTerms(double x, double* t) {
  const double terms[kTsmToneTerms] = {1, x, x * x * 0.01, x * x * x * 0.00001, std::sqrt(std::max(0.0, x))};
  std::copy(terms, terms + kTsmToneTerms, t);
}

// Reads patch i and converts it from the set's own colour space, so callers need not know how the
// set is stored.
QsaStatus PatchIn(QsaMeasData* set, int i, icColorSpaceSignature space, double* out) {
  double patch[10] = {};
  QsaStatus status = QsaMeasDataGetPatch(set, i, patch);
  return status == kQsaOk ? QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(set), patch, space, out) : status;
}

// The grey curve's value of a colour: L* (first channel) for Lab and Luv, Y for XYZ.
QsaStatus GreyChannel(icColorSpaceSignature pcs, const double* colour, const double* xyz, double* out) {
  if (pcs == kQsaSigLab || pcs == kQsaSigLuv) *out = colour[0];
  else if (pcs == kQsaSigXYZ) *out = xyz[1];
  else return kQsaNoConversion;
  return kQsaOk;
}

// The tone model's values at device 0 (light) and 100 (dark). light and dark are in GreyChannel's
// units, L* or Y depending on the PCS, while lightXYZ is XYZ in either case.
struct GreyEnds {
  double light, dark, lightXYZ[3];
};

// Samples the tone model into two curves that differ in their zero point: grey runs from the dark
// end to the light end in the PCS channel, while luminance is Y over the light end's Y, so a black
// that still reflects light stays above 0 there. Needs n of at least 2, ends.light different from
// ends.dark and a positive light Y, since it divides by all three; TsmGreyInputProfile ensures
// this.
QsaStatus GreyCurves(TsmSession* session, const TsmTonePolynomial& tone, const GreyEnds& ends, int n,
                     std::vector<uint16_t>* grey, std::vector<uint16_t>* luminance) {
  for (int i = 0; i < n; ++i) {
    // Profile curves run from dark to light but the device value runs from light to dark, so the
    // index is reversed: with n = 5 the entries are taken at x = 100, 75, 50, 25 and 0.
    const double x = (n - 1 - i) * 100.0 / (n - 1);
    double colour[10] = {}, xyz[3], value = 0;
    QsaStatus status = TsmEvalTonePolynomial(x, session->pcs, colour, tone);
    if (status == kQsaOk) status = TsmEvalTonePolynomial(x, kQsaSigXYZ, xyz, tone);
    if (status == kQsaOk) status = GreyChannel(session->pcs, colour, xyz, &value);
    if (status != kQsaOk) return status;
    (*grey)[size_t(i)] = QsaScaleToWord(std::clamp((value - ends.dark) / (ends.light - ends.dark), 0.0, 1.0), 0, 1);
    (*luminance)[size_t(i)] = QsaScaleToWord(std::clamp(xyz[1] / ends.lightXYZ[1], 0.0, 1.0), 0, 1);
  }
  // Pins the ends to exact black and white whatever the rounding. The luminance curve is not
  // pinned, as its first entry carries the black's real level.
  grey->front() = 0;
  grey->back() = 65535;
  return kQsaOk;
}

// Writes the grey curve and an equivalent matrix profile side by side. Needs lightXYZ[1] above 0.
QsaStatus WriteGreyTags(QsaProfileRec* profile, const std::vector<uint16_t>& grey,
                        const std::vector<uint16_t>& luminance, const double* lightXYZ) {
  const int n = static_cast<int>(grey.size());
  // Scales the light end to Y = 100, which matches the luminance curve reaching 1 there: X =
  // 77.136 at Y = 80 becomes 96.42.
  const double white[3] = {lightXYZ[0] * 100 / lightXYZ[1], 100, lightXYZ[2] * 100 / lightXYZ[1]};
  QsaStatus status = QsaICCSetCurveTag(profile, QsaFourCC("kTRC"), n, grey.data());
  for (uint32_t tag : {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")})
    if (status == kQsaOk) status = QsaICCSetCurveTag(profile, tag, n, luminance.data());
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("wtpt"), white[0], white[1], white[2]);
  // Each colorant is a third of the white, so equal channels add up to the white, and any device
  // colour stays on the neutral axis.
  for (uint32_t tag : {QsaFourCC("rXYZ"), QsaFourCC("gXYZ"), QsaFourCC("bXYZ")})
    if (status == kQsaOk) status = QsaICCSetXYZTag(profile, tag, white[0] / 3, white[1] / 3, white[2] / 3);
  return status;
}

// The four model inputs of a CMYK colour in percent.
void CmykFeatures(const double* cmyk, double* features) {
  // Cyan goes in at 80 per cent of its value, so 50 becomes 40. If the conversion to CMY fails,
  // the scaled inks are used without black, and that cyan gives the feature 1 - 40/100 = 0.6.
  // Features run from 1 for no ink down to 0 for full ink.
  const double scaled[10] = {0.8 * cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
  QsaColorRec cmy{};
  if (QsaColorConvert(kQsaSigCMYK, scaled, kQsaSigCMY, &cmy) != kQsaOk) std::copy(scaled, scaled + 3, cmy.value);
  for (int c = 0; c < 3; ++c) features[c] = 1 - cmy.value[c] / 100;
  features[3] = 1 - cmyk[3] / 100;
}

// Fit callback: the context is the model itself, whose set pointers are filled in only while
// TsmFitCmykModel runs.
QsaStatus CmykInput(int sample, double* point, void* context) {
  double patch[10] = {};
  QsaStatus status = QsaMeasDataGetPatch(static_cast<TsmCmykModel*>(context)->deviceSet, sample, patch);
  CmykFeatures(patch, point);
  return status;
}

QsaStatus CmykTarget(int sample, double* target, void* context) {
  return PatchIn(static_cast<TsmCmykModel*>(context)->colourSet, sample, kQsaSigLab, target);
}

// A weight has no way to report a failure, so an unreadable patch gets a plain 1; CmykTarget makes
// the same read and returns its status.
double CmykWeight(int sample, int, const double*, const double*, void* context) {
  double lab[3];
  if (PatchIn(static_cast<TsmCmykModel*>(context)->colourSet, sample, kQsaSigLab, lab) != kQsaOk) return 1;
  return TsmCmykFitWeight(std::hypot(lab[1], lab[2]));
}

QsaStatus CmykNode(void* context, const double* device, icColorSpaceSignature output, double* out) {
  return TsmEvalCmykModel(device, output, out, static_cast<const TsmCmykModel*>(context));
}

// Ink percentages in the order C, M, Y, K. The order matters: ExtendCmykSets converts the first
// two rows, those with full black, directly and sends the rest through the model.
constexpr double kCmykCorners[8][4] = {{0, 0, 0, 100},   {100, 100, 100, 100}, {0, 100, 100, 0}, {100, 0, 100, 0},
                                       {100, 100, 0, 0}, {100, 0, 0, 0},       {0, 100, 0, 0},   {0, 0, 100, 0}};

// The chart and the eight corners of the ink cube: the two black corners
// by plain conversion, the others by a 16-term model of the chart.
QsaStatus ExtendCmykSets(TsmSession* session, QsaMeasData** device, QsaMeasData** colours) {
  *device = TsmCopyWithRoom(session->deviceWorkingSet, 8);
  *colours = TsmCopyWithRoom(session->perceptualSet, 8);
  // Sixteen terms is the smallest size TsmFitCmykModel will try, so this fit gets a single attempt
  // and needs at least 16 patches. It uses the session's sets, not the copies being extended.
  TsmCmykModel corners = TsmNewCmykModel(0, 15);
  QsaStatus status = *device && *colours ? TsmFitCmykModel(session->deviceWorkingSet, session->perceptualSet, &corners)
                                         : QsaStatus(kQsaOutOfMemory);
  const icColorSpaceSignature space = *colours ? QsaMeasDataGetColorSpace(*colours) : kQsaSigLab;
  for (int i = 0; i < 8 && status == kQsaOk; ++i) {
    double patch[10] = {}, colour[10] = {};
    std::copy(kCmykCorners[i], kCmykCorners[i] + 4, patch);
    QsaColorRec plain{};
    if (i < 2) status = QsaColorConvert(kQsaSigCMYK, patch, space, &plain);
    else status = TsmEvalCmykModel(patch, space, plain.value, &corners);
    std::copy(plain.value, plain.value + 3, colour);
    // Both sets grow in step, because patch i of one is paired with patch i of the other in the
    // fit.
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(*device, patch);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(*colours, colour);
  }
  // Releases both copies and clears the caller's pointers, since TsmCmykInputProfile frees them
  // again on every path.
  if (status != kQsaOk) {
    QsaMeasDataFree(*device);
    QsaMeasDataFree(*colours);
    *device = *colours = nullptr;
  }
  return status;
}

// Takes the media white from the chart's white corner in the colour working set and scales it to Y
// = 100. A Y of 0 or less is refused before the division.
QsaStatus CmykWhitePoint(TsmSession* session) {
  double patch[10] = {}, xyz[3];
  QsaStatus status = QsaMeasDataGetCornerPatch(session->colorWorkingSet, kQsaCornerWhite, patch);
  if (status == kQsaOk)
    status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(session->colorWorkingSet), patch, kQsaSigXYZ, xyz);
  if (status == kQsaOk && xyz[1] <= 0) status = kQsaBadArgument;
  return status == kQsaOk ? QsaICCSetXYZTag(session->profile, QsaFourCC("wtpt"), xyz[0] * 100 / xyz[1], 100,
                                            xyz[2] * 100 / xyz[1])
                          : status;
}

// One table serves all three intents: it is written as A2B0, and A2B1 and A2B2 are linked to it.
QsaStatus WriteCmykTable(TsmSession* session, const TsmCmykModel& model) {
  const int g = session->gridSize[0];
  std::vector<uint16_t> table;
  try {
    // Four inputs and three outputs: a grid of 7 takes 7 * 7 * 7 * 7 * 3 = 7203 words. The size_t
    // cast comes first so that the product is not computed in int.
    table.resize(size_t(g) * g * g * g * 3);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  const TsmTableProgress progress{session->handle, 0, 1};
  // No input curves are passed here, and the tag below gets none either; the two must agree, or
  // the grid nodes would stand for other ink values than those the model was evaluated at. The
  // const_cast only satisfies the void pointer, as CmykNode reads the model as const.
  QsaStatus status = QsaFillInputTable4(table.data(), g, session->pcs, kTsmForceWhite, CmykNode,
                                        const_cast<TsmCmykModel*>(&model), &session->curvesD, nullptr, progress);
  const TsmLutTable lut{kQsaSigCMYK, nullptr, session->pcs, &session->curvesD, session->a2bMatrix,
                        static_cast<uint32_t>(g), static_cast<uint32_t>(session->curveResolution), table.data()};
  if (status == kQsaOk) status = TsmWriteLutTag(session->profile, QsaFourCC("A2B0"), lut);
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B1"));
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  return status;
}

QsaStatus FixedNode(void* context, const double* device, icColorSpaceSignature output, double* out) {
  return QsaEvaluatePolynomialModelEx(out, device[0], device[1], device[2], output,
                                      static_cast<const QsaPolynomialModel*>(context), false);
}

// Refits the shared model and fills and writes one table. Pass 0 gives A2B0 with the first grid
// size and the first half of the progress range, pass 1 gives A2B1 with the second grid size and
// the other half. The table buffer is reused, so it must hold the larger of the two grids.
QsaStatus FixedPass(TsmSession* session, QsaPolynomialModel* model, QsaMeasData* device, QsaMeasData* colours,
                    int pass, std::vector<uint16_t>& table) {
  QsaStatus status = QsaFitPolynomialModel(device, colours, model, false, nullptr);
  const TsmTableProgress progress{session->handle, pass * 0.5, pass * 0.5 + 0.5};
  const int flags = (pass == 0 ? 3 : 0) | kTsmLenientPlausibility;
  if (status == kQsaOk)
    status = QsaFillInputTable3(table.data(), session->gridSize[pass], session->pcs, flags, FixedNode, model,
                                &session->curvesD, &session->curvesA, progress, nullptr);
  const uint32_t signature = pass == 0 ? QsaFourCC("A2B0") : QsaFourCC("A2B1");
  return status == kQsaOk ? TsmWriteInputTable(session, signature, session->gridSize[pass], table.data(), false)
                          : status;
}

}  // namespace

// Terms are taken from the front of the ToneTerms list: a count of 3 gives constant, linear and
// quadratic, a negative count gives none, and anything above 4 gives the full set with the square
// root.
TsmTonePolynomial TsmNewTonePolynomial(int count) {
  TsmTonePolynomial tone{};
  tone.termCount = static_cast<int16_t>(count > 4 ? kTsmToneTerms : std::max(0, count));
  return tone;
}

// Fits Y alone, so the chart's colour casts do not enter the model. Patches are paired by index,
// and sets of different length are refused.
QsaStatus TsmFitTonePolynomial(QsaMeasData* deviceSet, QsaMeasData* colourSet, TsmTonePolynomial* tone) {
  const int n = QsaMeasDataGetCount(deviceSet), m = tone->termCount;
  if (n != QsaMeasDataGetCount(colourSet)) return kQsaMissingData;
  std::vector<double> design(size_t(m) * n), target(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double device[10] = {}, xyz[3], t[kTsmToneTerms];
    QsaStatus status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = PatchIn(colourSet, i, kQsaSigXYZ, xyz);
    if (status != kQsaOk) return status;
    ToneTerms(device[0], t);
    // The design matrix is stored term by term: term j of patch i lies at j * n + i.
    for (int j = 0; j < m; ++j) design[size_t(j) * n + i] = t[j];
    target[size_t(i)] = xyz[1];
  }
  return QsaWeightedLeastSquares(m, n, design.data(), target.data(), nullptr, tone->coefficients, false, true);
}

QsaStatus TsmEvalTonePolynomial(double x, icColorSpaceSignature space, double* out, const TsmTonePolynomial& tone) {
  double t[kTsmToneTerms], y = 0;
  ToneTerms(x, t);
  for (int j = 0; j < tone.termCount; ++j) y += tone.coefficients[j] * t[j];
  // A fitted polynomial can overshoot, so Y is held to 0..100. The colour is then made neutral in
  // the proportions of the D50 white: Y = 50 gives 48.21, 50 and 41.245.
  y = std::clamp(y, 0.0, 100.0);
  const double xyz[3] = {y * 0.9642, y, y * 0.8249};
  return QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, out);
}

// Selects the basis functions first to last, both included, after clamping them to the table: 0
// and 15 give 16 terms. A reversed range gives no terms, which TsmFitCmykModel rejects. The terms
// pointer refers into the shared table and is not owned by the model.
TsmCmykModel TsmNewCmykModel(int first, int last) {
  TsmCmykModel model{};
  first = std::clamp(first, 0, kQsaBasisTable4Count - 1);
  last = std::clamp(last, 0, kQsaBasisTable4Count - 1);
  model.termCount = static_cast<int16_t>(last >= first ? last - first + 1 : 0);
  model.terms = QsaBasisTable4 + first;
  return model;
}

// Favours near-neutral patches, where colour errors show most: chroma 0 weighs 11, chroma 45
// weighs 2, and high chroma approaches 1.
double TsmCmykFitWeight(double chroma) { return 50 / (chroma + 5) + 1; }

// May shorten the model: termCount on return is the size that was last tried, and the coefficients
// belong to that size. The sets are only borrowed for the duration of the call.
QsaStatus TsmFitCmykModel(QsaMeasData* deviceSet, QsaMeasData* colourSet, TsmCmykModel* model) {
  if (!deviceSet || !colourSet || !model || model->termCount == 0) return kQsaBadArgument;
  if (QsaMeasDataGetCount(deviceSet) != QsaMeasDataGetCount(colourSet)) return kQsaMissingData;
  model->deviceSet = deviceSet;
  model->colourSet = colourSet;
  const int n = QsaMeasDataGetCount(deviceSet);
  QsaStatus status;
  // Any failure, not just a singular matrix, leads to another attempt with three terms fewer, as
  // long as at least 16 remain. A model of 22 terms is tried at 22, 19 and 16; one that starts
  // with 18 or fewer is tried once.
  do {
    // Fewer patches than terms leave the fit undetermined: a failed attempt.
    status = n < model->termCount ? QsaStatus(kQsaSingularMatrix)
                                  : QsaFitBasisFunctions(n, 4, CmykInput, model, 3, CmykTarget, model, CmykWeight,
                                                         model, model->termCount, model->terms, model->coefficients,
                                                         nullptr, nullptr, nullptr);
    if (status == kQsaOk || model->termCount - 3 <= 15) break;
    model->termCount = static_cast<int16_t>(model->termCount - 3);
  } while (true);
  // The callbacks need these pointers only during the fit. Clearing them keeps the model from
  // pointing at sets its caller frees later.
  model->deviceSet = model->colourSet = nullptr;
  return status;
}

// Device values pass through the same CmykFeatures as in the fit, which the coefficients depend
// on. The series gives Lab, converted last to the requested space.
QsaStatus TsmEvalCmykModel(const double* device, icColorSpaceSignature space, double* out, const TsmCmykModel* model) {
  double features[4], lab[3];
  CmykFeatures(device, features);
  QsaStatus status = QsaEvaluateBasisSeries(model->termCount, model->terms, model->coefficients, features, 3, lab);
  return status == kQsaOk ? QsaColorConvertTristimulus(kQsaSigLab, lab, space, out) : status;
}

// Device 0 is the light end and 100 the dark end. Both are evaluated in the PCS and in XYZ,
// because GreyChannel takes L* from the former or Y from the latter.
QsaStatus TsmGreyInputProfile(TsmSession* session) {
  TsmTonePolynomial tone = TsmNewTonePolynomial(kTsmToneTerms);
  QsaStatus status = TsmFitTonePolynomial(session->deviceWorkingSet, session->perceptualSet, &tone);
  GreyEnds ends{};
  double light[10] = {}, dark[10] = {}, darkXYZ[3];
  if (status == kQsaOk) status = TsmEvalTonePolynomial(0, session->pcs, light, tone);
  if (status == kQsaOk) status = TsmEvalTonePolynomial(100, session->pcs, dark, tone);
  if (status == kQsaOk) status = TsmEvalTonePolynomial(0, kQsaSigXYZ, ends.lightXYZ, tone);
  if (status == kQsaOk) status = TsmEvalTonePolynomial(100, kQsaSigXYZ, darkXYZ, tone);
  if (status == kQsaOk) status = GreyChannel(session->pcs, light, ends.lightXYZ, &ends.light);
  if (status == kQsaOk) status = GreyChannel(session->pcs, dark, darkXYZ, &ends.dark);
  // A flat model or a light end without luminance would make GreyCurves and WriteGreyTags divide
  // by zero.
  if (status == kQsaOk && (ends.light == ends.dark || ends.lightXYZ[1] <= 0)) status = kQsaBadArgument;
  const int n = std::max<int>(2, session->curveResolution);
  std::vector<uint16_t> grey(static_cast<size_t>(n)), luminance(static_cast<size_t>(n));
  if (status == kQsaOk) status = GreyCurves(session, tone, ends, n, &grey, &luminance);
  return status == kQsaOk ? WriteGreyTags(session->profile, grey, luminance, ends.lightXYZ) : status;
}

// A CMYK profile has no matrix form to fall back on, so a grid size of 0 is an error here, whereas
// an RGB build then stops after its matrix and curves.
QsaStatus TsmCmykInputProfile(TsmSession* session) {
  if (session->gridSize[0] <= 0) return kQsaBadArgument;
  TsmCmykModel model = TsmNewCmykModel(0, kQsaBasisTable4Count - 1);
  QsaMeasData *device = nullptr, *colours = nullptr;
  QsaStatus status = ExtendCmykSets(session, &device, &colours);
  // The final fit starts from the whole basis table and uses the extended copies, so the added
  // corners hold it where the chart may have no patches.
  if (status == kQsaOk) status = TsmFitCmykModel(device, colours, &model);
  if (status == kQsaOk) status = CmykWhitePoint(session);
  if (status == kQsaOk) status = WriteCmykTable(session, model);
  QsaMeasDataFree(device);
  QsaMeasDataFree(colours);
  return status;
}

// Builds two separate tables without consulting TsmCopyPerceptualToColorimetric. The first pass
// fits the extended sets, the second the session's own device and colorimetric sets. A2B2 is
// linked to A2B0 and so can only follow the first pass.
QsaStatus TsmInputLutsFixed(TsmSession* session) {
  std::vector<uint16_t> table;
  QsaPolynomialModel* model = QsaNewPolynomialModel(0, kQsaPolynomialMaxTerms - 1);
  QsaMeasData *device = nullptr, *colours = nullptr;
  QsaStatus status = model ? TsmAllocateInputTable(session, &table) : QsaStatus(kQsaOutOfMemory);
  if (status == kQsaOk) status = TsmExtendInputSets(session, &device, &colours);
  if (status == kQsaOk) status = FixedPass(session, model, device, colours, 0, table);
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  if (status == kQsaOk)
    status = FixedPass(session, model, session->deviceWorkingSet, session->colorimetricSet, 1, table);
  QsaFreePolynomialModel(model);
  QsaMeasDataFree(device);
  QsaMeasDataFree(colours);
  return status;
}
