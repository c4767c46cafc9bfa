#include "wizard/print/tests/camera_photograph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "colorlib/numeric/numeric_kernel.h"

namespace camera_test {
namespace {

// XYZ (white Y = 1) to the camera's linear RGB: the inverse of the matrix
// whose columns are the primaries scaled so that they add up to the white.
void DeviceMatrix(const ChartDevice& device, double inverse[9]) {
  double m[9], scaled[9], weights[3];
  for (int k = 0; k < 3; ++k) {
    const double x = device.primaries[k][0], y = device.primaries[k][1];
    m[k] = x / y, m[3 + k] = 1, m[6 + k] = (1 - x - y) / y;
  }
  const double* w = device.white;
  const double white[3] = {w[0] / w[1], 1, (1 - w[0] - w[1]) / w[1]};
  QsaMatrix3Invert(m, inverse);
  for (int k = 0; k < 3; ++k) weights[k] = inverse[3 * k] * white[0] + inverse[3 * k + 1] * white[1] + inverse[3 * k + 2] * white[2];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) scaled[3 * r + k] = m[3 * r + k] * weights[k];
  QsaMatrix3Invert(scaled, inverse);
}

}  // namespace

std::unique_ptr<THandlePict> PictureOfChart(const ChartDevice& device, const SyntheticChart& chart, int width,
                                            int height, const QsaMeasData* references) {
  double inverse[9];
  DeviceMatrix(device, inverse);
  // The device's 8-bit values of the patch in the column (strip) and row
  // at the light there.
  return DrawSyntheticScan(chart, width, height, 1, [&](int column, int row, uint8_t* rgb) {
    double xyz[10] = {};
    QsaMeasDataGetPatch(references, column * chart.rows + row, xyz);
    const double light = device.light((column + 0.5) / chart.columns, (row + 0.5) / chart.rows);
    for (int c = 0; c < 3; ++c) {
      const double linear = (inverse[3 * c] * xyz[0] + inverse[3 * c + 1] * xyz[1] + inverse[3 * c + 2] * xyz[2]) / 100;
      rgb[c] = uint8_t(std::lround(255 * std::pow(std::clamp(linear * light, 0.0, 1.0), 1 / device.gamma)));
    }
  });
}

bool WriteDevice(const ChartDevice& device, const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (!file) return false;
  std::fprintf(file, "primaries");
  for (const auto& xy : device.primaries) std::fprintf(file, " %.17g %.17g", xy[0], xy[1]);
  std::fprintf(file, "\nwhite %.17g %.17g\ngamma %.17g\neven_light %.17g\n", device.white[0], device.white[1],
               device.gamma, device.evenLight);
  return std::fclose(file) == 0;
}

}  // namespace camera_test
