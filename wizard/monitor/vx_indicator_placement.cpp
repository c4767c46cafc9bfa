/*
 * Works out the indicator's rectangles by arithmetic alone, without touching a window. Each
 * placement keeps the window's size and moves its top-left corner. A remembered or avoiding place
 * has to pass QsaRectFitsScreen; otherwise the first falls back to the default place, and the
 * second to a side of the area or, at last, to where the window was.
 */
#include "wizard/monitor/vx_indicator_placement.h"

#include <algorithm>

#include "framework/dialogs/window_position.h"

namespace {

int16_t Width(const QsaRect& r) { return int16_t(r.right - r.left); }
int16_t Height(const QsaRect& r) { return int16_t(r.bottom - r.top); }

QsaRect At(const QsaRect& window, int32_t left, int32_t top) {
  QsaRect placed = window;
  QsaMoveRectTo(&placed, int16_t(left), int16_t(top));
  return placed;
}

// The comparisons are strict, so rectangles that merely share an edge do not meet, and a window
// moved flush against the area counts as clear.
bool Meets(const QsaRect& a, const QsaRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

QsaRect VxIndicatorDefaultPlace(const QsaRect& window, const QsaRect& screen) {
  return At(window, screen.right - kVxIndicatorRightGap - Width(window), screen.top + kVxIndicatorTopGap);
}

QsaRect VxIndicatorRememberedPlace(const QsaRect& window, const char* remembered, const QsaRect& screen) {
  QsaRect saved{};
  if (!remembered || !QsaParseWindowRect(remembered, &saved)) return VxIndicatorDefaultPlace(window, screen);
  // Only the saved corner is used, so the size another kind had does not carry over.
  const QsaRect placed = At(window, saved.left, saved.top);
  return QsaRectFitsScreen(placed, screen) ? placed : VxIndicatorDefaultPlace(window, screen);
}

QsaRect VxIndicatorGuardArea(QsaPoint corner1, QsaPoint corner2) {
  const int32_t m = kVxIndicatorAreaMargin;
  return QsaRect{int16_t(std::min(corner1.v, corner2.v) - m), int16_t(std::min(corner1.h, corner2.h) - m),
                 int16_t(std::max(corner1.v, corner2.v) + m), int16_t(std::max(corner1.h, corner2.h) + m)};
}

QsaRect VxIndicatorAwayFromArea(const QsaRect& window, const QsaRect& area, const QsaRect& screen) {
  if (!Meets(window, area)) return window;
  QsaRect overlap{};
  QsaSectRect(&window, &area, &overlap);
  // Sums of opposite edges are twice the centres, so no halving is needed.
  const bool leftOfCentre = window.left + window.right < area.left + area.right;
  const bool aboveCentre = window.top + window.bottom < area.top + area.bottom;
  // The move clears the area: by the overlap when the window sticks out on
  // that side, further when the window lies across or inside the area.
  QsaRect moved = window;
  // A window from 100 to 330 and an area from 300 to 500 overlap by 30 across; if they overlap by
  // more down, the window goes left by 30.
  if (Width(overlap) < Height(overlap))
    QsaOffsetRect(&moved, int16_t(leftOfCentre ? area.left - window.right : area.right - window.left), 0);
  else
    QsaOffsetRect(&moved, 0, int16_t(aboveCentre ? area.top - window.bottom : area.bottom - window.top));
  if (QsaRectFitsScreen(moved, screen)) return moved;
  const QsaRect beside[] = {At(window, area.right, window.top), At(window, area.left - Width(window), window.top),
                            At(window, window.left, area.top - Height(window)), At(window, window.left, area.bottom)};
  for (const QsaRect& place : beside)
    if (QsaRectFitsScreen(place, screen)) return place;
  return window;
}
