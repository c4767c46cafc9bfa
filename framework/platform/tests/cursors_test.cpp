// The program's cursor pictures and the cursor kinds that name them.
#include <gtest/gtest.h>

#include "framework/platform/cursors.h"

namespace {

// Reads one pixel from the two masks of a cursor, whose rows take 4 bytes (32 pixels) with the
// leftmost pixel in the high bit. For x = 10 that is byte 1 of the row, bit 0x80 >> 2 = 0x20.
int Pixel(const QsaCursorBits& b, int x, int y) {  // 0 transparent, 1 black, 2 white
  uint8_t bit = uint8_t(0x80 >> (x % 8));
  // The AND mask decides first: a set bit keeps the screen, and the XOR bit then plays no part.
  if (b.andMask[y * 4 + x / 8] & bit) return 0;
  return (b.xorMask[y * 4 + x / 8] & bit) ? 2 : 1;
}

TEST(Cursors, KindsNamePicturesWithTheirHotSpots) {
  struct Case {
    int kind, resource, hotX, hotY;
  } cases[] = {{3, 901, 14, 14}, {12, 901, 14, 14}, {4, 904, 8, 24}, {13, 904, 8, 24}, {5, 902, 22, 8},
               {14, 902, 22, 8}, {6, 903, 16, 16}, {15, 903, 16, 16}, {7, 908, 3, 14},  {8, 905, 7, 4},
               {9, 906, 7, 4},   {10, 907, 7, 4},  {17, 910, 12, 6}};
  for (const Case& c : cases) {
    ASSERT_EQ(QsaCursorResourceOfKind(c.kind), c.resource) << c.kind;
    QsaCursorBits bits{};
    ASSERT_TRUE(QsaCursorPicture(c.resource, &bits)) << c.resource;
    EXPECT_EQ(bits.hotX, c.hotX) << c.resource;
    EXPECT_EQ(bits.hotY, c.hotY) << c.resource;
    EXPECT_EQ(Pixel(bits, c.hotX, c.hotY), 1) << c.resource;  // the hot spot is drawn
    // Pixel is never negative, so a sum of 0 means both corners are transparent.
    EXPECT_EQ(Pixel(bits, 31, 0) + Pixel(bits, 0, 31), 0) << c.resource;
  }
  // Kinds without a picture of the program's own, out-of-range ones included, answer 0.
  for (int kind : {0, 1, 2, 11, 18, -1}) EXPECT_EQ(QsaCursorResourceOfKind(kind), 0) << kind;
  EXPECT_EQ(QsaCursorResourceOfKind(16), 909);
  QsaCursorBits none{};
  EXPECT_FALSE(QsaCursorPicture(909, &none));  // shows no cursor
  // The magnifiers differ by their sign only.
  QsaCursorBits plus{}, minus{}, plain{};
  QsaCursorPicture(905, &plus);
  QsaCursorPicture(906, &minus);
  QsaCursorPicture(907, &plain);
  // The upright stroke of the plus passes through (10, 8), the level one through (8, 10); the
  // minus has only the second, the plain glass not even that.
  EXPECT_EQ(Pixel(plus, 10, 8), 1);
  EXPECT_NE(Pixel(minus, 10, 8), 1);
  EXPECT_EQ(Pixel(minus, 8, 10), 1);
  EXPECT_NE(Pixel(plain, 8, 10), 1);
}

}  // namespace
