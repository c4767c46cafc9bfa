// The matrix and tone-curve fit against devices of known physics: the
// fitted curves and matrix give back each device's own light.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/builders/matrix_curve_fit.h"

namespace {

constexpr double kPrimaries[9] = {41.24, 35.76, 18.05, 21.26, 71.52, 7.22, 1.93, 11.92, 95.05};  // sRGB's, Y = 100

double SrgbCurve(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double CutOffCurve(double v) { return v < 0.08 ? 0 : std::pow((v - 0.08) / 0.92, 2.6); }
double MildPower(double v) { return std::pow(v, 1.9); }

struct Device {
  double (*curve[3])(double);
  double Light(int row, const double* rgb) const {
    double sum = 0;
    for (int c = 0; c < 3; ++c) sum += kPrimaries[3 * row + c] * curve[c](rgb[c] / 255);
    return sum;
  }
};

std::vector<TsmMatrixCurvePatch> Grid(const Device& device, const std::vector<double>& levels) {
  std::vector<TsmMatrixCurvePatch> patches;
  for (double r : levels)
    for (double g : levels)
      for (double b : levels) {
        TsmMatrixCurvePatch p{{r, g, b}, {}};
        for (int row = 0; row < 3; ++row) p.light[row] = device.Light(row, p.drive);
        patches.push_back(p);
      }
  return patches;
}

// Random device colours with noise of sigma (light units) on every component.
std::vector<TsmMatrixCurvePatch> Scattered(const Device& device, int count, double sigma) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> level(0, 255);
  std::normal_distribution<double> noise(0, sigma);
  std::vector<TsmMatrixCurvePatch> patches(static_cast<size_t>(count));
  for (auto& p : patches) {
    for (double& d : p.drive) d = level(random);
    for (int row = 0; row < 3; ++row) p.light[row] = device.Light(row, p.drive) + (sigma > 0 ? noise(random) : 0);
  }
  return patches;
}

// The largest difference of the fitted model's light from the device's over
// a fine grid, relative to the light's size (plus 0.05 of white for the
// darks).  One power per channel misses sRGB's curve by about 0.06.
double WorstRelativeError(const Device& device, const TsmMatrixCurves& fit) {
  double worst = 0;
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 15)
      for (int b = 0; b <= 255; b += 15) {
        const double rgb[3] = {double(r), double(g), double(b)};
        double response[3];
        for (int c = 0; c < 3; ++c) response[c] = TsmMatrixCurveResponse(fit, c, rgb[c]);
        for (int row = 0; row < 3; ++row) {
          double model = 0;
          for (int c = 0; c < 3; ++c) model += fit.matrix[3 * row + c] * response[c];
          const double want = device.Light(row, rgb);
          worst = std::max(worst, std::fabs(model - want) / (want + 0.05 * 100));
        }
      }
  return worst;
}

TEST(MatrixCurveFit, GivesBackTheDevicesLight) {
  const Device srgb{{SrgbCurve, SrgbCurve, SrgbCurve}};
  const Device mixed{{CutOffCurve, SrgbCurve, MildPower}};
  const struct {
    const char* name;
    Device device;
    std::vector<TsmMatrixCurvePatch> patches;
    double limit;
  } cases[] = {
      {"sRGB curve, 5 levels", srgb, Grid(srgb, {0, 64, 128, 191, 255}), 0.015},
      {"sRGB curve, 6 levels", srgb, Grid(srgb, {0, 51, 102, 153, 204, 255}), 0.015},
      {"three curves, 6 levels", mixed, Grid(mixed, {0, 51, 102, 153, 204, 255}), 0.01},
      {"three curves, scattered", mixed, Scattered(mixed, 400, 0), 0.01},
      {"three curves, scattered with noise", mixed, Scattered(mixed, 400, 0.2), 0.12},
  };
  for (const auto& c : cases) {
    TsmMatrixCurves fit;
    ASSERT_EQ(TsmFitMatrixCurves(c.patches, &fit), kQsaOk) << c.name;
    EXPECT_LT(WorstRelativeError(c.device, fit), c.limit) << c.name;
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(TsmMatrixCurveResponse(fit, channel, 0), 0) << c.name;
      EXPECT_NEAR(TsmMatrixCurveResponse(fit, channel, 255), 1, 1e-12) << c.name;
    }
  }
}

// A chart that shows a channel at one level only, or too few patches, is refused.
TEST(MatrixCurveFit, RefusesChartsWithoutRamps) {
  const Device srgb{{SrgbCurve, SrgbCurve, SrgbCurve}};
  TsmMatrixCurves fit;
  EXPECT_EQ(TsmFitMatrixCurves(Grid(srgb, {0, 255}), &fit), kQsaBadArgument);
  EXPECT_EQ(TsmFitMatrixCurves(Grid(srgb, {255}), &fit), kQsaBadArgument);
  EXPECT_EQ(TsmFitMatrixCurves({}, &fit), kQsaBadArgument);
}

}  // namespace
