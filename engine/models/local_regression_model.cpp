/*
 * Predicts colour from device values by passing them through channel curves and blending
 * basis-function fits according to distance. A build empties the layer list, sets the curves,
 * linearises working copies of the sets and fits a global layer, then repeatedly finds the worst
 * predicted patch and fits a local layer around it. Fitting acts on the last layer of the list, so
 * a layer is added before it is fitted. The list's blendWeights array is scratch for one point:
 * QsaRegressionBlendWeights fills it and QsaEvaluateRegressionLayers reads it next, so one model
 * cannot serve two threads at once.
 */
#include "engine/models/local_regression_model.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/models/channel_curve_fitting.h"
#include "engine/models/channel_curve_setup.h"
#include "framework/core/memory.h"

namespace {

// Layers with a blend weight at or below this are not evaluated, which saves a series evaluation
// for each layer far from the point.
constexpr double kSkipWeight = 1.2e-6;
// Makes a layer's influence fall off faster than its fitting weight: where the fit still counts a
// patch at 0.01, the blend gives 0.01^1.1, about 0.006.
constexpr double kBlendNarrowing = 1.1;
// Compared with QsaGreyWeightedDifference, which is a squared difference: 1 means a dE of 1
// between strong colours but only about 0.41 where the grey factor is 6.
constexpr double kEnoughDifference = 1.0;

// Room for at least one item is requested, so a count of 0 still yields a block and null means
// only that memory ran out. The blocks are released without running destructors, so T must not
// need one.
template <typename T>
T* AllocZeroed(int count) {
  void* block = QsaAllocMemory(sizeof(T) * (count > 0 ? count : 1));
  if (!block) return nullptr;
  T* items = static_cast<T*>(block);
  for (int i = 0; i < count; ++i) new (&items[i]) T{};
  return items;
}

// Resetting the struct clears the counts and capacities along with the pointers, so the list can
// be released again or refilled. It also serves a list whose allocation succeeded only in part;
// the list struct itself stays allocated.
void FreeListArrays(QsaRegressionLayerList* list) {
  for (void* block : {static_cast<void*>(list->layerArray), static_cast<void*>(list->termPool),
                      static_cast<void*>(list->coefficientPool), static_cast<void*>(list->blendWeights)})
    if (block) QsaFreeMemory(block);
  *list = QsaRegressionLayerList{};
}

// The saturating terms of percentages: S(v) = s(0.01 v), T(v) = t(0.01 v),
// s and t being the colour library's model terms.
double S(double v) {
  const double u = 0.01 * v;
  return QsaTermsSaturating[4](&u);
}
double T(double v) {
  const double u = 0.01 * v;
  return QsaTermsSaturating[7](&u);
}
double S0(const double* p) { return S(p[0]); }
double S1(const double* p) { return S(p[1]); }
double S2(const double* p) { return S(p[2]); }
double S3(const double* p) { return S(p[3]); }
double T0(const double* p) { return T(p[0]); }
double T1(const double* p) { return T(p[1]); }
double T2(const double* p) { return T(p[2]); }
double T3(const double* p) { return T(p[3]); }
// The inks are added before scaling, so two inks at 100 give the term an argument of 2, not 1.
double S01(const double* p) { return S(p[0] + p[1]); }
double S02(const double* p) { return S(p[0] + p[2]); }
double S12(const double* p) { return S(p[1] + p[2]); }

const QsaBasisFunction kRgbGlobalTerms[] = {QsaBasisSignedSquareX, QsaBasisSignedSquareY, QsaBasisSignedSquareZ};
// The colour library's term table is constant-initialised, so these tables
// may copy from it.
const QsaBasisFunction One = QsaTermsSaturating[0], X0 = QsaTermsSaturating[1], X1 = QsaTermsSaturating[2],
                       X2 = QsaTermsSaturating[3];
// The smooth choice leaves out the plain linear terms, so a local layer has 4 coefficients per
// output instead of 7.
const QsaBasisFunction kRgbSmoothTerms[] = {One, QsaBasisSignedSquareX, QsaBasisSignedSquareY, QsaBasisSignedSquareZ};
const QsaBasisFunction kRgbLocalTerms[] = {One, X0, X1, X2, QsaBasisSignedSquareX, QsaBasisSignedSquareY,
                                           QsaBasisSignedSquareZ};
// The multilinear basis first (the local layers use those 16 terms).
const QsaBasisFunction kCmykTerms[] = {
    One,          X0,          X1,          X2,          QsaBasisW,   QsaBasisXY,  QsaBasisXZ,
    QsaBasisYZ,   QsaBasisXW,  QsaBasisYW,  QsaBasisZW,  QsaBasisXYZ, QsaBasisXYW, QsaBasisXZW,
    QsaBasisYZW,  QsaBasisXYZW, S0,         S1,          S2,          S3,          T0,
    T1,           T2,          T3,          S01,         S02,         S12};
// Must equal the length of kCmykTerms; the local count below selects a prefix of the same table,
// so the order of its first 16 entries matters.
constexpr int kCmykGlobalCount = 27;
constexpr int kCmykLocalCount = 16;

QsaLocalRegressionModel* RegressionModelOf(void* model) { return static_cast<QsaLocalRegressionModel*>(model); }

// Needs a count of at least 1; callers check this or have just added a layer.
QsaRegressionLayer* LastLayer(QsaRegressionLayerList* list) { return &list->layerArray[list->count - 1]; }

}  // namespace

// The layer list is a block of its own, hence the second release in QsaFreeLocalRegressionModel.
// The new list has capacity 0 and takes no layer until QsaInitRegressionLayerList sizes it.
QsaLocalRegressionModel* QsaNewLocalRegressionModel() {
  auto* model = AllocZeroed<QsaLocalRegressionModel>(1);
  if (!model) return nullptr;
  model->layers = AllocZeroed<QsaRegressionLayerList>(1);
  if (!model->layers) {
    QsaFreeMemory(model);
    return nullptr;
  }
  QsaResetChannelCurves(&model->curves);
  return model;
}

void QsaFreeLocalRegressionModel(QsaLocalRegressionModel* model) {
  if (!model) return;
  if (model->layers) {
    FreeListArrays(model->layers);
    QsaFreeMemory(model->layers);
  }
  QsaFreeMemory(model);
}

// Sizes the pools for the worst case of every layer using maxTermsPerLayer: 5 layers of 27 terms
// and 3 outputs take 135 terms and 405 coefficients. Arguments are checked before the old arrays
// go, so a rejected call leaves the list unchanged, while running out of memory leaves it empty.
QsaStatus QsaInitRegressionLayerList(QsaRegressionLayerList* list, int inDims, int outDims, int capacity,
                                     int maxTermsPerLayer) {
  if (!list) return kQsaOk;
  if (inDims > kQsaLayerCentreValues || capacity < 0 || maxTermsPerLayer < 0) return kQsaBadArgument;
  FreeListArrays(list);
  list->inDims = inDims;
  list->outDims = outDims;
  list->capacity = capacity;
  list->termCapacity = capacity * maxTermsPerLayer;
  list->coefficientCapacity = outDims * list->termCapacity;
  list->layerArray = AllocZeroed<QsaRegressionLayer>(capacity);
  list->termPool = AllocZeroed<QsaBasisFunction>(list->termCapacity);
  list->coefficientPool = AllocZeroed<double>(list->coefficientCapacity);
  list->blendWeights = AllocZeroed<double>(capacity);
  if (!list->layerArray || !list->termPool || !list->coefficientPool || !list->blendWeights) {
    FreeListArrays(list);
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

// Hands the layer the next unused slice of each pool, so layers may have different term counts. A
// fresh layer has width 0, which the blend reads as full weight everywhere and which cancels all
// earlier layers; fit it before evaluating the list.
QsaStatus QsaAddRegressionLayer(int termCount, const QsaBasisFunction* terms, QsaRegressionLayerList* list) {
  if (!list || !terms) return kQsaBadArgument;
  // The term check also covers the coefficients, because their pool holds outDims values for each
  // place in the term pool.
  if (list->count >= list->capacity || list->termsUsed + termCount > list->termCapacity) return kQsaListFull;
  QsaRegressionLayer& layer = list->layerArray[list->count];
  layer = QsaRegressionLayer{};
  layer.termCount = termCount;
  layer.terms = list->termPool + list->termsUsed;
  layer.coefficients = list->coefficientPool + list->coefficientsUsed;
  for (int k = 0; k < termCount; ++k) layer.terms[k] = terms[k];
  list->termsUsed += termCount;
  list->coefficientsUsed += list->outDims * termCount;
  ++list->count;
  return kQsaOk;
}

// Called back during a fit with the list as context, and weighs a sample for the last layer only.
// With width ln(100)/255^2, a sample 255 away from the centre counts 0.01 and one at the centre
// counts 1.
double QsaRegressionLayerWeight(int, int, const double* input, const double*, void* context) {
  auto* list = static_cast<QsaRegressionLayerList*>(context);
  const QsaRegressionLayer* layer = LastLayer(list);
  if (layer->width == 0) return 1;
  const double d = QsaVectorDistance(list->inDims, input, layer->centre);
  return std::exp(-layer->width * d * d);
}

// May be called repeatedly on the same layer: each call overwrites its centre, width and
// coefficients. A null centre makes the fit global, whatever width is passed.
QsaStatus QsaFitLastRegressionLayer(const double* centre, double width, int count, QsaFitInputCallback input,
                                    void* inputSet, QsaFitTargetCallback target, void* targetSet,
                                    QsaRegressionLayerList* list) {
  if (!list || list->count == 0) return kQsaBadArgument;
  QsaRegressionLayer* layer = LastLayer(list);
  // Centre and width are stored before the fit starts because QsaRegressionLayerWeight reads them
  // from the list.
  for (int c = 0; c < list->inDims; ++c) layer->centre[c] = centre ? centre[c] : 0;
  layer->width = centre ? width : 0;
  return QsaFitBasisFunctions(count, list->inDims, input, inputSet, list->outDims, target, targetSet,
                              QsaRegressionLayerWeight, list, layer->termCount, layer->terms, layer->coefficients,
                              nullptr, nullptr, nullptr);
}

// The patch goes through a full-size buffer, so out needs room for three values only and is left
// alone when the read fails.
QsaStatus QsaSampleValues3(int sample, double* out, void* set) {
  double patch[kQsaColorValues];
  const QsaStatus status = QsaMeasDataGetPatch(static_cast<QsaMeasData*>(set), sample, patch);
  if (status == kQsaOk) QsaVectorCopy(3, patch, out);
  return status;
}

QsaStatus QsaSampleValues4(int sample, double* out, void* set) {
  double patch[kQsaColorValues];
  const QsaStatus status = QsaMeasDataGetPatch(static_cast<QsaMeasData*>(set), sample, patch);
  if (status == kQsaOk) QsaVectorCopy(4, patch, out);
  return status;
}

// Starts from each layer's Gaussian and lets every later layer take its share from all earlier
// ones. With Gaussians 1, 0.5 and 0.2 the weights become 0.4, 0.4 and 0.2; they sum to 1, so the
// result is a true average of the layers. The point x must be curve-linearised, as the centres
// are.
void QsaRegressionBlendWeights(QsaRegressionLayerList* list, const double* x) {
  double* w = list->blendWeights;
  for (int i = 0; i < list->count; ++i) {
    const QsaRegressionLayer& layer = list->layerArray[i];
    const double d = QsaVectorDistance(list->inDims, x, layer.centre);
    w[i] = std::exp(-kBlendNarrowing * layer.width * d * d);
  }
  // The first layer is the fallback far from all centres; the weights sum to 1 only because it
  // starts at exactly 1.
  if (list->count > 0) w[0] = 1;
  // Rising i matters: w[i] is still its plain Gaussian when it is used here, since only later
  // layers reduce it.
  for (int i = 1; i < list->count; ++i)
    for (int j = 0; j < i; ++j) w[j] *= 1 - w[i];
}

// Uses whatever weights the last QsaRegressionBlendWeights call left, so that call must have been
// made for the same x. An empty list gives zeros, and a failing layer leaves a partial sum in out.
QsaStatus QsaEvaluateRegressionLayers(QsaRegressionLayerList* list, const double* x, double* out) {
  QsaVectorFill(list->outDims, out, 0);
  for (int i = 0; i < list->count; ++i) {
    const double w = list->blendWeights[i];
    if (std::fabs(w) <= kSkipWeight) continue;
    const QsaRegressionLayer& layer = list->layerArray[i];
    double series[kQsaLeastSquaresMax];
    const QsaStatus status =
        QsaEvaluateBasisSeries(layer.termCount, layer.terms, layer.coefficients, x, list->outDims, series);
    if (status != kQsaOk) return status;
    for (int c = 0; c < list->outDims; ++c) out[c] += w * series[c];
  }
  return kQsaOk;
}

// The context is written to, because the blend weights live in the model's list. The caller's out
// receives as many values as space has channels, and nothing on failure.
QsaStatus QsaEvaluateLocalRegressionModel(icColorSpaceSignature source, const double* values,
                                          icColorSpaceSignature space, double* out, void* context) {
  QsaLocalRegressionModel* model = RegressionModelOf(context);
  if (!model || !model->layers) return kQsaBadArgument;
  QsaColorRec device;
  double linear[kQsaColorValues] = {}, predicted[kQsaColorValues] = {};
  QsaStatus status = QsaColorConvert(source, values, model->inputSpace, &device);
  if (status == kQsaOk) status = QsaColorApplyChannelCurves(&model->curves, model->inputSpace, device.value, linear);
  if (status != kQsaOk) return status;
  // The blend is computed from the linearised values, not the device values, because the layers
  // were centred and fitted in that domain.
  QsaRegressionBlendWeights(model->layers, linear);
  status = QsaEvaluateRegressionLayers(model->layers, linear, predicted);
  if (status != kQsaOk) return status;
  QsaColorRec result;
  status = QsaColorConvert(model->outputSpace, predicted, space, &result);
  if (status == kQsaOk) QsaVectorCopy(QsaColorSpaceChannels(space), result.value, out);
  return status;
}

// Patches are read as being in the model's input space without consulting the set's own label, so
// convert the set beforehand if it differs.
QsaStatus QsaApplyLocalRegressionModelToSet(QsaMeasData* set, const QsaLocalRegressionModel* model) {
  double patch[kQsaColorValues], predicted[kQsaColorValues] = {};
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    // A patch that cannot be read is skipped and keeps its values.
    if (QsaMeasDataGetPatch(set, i, patch) != kQsaOk) continue;
    // The cast is needed because evaluation rewrites the list's blend weights.
    QsaEvaluateLocalRegressionModel(model->inputSpace, patch, model->outputSpace, predicted,
                                    const_cast<QsaLocalRegressionModel*>(model));
    QsaMeasDataSetPatch(set, i, predicted);
  }
  QsaMeasDataSetColorSpace(set, model->outputSpace);
  return kQsaOk;
}

// The exponent uses the harmonic mean of the two squared chromas, so one neutral colour is enough
// for the full factor of 6. Two colours of chroma 10 give a mean near 100 and a factor of 1 + 5
// exp(-1), about 2.84. The 0.01 in the divisor avoids 0/0 when both are neutral.
double QsaGreyWeightedDifference(icColorSpaceSignature space, const double* colour1, const double* colour2) {
  double a[3], b[3];
  QsaColorConvertTristimulus(space, colour1, kQsaSigLab, a);
  QsaColorConvertTristimulus(space, colour2, kQsaSigLab, b);
  const double c1 = a[1] * a[1] + a[2] * a[2], c2 = b[1] * b[1] + b[2] * b[2];
  return QsaVectorDistanceSq(3, a, b) * (1 + 5 * std::exp(-0.01 * 2 * c1 * c2 / (c1 + c2 + 0.01)));
}

// The three result pointers are optional and are written only when every patch could be compared.
QsaStatus QsaCompareDataSets(const QsaMeasData* a, const QsaMeasData* b, int16_t* worstIndex, double* worst,
                             double* sum) {
  if (!a || !b) return kQsaBadArgument;
  if (QsaMeasDataGetCount(a) != QsaMeasDataGetCount(b)) return kQsaCompareSizesDiffer;
  const icColorSpaceSignature spaceA = QsaMeasDataGetColorSpace(a), spaceB = QsaMeasDataGetColorSpace(b);
  const bool cie = QsaColorSpaceIsCIE(spaceA) && QsaColorSpaceIsCIE(spaceB);
  if (!cie && spaceA != spaceB) return kQsaNoConversion;
  double total = 0, largest = 0;
  int16_t index = -1;
  for (int i = 0; i < QsaMeasDataGetCount(a); ++i) {
    double pa[kQsaColorValues], pb[kQsaColorValues];
    QsaStatus status = QsaMeasDataGetPatch(a, i, pa);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(b, i, pb);
    // B's patch is brought into A's space in place, since the difference takes a single space for
    // both colours.
    if (status == kQsaOk && cie) status = QsaColorConvertTristimulus(spaceB, pb, spaceA, pb);
    if (status != kQsaOk) return status;
    const double d = cie ? QsaGreyWeightedDifference(spaceA, pa, pb)
                         : QsaVectorDistanceSq(QsaColorSpaceChannels(spaceA), pa, pb);
    total += d;
    // The strict comparison keeps the first of equal patches, and leaves the index at -1 when no
    // difference exceeds 0.
    if (d > largest) largest = d, index = static_cast<int16_t>(i);
  }
  if (worstIndex) *worstIndex = index;
  if (worst) *worst = largest;
  if (sum) *sum = total;
  return kQsaOk;
}

namespace {

// What one build needs beyond its arguments.
struct BuildPlan {
  icColorSpaceSignature inputSpace, outputSpace;
  // maxTerms must be at least the larger of globalCount and localCount, since it sizes the list's
  // pools.
  int inDims, maxTerms;
  const QsaBasisFunction* globalTerms;
  int globalCount;
  const QsaBasisFunction* localTerms;
  int localCount;
  // range is the full scale of a device channel, 255 or 100; defaultRadius is a fraction of it and
  // applies when the build's radius is not positive.
  double range, defaultRadius;
  bool clampGlobal;
};

// Owns the two working copies and borrows the caller's sets. The destructor frees the copies on
// every return path, so pass this struct by reference: a copy would free them twice.
struct BuildSets {
  QsaMeasData* device;  // the caller's sets
  QsaMeasData* cie;
  QsaMeasData* workDevice = nullptr;  // linearised device values
  QsaMeasData* workCie = nullptr;     // measurements in the output space
  ~BuildSets() {
    QsaMeasDataFree(workDevice);
    QsaMeasDataFree(workCie);
  }
};

// Without a callback the work simply continues. A progress of 0.5 is reported as 32767, the
// fraction being cut off.
QsaStatus Report(const QsaLocalRegressionBuild& build, double progress) {
  return build.progress ? build.progress(build.user, static_cast<int>(progress * 65535)) : QsaStatus{kQsaOk};
}

// Predicts the caller's device set and compares it with the measurements.
QsaStatus PredictionError(const BuildSets& sets, const QsaLocalRegressionModel* model, int16_t* worstIndex,
                          double* worst, double* sum) {
  // Predictions overwrite the patches, so they are made in a duplicate and the caller's device set
  // keeps its values.
  QsaMeasData* prediction = QsaMeasDataDuplicate(sets.device);
  if (!prediction) return kQsaOutOfMemory;
  QsaApplyLocalRegressionModelToSet(prediction, model);
  const QsaStatus status = QsaCompareDataSets(sets.cie, prediction, worstIndex, worst, sum);
  QsaMeasDataFree(prediction);
  return status;
}

// Fits from linearised device values to measurements in the output space, so PrepareWorkingSets
// must have run.
QsaStatus FitLayer(const BuildSets& sets, QsaRegressionLayerList* list, const double* centre, double width) {
  return QsaFitLastRegressionLayer(centre, width, QsaMeasDataGetCount(sets.workDevice),
                                   list->inDims == 4 ? QsaSampleValues4 : QsaSampleValues3, sets.workDevice,
                                   QsaSampleValues3, sets.workCie, list);
}

// Tries widths by doubling k and judges each by the summed error over the whole set, not just near
// the centre. It stops at the first k that makes the sum worse; equal sums continue. From the
// default radii this gives at most 10 tries for RGB (k up to 512 times kStart, limit 625) and 5
// for CMYK (limit 25).
QsaStatus SearchLayerWidth(const BuildSets& sets, QsaLocalRegressionModel* model, const double* centre,
                           double kStart, double kLimit, const QsaLocalRegressionBuild& build, double progress) {
  double best = kQsaInfinite, bestK = kStart;
  for (double k = kStart; k < kLimit; k *= 2) {
    QsaStatus status = Report(build, progress);
    if (status == kQsaOk) status = FitLayer(sets, model->layers, centre, k);
    double sum = 0;
    if (status == kQsaOk) status = PredictionError(sets, model, nullptr, nullptr, &sum);
    if (status != kQsaOk) return status;
    if (sum > best) break;
    best = sum, bestK = k;
  }
  // The layer holds the last k tried, which may be the rejected one, so the best is fitted again.
  // If kStart is not below kLimit, this is the only fit.
  return FitLayer(sets, model->layers, centre, bestK);
}

// Working copies: device values in the input space through the curves,
// measurements in the output space.
QsaStatus PrepareWorkingSets(BuildSets& sets, const QsaLocalRegressionModel* model) {
  sets.workDevice = QsaMeasDataDuplicate(sets.device);
  sets.workCie = QsaMeasDataDuplicate(sets.cie);
  if (!sets.workDevice || !sets.workCie) return kQsaOutOfMemory;
  // The conversion comes first because the curves are defined on channels of the input space.
  QsaStatus status = QsaMeasDataConvertWith(sets.workDevice, model->inputSpace, nullptr);
  for (int i = 0; status == kQsaOk && i < QsaMeasDataGetCount(sets.workDevice); ++i) {
    double patch[kQsaColorValues], linear[kQsaColorValues] = {};
    status = QsaMeasDataGetPatch(sets.workDevice, i, patch);
    if (status == kQsaOk) status = QsaColorApplyChannelCurves(&model->curves, model->inputSpace, patch, linear);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(sets.workDevice, i, linear);
  }
  return status == kQsaOk ? QsaMeasDataConvertWith(sets.workCie, model->outputSpace, nullptr) : status;
}

// Each row keeps its sum with its negative coefficients set to 0.
void ClampRowsNonNegative(QsaRegressionLayer& layer, int rows) {
  // A row of 3, -1, 2 sums to 4; clamped it sums to 5, so it is scaled by 0.8 to 2.4, 0, 1.6.
  for (int r = 0; r < rows; ++r) {
    double* row = layer.coefficients + r * layer.termCount;
    const double before = QsaVectorSum(layer.termCount, row);
    for (int k = 0; k < layer.termCount; ++k) row[k] = std::max(row[k], 0.0);
    const double after = QsaVectorSum(layer.termCount, row);
    // A row with nothing positive left stays all zero, since no factor could restore its sum.
    if (after != 0) QsaVectorScale(layer.termCount, row, before / after, row);
  }
}

// The RGB layers are built on signed squares of the linearised values, so
// the RGB curves deliver the square root of each channel's linear response.
void SquareRootCurves(QsaChannelCurveRec* curves) {
  // Negative curve values become 0 before the root, which would otherwise give NaN.
  for (int c = 0; c < curves->channelCount; ++c)
    for (int j = 0; j < curves->points.pointCount[c]; ++j)
      curves->points.y[c][j] = std::sqrt(std::max(0.0, curves->points.y[c][j]));
}

QsaStatus SetCurves(const BuildPlan& plan, BuildSets& sets, QsaLocalRegressionModel* model,
                    const QsaLocalRegressionBuild& build) {
  // CMYK uses none of the build's curve switches, and its curves are left without the square root
  // because its terms include plain linear ones.
  if (plan.inDims == 4) return QsaSetPrinterLinearisationCurves(sets.device, sets.cie, &model->curves);
  QsaCurveFitOptions options;
  options.smooth = build.smooth;
  options.tailExtrapolation = build.f != 0;
  options.commonCurve = build.g != 0;
  options.srgbLike = build.h != 0;
  options.darkBlend = build.l != 0;
  const QsaStatus status = QsaFitChannelCurves(&model->curves, sets.device, sets.cie, 2.0, options, nullptr);
  if (status == kQsaOk) SquareRootCurves(&model->curves);
  return status;
}

// Each round picks its centre from the current model's errors, so every layer depends on those
// before it. The loop ends at maxLayers or once the worst patch is close enough, and both count as
// success.
QsaStatus AddLocalLayers(const BuildPlan& plan, const BuildSets& sets, QsaLocalRegressionModel* model,
                         const QsaLocalRegressionBuild& build) {
  const double radius = build.radius > 0 ? build.radius : plan.defaultRadius;
  // At this width the fitting weight drops to 0.01 a full range away from the centre.
  const double kStart = std::log(100.0) / (plan.range * plan.range);
  // Here it drops to 0.01 at radius times the range: 10.2 device units for RGB at the default
  // 0.04.
  const double kLimit = std::log(100.0) / (plan.range * radius * plan.range * radius);
  QsaRegressionLayerList* list = model->layers;
  // The count already includes the global layer, so maxLayers of 1 adds no local layer.
  while (list->count < build.maxLayers) {
    const double share = static_cast<double>(list->count) / build.maxLayers;
    const double progress = build.progressStart * (1 - share) + build.progressEnd * share;
    int16_t worstIndex = -1;
    double worst = 0, centre[kQsaColorValues];
    QsaStatus status = PredictionError(sets, model, &worstIndex, &worst, nullptr);
    if (status != kQsaOk || worstIndex < 0 || worst < kEnoughDifference) return status;
    // The index comes from the caller's sets but the centre is read from the linearised copy,
    // which keeps the same patch order.
    status = QsaMeasDataGetPatch(sets.workDevice, worstIndex, centre);
    // Added only after the error was measured, since an unfitted layer would hide the others.
    if (status == kQsaOk) status = QsaAddRegressionLayer(plan.localCount, plan.localTerms, list);
    if (status == kQsaOk) status = SearchLayerWidth(sets, model, centre, kStart, kLimit, build, progress);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// The curves must be set before the working sets are made, and those before the first fit. The old
// layers are dropped early, so a failure or a cancelled build leaves the model partly rebuilt.
QsaStatus BuildWithPlan(const BuildPlan& plan, QsaMeasData* deviceSet, QsaMeasData* cieSet,
                        QsaLocalRegressionModel* model, const QsaLocalRegressionBuild& build) {
  if (QsaMeasDataGetCount(deviceSet) != QsaMeasDataGetCount(cieSet)) return kQsaMissingData;
  BuildSets sets{deviceSet, cieSet};
  // The global layer always has its place, whatever the layer budget.
  const int capacity = std::max(1, build.maxLayers);
  QsaStatus status = QsaInitRegressionLayerList(model->layers, plan.inDims, 3, capacity, plan.maxTerms);
  if (status != kQsaOk) return status;
  model->inputSpace = plan.inputSpace;
  model->outputSpace = plan.outputSpace;
  status = SetCurves(plan, sets, model, build);
  if (status == kQsaOk) status = PrepareWorkingSets(sets, model);
  if (status == kQsaOk) status = Report(build, build.progressStart);
  if (status == kQsaOk) status = QsaAddRegressionLayer(plan.globalCount, plan.globalTerms, model->layers);
  if (status == kQsaOk) status = FitLayer(sets, model->layers, nullptr, 0);
  if (status != kQsaOk) return status;
  // Clamped before any local layer exists, so the worst patches are found with the coefficients
  // that will really be used.
  if (plan.clampGlobal) ClampRowsNonNegative(model->layers->layerArray[0], 3);
  return AddLocalLayers(plan, sets, model, build);
}

}  // namespace

QsaStatus QsaBuildLocalRegressionModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaLocalRegressionModel* model,
                                       const QsaLocalRegressionBuild& build) {
  if (!deviceSet || !cieSet || !model || !model->layers) return kQsaBadArgument;
  if (!QsaColorSpaceIsCIE(QsaMeasDataGetColorSpace(cieSet))) return kQsaNoConversion;
  const bool smooth = build.smooth != 0;
  switch (QsaMeasDataGetColorSpace(deviceSet)) {
    case kQsaSigRGB: {
      // RGB predicts XYZ, and its global layer has just the three signed squares, so zero
      // linearised input gives zero there.
      const BuildPlan rgb{kQsaSigRGB,     kQsaSigXYZ, 3, smooth ? 4 : 7, kRgbGlobalTerms, 3,    smooth ? kRgbSmoothTerms
                                                                                                       : kRgbLocalTerms,
                          smooth ? 4 : 7, 255,        0.04, true};
      return BuildWithPlan(rgb, deviceSet, cieSet, model, build);
    }
    case kQsaSigCMYK: {
      const BuildPlan cmyk{kQsaSigCMYK, kQsaSigLab, 4,   kCmykGlobalCount, kCmykTerms, kCmykGlobalCount,
                           kCmykTerms,  kCmykLocalCount, 100, 0.2,          false};
      return BuildWithPlan(cmyk, deviceSet, cieSet, model, build);
    }
    default: return kQsaNoConversion;
  }
}
