#pragma once
// How well a text stands out from what lies behind it, as the web's
// accessibility rules measure it: text wants a contrast ratio of at least
// 4.5 : 1 to be read easily.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "framework/platform/geometry.h"

namespace wizard_test {

// The relative luminance of a colour, and the contrast ratio of two colours.
inline double RelativeLuminance(COLORREF colour) {
  const auto linear = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) + 0.0722 * linear(GetBValue(colour));
}

inline double ContrastRatio(COLORREF a, COLORREF b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a text in the rectangle of the window's client area stands out as
// the window shows it now: the strongest pixel of its letters against the
// background at the rectangle's top left (which *background receives).
inline double TextContrast(HWND window, const QsaRect& r, COLORREF* background) {
  HDC dc = GetDC(window);
  *background = GetPixel(dc, r.left, r.top);
  double strongest = 1;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) strongest = std::max(strongest, ContrastRatio(GetPixel(dc, x, y), *background));
  ReleaseDC(window, dc);
  return strongest;
}

}  // namespace wizard_test
