// How the measuring page walks over the chart: parts of 17 strips, the
// neighbouring strip or patch, and where a successful measurement moves on.
#include <gtest/gtest.h>

#include "wizard/print/vx_measuring_walk.h"

namespace {

TEST(MeasuringWalk, PartsOfTheChartRow) {
  const struct {
    int32_t count, perRow;
    int32_t parts, rows;
    int32_t stripsInLast;
  } cases[] = {
      {51 * 4, 51, 3, 4, 17},                                    // three parts of 17
      {16 * 5, 16, 1, 5, 16},                                    // one part of 16
      {40 * 41, 40, 2, 41, 23},                                  // the last part takes the strips beyond 34
      {7, 7, 1, 1, 7},          {17 * 6 * 5, 17 * 6, 4, 5, 51},  // never more than four parts: the last takes the rest
  };
  for (const auto& c : cases) {
    const VxChartWalk walk(c.count, c.perRow);
    EXPECT_EQ(walk.Parts().parts, c.parts) << c.perRow;
    EXPECT_EQ(walk.Rows(), c.rows) << c.perRow;
    EXPECT_EQ(walk.Parts().rows, c.rows) << c.perRow;
    EXPECT_EQ(walk.StripsIn(c.parts - 1), c.stripsInLast) << c.perRow;
    EXPECT_EQ(walk.PartOf(c.perRow - 1), c.parts - 1) << c.perRow;
    EXPECT_EQ(walk.PartOf(c.perRow), 0) << "patch of the second row, strip 0";
  }
}

TEST(MeasuringWalk, StepsStayInsideTheChart) {
  const VxChartWalk walk(51 * 4 - 3, 51);  // the last row is three patches short
  EXPECT_EQ(walk.Step(0, true, -1), -1);
  EXPECT_EQ(walk.Step(16, true, 1), 17);  // into the next part
  EXPECT_EQ(walk.Step(50, true, 1), -1);
  EXPECT_EQ(walk.Step(51 * 4 - 4, false, 1), -1);
  EXPECT_EQ(walk.Step(51, false, -1), 50);
  EXPECT_TRUE(walk.PatchExists(47, 3));
  EXPECT_FALSE(walk.PatchExists(48, 3));
}

TEST(MeasuringWalk, AdvanceAfterAMeasurement) {
  const VxChartWalk walk(51 * 4 - 3, 51);
  const struct {
    int32_t index;
    bool strip;
    int32_t next;
  } cases[] = {
      {3, true, 4},              // next strip of the part
      {16, true, 17},            // first strip of the next part
      {50, true, 50},            // after the last part nothing changes
      {5, false, 56},            // the next row of the strip
      {5 + 3 * 51, false, 6},    // after the last row the next strip
      {16 + 3 * 51, false, 17},  // after the part's last strip the next part
      {50 + 2 * 51, false, 34},  // strip 50 has no fourth row; the last part starts again
      {47 + 3 * 51, false, 48},  // the last row's last patch: the next strip's first row
  };
  for (const auto& c : cases) EXPECT_EQ(walk.Advance(c.index, c.strip), c.next) << c.index << " " << c.strip;
}

}  // namespace
