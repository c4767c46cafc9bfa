#pragma once
// Looks at what the screen shows, for a picture drawn to be measured: on
// a busy system the drawing reaches the screen late (it is handed on to
// the display server), and a reading taken before would see what was shown
// before.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/platform/geometry.h"

// Waits until done() holds or the time is up, looking at the message
// queue every step meanwhile (nothing is dispatched): some systems keep a
// window's drawing until the thread has looked at its messages for a while.
// Whether done() held.
bool VxLookAtMessagesUntil(uint32_t milliseconds, uint32_t step, const std::function<bool()>& done);

// How long a drawing may take to reach the screen.
constexpr uint32_t kVxReachScreenWait = 3000;

// Whether the screen shows the colour (each channel within 2) at one of the
// screen points at the latest after the milliseconds.
bool VxScreenShowsSoon(const std::vector<POINT>& points, QsaRGB colour, uint32_t milliseconds);

// The middle of the rectangle (screen pixels) and the middles of its
// quarters: where a window over part of it leaves one to look at.
std::vector<POINT> VxLookPoints(const RECT& onScreen);
