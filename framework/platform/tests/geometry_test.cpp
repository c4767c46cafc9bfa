// Points, rectangles and colours of the drawing vocabulary.
#include <gtest/gtest.h>

#include "framework/platform/geometry.h"

namespace {
// Each argument is narrowed to int16_t, so sides have to lie in -32768..32767 to arrive unchanged.
QsaRect Rect(int left, int top, int right, int bottom) {
  QsaRect r;
  QsaSetRect(&r, int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
  return r;
}
}  // namespace

// The right and bottom sides belong to the rectangle: (10, 20) is inside 0..10 by 0..20, while 11
// is one past it.
TEST(Geometry, PointInRectIncludesBothEdges) {
  QsaRect r = Rect(0, 0, 10, 20);
  QsaPoint p;
  EXPECT_TRUE(QsaPointInRect(*QsaSetPoint(&p, 10, 20), &r));
  EXPECT_TRUE(QsaPointInRect(*QsaSetPoint(&p, 0, 0), &r));
  EXPECT_FALSE(QsaPointInRect(*QsaSetPoint(&p, 11, 5), &r));
  EXPECT_FALSE(QsaPointInRect(*QsaSetPoint(&p, 5, -1), &r));
}

TEST(Geometry, EmptyRectangles) {
  // flat has no width (5 to 5); crossed has its right side, 4, left of its left side, 5, and is
  // empty in spite of its height.
  QsaRect flat = Rect(5, 0, 5, 10), crossed = Rect(5, 10, 4, 20), full = Rect(0, 0, 1, 1);
  EXPECT_TRUE(QsaIsEmptyRect(&flat));
  EXPECT_TRUE(QsaIsEmptyRect(&crossed));
  EXPECT_FALSE(QsaIsEmptyRect(&full));
}

TEST(Geometry, SectOfDisjointRectanglesIsEmptyWithCrossedSides) {
  QsaRect a = Rect(0, 0, 10, 10), b = Rect(20, 5, 30, 8), out;
  // The result takes the larger left and the smaller right, max(0, 20) = 20 and min(10, 30) = 10,
  // and is not tidied to zeros.
  QsaSectRect(&a, &b, &out);
  EXPECT_TRUE(QsaIsEmptyRect(&out));
  EXPECT_EQ(out.left, 20);
  EXPECT_EQ(out.right, 10);
  QsaRect c = Rect(5, -5, 15, 5);
  QsaSectRect(&a, &c, &out);
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.top, 0);
  EXPECT_EQ(out.right, 10);
  EXPECT_EQ(out.bottom, 5);
}

TEST(Geometry, InsetOffsetAndMove) {
  QsaRect r = Rect(10, 20, 30, 60);
  QsaInsetRect(&r, 2, 5);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.right, 28);
  EXPECT_EQ(r.top, 25);
  EXPECT_EQ(r.bottom, 55);
  // The rectangle is now 0..16 by 30..60; the move below keeps that width of 16 and height of 30.
  QsaOffsetRect(&r, -12, 5);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 30);
  QsaMoveRectTo(&r, 100, 200);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right, 116);
  EXPECT_EQ(r.bottom, 230);
  QsaSetRect(nullptr, 1, 2, 3, 4);  // a null rectangle is ignored
}

TEST(Geometry, SystemFormsAndWords) {
  QsaWinRect win{1, 2, 3, 4};
  QsaRect r;
  QsaRectFromWinRect(&win, &r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
  QsaWinRect back;
  QsaRectToWinRect(&r, &back);
  EXPECT_EQ(back.bottom, 4);
  QsaWinPoint wp{-7, 9};
  QsaPoint p;
  QsaPointFromWinPoint(&wp, &p);
  EXPECT_EQ(p.h, -7);
  EXPECT_EQ(p.v, 9);
  // h fills the high word, -7 as 0xFFF9, and v the low one; unpacking has to restore the sign.
  EXPECT_EQ(QsaPointToWord(p), 0xFFF90009u);
  EXPECT_EQ(QsaPointFromWord(0xFFF90009u).h, -7);
  QsaRGB c;
  // A COLORREF holds red in its lowest byte, so the bytes appear reversed.
  EXPECT_EQ(QsaRGBToColorRef(*QsaSetRGB(&c, 0x11, 0x22, 0x33)), 0x00332211u);
  EXPECT_EQ(QsaRGBFromColorRef(0x00332211u).blue, 0x33);
}
