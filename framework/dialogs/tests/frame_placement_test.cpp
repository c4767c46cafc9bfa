// Where a small program's frame opens and the rectangle it stores.
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/tests/property_tree_fixtures.h"
#include "framework/dialogs/frame_placement.h"

namespace {

// Checks how a dialog frame's rectangle is computed from percentage text and how it is kept as
// text in a property tree. The first test feeds strings and a desktop rectangle to the parser; the
// second stores a rectangle, reads it back, then overwrites the same property with unusable text.
QsaRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  QsaRect rect{};
  rect.left = left;
  rect.top = top;
  rect.right = right;
  rect.bottom = bottom;
  return rect;
}

void ExpectRect(const QsaRect& got, const QsaRect& expected, const char* what) {
  EXPECT_EQ(got.left, expected.left) << what;
  EXPECT_EQ(got.top, expected.top) << what;
  EXPECT_EQ(got.right, expected.right) << what;
  EXPECT_EQ(got.bottom, expected.bottom) << what;
}

}  // namespace

TEST(FramePlacement, PercentagesOfTheDesktopElseTheSmallSize) {
  const QsaRect desktop = Rect(-200, 100, 800, 900);
  const QsaRect small = Rect(0, 0, 350, 160);
  // Percentages are taken of the desktop's size and offset from its origin: with width 1000 and
  // left -200, 10 and 60 give -100 and 400. Missing text, too few numbers, or a value outside 0 to
  // 100 gives the small size.
  const struct {
    const char* text;
    QsaRect expected;
  } cases[] = {
      {"10 20 60 70", Rect(-100, 260, 400, 660)},
      {"0 0 100 100", desktop},
      {nullptr, small},
      {"", small},
      {"10 20 60", small},
      {"-5 0 50 50", small},
      {"10 10 200 50", small},
      {"ten 10 20 30", small},
  };
  for (const auto& c : cases) ExpectRect(QsaFrameRectFromPercentages(c.text, desktop), c.expected, c.text ? c.text : "null");
}

TEST(FramePlacement, StoredRectangleRoundTripsAndOnlyRealRectanglesCount) {
  TreePtr t = NewTree();
  QsaRect rect = Rect(1, 2, 3, 4);
  EXPECT_FALSE(QsaGetStoredFrameRect(t.get(), &rect));
  EXPECT_FALSE(QsaGetStoredFrameRect(nullptr, &rect));
  QsaStoreFrameRect(t.get(), Rect(-20, 30, 330, 190));
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "Window", nullptr), "-20 30 330 190");
  ASSERT_TRUE(QsaGetStoredFrameRect(t.get(), &rect));
  ExpectRect(rect, Rect(-20, 30, 330, 190), "stored");
  // No width, no height, three numbers, a value beyond 16 bits, no numbers.
  for (const char* text : {"5 5 5 100", "5 5 100 5", "1 2 3", "0 0 70000 10", "window"}) {
    QsaSetStringProperty(t.get(), "Window", text);
    EXPECT_FALSE(QsaGetStoredFrameRect(t.get(), &rect)) << text;
  }
  ExpectRect(rect, Rect(-20, 30, 330, 190), "unchanged");
}
