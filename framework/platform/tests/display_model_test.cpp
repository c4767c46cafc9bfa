#include "framework/platform/display_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/platform/tests/display_models.h"

namespace {

// Tone curves with gammas 2.2, 1.8 and 1 (red, green, blue); the matrix
// is the inverse of diag(0.5, 0.25, 2) as the primaries' matrix.
DisplayModel MakeModel() {
  const double gammas[3] = {2.2, 1.8, 1.0};
  const double inverse[3][3] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 0.5}};
  return MakeDisplayModel(gammas, inverse);
}

}  // namespace

TEST(DisplayModel, XYZOfAFullPrimaryGivesHundredInItsChannel) {
  DisplayModel model = MakeModel();
  const double redPrimary[3] = {50, 0, 0};
  double rgb[3] = {-1, -1, -1};
  EXPECT_EQ(model.XYZToRGB(redPrimary, rgb), 0);
  EXPECT_DOUBLE_EQ(rgb[0], 100);
  EXPECT_DOUBLE_EQ(rgb[1], 0);
  EXPECT_DOUBLE_EQ(rgb[2], 0);
  EXPECT_EQ(model.XYZToRGB(redPrimary, nullptr), 0);
}

TEST(DisplayModel, LinearToDeviceInvertsTheToneCurves) {
  DisplayModel model = MakeModel();
  struct Case {
    double linear[3];
    double device[3];
  };
  const Case cases[] = {
      // Inside the curves: the level whose curve value is the input.
      {{std::pow(0.5, 2.2), std::pow(0.25, 1.8), 0.75}, {127.5, 63.75, 191.25}},
      // Negative values give 0; the ends map to 0 and 255.
      {{-0.1, 0.0, 1.0}, {0, 0, 255}},
      // Above the last point: the effective gamma's power law.
      {{1.21, 1.21, 1.21}, {std::pow(1.21, 1 / 2.2) * 255, std::pow(1.21, 1 / 1.8) * 255, 1.21 * 255}},
  };
  for (const Case& c : cases) {
    double device[3] = {-1, -1, -1};
    model.LinearToDevice(c.linear, device);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(device[i], c.device[i], 0.3) << c.linear[i];
  }
}

TEST(DisplayModel, LinearToDeviceScalesBelowTheFirstPoint) {
  DisplayModel model = MakeModel();
  model.level[0] = 0.02;
  model.red[0] = 0.01;
  const double linear[3] = {0.005, 0, 0};
  double device[3];
  model.LinearToDevice(linear, device);
  EXPECT_NEAR(device[0], 0.005 * 0.02 / 0.01 * 255, 1e-9);
  model.LinearToDevice(linear, nullptr);
}
