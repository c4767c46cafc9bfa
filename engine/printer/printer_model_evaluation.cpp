/*
 * Turns one colour into target values through a printer model. Depending on the source space and
 * the mapping, it interpolates directly, lets the gamut mapping deliver the device values, or maps
 * first and then interpolates with retries. The two mapping routes share one TableEval record: the
 * pre-correction fills its hue, chroma and LCh, which the marker tests and the black shift read
 * later, so it has to run first. The two callbacks wrap the evaluation in colour conversions.
 */
#include "engine/printer/printer_model_evaluation.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/gamut_compressor.h"
#include "engine/gamut/gamut_mapping.h"
#include "engine/models/color_difference.h"

namespace {

constexpr int kMaxRetries = 5;

// Hue weights of the black shift.
constexpr double kShiftHues[9] = {0, 40, 55, 70, 133, 196, 275, 330, 360};
// The weights at 0 and 360 are equal, so the shift has no jump where the hue wraps. Hue 20 gives
// 0.6, halfway between 0.2 and 1.
constexpr double kShiftWeights[9] = {0.2, 1, 1, 0, 0, 0, 1, 1, 0.2};

int ChannelsOf(const QsaMeasData* set) { return QsaColorSpaceChannels(QsaMeasDataGetColorSpace(set)); }

// 0 below c0, 1 above c1, the powered ramp between.  A degenerate ramp
// (c1 not above c0) is a step at c1.
double EmphasisShare(const QsaPrinterSetSwitches& sw, double C) {
  const double c0 = sw.emphasisChromaLow, c1 = sw.emphasisChromaHigh;
  if (C < c0) return 0;
  if (C > c1 || c1 <= c0) return 1;
  return std::pow((C - c0) / (c1 - c0), sw.emphasisExponent);
}

void EmphasiseChroma(const QsaPrinterModel* model, double* target) {
  const QsaPrinterSetSwitches sw = QsaGetPrinterSetSwitches(model->targetInfo);
  if (!sw.emphasisEnabled || !sw.correctionEnabled) return;
  const double s = EmphasisShare(sw, std::hypot(target[1], target[2]));
  // The sine vanishes at shares 0 and 1, so the gain starts and ends at 1 and acts most strongly
  // at share 0.5. With a ramp from 20 to 60 and exponent 1, chroma 40 is multiplied by 1 +
  // emphasisGain. Both channels take the same factor, which keeps the hue.
  const double gain = 1 + sw.emphasisGain * std::sin(kQsaPi * s);
  target[1] *= gain;
  target[2] *= gain;
}

QsaStatus Interpolate(const QsaPrinterModel* model, const double* colour, double* targetOut, double* rebuiltOut,
                      double* r) {
  int32_t count = 0, indices[kQsaNeighbourRoom];
  QsaStatus status = QsaGetNeighbourSelector()(model->source, colour, &count, indices);
  if (status != kQsaOk) return status;
  return QsaInterpolateFromNeighbours(model->source, model->target, count, indices, colour, targetOut, rebuiltOut, r,
                                      model->regression, nullptr);
}

QsaStatus EvaluatePlain(const QsaPrinterModel* model, const double* colour, double* targetOut, double* rebuiltOut,
                        double* residualOut) {
  double r = 0;
  QsaStatus status = Interpolate(model, colour, targetOut, rebuiltOut, &r);
  if (status != kQsaOk) return status;
  if (targetOut) EmphasiseChroma(model, targetOut);
  if (residualOut) *residualOut = r;
  return kQsaOk;
}

// What the output-table evaluation carries from step to step.
struct TableEval {
  const QsaPrinterModel* model;
  TGamutMapping* mapping;
  double version;
  // Channel count of the target set: 3 and 4 enable the pre-correction, 4 also the black shift.
  int t;
  QsaColorRec work;
  // These and the fields below keep their defaults unless the pre-correction runs.
  double hue = 0, chroma = 0;
  QsaColorRec lch{};
  bool applied = false;
};

bool InYellowGreenZone(const TableEval& e) {
  // The chroma comes from the pre-correction, while the signs are read from the current, already
  // mapped colour.
  return e.version == 4.0 && e.work.value[1] < 0 && e.work.value[2] > 0 && e.chroma > 22 && e.chroma < 30;
}

void Precorrect(TableEval* e) {
  if (e->t == 3 || e->t == 4)
    QsaPrecorrectTargetColor(&e->work, e->model, &e->hue, &e->chroma, &e->lch, &e->applied);
}

void ShiftBlack(const TableEval& e, double* device) {
  const double weight = QsaTableInterpolateLinear(9, kShiftHues, kShiftWeights, e.hue);
  QsaShiftMinimumInkToBlack(device, weight, e.chroma, e.lch.value[0], e.version == 4.0 ? 0.5 : 1.0);
}

bool IsPaperWhite(const double* lab) { return lab[0] == 100 && lab[1] == 0 && lab[2] == 0; }

// The mapping object finds the device values itself.
QsaStatus EvaluateThroughMapping(TableEval* e, double* targetOut, double* rebuiltOut, double* residualOut) {
  Precorrect(e);
  QsaColorRec rebuilt = e->work;
  double residual = 0, device[kQsaColorValues] = {};
  QsaStatus status = e->mapping->MapColorFull(e->work, &rebuilt, &residual, e->model->target,
                                              targetOut ? device : nullptr, nullptr);
  if (status != kQsaOk) return status;
  // When the pre-corrected colour is exactly white but the mapping could not reach it, the four
  // inks are cleared so that the paper stays unprinted.
  if (e->t == 4 && e->applied && IsPaperWhite(e->work.value) && residual > 0)
    std::fill(device, device + 4, 0.0);
  if (e->t == 4) ShiftBlack(*e, device);
  if (targetOut) std::copy(device, device + kQsaColorValues, targetOut);
  if (residualOut) *residualOut = residual;
  if (rebuiltOut) std::copy(rebuilt.value, rebuilt.value + kQsaColorValues, rebuiltOut);
  return kQsaOk;
}

// Maps, interpolates and, while the rebuild stays poor, compresses the
// colour towards grey and tries again.
QsaStatus EvaluateTable(TableEval* e, double* targetOut, double* rebuiltOut, double* residualOut) {
  Precorrect(e);
  // MapColor writes its result into the same record, so the space and the marker are saved before
  // the call and the space is put back after it.
  const icColorSpaceSignature space = e->work.space;
  double marker = e->work.value[9];
  QsaColorRec requested = e->work;
  QsaStatus status = e->mapping->MapColor(e->work, &e->work, &requested);
  if (status != kQsaOk) return status;
  e->work.space = space;
  if (e->t == 3 && marker == kQsaNodeDark && InYellowGreenZone(*e)) marker = kQsaNodeYellowGreen;
  double target[kQsaColorValues] = {}, rebuilt[kQsaColorValues] = {}, r = 0;
  status = Interpolate(e->model, e->work.value, target, rebuilt, &r);
  // r is a squared distance here, so 2.0 means about 1.41 units. Only the first interpolation is
  // tested: a node that the retries below rebuild well still keeps its dark marker.
  if (status == kQsaOk && e->t == 3 && r > 2.0 && e->work.value[0] < 50 && !InYellowGreenZone(*e))
    marker = kQsaNodeDark;
  // Each pass compresses the already compressed colour further, so the steps add up. The loop ends
  // once the squared distance is at most 4 (2 units) or after five passes, and the last result
  // stands even if it is still poor.
  for (int retry = 0; status == kQsaOk && e->version >= 3.0 && r > 4.0 && retry < kMaxRetries; ++retry) {
    QsaCompressLabColor(space, 0, 100, 0, e->work.value, 0.95, e->work.value);
    status = Interpolate(e->model, e->work.value, target, rebuilt, &r);
  }
  if (status != kQsaOk) return status;
  // The loop needed the distance to the compressed colour; the caller gets the difference from the
  // requested one, so the compression itself counts as error.
  if (residualOut) r = QsaColorDifference(kQsaDifferenceCIELab, space, requested.value, rebuilt);
  if (e->t == 3 || e->t == 4) target[9] = marker;
  if (e->t == 4) ShiftBlack(*e, target);
  if (targetOut) std::copy(target, target + kQsaColorValues, targetOut);
  if (rebuiltOut) std::copy(rebuilt, rebuilt + kQsaColorValues, rebuiltOut);
  if (residualOut) *residualOut = r;
  return kQsaOk;
}

QsaStatus ConvertInPlace(icColorSpaceSignature from, double* values, icColorSpaceSignature to) {
  if (from == to) return kQsaOk;
  QsaColorRec out;
  QsaStatus status = QsaColorConvert(from, values, to, &out);
  // Converting into a separate record leaves values unchanged when the conversion fails.
  if (status == kQsaOk) std::copy(out.value, out.value + kQsaColorValues, values);
  return status;
}

QsaStatus ConvertAndEvaluate(icColorSpaceSignature inputSpace, const double* colour, const QsaPrinterModel* model,
                             double* out, double* residual) {
  double values[kQsaColorValues];
  std::copy(colour, colour + kQsaColorValues, values);
  QsaStatus status = ConvertInPlace(inputSpace, values, QsaMeasDataGetColorSpace(model->source));
  if (status != kQsaOk) return status;
  return QsaEvaluatePrinterModel(model, values, out, nullptr, residual);
}

}  // namespace

QsaStatus QsaEvaluatePrinterModel(const QsaPrinterModel* model, const double* colour, double* targetOut,
                                  double* rebuiltOut, double* residualOut) {
  if (!model || !colour) return kQsaBadArgument;
  const icColorSpaceSignature sourceSpace = QsaMeasDataGetColorSpace(model->source);
  if (!QsaColorSpaceIsCIE(sourceSpace) || !model->gamutMapping)
    return EvaluatePlain(model, colour, targetOut, rebuiltOut, residualOut);
  TableEval e{model, model->gamutMapping, model->gamutMapping->GetMethodVersion(), ChannelsOf(model->target), {}};
  std::copy(colour, colour + kQsaColorValues, e.work.value);
  // The tenth value carries the node marker, so whatever the caller left there must not get
  // through.
  e.work.value[9] = 0;
  e.work.space = sourceSpace;
  if (e.mapping->MapsToDeviceValues()) return EvaluateThroughMapping(&e, targetOut, rebuiltOut, residualOut);
  return EvaluateTable(&e, targetOut, rebuiltOut, residualOut);
}

QsaStatus QsaShiftMinimumInkToBlack(double* device, double hueWeight, double chroma, double lightness,
                                    double factor) {
  if (hueWeight <= 0.0001 || chroma <= 0.0001) return kQsaOk;
  const double l = std::clamp(lightness / 30, 0.0, 1.0);
  const double m = std::clamp((chroma - 60) * 0.05, 0.0, 1.0);
  int smallest = 0;
  double o = 2000;
  for (int k = 0; k < 3; ++k) {
    if (device[k] < o) {
      o = device[k];
      smallest = k;
    }
  }
  // The lightness share reaches 1 at 30; the chroma share rises from 0 at 60 to 1 at 80. With
  // lightness 50, chroma 70, weight and factor 1 and inks 20, 60, 80, 10, the amount is 0.5 * 20 *
  // 0.85 = 8.5, giving 11.5, 60, 80, 18.5.
  const double amount = l * m * o * hueWeight * factor * 0.85;
  device[smallest] -= amount;
  device[3] = std::min(device[3] + amount, 100.0);
  return kQsaOk;
}

QsaStatus QsaPrinterModelNodeCallback(icColorSpaceSignature inputSpace, const double* colour,
                                      icColorSpaceSignature outputSpace, double* out, void* model) {
  auto* m = static_cast<QsaPrinterModel*>(model);
  if (!m) return kQsaBadArgument;
  // Each successful evaluation overwrites the residual of the node before, so it has to be fetched
  // before the next call.
  QsaStatus status = ConvertAndEvaluate(inputSpace, colour, m, out, &m->residual);
  if (status != kQsaOk) return status;
  return ConvertInPlace(QsaMeasDataGetColorSpace(m->target), out, outputSpace);
}

QsaStatus QsaPrinterModelErrorCallback(icColorSpaceSignature inputSpace, const double* colour,
                                       icColorSpaceSignature, double* out, void* model) {
  auto* m = static_cast<const QsaPrinterModel*>(model);
  if (!m) return kQsaBadArgument;
  double residual = 0;
  QsaStatus status = ConvertAndEvaluate(inputSpace, colour, m, out, &residual);
  // out has received the target values by now and needs room for all ten; only the first is
  // replaced.
  if (status == kQsaOk) out[0] = std::sqrt(residual);
  return status;
}
