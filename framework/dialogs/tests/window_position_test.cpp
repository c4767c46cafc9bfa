// Remembered window rectangles: their text form and when they may be
// restored, on one screen or on several.
#include <gtest/gtest.h>

#include "framework/dialogs/window_position.h"

TEST(WindowPosition, TextRoundTripsAndNeedsFourNumbers) {
  char text[64];
  QsaFormatWindowRect(QsaRect{20, -1700, 400, -1200}, text, sizeof text);
  EXPECT_STREQ(text, "-1700 20 -1200 400");
  QsaRect back{};
  ASSERT_TRUE(QsaParseWindowRect(text, &back));
  EXPECT_EQ(back.left, -1700);
  EXPECT_EQ(back.top, 20);
  EXPECT_EQ(back.right, -1200);
  EXPECT_EQ(back.bottom, 400);
  EXPECT_FALSE(QsaParseWindowRect("1 2 3", &back));
  EXPECT_FALSE(QsaParseWindowRect("0 0 40000 10", &back));
  EXPECT_FALSE(QsaParseWindowRect(nullptr, &back));
}

TEST(WindowPosition, RestoredOnlyStrictlyInsideAScreenThatExists) {
  const QsaRect primary{0, 0, 768, 1024};          // top, left, bottom, right
  const QsaRect rightOfIt{0, 1024, 768, 2048};
  const QsaRect leftOfIt{-200, -1280, 824, 0};
  struct Case {
    QsaRect rect;
    bool onPrimaryOnly, withRight, withLeft;
  } cases[] = {
      {{10, 100, 110, 300}, true, true, true},          // on the primary
      {{10, 824, 110, 1024}, false, false, false},      // right edge equals the screen width
      {{10, 823, 110, 1023}, true, true, true},
      {{10, 1100, 110, 1300}, false, true, false},      // on the screen right of the primary
      {{10, -600, 110, -400}, false, false, true},      // left of the primary: negative coordinates
      {{10, 1000, 110, 1100}, false, false, false},     // across two screens
      {{10, 100, 10, 300}, false, false, false},        // no height
      {{10, 300, 110, 300}, false, false, false},       // no width
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QsaRectFitsSomeScreen(c.rect, {primary}), c.onPrimaryOnly) << c.rect.left;
    EXPECT_EQ(QsaRectFitsSomeScreen(c.rect, {primary, rightOfIt}), c.withRight) << c.rect.left;
    EXPECT_EQ(QsaRectFitsSomeScreen(c.rect, {leftOfIt, primary}), c.withLeft) << c.rect.left;
  }
  EXPECT_FALSE(QsaRectFitsSomeScreen(QsaRect{10, 10, 20, 20}, {}));
}
