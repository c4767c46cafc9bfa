/*
 * Predicts the colour of device values and turns such predictions into sample sets. The evaluator
 * tries the external callback first, then interpolation in the measured sets, then the simple ink
 * model. That model asks the measured sets once, at construction, for the solids and the paper,
 * and afterwards works from the stored ratios alone. The sample functions limit the ink, predict
 * where needed, and append only what lies far enough from the entries already there.
 */
#include "engine/printer/printer_model_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/models/color_difference.h"
#include "engine/numerics/work_memory.h"
#include "engine/printer/local_device_fit.h"
#include "engine/printer/printer_model.h"

namespace {

constexpr int kSpectralBands = 36;
constexpr double kRatioMin = 1e-6, kRatioMax = 10;
constexpr double kTintLevels[15] = {2, 4, 6, 10, 20, 30, 40, 50, 60, 70, 80, 90, 94, 96, 98};
// A squared distance: a difference of about 0.71 in a single ink is the limit.
constexpr double kSameDeviceColour = 0.5;

// How much the solid of an ink that follows others moves towards 1: s is
// 1 for the first ink and falls to 0.5 at a preceding ink sum of 400.
double FollowingInkShare(const double* v, int i) {
  if (i == 0) return 1;
  double preceding = 0;
  for (int k = 0; k < i; ++k) preceding += v[k];
  // A preceding sum of 100 gives 1 - 1/4 = 0.75. The channel order therefore matters, and the
  // upper bound of 2 keeps the share at 0.5 or above.
  return 1 - std::min(0.1 * std::sqrt(std::max(preceding, 0.0)), 2.0) / 4;
}

bool FarFromSet(const QsaMeasData* set, const double* colour, double limit) {
  return QsaNearestSquaredDistance(set, colour) > limit;
}

}  // namespace

SimplePrinterModel::SimplePrinterModel(QsaMeasData* deviceSet, QsaMeasData* colourSet,
                                       icColorSpaceSignature outSpace)
    : colourSpace_(QsaMeasDataGetColorSpace(colourSet)),
      outSpace_(outSpace ? outSpace : kQsaSigLab),
      n_(std::min<int16_t>(QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet)), kQsaColorValues)),
      dim_(colourSpace_ == kQsaSigSpectrum ? kSpectralBands : 3) {
  // A temporary set with one row per ink and a last one for the paper. ratios_ is assigned only
  // when every step succeeds; otherwise it stays null and BuildStatus tells why.
  QsaMeasData* primaries = QsaMeasDataNew(colourSpace_, n_ + 1, 0);
  if (!primaries) {
    buildStatus_ = kQsaOutOfMemory;
    return;
  }
  buildStatus_ = PredictPrimaries(deviceSet, colourSet, primaries);
  if (buildStatus_ == kQsaOk) buildStatus_ = BuildRatios(primaries);
  QsaMeasDataFree(primaries);
}

SimplePrinterModel::~SimplePrinterModel() {
  if (ratios_) QsaMeasDataFree(ratios_);
}

QsaStatus SimplePrinterModel::PredictPrimaries(QsaMeasData* deviceSet, QsaMeasData* colourSet,
                                               QsaMeasData* primaries) const {
  double row[kSpectralBands];
  for (int k = 0; k <= n_; ++k) {
    double device[kQsaColorValues] = {};
    // The last round sets no ink at all and so yields the bare paper in row n_.
    if (k < n_) device[k] = 100;
    std::fill(row, row + kSpectralBands, 0.0);
    QsaStatus status = dim_ == kSpectralBands ? QsaFindDeviceRow(deviceSet, colourSet, device, row)
                                              : QsaFindDeviceColor(deviceSet, colourSet, device, row);
    if (status == kQsaOk) status = QsaMeasDataSetRow(primaries, k, row);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// A row relative to the reference white: colours through XYZ, spectra as
// they are.
QsaStatus SimplePrinterModel::RowRatio(const QsaMeasData* primaries, int row, double* out) const {
  double values[kSpectralBands] = {};
  QsaStatus status = QsaMeasDataGetRow(primaries, row, values);
  if (status != kQsaOk) return status;
  if (dim_ == kSpectralBands) {
    std::copy(values, values + kSpectralBands, out);
    return kQsaOk;
  }
  QsaColorRec xyz;
  status = QsaColorConvert(colourSpace_, values, kQsaSigXYZ, &xyz);
  for (int j = 0; j < 3; ++j) out[j] = xyz.value[j] / QsaD50White[j];
  return status;
}

QsaStatus SimplePrinterModel::PaperRatio(const QsaMeasData* primaries, double* paper) const {
  std::fill(paper, paper + dim_, 1.0);
  // Without a paper row the paper counts as the reference white, and the solids are then divided
  // by 1.
  if (QsaMeasDataGetCount(primaries) <= n_) return kQsaOk;
  return RowRatio(primaries, n_, paper);
}

QsaStatus SimplePrinterModel::BuildRatios(const QsaMeasData* primaries) {
  double paper[kSpectralBands], row[kSpectralBands];
  QsaStatus status = PaperRatio(primaries, paper);
  if (status != kQsaOk) return status;
  QsaMeasData* ratios = QsaMeasDataNew(dim_ == kSpectralBands ? kQsaSigSpectrum : kQsaSigXYZ, n_ + 1, 0);
  if (!ratios) return kQsaOutOfMemory;
  for (int i = 0; i < n_ && status == kQsaOk; ++i) {
    status = RowRatio(primaries, i, row);
    // A solid of 0.1 on a paper of 0.8 becomes 0.125. A paper value of zero cannot be divided by
    // and gives the upper limit instead.
    for (int j = 0; j < dim_; ++j) row[j] = paper[j] != 0 ? row[j] / paper[j] : kRatioMax;
    QsaVectorClamp(dim_, row, kRatioMin, kRatioMax, row);
    if (status == kQsaOk) status = QsaMeasDataSetRow(ratios, i, row);
  }
  // The paper is clamped only now because the solids above have to be divided by its unclamped
  // values.
  QsaVectorClamp(dim_, paper, kRatioMin, kRatioMax, paper);
  if (status == kQsaOk) status = QsaMeasDataSetRow(ratios, n_, paper);
  if (status != kQsaOk) {
    QsaMeasDataFree(ratios);
    return status;
  }
  ratios_ = ratios;
  return kQsaOk;
}

void SimplePrinterModel::EvaluateRatios(const double* v, double* result) const {
  // Starts from the paper, since the solids are stored relative to it. Without ratios, paper and
  // solids are all 1 and the result stays 1.
  std::fill(result, result + dim_, 1.0);
  double solid[kSpectralBands];
  if (ratios_) QsaMeasDataGetRow(ratios_, n_, result);
  for (int i = 0; i < n_; ++i) {
    const double e = QsaContrastCurve(v[i] / 100, 0.13);
    const double s = FollowingInkShare(v, i);
    std::fill(solid, solid + dim_, 1.0);
    if (ratios_) QsaMeasDataGetRow(ratios_, i, solid);
    for (int j = 0; j < dim_; ++j) {
      double f = solid[j];
      // Lifts the solid of a later ink towards 1: 0.5 at a share of 0.5 becomes 0.5 + 0.25 * 0.5 *
      // 1.6 = 0.7. Solids of 0 and 1 do not move.
      if (s != 1) f += (f - f * f) * (1 - s) * 1.6;
      // The factor runs from 1 without ink to f at full coverage: e = 0.5 and f = 0.2 give 0.6.
      result[j] *= e * f + 1 - e;
    }
  }
  // Keeps the result from reaching zero: 0 becomes 0.005, while 1 stays 1.
  for (int j = 0; j < dim_; ++j) result[j] = 0.995 * result[j] + 0.005;
}

QsaStatus SimplePrinterModel::RatiosToColor(const double* ratios, double* colour) const {
  double xyz[kQsaColorValues] = {};
  // Undoes the division by the white point made in RowRatio.
  for (int j = 0; j < 3; ++j) xyz[j] = ratios[j] * QsaD50White[j];
  QsaColorRec out;
  QsaStatus status = QsaColorConvert(kQsaSigXYZ, xyz, colourSpace_, &out);
  if (status == kQsaOk) std::copy(out.value, out.value + kQsaColorValues, colour);
  return status;
}

QsaStatus SimplePrinterModel::Evaluate(const double* device, double* colour, double* spectrum) const {
  if (dim_ != kSpectralBands) {
    double ratios[3];
    EvaluateRatios(device, ratios);
    return RatiosToColor(ratios, colour);
  }
  double local[kSpectralBands];
  double* bands = spectrum ? spectrum : local;
  // Spectra were stored without a reference white, so the ratios are themselves the predicted
  // spectrum.
  EvaluateRatios(device, bands);
  QsaSpectrumToColorOrDensity(bands, outSpace_, colour);
  return kQsaOk;
}

void PrinterModelEvaluator::Init(SimplePrinterModel* model, QsaMeasData* devices, QsaMeasData* colours,
                                 QsaMeasData* spectra, bool smooth, QsaExternalModelCallback external,
                                 intptr_t userValue) {
  simpleModel = model;
  deviceSet = devices;
  colourSet = colours;
  spectralSet = spectra;
  smoothForOpt = smooth;
  callback = external;
  user = userValue;
  externalMode = true;
  measuredMode = true;
}

QsaStatus PrinterModelEvaluator::Evaluate(const double* device, double* colour, double* spectrum, double threshold,
                                          bool* inGamut, bool final) const {
  if (inGamut) *inGamut = true;
  if (!colour) return kQsaOk;
  // A zero user value switches the callback off just as a null callback does. When it answers,
  // spectrum is left alone and inGamut stays true.
  if (externalMode && callback && user)
    return callback(QsaMeasDataGetColorSpace(deviceSet), device, QsaMeasDataGetColorSpace(colourSet), colour, user);
  if (measuredMode && deviceSet && colourSet) {
    QsaStatus status;
    // The smooth fit serves the steps of an optimisation and gives no gamut verdict; the final
    // call uses the checked interpolation even when smoothing is on.
    if (smoothForOpt && !final) {
      status = QsaFitLocalDeviceValues(deviceSet, colourSet, device, colour, 0, nullptr);
    } else {
      int32_t inside = 1;
      status = QsaInvertDeviceModelChecked(deviceSet, colourSet, device, colour, threshold, &inside);
      if (inGamut) *inGamut = inside != 0;
    }
    if (status == kQsaOk && spectrum && spectralSet) QsaFindDeviceRow(deviceSet, spectralSet, device, spectrum);
    return kQsaOk;
  }
  return simpleModel ? simpleModel->Evaluate(device, colour, spectrum) : QsaStatus{kQsaBadArgument};
}

QsaStatus PrinterModelEvaluator::Derivative(const double* device, double* colour, double* jacobian,
                                            const bool* final) const {
  // Refuses the cases in which Evaluate could answer from something other than plain
  // interpolation. final is only tested for being present; its value is not read.
  if (!colour || !final || !measuredMode || smoothForOpt || (externalMode && callback && user))
    return kQsaBadArgument;
  return QsaPrinterModelDerivative(deviceSet, colourSet, device, colour, jacobian);
}

QsaStatus LimitTotalInk(double* values, int n, double limit) {
  if (limit <= 0) return kQsaOk;
  double sum = 0;
  for (int k = 0; k < n; ++k) sum += values[k];
  if (sum > limit) {
    // Scaling all inks alike keeps their proportions: 100, 100, 100, 0 with a limit of 240 becomes
    // 80, 80, 80, 0.
    for (int k = 0; k < n; ++k) values[k] *= limit / sum;
  }
  return kQsaOk;
}

QsaStatus EvaluateAndAppend(QsaInkSample* sample, icColorSpaceSignature deviceSpace, QsaMeasData* seedSet) {
  if (!sample || !sample->evaluator) return kQsaBadArgument;
  const int channels = QsaColorSpaceChannels(deviceSpace);
  // A limit of channels * 100 or more cannot bind for inks up to 100. The scaling changes
  // sample->device itself, so the limited values are both evaluated and appended.
  if (sample->totalInkLimit >= 0 && sample->totalInkLimit < channels * 100.0)
    LimitTotalInk(sample->device, channels, sample->totalInkLimit);
  double colour[kQsaColorValues] = {};
  QsaStatus status = sample->evaluator->Evaluate(sample->device, colour, nullptr, 0, nullptr, false);
  if (status != kQsaOk) return status;
  // A colour too close to an existing one is dropped with an ok status, so only the set counts
  // show whether something was added. The distance is squared because the nearest distance is.
  if (!FarFromSet(sample->colourSet, colour, sample->minDistance * sample->minDistance)) return kQsaOk;
  if (sample->seed && seedSet) status = QsaMeasDataAppendPatch(seedSet, sample->seed);
  // Device and colour rows are appended together so that both sets keep the same patch order,
  // which the interpolation relies on.
  if (status == kQsaOk) status = QsaMeasDataAppendPatch(sample->deviceSet, sample->device);
  if (status == kQsaOk) status = QsaMeasDataAppendPatch(sample->colourSet, colour);
  return status;
}

namespace {

QsaStatus AppendIfNew(QsaMeasData* set, const double* device, int32_t* added) {
  // Entries added earlier in the same run count too, so corners and tints also filter each other.
  if (!FarFromSet(set, device, kSameDeviceColour)) return kQsaOk;
  QsaStatus status = QsaMeasDataAppendPatch(set, device);
  if (status == kQsaOk) ++*added;
  return status;
}

QsaStatus AppendCorners(QsaMeasData* set, int n, double limit, int32_t* added) {
  for (uint32_t corner = 0; corner < (1u << n); ++corner) {
    double device[kQsaColorValues] = {};
    // Bit k of the corner number switches ink k: corner 5 prints inks 0 and 2, corner 0 is the
    // paper. With a limit of 300, the full corner of four inks becomes 75 each.
    for (int k = 0; k < n; ++k) device[k] = (corner >> k) & 1 ? 100 : 0;
    LimitTotalInk(device, n, limit);
    QsaStatus status = AppendIfNew(set, device, added);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus AppendTints(QsaMeasData* set, int n, int32_t* added) {
  for (int k = 0; k < n; ++k) {
    for (double level : kTintLevels) {
      double device[kQsaColorValues] = {};
      // Tints are not ink-limited. Neighbouring levels differ by at least 2, a squared distance of
      // 4, so they do not displace one another.
      device[k] = level;
      QsaStatus status = AppendIfNew(set, device, added);
      if (status != kQsaOk) return status;
    }
  }
  return kQsaOk;
}

}  // namespace

QsaStatus AddInkCombinations(QsaMeasData* set, const QsaMeasData* initial, int n, double limit, int32_t* count) {
  // The upper bound on n protects the ten-value device arrays of the helpers and keeps the corners
  // at 1024 or fewer.
  if (!set || n < 0 || n > kQsaColorValues) return kQsaBadArgument;
  // The copy replaces the content of set and must come first, as the new entries are checked
  // against it. Without an initial set, the rows already there stay and are checked against
  // instead.
  QsaStatus status = initial ? QsaMeasDataCopyValues(initial, set, -1) : QsaStatus{kQsaOk};
  int32_t added = 0;
  if (status == kQsaOk) status = AppendCorners(set, n, limit, &added);
  if (status == kQsaOk) status = AppendTints(set, n, &added);
  if (count) *count = QsaMeasDataGetCount(initial) + added;
  return status;
}

QsaStatus QsaMeasDataCopyValues(const QsaMeasData* source, QsaMeasData* target, int n) {
  if (!source || !target) return kQsaMissingData;
  const int rows = n < 0 ? source->count : std::min<int>(n, source->count);
  // Room is counted in doubles because the channel counts may differ: 100 rows of 3 hold 300
  // values, enough for 75 rows of 4 but not for 76. It must be computed before the target's
  // channel count is replaced.
  const long room = static_cast<long>(target->capacity) * target->channels;
  if (target->capacity < rows || room < static_cast<long>(rows) * source->channels) return kQsaMissingData;
  target->colorSpace = source->colorSpace;
  target->channels = source->channels;
  target->count = rows;
  // The two value buffers must not overlap.
  std::memcpy(target->values, source->values, sizeof(double) * rows * source->channels);
  return kQsaOk;
}
