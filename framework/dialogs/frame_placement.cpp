/*
 * Turns texts into frame rectangles in two ways: percentages are scaled to the given desktop,
 * while a stored rectangle is taken as it stands. Both are read by QsaParseWindowRect, and
 * QsaStoreFrameRect writes the text that QsaGetStoredFrameRect later reads.
 */
#include "framework/dialogs/frame_placement.h"

#include "framework/dialogs/window_position.h"

namespace {

constexpr const char* kWindowKey = "Window";

QsaRect MakeRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  QsaRect rect{};
  rect.left = int16_t(left);
  rect.top = int16_t(top);
  rect.right = int16_t(right);
  rect.bottom = int16_t(bottom);
  return rect;
}

// The product is taken in 64 bits and divided last: origin 100, extent 1366 and 25 percent give
// 100 + 34150 / 100 = 441.
int64_t Percent(int32_t origin, int32_t extent, int32_t percent) { return origin + int64_t(extent) * percent / 100; }

}  // namespace

QsaRect QsaFrameRectFromPercentages(const char* text, const QsaRect& desktop) {
  QsaRect p{};
  if (!QsaParseWindowRect(text, &p) || p.left < 0 || p.top < 0 || p.right > 100 || p.bottom > 100)
    return MakeRect(0, 0, kQsaSmallFrameWidth, kQsaSmallFrameHeight);
  const int32_t width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
  return MakeRect(Percent(desktop.left, width, p.left), Percent(desktop.top, height, p.top),
                  Percent(desktop.left, width, p.right), Percent(desktop.top, height, p.bottom));
}

bool QsaGetStoredFrameRect(const QsaPropertyTree* settings, QsaRect* rect) {
  QsaRect stored{};
  if (!settings || !QsaParseWindowRect(QsaGetStringProperty(settings, kWindowKey, nullptr), &stored)) return false;
  // An empty or inverted rectangle is refused before the caller's rect is written.
  if (stored.right <= stored.left || stored.bottom <= stored.top) return false;
  *rect = stored;
  return true;
}

void QsaStoreFrameRect(QsaPropertyTree* settings, const QsaRect& rect) {
  char text[64];
  QsaFormatWindowRect(rect, text, sizeof text);
  QsaSetStringProperty(settings, kWindowKey, text);
}
