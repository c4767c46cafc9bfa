/*
 * Computes how far a display's device values can be raised when its model is fitted to a new
 * white. The predicted primaries are scaled to the white, put back into a copy of the model, and
 * the target colour is sent through that copy to find its largest channel.
 */
#include <algorithm>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/display_primaries.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {

// The XYZ of the three full primaries as the model predicts them.
QsaStatus PredictPrimaries(const DisplayModel& model, double primaries[3][3]) {
  double rgbToXyz[9];
  // Column p of the inverted matrix is the XYZ of primary p, weighted by the last point of its
  // curve.
  QsaStatus status = QsaMatrixInvert(3, &model.xyzToRgb[0][0], rgbToXyz);
  if (status != kQsaOk) return status;
  const double* curves[3] = {model.red, model.green, model.blue};
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 3; ++i) primaries[p][i] = 100.0 * rgbToXyz[i * 3 + p] * curves[p][DisplayModel::kCurvePoints - 1];
  return kQsaOk;
}

// The model's matrix from XYZ to linear RGB for these primaries.
QsaStatus SetPrimaries(DisplayModel* model, const double primaries[3][3]) {
  double rgbToXyz[9];
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 3; ++i) rgbToXyz[i * 3 + p] = primaries[p][i] / 100.0;
  return QsaMatrixInvert(3, rgbToXyz, &model->xyzToRgb[0][0]);
}

}  // namespace

QsaStatus VxDisplayModelWhiteScale(const DisplayModel* model, const double white[3], const double target[3],
                                   double* scale) {
  if (!model || !white || !target || !scale) return kQsaBadArgument;
  *scale = 0.0;
  // Works on a copy, so the caller's model keeps its own matrix.
  DisplayModel copy = *model;
  double primaries[3][3];
  QsaStatus status = PredictPrimaries(copy, primaries);
  if (status == kQsaOk) status = QsaScalePrimariesToWhite(white, primaries[0], primaries[1], primaries[2]);
  if (status == kQsaOk) status = SetPrimaries(&copy, primaries);
  if (status != kQsaOk) return status;
  double linear[3], device[3];
  copy.XYZToRGB(target, linear);
  for (double& v : linear) v /= 100.0;
  copy.LinearToDevice(linear, device);
  // The largest channel is the first to reach 255: 200 gives a scale of 1.275. The floor of 0.5
  // avoids a division by zero for black and limits the scale to 510.
  const double largest = std::max(device[0], std::max(device[1], device[2]));
  *scale = 255.0 / (largest > 0.5 ? largest : 0.5);
  return kQsaOk;
}
