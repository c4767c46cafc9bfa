#pragma once
// Where the on-screen indicator goes: its first place at the top right of
// the wizard's screen, a remembered place that must lie on that screen,
// and the place beside the located measuring area when it would cover it.
// Rectangles in virtual-screen pixels.
#include <cstdint>

#include "framework/platform/geometry.h"

constexpr int32_t kVxIndicatorRightGap = 10;  // from the screen's right edge
constexpr int32_t kVxIndicatorTopGap = 40;    // below the screen's top
constexpr int32_t kVxIndicatorAreaMargin = 5;  // around the measuring area

// The window's size moved to the top right of the screen.
QsaRect VxIndicatorDefaultPlace(const QsaRect& window, const QsaRect& screen);
// The window's size at the remembered rectangle's top-left corner; the
// default place unless the text holds four numbers and the result lies on
// the screen.
QsaRect VxIndicatorRememberedPlace(const QsaRect& window, const char* remembered, const QsaRect& screen);
// The area between the two corners (either order), grown by the margin.
QsaRect VxIndicatorGuardArea(QsaPoint corner1, QsaPoint corner2);
// The window moved just clear of the area along the axis of the smaller
// overlap, away from the area's centre; failing that on the screen, beside the
// area at its right, left, top or bottom (the first that lies on the
// screen); the window unchanged when it does not meet the area or no
// place fits.
QsaRect VxIndicatorAwayFromArea(const QsaRect& window, const QsaRect& area, const QsaRect& screen);
