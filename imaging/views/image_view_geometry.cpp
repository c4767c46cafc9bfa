/*
 * Converts between view points and image pixels, separately for each axis, from a view rectangle,
 * two zooms and a scroll position. Points are built with v first, then h, so rows come before
 * columns. The functions keep no state, and the turned pixmap belongs to the caller.
 */
#include "imaging/views/image_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Example: low 10, point 25, zoom 2 and scroll 5 give 7.5, so pixel 12 with exact and 13 without.
// The clamp keeps d from going negative, so the cast rounds down. zoom must not be 0.
int32_t ImageCoordinate(int32_t point, int32_t low, int32_t high, double zoom, int32_t scroll, bool exact) {
  double d = (std::clamp(point, low, high) - low) / zoom;
  int32_t whole = int32_t(d);
  if (!exact && d - whole >= 0.5) ++whole;
  return std::max(whole + scroll, 0);
}

// Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2, where std::round would
// give -3.
int16_t RoundHalfUp(double value) { return int16_t(std::floor(value + 0.5)); }

}  // namespace

bool QsaViewRectContains(QsaRect rect, QsaPoint point) {
  return point.h >= rect.left && point.h < rect.right && point.v >= rect.top && point.v < rect.bottom;
}

double QsaFitImageZoom(QsaRect item, QsaRect image) {
  if (QsaIsEmptyRect(&item) || QsaIsEmptyRect(&image)) return 0;
  // The smaller ratio wins so that both sides fit: a 200 by 300 item and a 100 by 100 image give
  // 2.
  double zoom = std::min(double(item.bottom - item.top) / (image.bottom - image.top),
                         double(item.right - item.left) / (image.right - image.left));
  return std::clamp(zoom, kQsaMinImageZoom, kQsaMaxImageZoom);
}

QsaPoint QsaViewToImagePoint(const QsaImageView* view, QsaPoint point, bool exact) {
  const QsaRect& v = view->view;
  return QsaPoint{int16_t(ImageCoordinate(point.v, v.top, v.bottom, view->zy, view->scrollRow, exact)),
                  int16_t(ImageCoordinate(point.h, v.left, v.right, view->zx, view->scrollColumn, exact))};
}

// The result is not held in the view, so a pixel scrolled out of sight gives a point outside it.
QsaPoint QsaImageToViewPoint(const QsaImageView* view, int32_t column, int32_t row, bool centre) {
  double h = view->view.left + (column - view->scrollColumn) * view->zx;
  double v = view->view.top + (row - view->scrollRow) * view->zy;
  if (centre && view->zx > 1) h += view->zx * 0.5;
  if (centre && view->zy > 1) v += view->zy * 0.5;
  return QsaPoint{RoundHalfUp(v), RoundHalfUp(h)};
}

QsaStatus QsaTurnPixmapCopy(const QsaPixmap* pixmap, int32_t type, QsaPixmap** out) {
  if (!pixmap || !out || type < 1 || type > 3) return kQsaBadArgument;
  QsaPixmap* copy = QsaDuplicatePixmap(pixmap);
  if (!copy) return kQsaOutOfMemory;
  // Clockwise is a half turn followed by a quarter turn to the left.
  QsaStatus status = kQsaOk;
  if (type != 3) status = QsaRotatePixmap180(copy);
  if (status == kQsaOk && type != 2) status = QsaRotatePixmapLeft(copy);
  if (status != kQsaOk) {
    QsaDisposePixmap(copy);
    return status;
  }
  *out = copy;
  return kQsaOk;
}
