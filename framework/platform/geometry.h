#pragma once
// The framework's drawing vocabulary: 16-bit points and rectangles,
// 3-byte colours and text styles, and the pure functions on them.  The
// system's own rectangle and point (32-bit fields) are converted here.
#include <cstdint>

struct QsaPoint {
  int16_t v;  // vertical
  int16_t h;  // horizontal
};

// Empty unless left < right and top < bottom.  The right and bottom edges
// lie outside for filling and inside for framing.
struct QsaRect {
  int16_t top, left, bottom, right;
};

struct QsaRGB {
  uint8_t red, green, blue;
};
inline constexpr QsaRGB kQsaBlack{0, 0, 0}, kQsaWhite{255, 255, 255};

// Style flags of QsaTextStyle.
enum : int16_t { kQsaTextBold = 1, kQsaTextItalic = 2, kQsaTextUnderline = 4 };

struct QsaTextStyle {
  int32_t enabled;
  char faceName[256];
  int16_t pointSize;
  int16_t styleFlags;
  int16_t angle;  // degrees
  int16_t reserved;
  int32_t hasColor;
  QsaRGB color;
};

// The system's rectangle and point, as the Windows API lays them out.
struct QsaWinRect {
  int32_t left, top, right, bottom;
};
struct QsaWinPoint {
  int32_t x, y;
};

// A point passed by value as one 32-bit word: h high, v low.
uint32_t QsaPointToWord(QsaPoint point);
QsaPoint QsaPointFromWord(uint32_t word);

QsaPoint* QsaSetPoint(QsaPoint* point, int16_t h, int16_t v);
void QsaSetRect(QsaRect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void QsaSetRectFromPoints(QsaRect* rect, QsaPoint topLeft, QsaPoint bottomRight);
QsaRGB* QsaSetRGB(QsaRGB* color, uint8_t red, uint8_t green, uint8_t blue);
// The system colour value 0x00BBGGRR.
uint32_t QsaRGBToColorRef(QsaRGB color);
QsaRGB QsaRGBFromColorRef(uint32_t colorRef);

// Both edges included: left <= h <= right and top <= v <= bottom.
bool QsaPointInRect(QsaPoint point, const QsaRect* rect);
bool QsaIsEmptyRect(const QsaRect* rect);
void QsaInsetRect(QsaRect* rect, int16_t dh, int16_t dv);
void QsaOffsetRect(QsaRect* rect, int16_t dh, int16_t dv);
void QsaMoveRectTo(QsaRect* rect, int16_t h, int16_t v);
// The larger top and left, the smaller bottom and right: disjoint
// rectangles give an empty result with crossed sides.
void QsaSectRect(const QsaRect* a, const QsaRect* b, QsaRect* out);

void QsaRectFromWinRect(const QsaWinRect* rect, QsaRect* out);
void QsaRectToWinRect(const QsaRect* rect, QsaWinRect* out);
void QsaPointFromWinPoint(const QsaWinPoint* point, QsaPoint* out);
void QsaPointToWinPoint(QsaPoint point, QsaWinPoint* out);
