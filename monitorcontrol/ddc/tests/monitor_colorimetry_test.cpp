/*
 * Checks the colour temperature computed from x,y chromaticity: known white points, a point that
 * yields 0, and very high results that still come out as multiples of 5.
 */
#include "monitorcontrol/precal/monitor_colorimetry.h"

#include <gtest/gtest.h>

TEST(MonitorColorimetry, CorrelatedColorTemperature) {
  const struct {
    double x, y;
    int kelvin;
  } cases[] = {{0.3127, 0.3290, 6500}, {0.3457, 0.3585, 5000}, {0.25, 0.25, 28845}, {0.2, 0.2, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.kelvin, CalcCorrelatedColorTemperature(c.x, c.y)) << c.x;
  for (double xy : {0.245, 0.24}) {
    const int k = CalcCorrelatedColorTemperature(xy, xy);
    EXPECT_GT(k, xy == 0.245 ? 40000 : 90000);
    EXPECT_EQ(0, k % 5);
  }
}
