// The response curves of a device's channels predicted from its measured
// chart: for each channel's ramp, the share of the way from paper to solid
// in X + Y + Z.
#include <algorithm>
#include <cmath>
#include <memory>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/printer/printer_model.h"

namespace {

constexpr int kResponsePoints = 51;

// X + Y + Z of the colour that the chart interpolates for a device colour.
QsaStatus Response(const QsaMeasData* deviceSet, const QsaMeasData* cieSet, const double* device, double* out) {
  double colour[kQsaColorValues] = {};
  QsaStatus status = QsaFindDeviceColor(deviceSet, cieSet, device, colour);
  if (status != kQsaOk) return status;
  QsaColorRec xyz;
  status = QsaColorConvert(QsaMeasDataGetColorSpace(cieSet), colour, kQsaSigXYZ, &xyz);
  *out = QsaVectorSum(3, xyz.value);
  return status;
}

// One channel's 51 samples: x the bent ramp position, y the response share
// (the ramp position itself when the solid does not differ from paper).
QsaStatus ChannelCurve(const QsaMeasData* deviceSet, const QsaMeasData* cieSet, int channel, double maximum,
                       double bend, double black, double* x, double* y) {
  double device[kQsaColorValues] = {}, solid = 0;
  device[channel] = maximum;
  QsaStatus status = Response(deviceSet, cieSet, device, &solid);
  for (int h = 0; status == kQsaOk && h < kResponsePoints; ++h) {
    const double m = h / (kResponsePoints - 1.0);
    double response = 0;
    device[channel] = maximum * m;
    status = Response(deviceSet, cieSet, device, &response);
    x[h] = QsaContrastCurve(m, bend);
    y[h] = std::fabs(solid - black) > 1e-12 ? std::clamp((response - black) / (solid - black), 0.0, 1.0) : m;
  }
  if (status != kQsaOk) return status;
  QsaLimitCurveEnds(0, 1, 0.01, kResponsePoints, x);
  return QsaLimitCurveEnds(0, 1, 0.01, kResponsePoints, y);
}

}  // namespace

QsaStatus QsaBuildChannelResponseCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaChannelCurveRec* curves) {
  if (!deviceSet || !cieSet || !curves) return kQsaBadArgument;
  QsaMeasDataPtr lab;
  if (QsaMeasDataGetColorSpace(cieSet) == kQsaSigSpectrum) {
    lab.reset(QsaMeasDataFromSpectra(cieSet, nullptr, nullptr, kQsaSigLab));
    if (!lab) return kQsaMissingData;
    cieSet = lab.get();
  }
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(deviceSet);
  const int channels = std::min<int>(QsaColorSpaceChannels(space), kQsaCurveChannels);
  const bool rgb = space == kQsaSigRGB;
  const double zero[kQsaColorValues] = {};
  double black = 0;
  QsaStatus status = Response(deviceSet, cieSet, zero, &black);
  if (status != kQsaOk) return status;
  QsaChannelCurveSet(curves, kQsaCurvePoints, static_cast<int16_t>(channels), nullptr);
  for (int k = 0; k < channels && status == kQsaOk; ++k) {
    curves->points.pointCount[k] = kResponsePoints;
    status = ChannelCurve(deviceSet, cieSet, k, rgb ? 255 : 100, rgb ? -0.13 : 0.13, black, curves->points.x[k],
                          curves->points.y[k]);
  }
  return status;
}
