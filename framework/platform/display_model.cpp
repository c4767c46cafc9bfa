#include "framework/platform/display_model.h"

#include <algorithm>
#include <cmath>

int32_t DisplayModel::XYZToRGB(const double xyz[3], double* rgb) const {
  if (!rgb) return 0;
  for (int row = 0; row < 3; ++row)
    rgb[row] = xyzToRgb[row][0] * xyz[0] + xyzToRgb[row][1] * xyz[1] + xyzToRgb[row][2] * xyz[2];
  return 0;
}

void DisplayModel::LinearToDevice(const double linear[3], double* device) const {
  if (!device) return;
  const double* curves[3] = {red, green, blue};
  for (int channel = 0; channel < 3; ++channel)
    device[channel] = ChannelToLevel(curves[channel], linear[channel]) * 255.0;
}

namespace {

// The first point at which the curve reaches its highest value.
int TopPoint(const double* curve) {
  return int(std::max_element(curve, curve + DisplayModel::kCurvePoints) - curve);
}

}  // namespace

double DisplayModel::ChannelToLevel(const double* curve, double value) const {
  constexpr int last = kCurvePoints - 1;
  if (value < 0.0) return 0.0;
  if (value < curve[0]) return value * level[0] / curve[0];
  // A channel that gives its most light before its last level clips
  // there: no drive above that level gives more.
  const int top = TopPoint(curve);
  if (top < last && value >= curve[top]) return level[top];
  if (value > curve[last]) {
    // The effective gamma of the curve at its middle point; a curve that
    // gives none (flat or non-positive there) is taken as linear.
    double gamma = curve[last / 2] > 0.0 ? std::log(curve[last / 2]) / std::log(0.5) : 0.0;
    if (!(gamma > 0.0) || !std::isfinite(gamma)) gamma = 1.0;
    return std::pow(value, 1.0 / gamma);
  }
  // The first crossing of the value, below the top point.
  for (int i = 0; i < top; ++i) {
    if (value > curve[i + 1]) continue;
    double span = curve[i + 1] - curve[i];
    if (span <= 0.0) return level[i];
    return level[i] + (value - curve[i]) / span * (level[i + 1] - level[i]);
  }
  return level[top];
}
