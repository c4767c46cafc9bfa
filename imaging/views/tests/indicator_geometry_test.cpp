// Marks of the indicator pictures: chromaticities on the xy diagram, the
// quality marker and the colours of coinciding gamma curves.
#include "imaging/views/indicator_geometry.h"

#include <gtest/gtest.h>

#include "framework/core/memory.h"

// The item's width and height scale x and y, with y counted up from the bottom edge, and the
// result is cut to whole pixels. For (0.25, 0.5), h is 43.75, cut to 43, and v is 175 - 87.5 =
// 87.5, cut to 87.
TEST(IndicatorGeometry, ChromaticitiesLandOnTheDiagram) {
  const QsaRect item{0, 0, 175, 175};
  struct Case {
    double x, y;
    int h, v;
  } cases[] = {{0.64, 0.33, 112, 117}, {0, 0, 0, 175}, {1, 1, 175, 0}, {0.25, 0.5, 43, 87}};
  for (const Case& c : cases) {
    QsaPoint point = QsaChromaticityPoint(item, c.x, c.y);
    EXPECT_EQ(point.h, c.h) << c.x;
    EXPECT_EQ(point.v, c.v) << c.y;
  }
  // The offset of the item is added on: 20 + 112 across, and 185 - 57.75 = 127.25 down, cut to
  // 127.
  QsaPoint shifted = QsaChromaticityPoint(QsaRect{10, 20, 185, 195}, 0.64, 0.33);
  EXPECT_EQ(shifted.h, 132);
  EXPECT_EQ(shifted.v, 127);
}

TEST(IndicatorGeometry, QualityMarkerRunsAcrossTheItem) {
  // The marker is 6 wide, so its left edge travels 200 - 6 = 194 pixels; value 0 lies halfway, at
  // 10 + 97 = 107.
  const QsaRect item{50, 10, 70, 210};
  struct Case {
    double value;
    int left;
  } cases[] = {{-1, 10}, {1, 204}, {0, 107}};
  for (const Case& c : cases) {
    QsaRect marker = QsaQualityMarkerRect(item, c.value);
    EXPECT_EQ(marker.left, c.left) << c.value;
    EXPECT_EQ(marker.right, c.left + 6);
    EXPECT_EQ(marker.top, 50);  // 20 high, standing on the bottom
    EXPECT_EQ(marker.bottom, 70);
  }
  EXPECT_EQ(QsaClampQualityValue(2.5), 1.0);
  EXPECT_EQ(QsaClampQualityValue(-7), -1.0);
  EXPECT_EQ(QsaClampQualityValue(0.25), 0.25);
}

namespace {

bool SameRGB(QsaRGB a, QsaRGB b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
// Two coinciding channels show their sum, such as red and blue as magenta; all three together show
// black.
constexpr QsaRGB kBlue{0, 0, 255}, kYellow{255, 255, 0}, kGreen{0, 255, 0};
constexpr QsaRGB kMagenta{255, 0, 255}, kCyan{0, 255, 255}, kRed{255, 0, 0};

}  // namespace

TEST(IndicatorGeometry, CoincidingCurvesShowTheMixedColour) {
  QsaVideoLut* table = QsaNewVideoLut();  // linear on all three channels
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 256; ++i) {
    // A channel is compared only with those of lower index: green shows yellow although blue
    // coincides too.
    EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 2, i), kQsaBlack)) << i;
    EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 1, i), kYellow)) << i;
    EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 0, i), kRed)) << i;
  }
  // Blue leaves the others at the top entry: black below, blue for the
  // last segment; green on its own turns green where it leaves red.
  QsaSetVideoLutEntry(table, 2, 255, 60000);
  EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 2, 254), kQsaBlack));
  EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 2, 255), kBlue));
  // Segment i joins entries i - 1 and i, so one changed entry splits the two segments that meet
  // there.
  QsaSetVideoLutEntry(table, 1, 100, 1);
  EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 1, 100), kGreen));
  EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 1, 101), kGreen));  // the segment from 100
  EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 2, 100), kMagenta));
  QsaSetVideoLutEntry(table, 0, 200, 7);
  QsaSetVideoLutEntry(table, 1, 200, 7);
  QsaSetVideoLutEntry(table, 2, 200, 9);
  QsaSetVideoLutEntry(table, 1, 201, 7);
  QsaSetVideoLutEntry(table, 2, 201, 7);
  EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 2, 200), kBlue));
  // At entry 200 all three now agree, but red differs at 201. Coinciding at one end is not enough,
  // so blue mixes with green alone.
  QsaSetVideoLutEntry(table, 2, 200, 7);
  QsaSetVideoLutEntry(table, 0, 201, 8);
  EXPECT_TRUE(SameRGB(QsaGammaSegmentColor(table, 2, 201), kCyan));
  QsaDisposeMemory(table);
}

TEST(IndicatorGeometry, GammaCurvesStartAtTheBottomLeftAndEndAtTheTopRight) {
  QsaVideoLut* table = QsaNewVideoLut();
  ASSERT_NE(table, nullptr);
  // 255 * 257 is 65535, the full 16-bit range.
  for (int i = 0; i < 256; ++i) QsaSetVideoLutEntry(table, 0, i, uint16_t(i * 257));
  const QsaRect item{10, 20, 110, 275};
  QsaPoint start = QsaGammaCurvePoint(item, table, 0, -1), first = QsaGammaCurvePoint(item, table, 0, 0);
  QsaPoint last = QsaGammaCurvePoint(item, table, 0, 255);
  EXPECT_EQ(start.h, 20);
  // Value 0 lies on the last row inside the item, bottom - 1.
  EXPECT_EQ(start.v, 109);
  EXPECT_EQ(first.h, 20);
  EXPECT_EQ(first.v, 109);
  EXPECT_EQ(last.h, 275);
  // Full scale rises by the whole height of 100 from row 109, ending one row above the item's top.
  EXPECT_EQ(last.v, 9);
  QsaDisposeMemory(table);
}
