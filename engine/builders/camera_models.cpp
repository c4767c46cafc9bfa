/*
 * Builds the camera A2B tables by fitting two models to the chart and blending their Lab results
 * at each table node according to chroma. TsmInputLutsMixed reads the settings and runs one or two
 * passes over a single TsmMixedModel, which carries the fits, the blend limits and the chart hull.
 * A pass fits the polynomial side first, because the colour models may borrow its curves, then the
 * LUT side, and then fills and writes the table through MixedNode. The colour models must go
 * through setup, fit and evaluation in that order and are freed at the end of each pass, while the
 * inverse model lives through both.
 */
#include "engine/builders/camera_models.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "colorlib/measure/meas_gamut_mapping.h"
#include "colorlib/measure/meas_text_reader.h"
#include "colorlib/spaces/tristimulus.h"
#include "colorlib/measure/meas_settings.h"
#include "engine/api/calculation.h"
#include "engine/api/option_store.h"
#include "engine/api/profile_assembly.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/input_matrix_trc.h"

namespace {

constexpr int kDefaultColours = 6;
// Lab centres used when the optimisation list is absent or unreadable.
constexpr double kDefaultCentres[kDefaultColours][3] = {{34.87, 66.99, 47.98},  {38.87, -75.8, 29.57},
                                                        {17.92, 9.05, -53.11},  {41.56, -32.52, -32.43},
                                                        {32.61, 67.58, 19.18},  {87.84, 5.89, 116.1}};

// A spectral list in Lab under the viewing light (D50 without one).
QsaMeasData* LabFromSpectralList(QsaMeasData* spectra, const TsmHandle* handle) {
  // Takes ownership of spectra and frees it, so the caller must keep only the returned set.
  const double* light = handle->viewingName[0] ? handle->viewingSpectrum.value : nullptr;
  QsaMeasData* lab = QsaMeasDataFromSpectra(spectra, light, TsmSpectralObserver(spectra), kQsaSigLab);
  QsaMeasDataFree(spectra);
  return lab;
}

// The colours of a list option (spectra or Lab) in Lab, adapted like the
// chart from the viewing light's white to D50 (left as they are when that
// fails) and made relative to the media white and black; null for an
// empty or unreadable list.
QsaMeasData* ReadColourList(TsmSession* session, const char* key) {
  const char* text = TsmGetOptionText(session, key, "");
  const size_t length = std::strlen(text);
  QsaMeasData* set = nullptr;
  if (!text[0]) return nullptr;
  // The text is tried as spectra first and as Lab only if that gives no set. The caller owns the
  // result and must free it.
  if (QsaMeasDataFromText(text, length, kQsaSigSpectrum, false, false, &set) == kQsaOk && set)
    set = LabFromSpectralList(set, session->handle);
  else if (QsaMeasDataFromText(text, length, kQsaSigLab, false, false, &set) != kQsaOk)
    set = nullptr;
  if (set && QsaMeasDataConvertWith(set, kQsaSigLab, nullptr) != kQsaOk) {
    QsaMeasDataFree(set);
    return nullptr;
  }
  if (set) TsmAdaptFromViewingLight(set, session->handle, TsmAdaptationDegree(session, session->handle), nullptr,
                                    nullptr);
  if (set && session->colorimetricTransformation)
    QsaMeasDataApplyTransformation(set, session->colorimetricTransformation);
  return set;
}

// A null set adds nothing and succeeds, which is how an absent list of individual colours passes
// through.
QsaStatus AppendCentres(QsaMeasData* set, std::vector<double>* centres) {
  for (int i = 0; set && i < QsaMeasDataGetCount(set); ++i) {
    double patch[10] = {};
    QsaStatus status = QsaMeasDataGetPatch(set, i, patch);
    if (status != kQsaOk) return status;
    centres->insert(centres->end(), patch, patch + 3);
  }
  return kQsaOk;
}

// A modelCount of 0 selects the inverse model, so TsmMultiMatrixSetup must have run before the
// colour models can take part.
QsaStatus LutLab(const double* device, const TsmMixedModel* model, double* lab) {
  return model->modelCount > 0 ? TsmMultiMatrixEval(lab, device, model)
                               : QsaEvaluateInverseModel(device, kQsaSigLab, lab, model->inverse);
}

QsaStatus MixedNode(void* context, const double* device, icColorSpaceSignature output, double* out) {
  return TsmMixedModelEval(device, output, out, static_cast<const TsmMixedModel*>(context));
}

// The gamut compression of a multi-matrix colour that leaves the chart's gamut.
QsaStatus HoldInGamut(const QsaGamutCompressor* compressor, double* lab) {
  int outside = 0;
  double colour[10] = {lab[0], lab[1], lab[2]}, nearest[10] = {};
  QsaStatus status = QsaIsOutOfGamut(kQsaSigLab, colour, compressor, &outside, nearest);
  if (status != kQsaOk || !outside) return status;
  // The floor of 0.001 avoids a division by zero for a neutral colour. The 100 added below to the
  // squared chroma of the nearest point leaves some slack: with a nearest chroma of 40, colours up
  // to about chroma 41.2 get d = 1 and stay as they are. A colour of chroma 60 gets (1700 /
  // 3600)^0.3, about 0.80, and is compressed.
  const double g = std::max(0.001, lab[1] * lab[1] + lab[2] * lab[2]);
  const double h = nearest[1] * nearest[1] + nearest[2] * nearest[2] + 100;
  const double d = std::pow(std::min(1.0, h / g), 0.3);
  if (d < 1) status = QsaCompressColor(compressor, colour, d, colour);
  std::copy(colour, colour + 3, lab);
  return status;
}

// Settings shared by both passes, except flags0, which only the perceptual pass uses. With copy
// set there is no colorimetric pass.
struct MixedSettings {
  double smoothing;
  int neighbours;
  bool copy;
  int flags0;
};

// Progress marks from 0 to 1: model fitting runs from fit to table, and filling the table from
// table to end.
struct PassFractions {
  double fit, table, end;
};

QsaStatus FitLutSide(TsmSession* session, const TsmInputOptions& options, const MixedSettings& s,
                     QsaMeasData* colours, const PassFractions& f, TsmMixedModel* model) {
  // The two kinds of LUT side exclude each other. This branch leaves model->inverse unbuilt, and
  // LutLab then picks the colour models by their count.
  if (options.multiMatrix) {
    QsaStatus status = TsmMultiMatrixSetup(model, session, options.restrictGamut, colours);
    return status == kQsaOk ? TsmMultiMatrixFit(model, session, colours, f.fit, f.table, options.camera) : status;
  }
  QsaInverseModelBuild build;
  build.smoothing = s.smoothing;
  build.neighbours = s.neighbours;
  build.progress = TsmInputModelProgress;
  build.user = session->handle;
  build.progressStart = f.fit;
  build.progressEnd = f.table;
  build.camera = options.camera;
  TsmModelChart chart;
  const QsaStatus status = chart.Take(session, session->deviceWorkingSet, colours);
  return status == kQsaOk ? QsaBuildInverseModel(chart.device(), chart.colours(), model->inverse, build) : status;
}

// The polynomial side; the perceptual pass with ".Extent" sees the chart
// with the corners of the RGB cube.
QsaStatus FitPolynomialSide(TsmSession* session, QsaMeasData* colours, int pass, bool camera, TsmMixedModel* model) {
  if (pass != 0 || TsmGetOptionInteger(session, ".Extent", 0) == 0)
    return TsmFitInputPolynomial(session, session->deviceWorkingSet, colours, camera, &model->polynomial);
  // The extended sets serve this fit alone and are freed here whether it succeeds or not.
  QsaMeasData *device = nullptr, *extended = nullptr;
  QsaStatus status = TsmExtendInputSets(session, &device, &extended);
  if (status == kQsaOk) status = TsmFitInputPolynomial(session, device, extended, camera, &model->polynomial);
  QsaMeasDataFree(device);
  QsaMeasDataFree(extended);
  return status;
}

// Whether the polynomial side's channel curves are those the colour models
// would fit: the same sets and the same curve method.
bool SidesShareCurves(const TsmSession* session, int pass, bool camera) {
  const QsaCurveFitOptions o = TsmInputModelOptions(session, camera).curves;
  // Must stay the same condition as in FitPolynomialSide: with the cube corners added, the
  // polynomial curves come from a different set and cannot stand in for curves fitted to the
  // chart.
  const bool extended = pass == 0 && TsmGetOptionInteger(session, ".Extent", 0) != 0;
  return !extended && !o.greyAxis && !o.resample && !o.withModel && !o.extrapolate;
}

QsaStatus MixedPass(TsmSession* session, const TsmInputOptions& options, const MixedSettings& s, int pass,
                    TsmMixedModel* model, std::vector<uint16_t>& table) {
  // A single copied pass covers the whole progress range; otherwise the perceptual pass takes the
  // first half and the colorimetric pass the second.
  const PassFractions f = pass == 1 ? PassFractions{0.5, 0.65, 1.0}
                          : s.copy  ? PassFractions{0, 0.3, 1.0}
                                    : PassFractions{0, 0.15, 0.5};
  QsaMeasData* colours = pass == 0 ? session->perceptualSet : session->colorimetricSet;
  QsaStatus status = kQsaOk;
  // Drops the fit of the previous pass. The pointer must be null when no new fit follows, since
  // null is what switches the polynomial side off in the evaluation.
  QsaFreePolynomialModel(model->polynomial);
  model->polynomial = nullptr;
  // An upper limit of 0.1 or less leaves the LUT side alone, and a lower limit of 200 or more
  // leaves the polynomial side alone, so the unused model is not fitted.
  if (model->upperChroma > 0.1) status = FitPolynomialSide(session, colours, pass, options.camera, model);
  const bool share = model->polynomial && SidesShareCurves(session, pass, options.camera);
  // Borrowed from the polynomial model, so it has to be set after that fit and before FitLutSide,
  // and is valid only while that model lives.
  model->colourCurves = share ? &model->polynomial->curves : nullptr;
  model->lutSide = model->lowerChroma < 200;
  if (status == kQsaOk && model->lutSide) status = FitLutSide(session, options, s, colours, f, model);
  model->reach = TsmChartReach(colours);
  const TsmToneAdjustments tone = TsmInputToneAdjustments(options, pass == 0);
  const int grid = session->gridSize[pass];
  const TsmTableProgress progress{session->handle, f.table, f.end};
  const int flags = (pass == 0 ? s.flags0 : 3) | kTsmLenientPlausibility;
  if (status == kQsaOk)
    status = TsmFillInputTable(session, table.data(), grid, flags, MixedNode, model, progress, &tone);
  const uint32_t signature = pass == 0 ? QsaFourCC("A2B0") : QsaFourCC("A2B1");
  if (status == kQsaOk) status = TsmWriteInputTable(session, signature, grid, table.data(), true);
  // The saturation table A2B2 is linked to the perceptual one instead of getting a pass of its
  // own.
  if (status == kQsaOk && pass == 0) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  TsmGamutSearchFree(model->reach);
  model->reach = nullptr;
  // Runs on failure too, and resets the arrays and the count so that the setup of the next pass
  // does not overwrite live pointers.
  TsmMultiMatrixFree(model);
  return status;
}

}  // namespace

double TsmMixedBlendShare(const double* polynomialLab, const double* lutLab, double a, double b) {
  // Chromas of 3 and 21 give sqrt((9 + 441) / 2) = 15, which with limits 5 and 25 is a share of
  // 0.5.
  const double p = std::sqrt((polynomialLab[1] * polynomialLab[1] + polynomialLab[2] * polynomialLab[2] +
                              lutLab[1] * lutLab[1] + lutLab[2] * lutLab[2]) / 2);
  // Testing a before b also covers a >= b: every chroma then returns 0 or 1 here, and the division
  // by b - a is never reached.
  if (p <= a) return 0;
  if (p >= b) return 1;
  return (p - a) / (b - a);
}

QsaStatus TsmMixedModelEval(const double* device, icColorSpaceSignature space, double* out,
                            const TsmMixedModel* model) {
  if (!model->polynomial && !model->lutSide) return kQsaBadArgument;
  double poly[3], lut[3], lab[3];
  QsaStatus status = kQsaOk;
  if (model->polynomial)
    status = QsaEvaluatePolynomialModelEx(poly, device[0], device[1], device[2], kQsaSigLab, model->polynomial, true);
  if (status == kQsaOk && model->lutSide) status = LutLab(device, model, lut);
  if (status != kQsaOk) return status;
  // With a single side on, the share is fixed at 1 or 0 and the chroma limits play no part.
  double m = !model->polynomial ? 1
             : !model->lutSide  ? 0
                                : TsmMixedBlendShare(poly, lut, model->lowerChroma, model->upperChroma);
  // The distance is measured from the polynomial colour, as the LUT side knows only the chart.
  // Without a polynomial side there is nothing to fade to, so the LUT side keeps its full share.
  if (m > 0 && model->polynomial && model->reach) {
    double colour[kQsaColorValues] = {poly[0], poly[1], poly[2]}, nearest[kQsaColorValues], d2 = 0;
    status = QsaGamutNearestPoint(model->reach, colour, nullptr, nearest, &d2);
    if (status != kQsaOk) return status;
    m *= TsmChartReachShare(std::sqrt(d2));
  }
  // The array of a side that is off was never filled, so it is replaced by 0 and not merely
  // multiplied by a zero share.
  for (int c = 0; c < 3; ++c) lab[c] = (1 - m) * (model->polynomial ? poly[c] : 0) + m * (model->lutSide ? lut[c] : 0);
  return QsaColorConvertTristimulus(kQsaSigLab, lab, space, out);
}

double TsmChartReachShare(double distance) {
  if (distance >= kTsmChartReach) return 0;
  // A cubic ease with level ends: distance 2 keeps about 0.84 of the share, 4 keeps 0.5 and 6
  // about 0.16.
  const double t = 1 - distance / kTsmChartReach;
  return t * t * (3 - 2 * t);
}

TsmGamutSearch* TsmChartReach(const QsaMeasData* colours) {
  // Converts a copy, so the caller's set keeps its own colour space. The caller frees the returned
  // search; on null the evaluation skips the fade.
  QsaMeasDataPtr lab(QsaMeasDataDuplicate(colours));
  if (!lab || QsaMeasDataConvertWith(lab.get(), kQsaSigLab, nullptr) != kQsaOk) return nullptr;
  return TsmGamutSearchBuild(lab.get());
}

double TsmMultiMatrixColourWeight(double q, bool individual) {
  // The weight is 1 at the centre and 0.5 at a distance of 10, where q is 100. It never reaches 0,
  // so every colour model has some influence everywhere.
  const double w = 100 / (q * q + 100);
  return individual ? 2 * w : w;
}

double TsmMultiMatrixGlobalWeight(double lightness, double weightsBefore) {
  // Small by design of the formula: 0.02 at L* 0 with no weight before it, and about 0.0018 once
  // the colour models have summed to 0.1. The global model therefore counts mainly where all
  // centres are far away.
  return 0.02 / (lightness + 1) / (1000 * weightsBefore * weightsBefore + 1);
}

QsaStatus TsmMultiMatrixSetup(TsmMixedModel* model, TsmSession* session, bool restrictGamut, QsaMeasData* gamut) {
  QsaMeasData* optimise = ReadColourList(session, ".DCOptimizeColorsTC");
  QsaMeasData* individual = ReadColourList(session, ".DCIndividualColorsTC");
  std::vector<double> centres;
  QsaStatus status = kQsaOk;
  if (optimise) status = AppendCentres(optimise, &centres);
  else
    for (const auto& c : kDefaultCentres) centres.insert(centres.end(), c, c + 3);
  // Counted before the individual colours are appended. The evaluation uses this index as the
  // border beyond which weights are doubled.
  model->optimisationCount = static_cast<int16_t>(centres.size() / 3);
  if (status == kQsaOk) status = AppendCentres(individual, &centres);
  QsaMeasDataFree(optimise);
  QsaMeasDataFree(individual);
  if (status != kQsaOk) return status;
  // One more than the centres, for the global model, which has none.
  model->modelCount = static_cast<int16_t>(centres.size() / 3 + 1);
  model->centres = new (std::nothrow) double[centres.size()];
  // Value-initialised to null, so TsmMultiMatrixFree can walk the whole array after a fit that
  // stopped partway. On an error return, what was allocated stays in the model for that call to
  // release.
  model->models = new (std::nothrow) QsaPolynomialModel*[size_t(model->modelCount)]();
  if (!model->centres || !model->models) return kQsaOutOfMemory;
  std::copy(centres.begin(), centres.end(), model->centres);
  // The compressor stays null in this case, and the evaluation then skips the gamut step.
  if (!restrictGamut) return kQsaOk;
  status = QsaGamutCompressorCreate(&model->compressor);
  return status == kQsaOk ? QsaGamutCompressorSetupSimple(model->compressor, 0, 0, gamut, kQsaSigLab) : status;
}

QsaStatus TsmMultiMatrixFit(TsmMixedModel* model, TsmSession* session, QsaMeasData* colours, double start,
                            double end, bool camera) {
  QsaPolynomialModelOptions options;
  options.curves = TsmModelCurveMethod(camera);
  TsmHoldAtStatedWhite(session, &options);
  std::unique_ptr<QsaChannelCurveRec> curves;
  TsmModelChart chart;
  QsaStatus status = chart.Take(session, session->deviceWorkingSet, colours);
  // Curves are fitted once for all models, and only when none are shared from the polynomial side.
  if (status == kQsaOk && !model->colourCurves)
    status = TsmFitModelCurves(session, chart.device(), chart.colours(), options.curves, &curves);
  // Only a pointer is handed over here, so the local curves must outlive the loop below.
  options.given = model->colourCurves ? model->colourCurves : curves.get();
  const int count = model->modelCount;
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    // The last model gets no centre, which makes it the global one.
    const double* centre = i < count - 1 ? model->centres + 3 * i : nullptr;
    status = QsaCreatePolynomialModel(chart.device(), chart.colours(), &model->models[i], options, centre);
    // Progress is spread over the models: with seven of them, a start of 0 and an end of 0.15, the
    // fourth reports 0.075. The max avoids a division by zero when the global model is alone.
    const double at = start + (end - start) * i / std::max(1, count - 1);
    if (status == kQsaOk) status = TsmInputModelProgress(session->handle, static_cast<int>(at * 65535));
  }
  return status;
}

QsaStatus TsmMultiMatrixEval(double* lab, const double* device, const TsmMixedModel* model) {
  double weights = 0, sum[3] = {0, 0, 0};
  for (int i = 0; i < model->modelCount; ++i) {
    double l[3];
    QsaStatus status =
        QsaEvaluatePolynomialModelEx(l, device[0], device[1], device[2], kQsaSigLab, model->models[i], true);
    if (status != kQsaOk) return status;
    double w;
    if (i < model->modelCount - 1) {
      const double* c = model->centres + 3 * i;
      // Each model is weighted by how close its own result, not a common estimate, comes to its
      // centre.
      const double q = (l[0] - c[0]) * (l[0] - c[0]) + (l[1] - c[1]) * (l[1] - c[1]) + (l[2] - c[2]) * (l[2] - c[2]);
      w = TsmMultiMatrixColourWeight(q, i >= model->optimisationCount);
    } else {
      // Needs the sum of all colour weights, so the global model must remain last in the array.
      w = TsmMultiMatrixGlobalWeight(l[0], weights);
    }
    for (int c = 0; c < 3; ++c) sum[c] += w * l[c];
    weights += w;
  }
  if (weights != 0)
    for (int c = 0; c < 3; ++c) lab[c] = sum[c] / weights;
  return model->compressor ? HoldInGamut(model->compressor, lab) : QsaStatus(kQsaOk);
}

QsaStatus TsmMultiMatrixFree(TsmMixedModel* model) {
  // Also accepts a model whose setup never ran, where the arrays are still null.
  for (int i = 0; model->models && i < model->modelCount; ++i) QsaFreePolynomialModel(model->models[i]);
  delete[] model->models;
  delete[] model->centres;
  QsaGamutCompressorFree(model->compressor);
  model->models = nullptr;
  model->centres = nullptr;
  model->compressor = nullptr;
  model->modelCount = 0;
  return kQsaOk;
}

QsaStatus TsmInputLutsMixed(TsmSession* session, const TsmInputOptions& options) {
  // Zero-initialised because MixedPass frees model.polynomial before its first fit and tests the
  // other pointers for null.
  TsmMixedModel model{};
  model.lowerChroma = TsmGetOptionDouble(session, ".a", 5);
  model.upperChroma = TsmGetOptionDouble(session, ".b", 25);
  MixedSettings s{options.camera ? 0.4 : 0, TsmInputNeighbours(session), TsmCopyPerceptualToColorimetric(session),
                  TsmGetOptionInteger(session, ".NoAdjustWhitePoint", 0) != 0 ? 1 : 3};
  if (options.exact) {
    // Moves the upper limit down by half the blend width: 5 and 25 become 5 and 15, so the LUT
    // side takes over at lower chroma. The inverse model also gets a quarter of the smoothing and
    // half as many neighbours again, rounded down.
    model.upperChroma -= std::abs(model.lowerChroma - model.upperChroma) / 2;
    s.smoothing *= 0.25;
    s.neighbours = static_cast<int>(s.neighbours * 1.5);
  }
  // One buffer serves both passes; each writes its table to the profile before the next refills
  // it.
  std::vector<uint16_t> table;
  model.inverse = QsaNewInverseModel();
  QsaStatus status = model.inverse ? TsmAllocateInputTable(session, &table) : QsaStatus(kQsaOutOfMemory);
  if (status == kQsaOk) status = MixedPass(session, options, s, 0, &model, table);
  // With copy set, A2B1 is a link to the perceptual table and the second pass is skipped.
  if (status == kQsaOk && s.copy) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B1"));
  else if (status == kQsaOk) status = MixedPass(session, options, s, 1, &model, table);
  // Freed here and not per pass, because both passes build into the same inverse model object.
  QsaFreeInverseModel(model.inverse);
  QsaFreePolynomialModel(model.polynomial);
  return status;
}
