/*
 * Derives the three RGB channel curves from a ramp of neutral greys. Each grey is inverted through
 * the chart to device values, and the resulting table is then read backwards, from device value to
 * grey, at the caller's positions. With a model, the chart inverted holds only what the model
 * fails to predict, and the prediction is added back for each grey. The curves are written last,
 * after the whole table has been built.
 */
#include "engine/models/grey_axis_curves.h"

#include <algorithm>
#include <memory>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/device_spaces.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/models/channel_curve_fitting.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/printer/printer_model.h"

namespace {

constexpr int kGreys = 101;
constexpr double kWhiteEnd = 0.97;

// Device value per grey for each channel (x, over 0..1) and the greys (y).
struct GreyTables {
  // The rows run from black at index 0 to white at 100, so x[c][kGreys - 1] is the channel's
  // device value for white.
  double x[3][kGreys];
  double y[kGreys];
};

QsaStatus FitModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaGreyAxisModel* model) {
  double matrix[9];
  QsaStatus status = QsaIterateModelFit(deviceSet, cieSet, matrix, model->gammas, false, 0, 0);
  return status == kQsaOk ? QsaMatrix3Invert(matrix, model->inverse) : status;
}

// The device set less the model's prediction of every measured colour.
QsaStatus ModelRemainder(QsaMeasData* deviceSet, QsaMeasData* cieSet, const QsaGreyAxisModel& model,
                         QsaMeasData** out) {
  *out = QsaMeasDataDuplicate(deviceSet);
  if (!*out) return kQsaOutOfMemory;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(cieSet);
  for (int i = 0; i < QsaMeasDataGetCount(deviceSet); ++i) {
    double device[kQsaColorValues] = {}, colour[kQsaColorValues] = {}, predicted[3];
    QsaStatus status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(cieSet, i, colour);
    if (status == kQsaOk) status = QsaPredictDeviceRGB(&model, space, colour, predicted);
    // Only the difference is stored, and it may be negative: a device value of 200 predicted as
    // 190 leaves 10.
    for (int c = 0; c < 3; ++c) device[c] -= predicted[c];
    if (status == kQsaOk) status = QsaMeasDataSetPatch(*out, i, device);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus BuildGreyTables(QsaMeasData* cieSet, QsaMeasData* target, const QsaGreyAxisModel* model,
                          GreyTables* t) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(cieSet);
  for (int g = 0; g < kGreys; ++g) {
    const double m = 0.01 * g;
    // Scaling all three D50 components by the same factor keeps the grey neutral. The steps are
    // even in XYZ, not in L*.
    const double xyz[kQsaColorValues] = {m * QsaD50White[0], m * QsaD50White[1], m * QsaD50White[2]};
    QsaColorRec grey;
    double device[kQsaColorValues] = {}, predicted[3] = {};
    QsaStatus status = QsaColorConvert(kQsaSigXYZ, xyz, space, &grey);
    if (status == kQsaOk) status = QsaInvertDeviceModel(cieSet, target, grey.value, device, nullptr, nullptr);
    if (status == kQsaOk && model) status = QsaPredictDeviceRGB(model, space, grey.value, predicted);
    if (status != kQsaOk) return status;
    // Adding the prediction undoes the subtraction in ModelRemainder: 10 + 190 gives 200 / 255 =
    // 0.78. Without a model predicted stays 0 and device is already the full value.
    for (int c = 0; c < 3; ++c) t->x[c][g] = (device[c] + predicted[c]) / 255;
    t->y[g] = m;
  }
  return kQsaOk;
}

// The last position at or below the channel's device value of white; the
// whole curve when white needs (nearly) the full channel.
int ReliableEnd(int n, const double* positions, double white) {
  if (white >= kWhiteEnd) return n - 1;
  int h = 0;
  // Relies on ascending positions. For 0, 0.25, 0.5, 0.75, 1 and white at 0.8 the answer is 3, so
  // only the last point lies beyond the measured range.
  for (int j = 0; j < n; ++j) {
    if (positions[j] <= white) h = j;
  }
  return h;
}

QsaStatus FillCurves(const GreyTables& t, int n, const double* positions, double* const* curves, bool extrapolate) {
  for (int c = 0; c < 3; ++c) {
    for (int j = 0; j < n; ++j) curves[c][j] = QsaTableInterpolateLinear(kGreys, t.x[c], t.y, positions[j]);
    // The tail has to be in place before the clean-up, which then sees the whole curve;
    // normalising is asked for only when no tail was made.
    if (extrapolate) QsaExtrapolateCurveTail(curves[c], n, ReliableEnd(n, positions, t.x[c][kGreys - 1]));
    QsaStatus status = QsaCleanFittedCurve(n, curves[c], !extrapolate);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaPredictDeviceRGB(const QsaGreyAxisModel* model, icColorSpaceSignature space, const double* colour,
                              double* out) {
  QsaColorRec xyz;
  QsaStatus status = QsaColorConvert(space, colour, kQsaSigXYZ, &xyz);
  if (status != kQsaOk) return status;
  return QsaXYZToMonitorRGBWithGammas(xyz.value, QsaD50White, model->inverse, model->gammas, out);
}

QsaStatus QsaFitGreyAxisCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, int n, const double* positions,
                               double* red, double* green, double* blue, bool withModel, bool extrapolate,
                               QsaGreyAxisModel* modelOut) {
  if (!deviceSet || !cieSet || !positions || !red || !green || !blue || n < 2) return kQsaBadArgument;
  QsaGreyAxisModel model{};
  QsaMeasDataPtr remainder;
  if (withModel) {
    QsaStatus status = FitModel(deviceSet, cieSet, &model);
    QsaMeasData* made = nullptr;
    if (status == kQsaOk) status = ModelRemainder(deviceSet, cieSet, model, &made);
    // Ownership is taken before the status check, so a copy left by a remainder that failed
    // halfway is still freed.
    remainder.reset(made);
    if (status != kQsaOk) return status;
    // Handed out only after both the fit and the remainder have succeeded; otherwise the caller's
    // record is left untouched.
    if (modelOut) *modelOut = model;
  }
  GreyTables tables;
  QsaStatus status = BuildGreyTables(cieSet, withModel ? remainder.get() : deviceSet, withModel ? &model : nullptr,
                                     &tables);
  double* const curves[3] = {red, green, blue};
  return status == kQsaOk ? FillCurves(tables, n, positions, curves, extrapolate) : status;
}
