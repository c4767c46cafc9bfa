/*
 * Works on plain numbers without calling the window system, so the caller supplies the screens to
 * test against.
 */
#include "framework/dialogs/window_position.h"

#include <cstdio>
#include <initializer_list>

void QsaFormatWindowRect(const QsaRect& rect, char* buffer, int size) {
  std::snprintf(buffer, size_t(size), "%d %d %d %d", rect.left, rect.top, rect.right, rect.bottom);
}

bool QsaParseWindowRect(const char* text, QsaRect* out) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!text || std::sscanf(text, "%d %d %d %d", &left, &top, &right, &bottom) != 4) return false;
  // Checked while still int, since the narrowing below would wrap 40000 to -25536; out is written
  // only once all four numbers pass.
  for (int v : {left, top, right, bottom})
    if (v < -32768 || v > 32767) return false;
  *out = QsaRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
  return true;
}

bool QsaRectFitsScreen(const QsaRect& rect, const QsaRect& screen) {
  return rect.left >= screen.left && rect.top >= screen.top && rect.right > rect.left && rect.bottom > rect.top &&
         rect.right < screen.right && rect.bottom < screen.bottom;
}

// An empty list fits nothing, and a rectangle spanning two screens fits neither.
bool QsaRectFitsSomeScreen(const QsaRect& rect, const std::vector<QsaRect>& screens) {
  for (const QsaRect& screen : screens)
    if (QsaRectFitsScreen(rect, screen)) return true;
  return false;
}
