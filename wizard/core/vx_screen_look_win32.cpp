/*
 * Polls a condition against a deadline while peeking at the thread's message queue. The colour
 * test runs in that loop on one screen DC, held for the whole wait and released after it.
 * VxLookPoints supplies the points to sample.
 */
#include "wizard/core/vx_screen_look_win32.h"

#include <cstdlib>

namespace {

bool Shows(HDC screen, POINT point, QsaRGB colour) {
  const COLORREF pixel = GetPixel(screen, point.x, point.y);
  return pixel != CLR_INVALID && std::abs(GetRValue(pixel) - colour.red) <= 2 &&
         std::abs(GetGValue(pixel) - colour.green) <= 2 && std::abs(GetBValue(pixel) - colour.blue) <= 2;
}

}  // namespace

bool VxLookAtMessagesUntil(uint32_t milliseconds, uint32_t step, const std::function<bool()>& done) {
  const DWORD end = GetTickCount() + milliseconds;
  for (;;) {
    // Tested before the time, so a wait of 0 milliseconds still asks once.
    if (done()) return true;
    // The signed difference stays right when the tick count wraps to 0 during the wait.
    if (int32_t(end - GetTickCount()) <= 0) return false;
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(step);
  }
}

bool VxScreenShowsSoon(const std::vector<POINT>& points, QsaRGB colour, uint32_t milliseconds) {
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  const bool shown = VxLookAtMessagesUntil(milliseconds, 5, [&] {
    for (const POINT& point : points)
      if (Shows(screen, point, colour)) return true;
    return false;
  });
  ReleaseDC(nullptr, screen);
  return shown;
}

std::vector<POINT> VxLookPoints(const RECT& onScreen) {
  const LONG w = onScreen.right - onScreen.left, h = onScreen.bottom - onScreen.top;
  const LONG along[][2] = {{2, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}};  // quarters of the width and height
  std::vector<POINT> points;
  // A rectangle 400 wide at left 100 gives x values of 200, 300 and 400.
  for (const auto& at : along) points.push_back(POINT{onScreen.left + w * at[0] / 4, onScreen.top + h * at[1] / 4});
  return points;
}
