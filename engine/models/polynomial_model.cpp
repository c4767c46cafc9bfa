/*
 * Models an RGB device as a short series of basis functions of curve-corrected channels, giving
 * XYZ. Curves are set first, then the fit finds the coefficients, and evaluation repeats the same
 * preparation before summing the series and converting the result. During a fit the model borrows
 * the two data sets so that the sampling and weighting callbacks can reach them, and it drops them
 * afterwards; those callbacks are therefore of use only inside a fit. Further functions derive
 * primaries and 3 by 3 matrices from a temporary model.
 */
#include "engine/models/polynomial_model.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/models/color_difference.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/numerics/least_squares.h"
#include "framework/core/memory.h"

namespace {

// Device values are divided by this, so the curves see 0 to 1; it also defines full drive in
// QsaCreatePolynomialModel.
constexpr double kDeviceScale[3] = {255, 255, 255};

QsaPolynomialModel* Model(void* context) { return static_cast<QsaPolynomialModel*>(context); }

// Patch i of the model's CIE set in space.
QsaStatus MeasuredColour(const QsaPolynomialModel* model, int sample, icColorSpaceSignature space, double* out) {
  // The set is attached only while a fit runs, so outside one this fails.
  if (!model->cieSet) return kQsaBadArgument;
  double patch[kQsaColorValues];
  const QsaStatus status = QsaMeasDataGetPatch(model->cieSet, sample, patch);
  if (status != kQsaOk) return status;
  return QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(model->cieSet), patch, space, out);
}

// True when the patch lies beyond the device set's white in a channel.
bool BeyondDeviceWhite(QsaPolynomialModel* model, int sample) {
  double white[kQsaColorValues], device[kQsaColorValues];
  // If the white or the patch cannot be read the answer is false, and the sample keeps its weight.
  if (QsaMeasDataGetCornerPatch(model->deviceSet, kQsaCornerWhite, white) != kQsaOk) return false;
  if (QsaMeasDataGetPatch(model->deviceSet, sample, device) != kQsaOk) return false;
  return device[0] > white[0] || device[1] > white[1] || device[2] > white[2];
}

// Brings XYZ into the box from 0 to 1.5 times white by moving it straight towards the box centre
// w, so all channels move in proportion. With a white of 1, a value of 1.8 gives m = 0.4 and lands
// at 1.8/1.4 + 0.75 * 0.4/1.4 = 1.5, exactly on the limit.
void DampTowardsWhite(double* xyz) {
  double w[3], m = -kQsaInfinite;
  for (int c = 0; c < 3; ++c) {
    w[c] = 0.75 * QsaD50White[c];
    // m is the largest overshoot of any channel below 0 or above the upper limit, in units of w.
    m = std::max({m, -xyz[c] / w[c], (xyz[c] - 1.5 * QsaD50White[c]) / w[c]});
  }
  // Colours inside the box stay unchanged, and the shift starts from 0 at its edge, so there is no
  // jump.
  if (m <= 0) return;
  for (int c = 0; c < 3; ++c) xyz[c] = xyz[c] / (m + 1) + (1 - 1 / (m + 1)) * w[c];
}

// The model's inputs divided, channel by channel, by those of the white
// it is held at: the rows' sums, which the fit holds at the D50 white, are
// then what that white gives.
struct HeldInput {
  QsaPolynomialModel* model;
  // Prepared, not raw, values; a fit goes ahead with them only when all three are positive, since
  // they are divisors.
  double white[3];
};

// The white itself becomes 1, 1, 1, so a constraint on the sum of a coefficient row is a
// constraint on the colour predicted for the white.
QsaStatus HeldSampleInput(int sample, double* out, void* context) {
  const auto* held = static_cast<const HeldInput*>(context);
  const QsaStatus status = QsaPolynomialModelSampleInput(sample, out, held->model);
  for (int c = 0; c < 3; ++c) out[c] /= held->white[c];
  return status;
}

// The held inputs of the white's device values, or false when there is no
// white to hold other than full drive (or the curves take it to 0).
bool HoldAtWhite(QsaPolynomialModel* model, const double* whiteDrive, HeldInput* held, QsaStatus* status) {
  held->model = model;
  // Dividing the inputs can be undone in the coefficients only when each term is one plain
  // channel, hence the test for exactly three terms from table entry 1.
  if (!whiteDrive || model->termCount != 3 || model->terms[0] != QsaBasisTable3[1]) return false;
  *status = QsaPolynomialModelPrepareInput(model, whiteDrive, held->white);
  // A false return has two meanings: with status still good there is nothing to hold, otherwise
  // the caller must stop.
  if (*status == kQsaOk && !(held->white[0] > 0 && held->white[1] > 0 && held->white[2] > 0))
    *status = kQsaSingularMatrix;
  return *status == kQsaOk;
}

// Runs the fit and, if it fails, retries with the last three terms removed while more than 6
// remain: 10 terms fall to 7, but a failure at 7 leaves 4 and ends with the error. The term count
// may thus be smaller afterwards, even on failure.
QsaStatus FitWithWeights(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel* model,
                         QsaFitWeightCallback weight, const double* sum, const double* reference,
                         const double* whiteDrive = nullptr) {
  if (!deviceSet || !cieSet || !model) return kQsaBadArgument;
  const int count = QsaMeasDataGetCount(deviceSet);
  if (count != QsaMeasDataGetCount(cieSet)) return kQsaMissingData;
  QsaStatus status = kQsaOk;
  HeldInput held{};
  const bool atWhite = sum && HoldAtWhite(model, whiteDrive, &held, &status);
  if (status != kQsaOk) return status;
  // The callbacks receive only the model, so the sets travel through it.
  model->deviceSet = deviceSet;
  model->cieSet = cieSet;
  double residual = 0;
  do {
    status = QsaFitBasisFunctions(count, 3, atWhite ? HeldSampleInput : QsaPolynomialModelSampleInput,
                                  atWhite ? static_cast<void*>(&held) : model, 3, QsaPolynomialModelSampleTarget,
                                  model, weight, model, model->termCount, model->terms, model->coefficients,
                                  &residual, sum, reference);
    // The fit saw x / white, so dividing the coefficient by the same white makes it apply to plain
    // x: 0.45 at a white of 0.9 becomes 0.5. Rows have three terms, so i % 3 is the channel.
    for (int i = 0; atWhite && status == kQsaOk && i < 9; ++i) model->coefficients[i] /= held.white[i % 3];
    if (status == kQsaOk) break;
    model->termCount = static_cast<int16_t>(std::max(0, model->termCount - 3));
  } while (model->termCount > 6);
  // Cleared on success and failure alike, so the model keeps no pointer to sets it does not own.
  model->deviceSet = model->cieSet = nullptr;
  return status;
}

// A model can come back together with a failing status, so the caller frees the result in either
// case.
QsaPolynomialModel* ModelWithGammaCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, int first, int last,
                                         QsaStatus* status) {
  QsaPolynomialModel* model = QsaNewPolynomialModel(static_cast<int16_t>(first), static_cast<int16_t>(last));
  *status = model ? QsaSetPolynomialModelGammaCurves(deviceSet, cieSet, model) : QsaStatus{kQsaOutOfMemory};
  return model;
}

}  // namespace

// Runs from 0 at v = 0 to 1 at v = 1, with about 0.45 at 0.18. The straight line for v up to 0
// keeps the function defined and rising where the logarithm would fail.
double QsaLogLightness(double v) { return v > 0 ? std::log(1 + 12 * v) / std::log(13.0) : 10 * v; }

// Takes the inclusive range first to last of the term table, each end clamped to the table. Null
// means an empty range or no memory. The coefficients start at 0, so an unfitted model predicts 0.
QsaPolynomialModel* QsaNewPolynomialModel(int16_t first, int16_t last) {
  const int lo = std::clamp<int>(first, 0, kQsaPolynomialMaxTerms - 1);
  const int hi = std::clamp<int>(last, 0, kQsaPolynomialMaxTerms - 1);
  if (hi < lo) return nullptr;
  void* block = QsaAllocMemory(sizeof(QsaPolynomialModel));
  if (!block) return nullptr;
  auto* model = new (block) QsaPolynomialModel{};
  QsaResetChannelCurves(&model->curves);
  model->termCount = static_cast<int16_t>(hi - lo + 1);
  for (int k = lo; k <= hi; ++k) model->terms[k - lo] = QsaBasisTable3[k];
  return model;
}

void QsaFreePolynomialModel(QsaPolynomialModel* model) {
  if (model) QsaFreeMemory(model);
}

// Fitting and evaluation share this step, so coefficients are valid only for the curves they were
// fitted with; changing the curves calls for a new fit.
QsaStatus QsaPolynomialModelPrepareInput(const QsaPolynomialModel* model, const double* device, double* prepared) {
  double normalised[kQsaColorValues] = {};
  QsaVectorDiv(3, device, kDeviceScale, normalised);
  return QsaColorApplyChannelCurves(&model->curves, kQsaSigNormalized3, normalised, prepared);
}

QsaStatus QsaPolynomialModelSampleInput(int sample, double* out, void* context) {
  QsaPolynomialModel* model = Model(context);
  if (!model->deviceSet) return kQsaBadArgument;
  double patch[kQsaColorValues];
  const QsaStatus status = QsaMeasDataGetPatch(model->deviceSet, sample, patch);
  return status != kQsaOk ? status : QsaPolynomialModelPrepareInput(model, patch, out);
}

QsaStatus QsaPolynomialModelSampleTarget(int sample, double* out, void* context) {
  return MeasuredColour(Model(context), sample, kQsaSigXYZ, out);
}

// Weighs a sample by the slope of QsaLogLightness at its measured value, taken as a difference
// over 0.01, so that dark errors count more: about 4.4 at 0 against 0.36 at 1. An unreadable
// measurement gets 1.
double QsaPolynomialModelLightnessWeight(int sample, int output, const double*, const double*, void* context) {
  QsaPolynomialModel* model = Model(context);
  double weight = 1, xyz[3];
  if (MeasuredColour(model, sample, kQsaSigXYZ, xyz) != kQsaOk) return weight;
  const double v = xyz[output];
  weight = 100 * (QsaLogLightness(v + 0.01) - QsaLogLightness(v));
  // Samples beyond the device white get 0 and so do not pull the fit.
  return model->deviceSet && BeyondDeviceWhite(model, sample) ? 0 : weight;
}

// Favours neutrals: a grey keeps its lightness weight while a colour of chroma 49 gets a fiftieth
// of it.
double QsaPolynomialModelChromaWeight(int sample, int output, const double* input, const double* target,
                                      void* context) {
  const double weight = QsaPolynomialModelLightnessWeight(sample, output, input, target, context);
  double lab[3];
  if (MeasuredColour(Model(context), sample, kQsaSigLab, lab) != kQsaOk) return weight;
  return weight / (std::hypot(lab[1], lab[2]) + 1);
}

// Takes its third argument as a Lab colour and favours samples near it: at distance 3 the weight
// is a tenth. Without a reference the lightness weight stands alone.
double QsaPolynomialModelReferenceWeight(int sample, int output, const double* reference, const double* target,
                                         void* context) {
  const double weight = QsaPolynomialModelLightnessWeight(sample, output, reference, target, context);
  double lab[3];
  if (!reference || MeasuredColour(Model(context), sample, kQsaSigLab, lab) != kQsaOk) return weight;
  return weight / (QsaSquaredDistance3(lab, reference) + 1);
}

QsaStatus QsaFitPolynomialModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel* model,
                                bool weighted, const double* reference, const double* whiteDrive, bool held) {
  // Even without the extra weighting, lightness still weighs the samples, and the reference, white
  // and hold arguments have no effect.
  if (!weighted) return FitWithWeights(deviceSet, cieSet, model, QsaPolynomialModelLightnessWeight, nullptr, nullptr);
  const QsaFitWeightCallback weight = reference ? QsaPolynomialModelReferenceWeight : QsaPolynomialModelChromaWeight;
  // Holding makes each coefficient row sum to the D50 white value, the model's colour for inputs
  // of 1, 1, 1.
  return FitWithWeights(deviceSet, cieSet, model, weight, held ? QsaD50White : nullptr, reference, whiteDrive);
}

QsaStatus QsaFitPolynomialModelUnweighted(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel* model) {
  return FitWithWeights(deviceSet, cieSet, model, nullptr, nullptr, nullptr);
}

void QsaDampPolynomialModelXYZ(double* xyz) { DampTowardsWhite(xyz); }

QsaStatus QsaEvaluatePolynomialModelEx(double* out, double r, double g, double b, icColorSpaceSignature space,
                                       const QsaPolynomialModel* model, bool damp) {
  const double device[3] = {r, g, b};
  double prepared[kQsaColorValues], xyz[kQsaColorValues] = {};
  QsaStatus status = QsaPolynomialModelPrepareInput(model, device, prepared);
  if (status != kQsaOk) return status;
  QsaEvaluateBasisSeries(model->termCount, model->terms, model->coefficients, prepared, 3, xyz);
  // Damping comes before the conversion because its limits are in XYZ.
  if (damp) DampTowardsWhite(xyz);
  return QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, out);
}

QsaStatus QsaEvaluatePolynomialModel(double r, double g, double b, icColorSpaceSignature space, double* out,
                                     const QsaPolynomialModel* model) {
  return QsaEvaluatePolynomialModelEx(out, r, g, b, space, model, false);
}

// Stops before the series, so out holds the curve-corrected channels; the space argument is
// ignored.
QsaStatus QsaLinearizePolynomialModelInput(double r, double g, double b, icColorSpaceSignature, double* out,
                                           const QsaPolynomialModel* model) {
  const double device[3] = {r, g, b};
  return QsaPolynomialModelPrepareInput(model, device, out);
}

QsaStatus QsaPolynomialModelForward(icColorSpaceSignature, const double* values, icColorSpaceSignature space,
                                    double* out, void* model) {
  return QsaEvaluatePolynomialModelEx(out, values[0], values[1], values[2], space, Model(model), false);
}

QsaStatus QsaPolynomialModelForwardDamped(icColorSpaceSignature, const double* values, icColorSpaceSignature space,
                                          double* out, void* model) {
  return QsaEvaluatePolynomialModelEx(out, values[0], values[1], values[2], space, Model(model), true);
}

// The curves are replaced only after the gamma estimate succeeds.
QsaStatus QsaSetPolynomialModelGammaCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel* model) {
  double gammas[kQsaColorValues] = {1, 1, 1};
  const QsaStatus status = QsaEstimateChannelGammas(deviceSet, cieSet, gammas, QsaPolynomialDefaultXYZToRGB, true);
  if (status != kQsaOk) return status;
  return QsaSetGammaChannelCurves(&model->curves, 3, gammas, 0.01);
}

QsaStatus QsaCreatePolynomialModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPolynomialModel** out,
                                   const QsaPolynomialModelOptions& options, const double* reference) {
  // Cleared first, so the caller sees null after any failure.
  if (out) *out = nullptr;
  if (!out) return kQsaBadArgument;
  // The constant is table entry 0, giving four terms instead of three; HoldAtWhite then declines
  // to rescale the inputs.
  QsaPolynomialModel* model = QsaNewPolynomialModel(options.constantTerm ? 0 : 1, 3);
  if (!model) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  // Given curves take precedence over estimated gammas, and those over the full curve fit.
  if (options.given)
    model->curves = *options.given;
  else if (options.estimateGammas)
    status = QsaSetPolynomialModelGammaCurves(deviceSet, cieSet, model);
  else
    status = QsaFitChannelCurves(&model->curves, deviceSet, cieSet, 1.0, options.curves, nullptr);
  const double* w = options.whiteDrive;
  // Full drive is passed on as null: the row sums then apply to undivided inputs.
  const bool fullDrive = w[0] == kDeviceScale[0] && w[1] == kDeviceScale[1] && w[2] == kDeviceScale[2];
  if (status == kQsaOk)
    status = QsaFitPolynomialModel(deviceSet, cieSet, model, options.curves.smooth != 0, reference,
                                   fullDrive ? nullptr : w, options.holdWhite);
  if (status != kQsaOk) {
    QsaFreePolynomialModel(model);
    return status;
  }
  *out = model;
  return kQsaOk;
}

// Drives one channel fully with the others at 0, and stops at the first failure, leaving the later
// outputs untouched.
QsaStatus QsaPolynomialModelPrimaries(const QsaPolynomialModel* model, double* red, double* green, double* blue) {
  QsaStatus status = QsaEvaluatePolynomialModel(255, 0, 0, kQsaSigXYZ, red, model);
  if (status == kQsaOk) status = QsaEvaluatePolynomialModel(0, 255, 0, kQsaSigXYZ, green, model);
  if (status == kQsaOk) status = QsaEvaluatePolynomialModel(0, 0, 255, kQsaSigXYZ, blue, model);
  return status;
}

QsaStatus QsaFitPrimariesModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* red, double* green,
                               double* blue) {
  QsaStatus status;
  // A null model comes with an out-of-memory status, so the following steps are skipped and the
  // free below accepts it.
  QsaPolynomialModel* model = ModelWithGammaCurves(deviceSet, cieSet, 0, 6, &status);
  if (status == kQsaOk) status = QsaFitPolynomialModel(deviceSet, cieSet, model, false, nullptr);
  if (status == kQsaOk) status = QsaPolynomialModelPrimaries(model, red, green, blue);
  QsaFreePolynomialModel(model);
  return status;
}

// Both outputs are optional. The matrix is written before the inversion, so it is filled even when
// the inversion fails.
QsaStatus QsaPrimariesMatrixFromData(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* matrix, double* inverse) {
  double m[9];
  QsaStatus status = QsaFitPrimariesModel(deviceSet, cieSet, m, m + 3, m + 6);
  if (status != kQsaOk) return status;
  // The primaries are XYZ for a drive of 255; after scaling and transposing they are columns, and
  // the matrix takes device values from 0 to 255 to XYZ.
  QsaVectorScale(9, m, 1.0 / 255, m);
  QsaMatrixTranspose(3, m);
  if (matrix) QsaVectorCopy(9, m, matrix);
  return inverse ? QsaMatrix3Invert(m, inverse) : QsaStatus{kQsaOk};
}

QsaStatus QsaFitDeviceMatrix(QsaMeasData* deviceSet, QsaMeasData* cieSet, const double* gammas, bool normaliseRows,
                             int16_t pointCount, const double* points, double* matrix) {
  // Without gammas the remaining options are ignored, and the matrix applies to 0 to 255 values,
  // not to curve-corrected ones from 0 to 1.
  if (!gammas) return QsaPrimariesMatrixFromData(deviceSet, cieSet, matrix, nullptr);
  QsaPolynomialModel* model = QsaNewPolynomialModel(1, 3);
  if (!model) return kQsaOutOfMemory;
  // Sampled points win over the gammas, which must still be given to reach this branch.
  QsaStatus status = pointCount > 0 && points ? QsaSetSampledChannelCurves(&model->curves, pointCount, points)
                                              : QsaSetGammaChannelCurves(&model->curves, 3, gammas, 0.0);
  if (status == kQsaOk) status = QsaFitPolynomialModelUnweighted(deviceSet, cieSet, model);
  if (status == kQsaOk) {
    for (int row = 0; row < 3; ++row) {
      double* r = matrix + 3 * row;
      // Each row is divided by its white component, so a row that reproduces D50 at full input
      // sums to 1.
      QsaVectorScale(3, model->coefficients + 3 * row, 1 / QsaD50White[row], r);
      // Forces that sum: 0.4, 0.3, 0.2 becomes about 0.444, 0.333, 0.222, keeping the channel
      // proportions.
      if (normaliseRows) QsaVectorScale(3, r, 1 / QsaVectorSum(3, r), r);
    }
  }
  QsaFreePolynomialModel(model);
  return status;
}
