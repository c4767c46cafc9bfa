/*
 * Predicts the colour of device RGB values with a global polynomial model plus a local correction.
 * Building fits the global model, then stores for each patch its linearised position and the XYZ
 * error the fit left there. Evaluation repeats the same two steps for one device colour and adds a
 * weighted mean of the errors of its nearest patches. Both sides must prepare and evaluate the
 * polynomial alike, or the stored errors no longer fit the predictions.
 */
#include "engine/models/inverse_model.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "colorlib/spaces/tristimulus.h"

namespace {

// Leaves the model empty but usable, so it serves freeing, rebuilding and failed builds alike;
// smoothing and neighbours keep their values.
void ClearModel(QsaInverseModel* model) {
  QsaFreePolynomialModel(model->global);
  delete[] model->position;
  delete[] model->residual;
  model->global = nullptr;
  model->position = model->residual = nullptr;
  model->count = 0;
}

// Maps a fraction of this build onto the caller's share of the progress range, in units of 1 /
// 65535: with a share of 0..0.5, fraction 1 reports 32767.
QsaStatus ReportInverseProgress(const QsaInverseModelBuild& build, double fraction) {
  if (!build.progress) return kQsaOk;
  const double at = build.progressStart + (build.progressEnd - build.progressStart) * fraction;
  return build.progress(build.user, static_cast<int>(at * 65535)) != 0 ? QsaStatus{kQsaCancelled} : QsaStatus{kQsaOk};
}

// Linearised position and residual of every patch against the global model.
QsaStatus StorePatches(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaInverseModel* model) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(cieSet);
  for (int i = 0; i < model->count; ++i) {
    double device[10] = {}, colour[10] = {}, measured[3], predicted[3];
    QsaStatus status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(cieSet, i, colour);
    if (status == kQsaOk) status = QsaColorConvertTristimulus(space, colour, kQsaSigXYZ, measured);
    if (status == kQsaOk) status = QsaPolynomialModelPrepareInput(model->global, device, model->position + 3 * i);
    if (status == kQsaOk)
      status = QsaEvaluatePolynomialModelEx(predicted, device[0], device[1], device[2], kQsaSigXYZ, model->global,
                                            true);
    if (status != kQsaOk) return status;
    // The sign matters because evaluation adds the residual: measured 42 against predicted 40
    // stores 2.
    for (int c = 0; c < 3; ++c) model->residual[3 * i + c] = measured[c] - predicted[c];
  }
  return kQsaOk;
}

}  // namespace

QsaInverseModel* QsaNewInverseModel() {
  return new (std::nothrow) QsaInverseModel{nullptr, 0, nullptr, nullptr, 0, 0};
}

void QsaFreeInverseModel(QsaInverseModel* model) {
  if (!model) return;
  ClearModel(model);
  delete model;
}

QsaStatus QsaBuildInverseModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaInverseModel* model,
                               const QsaInverseModelBuild& build) {
  if (!deviceSet || !cieSet || !model) return kQsaBadArgument;
  if (QsaMeasDataGetColorSpace(deviceSet) != kQsaSigRGB) return kQsaNoConversion;
  if (QsaMeasDataGetCount(deviceSet) != QsaMeasDataGetCount(cieSet)) return kQsaMissingData;
  // The old model is dropped only after the argument checks, so a rejected call leaves it intact,
  // while a later failure or cancellation leaves the model empty.
  ClearModel(model);
  QsaStatus status = ReportInverseProgress(build, 0);
  QsaPolynomialModelOptions options;
  options.curves.smooth = build.camera ? 1 : 0;
  if (status == kQsaOk) status = QsaCreatePolynomialModel(deviceSet, cieSet, &model->global, options, nullptr);
  if (status != kQsaOk) return status;
  model->count = QsaMeasDataGetCount(deviceSet);
  model->position = new (std::nothrow) double[3 * size_t(model->count)];
  model->residual = new (std::nothrow) double[3 * size_t(model->count)];
  status = model->position && model->residual ? StorePatches(deviceSet, cieSet, model) : QsaStatus(kQsaOutOfMemory);
  model->smoothing = std::max(0.0, build.smoothing);
  // Evaluation reads entry neighbours - 1 of a list of count patches, so the number must stay
  // within 1..count: 25 asked of a 12-patch chart becomes 12.
  model->neighbours = std::clamp(build.neighbours, 1, std::max<int>(1, model->count));
  if (status == kQsaOk) status = ReportInverseProgress(build, 1);
  // A null global model is what makes QsaEvaluateInverseModel refuse a failed build.
  if (status != kQsaOk) ClearModel(model);
  return status;
}

QsaStatus QsaEvaluateInverseModel(const double* device, icColorSpaceSignature space, double* out,
                                  const QsaInverseModel* model) {
  if (!model || !model->global || !device || !out) return kQsaBadArgument;
  double xyz[3], x[3];
  QsaStatus status = QsaEvaluatePolynomialModelEx(xyz, device[0], device[1], device[2], kQsaSigXYZ, model->global,
                                                  true);
  if (status == kQsaOk) status = QsaPolynomialModelPrepareInput(model->global, device, x);
  if (status != kQsaOk) return status;
  // Inverse-distance weights over the nearest patches, fading to 0 at the
  // farthest of them: the chart's residuals are met at its own patches.
  std::vector<std::pair<double, int>> nearest(size_t(model->count));
  for (int i = 0; i < model->count; ++i) {
    const double* p = model->position + 3 * i;
    const double d2 = (p[0] - x[0]) * (p[0] - x[0]) + (p[1] - x[1]) * (p[1] - x[1]) + (p[2] - x[2]) * (p[2] - x[2]);
    nearest[size_t(i)] = {d2, i};
  }
  const size_t k = size_t(model->neighbours);
  // Only the first k entries need sorting; equal distances fall back to the lower patch index,
  // which keeps the choice repeatable.
  std::partial_sort(nearest.begin(), nearest.begin() + long(k), nearest.end());
  // Reaching 25 percent past the farthest chosen patch leaves it a fade of about 0.2, and the
  // small constant avoids dividing by 0 when that distance is 0. So sum stays above 0 even with
  // one neighbour.
  const double reach = std::sqrt(nearest[k - 1].first) * 1.25 + 1e-3;
  double sum = 0, correction[3] = {0, 0, 0};
  for (size_t j = 0; j < k; ++j) {
    const double d = std::sqrt(nearest[j].first), fade = 1 - d / reach;
    // The 1e-5 bounds the weight of a patch that is hit exactly at 100000, large enough to
    // outweigh patches further off.
    const double w = fade * fade / (nearest[j].first + 1e-5);
    for (int c = 0; c < 3; ++c) correction[c] += w * model->residual[3 * nearest[j].second + c];
    sum += w;
  }
  // Dividing by sum makes the correction a weighted mean; smoothing 1 then halves it. Negative XYZ
  // is cut to 0 before the conversion.
  for (int c = 0; c < 3; ++c) xyz[c] = std::max(0.0, xyz[c] + correction[c] / sum / (1 + model->smoothing));
  return QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, out);
}
