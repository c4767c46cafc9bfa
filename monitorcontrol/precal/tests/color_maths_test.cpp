/*
 * Checks the colour conversions against known D65 and daylight figures and at the edges of their
 * domains. Output arrays are filled with marker values before a call that must fail, so a refusal
 * is shown both by its return value and by the marker left in place.
 */
#include "monitorcontrol/precal/color_maths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "monitorcontrol/precal/monitor_colorimetry.h"

// X is x * Y / y, here 0.3127 * 100 / 0.3290 = 95.05, so a y of 0 has no answer.
TEST(ColorMathsTest, YxyToXYZOfD65AndRefusalOfZeroY) {
  const double d65[3] = {100, 0.3127, 0.3290};
  double xyz[3];
  ASSERT_TRUE(YxyToXYZ(d65, xyz));
  EXPECT_NEAR(95.05, xyz[0], 0.01);
  EXPECT_EQ(100, xyz[1]);
  EXPECT_NEAR(108.9, xyz[2], 0.05);
  const double flat[3] = {100, 0.3, 0};
  double kept[3] = {7, 7, 7};
  EXPECT_FALSE(YxyToXYZ(flat, kept));
  EXPECT_EQ(7, kept[0]);
}

TEST(ColorMathsTest, DisplayRgbCutsNegativesAndDoesNotClampAboveOne) {
  double rgb[3];
  const double green[3] = {0.2, 0.7, 0.1};  // beyond the display's green: red is negative
  XYZToDisplayRGB(green, rgb);
  EXPECT_EQ(0, rgb[0]);
  // Linear green is about 1.124 and stays above 1 after the 0.45 power, about 1.054.
  EXPECT_NEAR(std::pow(1.12356, 0.45), rgb[1], 1e-4);
  const double bright[3] = {1.9, 2.0, 2.2};
  XYZToDisplayRGB(bright, rgb);
  for (double v : rgb) EXPECT_GT(v, 1);
}

TEST(ColorMathsTest, DaylightLocusInsideItsRangeOnly) {
  const struct {
    double kelvin, x, y;
  } cases[] = {{6500, 0.3128, 0.3292}, {5000, 0.3457, 0.3587}, {9300, 0.2831, 0.2971}};
  for (const auto& c : cases) {
    double x = 0, y = 0;
    ASSERT_EQ(0, CalcDaylightChromaticity(c.kelvin, &x, &y));
    EXPECT_NEAR(c.x, x, 1e-4) << c.kelvin;
    EXPECT_NEAR(c.y, y, 1e-4) << c.kelvin;
  }
  // The upper end is exclusive: 25000 itself is refused.
  for (double kelvin : {3999.0, 25000.0}) {
    double x = 5, y = 5;
    EXPECT_EQ(-1, CalcDaylightChromaticity(kelvin, &x, &y));
    EXPECT_EQ(5, x);
  }
}

TEST(ColorMathsTest, ColorimetryFromMeasuredPrimariesSumsAndRefusesAZeroY) {
  MonitorColorimetry c{};
  c.red = {21.26, 0.64, 0.33, 0};
  c.green = {71.52, 0.30, 0.60, 0};
  c.blue = {7.22, 0.15, 0.06, 0};
  c.white = {100, 0.3127, 0.3290, 0};
  ASSERT_TRUE(CalcColorimetryFromMeasuredPrimaries(&c));
  EXPECT_NEAR(100, c.sumXYZ[1], 1e-9);
  EXPECT_NEAR(95.05, c.sumXYZ[0], 0.05);
  EXPECT_NEAR(c.whiteXYZ[2], c.sumXYZ[2], 0.2);
  EXPECT_NEAR(0.03, c.red.z, 1e-12);
  EXPECT_EQ(6500, c.colorTemperature);
  // Blue comes last, yet its zero y must keep even the sums from being written.
  c.blue.y = 0;
  c.sumXYZ[1] = -1;
  EXPECT_FALSE(CalcColorimetryFromMeasuredPrimaries(&c));
  EXPECT_EQ(-1, c.sumXYZ[1]);
}
