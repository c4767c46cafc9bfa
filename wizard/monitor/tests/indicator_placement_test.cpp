#include <gtest/gtest.h>

#include "wizard/monitor/vx_indicator_placement.h"

namespace {

QsaRect Rect(int left, int top, int right, int bottom) {
  return QsaRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

void ExpectRect(const QsaRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

const QsaRect kScreen = Rect(0, 0, 1024, 768);
const QsaRect kSecondScreen = Rect(1024, 0, 2304, 1024);
const QsaRect kWindow = Rect(300, 300, 536, 568);  // 236 x 268: a client area of 230 x 239 with its frame

}  // namespace

// The first indicator opens 10 pixels left of the screen's right edge and
// 40 below its top, on whichever screen the wizard uses.
TEST(IndicatorPlacement, FirstPlaceAtTheTopRight) {
  ExpectRect(VxIndicatorDefaultPlace(kWindow, kScreen), 1024 - 10 - 236, 40, 1024 - 10, 40 + 268);
  ExpectRect(VxIndicatorDefaultPlace(kWindow, kSecondScreen), 2304 - 10 - 236, 40, 2304 - 10, 40 + 268);
}

// A remembered place is taken with the window's own size while it lies on
// the screen; one partly off the screen, on a screen that is gone, or not
// four numbers falls back to the first place.
TEST(IndicatorPlacement, RememberedPlaceOnlyOnTheScreen) {
  ExpectRect(VxIndicatorRememberedPlace(kWindow, "100 120 300 300", kScreen), 100, 120, 336, 388);
  const QsaRect first = VxIndicatorDefaultPlace(kWindow, kScreen);
  const char* const texts[] = {"900 100 1136 368", "1500 100 1736 368", "-20 100 216 368", "100 120 300", "", nullptr};
  for (const char* text : texts) {
    SCOPED_TRACE(text ? text : "(null)");
    ExpectRect(VxIndicatorRememberedPlace(kWindow, text, kScreen), first.left, first.top, first.right, first.bottom);
  }
}

// The indicator leaves the located measuring area along the axis of the
// smaller overlap, away from the area's centre; at a screen edge it goes
// beside the area; a window clear of the area stays.
TEST(IndicatorPlacement, NeverCoversTheMeasuringArea) {
  const QsaRect area = VxIndicatorGuardArea(QsaPoint{400, 500}, QsaPoint{300, 400});  // corners in either order
  ExpectRect(area, 395, 295, 505, 405);
  struct Case {
    QsaRect window;
    int left, top;
  };
  const Case cases[] = {
      {Rect(300, 350, 420, 700), 275, 350},  // overlap 25 wide, 55 high: left by 25
      {Rect(480, 350, 600, 700), 505, 350},  // right of the centre: right
      {Rect(350, 200, 900, 320), 350, 175},  // overlap 25 high: up
      {Rect(350, 380, 900, 500), 350, 405},  // below the centre: down
      {Rect(0, 0, 100, 100), 0, 0},          // clear of the area
  };
  for (const Case& c : cases) {
    const QsaRect placed = VxIndicatorAwayFromArea(c.window, area, kScreen);
    EXPECT_EQ(placed.left, c.left);
    EXPECT_EQ(placed.top, c.top);
    EXPECT_EQ(placed.right - placed.left, c.window.right - c.window.left);
  }
  // A window across the area's whole width leaves it entirely (not just by
  // the overlap, which would keep it on the area).
  const QsaRect across = VxIndicatorAwayFromArea(Rect(380, 200, 520, 500), Rect(395, 100, 505, 600), kScreen);
  EXPECT_EQ(across.left, 505);
  EXPECT_EQ(across.top, 200);
  // At the left edge moving left leaves the screen: right of the area.
  const QsaRect nearEdge = VxIndicatorAwayFromArea(Rect(10, 300, 110, 700), Rect(0, 250, 600, 420), kScreen);
  EXPECT_EQ(nearEdge.left, 600);
  EXPECT_EQ(nearEdge.top, 300);
  // An area as large as the screen leaves no place: the window stays.
  const QsaRect stays = VxIndicatorAwayFromArea(kWindow, Rect(-5, -5, 1029, 773), kScreen);
  ExpectRect(stays, kWindow.left, kWindow.top, kWindow.right, kWindow.bottom);
}
