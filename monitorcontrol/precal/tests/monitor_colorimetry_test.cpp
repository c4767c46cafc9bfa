/*
 * Checks the colour arithmetic on fixed figures, with no device involved. A record starts with
 * chromaticities alone; one calculation adds luminance shares, their sums and the colour
 * temperature, the next adds the two matrices, and a refused record keeps its zeros.
 */
#include "monitorcontrol/precal/monitor_colorimetry.h"

#include <gtest/gtest.h>

TEST(MonitorColorimetry, CorrelatedColorTemperature) {
  const struct {
    double x, y;
    int kelvin;
  } cases[] = {{0.3127, 0.3290, 6500}, {0.3457, 0.3585, 5000}, {0.25, 0.25, 28845}, {0.2, 0.2, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.kelvin, CalcCorrelatedColorTemperature(c.x, c.y)) << c.x;
  // Temperature climbs steeply towards blue: above 40000 K at 0.245, above 90000 K at 0.24, and at
  // 0.2 there is none, which is reported as 0.
  for (double xy : {0.245, 0.24}) {
    const int k = CalcCorrelatedColorTemperature(xy, xy);
    EXPECT_GT(k, xy == 0.245 ? 40000 : 90000);
    EXPECT_EQ(0, k % 5);
  }
}

namespace {

MonitorColorimetry Chromaticities(double rx, double ry, double gx, double gy, double bx, double by, double wx,
                                  double wy) {
  MonitorColorimetry c{};
  c.red = {0, rx, ry, 0};
  c.green = {0, gx, gy, 0};
  c.blue = {0, bx, by, 0};
  c.white = {0, wx, wy, 0};
  return c;
}

}  // namespace

// The published sRGB figures: luminance shares and the RGB/XYZ matrices.
TEST(MonitorColorimetry, PrimariesAndMatricesOfSrgb) {
  MonitorColorimetry c = Chromaticities(0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290);
  ASSERT_TRUE(CalcPrimariesFromChromaticities(&c));
  EXPECT_NEAR(0.2126, c.red.Y, 5e-4);
  EXPECT_NEAR(0.7152, c.green.Y, 5e-4);
  EXPECT_NEAR(0.0722, c.blue.Y, 5e-4);
  // sumXYZ[1] adds the three luminances: 0.2126 + 0.7152 + 0.0722 = 1.
  EXPECT_NEAR(1.0, c.sumXYZ[1], 1e-12);
  EXPECT_EQ(6500, c.colorTemperature);
  ASSERT_TRUE(BuildRGBToXYZMatrices(&c));
  const double rgbToXyz[9] = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
  const double xyzToRgb[9] = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(rgbToXyz[i], c.rgbToXyz[i], 1e-3) << i;
    EXPECT_NEAR(xyzToRgb[i], c.xyzToRgb[i], 3e-3) << i;
  }
}

TEST(MonitorColorimetry, PrimariesOnOneLineLeaveTheRecord) {
  // With x = y for all three primaries their triangle has no area, so no mix of them can be solved
  // for the white.
  MonitorColorimetry c = Chromaticities(0.2, 0.2, 0.3, 0.3, 0.4, 0.4, 0.3127, 0.3290);
  EXPECT_FALSE(CalcPrimariesFromChromaticities(&c));
  EXPECT_EQ(0, c.red.Y);
  EXPECT_EQ(0, c.colorTemperature);
  MonitorColorimetry zero{};
  EXPECT_FALSE(CalcPrimariesFromChromaticities(&zero));
  EXPECT_FALSE(BuildRGBToXYZMatrices(&zero));
  EXPECT_EQ(0, zero.rgbToXyz[0]);
}
