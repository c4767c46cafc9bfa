/*
 * Packs, converts and adjusts small value types for points, rectangles and colours. The functions
 * share no state; they return values or write through the caller's pointers, and arithmetic on
 * sides is cut back to 16 bits. QsaSetPoint and QsaSetRect take horizontal before vertical, while
 * QsaPoint and QsaRect store vertical first, so brace initialisers need care.
 */
#include "framework/platform/geometry.h"

#include <algorithm>

// The uint16_t casts stop sign extension: h = 2, v = -1 gives 0x0002FFFF, where a plain widening
// of v would overwrite h.
uint32_t QsaPointToWord(QsaPoint point) {
  return (uint32_t(uint16_t(point.h)) << 16) | uint16_t(point.v);
}

// QsaPoint's first field is v, so the low half comes first.
QsaPoint QsaPointFromWord(uint32_t word) { return QsaPoint{int16_t(word & 0xFFFF), int16_t(word >> 16)}; }

QsaPoint* QsaSetPoint(QsaPoint* point, int16_t h, int16_t v) {
  point->h = h;
  point->v = v;
  return point;
}

void QsaSetRect(QsaRect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (!rect) return;
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
}

void QsaSetRectFromPoints(QsaRect* rect, QsaPoint topLeft, QsaPoint bottomRight) {
  QsaSetRect(rect, topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
}

QsaRGB* QsaSetRGB(QsaRGB* color, uint8_t red, uint8_t green, uint8_t blue) {
  *color = QsaRGB{red, green, blue};
  return color;
}

uint32_t QsaRGBToColorRef(QsaRGB color) {
  return uint32_t(color.red) | (uint32_t(color.green) << 8) | (uint32_t(color.blue) << 16);
}

QsaRGB QsaRGBFromColorRef(uint32_t colorRef) {
  return QsaRGB{uint8_t(colorRef), uint8_t(colorRef >> 8), uint8_t(colorRef >> 16)};
}

bool QsaPointInRect(QsaPoint point, const QsaRect* rect) {
  return rect->left <= point.h && point.h <= rect->right && rect->top <= point.v && point.v <= rect->bottom;
}

bool QsaIsEmptyRect(const QsaRect* rect) { return !(rect->left < rect->right && rect->top < rect->bottom); }

void QsaInsetRect(QsaRect* rect, int16_t dh, int16_t dv) {
  rect->left = int16_t(rect->left + dh);
  rect->right = int16_t(rect->right - dh);
  rect->top = int16_t(rect->top + dv);
  rect->bottom = int16_t(rect->bottom - dv);
}

void QsaOffsetRect(QsaRect* rect, int16_t dh, int16_t dv) {
  rect->left = int16_t(rect->left + dh);
  rect->right = int16_t(rect->right + dh);
  rect->top = int16_t(rect->top + dv);
  rect->bottom = int16_t(rect->bottom + dv);
}

void QsaMoveRectTo(QsaRect* rect, int16_t h, int16_t v) {
  // Offsetting by the distance from the old corner keeps the size: left 10, right 30 moved to h =
  // 5 shifts both by -5, to 5 and 25.
  QsaOffsetRect(rect, int16_t(h - rect->left), int16_t(v - rect->top));
}

void QsaSectRect(const QsaRect* a, const QsaRect* b, QsaRect* out) {
  // Built in a local so that out may be a or b.
  QsaRect r;
  r.top = std::max(a->top, b->top);
  r.left = std::max(a->left, b->left);
  r.bottom = std::min(a->bottom, b->bottom);
  r.right = std::min(a->right, b->right);
  *out = r;
}

void QsaRectFromWinRect(const QsaWinRect* rect, QsaRect* out) {
  // Only the low 16 bits survive: 70000 becomes 4464.
  QsaSetRect(out, int16_t(rect->left), int16_t(rect->top), int16_t(rect->right), int16_t(rect->bottom));
}

void QsaRectToWinRect(const QsaRect* rect, QsaWinRect* out) {
  *out = QsaWinRect{rect->left, rect->top, rect->right, rect->bottom};
}

void QsaPointFromWinPoint(const QsaWinPoint* point, QsaPoint* out) {
  QsaSetPoint(out, int16_t(point->x), int16_t(point->y));
}

void QsaPointToWinPoint(QsaPoint point, QsaWinPoint* out) { *out = QsaWinPoint{point.h, point.v}; }
