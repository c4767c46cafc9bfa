// The portable halves of window bitmaps and chart pictures: the 24-bit
// rows made from pixmaps, the source rectangle moved into a bitmap, the
// chart fitted into a rectangle, and the chart picture's cells and pages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "imaging/views/chart_picture.h"
#include "imaging/views/window_bitmaps.h"

namespace {

using SetPtr = QsaMeasDataPtr;

// The space comes before the extra channels here, the reverse of QsaAllocPixmap. The returned
// pointer owns the pixmap.
QsaPixmapPtr Pixmap(int32_t height, int32_t width, icColorSpaceSignature space, int32_t extra, int32_t bits) {
  QsaPixmap* p = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&p, height, width, extra, space, bits), kQsaOk);
  return QsaPixmapPtr(p);
}

std::vector<uint8_t> PixelSamples(QsaPixmap* p, int32_t row, int32_t column) {
  // Sized from the pixmap itself, because extra channels and 16-bit samples make a pixel longer
  // than three bytes.
  std::vector<uint8_t> bytes(size_t(QsaGetPixmapPixelSize(p)));
  QsaGetPixel(p, row, column, bytes.data());
  return bytes;
}

// An RGB set whose patch i has the colour (i, 100, 200).
SetPtr NumberedSet(int count, int rowLength) {
  SetPtr set(QsaMeasDataNew(kQsaSigRGB, count, rowLength));
  for (int i = 0; i < count; ++i) {
    // Red carries the patch number, so one sample of a drawn picture tells which patch landed
    // there.
    double values[10] = {double(i), 100, 200};
    QsaMeasDataSetPatch(set.get(), i, values);
  }
  return set;
}

}  // namespace

TEST(DibRows, RowsArePaddedToFourBytesWithFF) {
  struct Case {
    int32_t width, rowBytes;
  } cases[] = {{5, 16}, {4, 12}, {1, 4}, {2, 8}, {3, 12}};
  for (const Case& c : cases) {
    QsaPixmapPtr p = Pixmap(2, c.width, kQsaSigRGB, 0, 8);
    std::vector<uint8_t> rows;
    ASSERT_EQ(QsaPixmapToDibRows(p.get(), &rows), kQsaOk);
    EXPECT_EQ(QsaDibRowBytes(c.width), c.rowBytes) << c.width;
    ASSERT_EQ(rows.size(), size_t(2 * c.rowBytes)) << c.width;
    for (int32_t i = 3 * c.width; i < c.rowBytes; ++i) EXPECT_EQ(rows[i], 0xFF) << c.width;
  }
}

TEST(DibRows, PixelsBecomeBlueGreenRedFromHighBytesSkippingExtraChannels) {
  // One extra channel makes each pixel four bytes; its values 99 and 98 must not turn up in the
  // rows. Two pixels give six bytes, then two of padding.
  QsaPixmapPtr p8 = Pixmap(1, 2, kQsaSigRGB, 1, 8);
  uint8_t first[4] = {10, 20, 30, 99}, second[4] = {40, 50, 60, 98};
  QsaSetPixel(p8.get(), 0, 0, first);
  QsaSetPixel(p8.get(), 0, 1, second);
  std::vector<uint8_t> rows;
  ASSERT_EQ(QsaPixmapToDibRows(p8.get(), &rows), kQsaOk);
  EXPECT_EQ(rows, (std::vector<uint8_t>{30, 20, 10, 60, 50, 40, 0xFF, 0xFF}));

  QsaPixmapPtr p16 = Pixmap(1, 1, kQsaSigRGB, 0, 16);
  // The second byte of each pair is the high one, so red, green and blue reduce to A0, B0 and C0
  // and are stored in reverse order.
  uint8_t wide[6] = {0x01, 0xA0, 0x02, 0xB0, 0x03, 0xC0};  // low byte first
  QsaSetPixel(p16.get(), 0, 0, wide);
  ASSERT_EQ(QsaPixmapToDibRows(p16.get(), &rows), kQsaOk);
  EXPECT_EQ(rows, (std::vector<uint8_t>{0xC0, 0xB0, 0xA0, 0xFF}));

  // Four-channel pixels are refused rather than converted, and so is a missing pixmap.
  QsaPixmapPtr cmyk = Pixmap(1, 1, kQsaSigCMYK, 0, 8);
  EXPECT_EQ(QsaPixmapToDibRows(cmyk.get(), &rows), kQsaBadArgument);
  EXPECT_EQ(QsaPixmapToDibRows(nullptr, &rows), kQsaBadArgument);
}

TEST(DibRows, BottomUpLinesLandInTheirRowsAsRedGreenBlue) {
  std::vector<uint8_t> pixels(2 * 1 * 3, 0);
  const uint8_t line0[3] = {3, 2, 1}, line1[3] = {6, 5, 4};
  QsaStoreDibLine(pixels.data(), 1, 2, 0, line0);
  QsaStoreDibLine(pixels.data(), 1, 2, 1, line1);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

TEST(SourceRect, IsMovedIntoTheBitmapKeepingItsSize) {
  struct Case {
    QsaRect source, moved;
  } cases[] = {
      {{0, -10, 10, 90}, {0, 0, 10, 100}},    // left -10 .. 90 -> 0 .. 100
      {{0, 50, 10, 130}, {0, 20, 10, 100}},   // 50 .. 130 -> 20 .. 100
      {{-5, 10, 15, 20}, {0, 10, 20, 20}},    // top -5 .. 15 -> 0 .. 20
      {{40, 0, 60, 10}, {30, 0, 50, 10}},     // bottom beyond 50
      {{0, 0, 50, 100}, {0, 0, 50, 100}},     // already inside
  };
  for (const Case& c : cases) {
    // The bitmap is 100 wide and 50 high. The rectangle is shifted and not clipped: rows 40 .. 60
    // become 30 .. 50 and stay 20 high, where clipping would leave only 10.
    QsaRect r = QsaMoveSourceIntoBitmap(c.source, 100, 50);
    EXPECT_EQ(r.left, c.moved.left);
    EXPECT_EQ(r.right, c.moved.right);
    EXPECT_EQ(r.top, c.moved.top);
    EXPECT_EQ(r.bottom, c.moved.bottom);
  }
}

TEST(ChartFit, KeepsTheGridAspectCentred) {
  QsaRect square{0, 0, 100, 100};
  // Square cells of 100 / 20 = 5 make the band 10 * 5 = 50 high, which leaves 25 above and below.
  // The second case is the same with the axes swapped.
  QsaRect band = QsaFitChartRect(square, 10, 20);  // 10 rows, 20 columns
  EXPECT_EQ(band.top, 25);
  EXPECT_EQ(band.bottom, 75);
  EXPECT_EQ(band.left, 0);
  EXPECT_EQ(band.right, 100);
  QsaRect column = QsaFitChartRect(square, 20, 10);
  EXPECT_EQ(column.left, 25);
  EXPECT_EQ(column.right, 75);
  EXPECT_EQ(column.top, 0);
  EXPECT_EQ(column.bottom, 100);
  // With no columns there is no aspect to keep, and the rectangle comes back unchanged.
  QsaRect whole = QsaFitChartRect(QsaRect{5, 6, 7, 8}, 3, 0);
  EXPECT_EQ(whole.top, 5);
  EXPECT_EQ(whole.right, 8);
}

TEST(ChartPixmap, OnePixelPerPatchWithTheWindowFaceInEmptyCells) {
  // The row length 3 runs down the picture: patch i lies in column i / 3, row i mod 3. A patch 5
  // would fill column 1, row 2, but the set ends at 4.
  SetPtr set = NumberedSet(5, 3);  // 3 rows, 2 columns: one cell left empty
  QsaPixmap* out = nullptr;
  ASSERT_EQ(QsaChartPixmap(set.get(), 0, &out, nullptr, kQsaChartAsLaidOut), kQsaOk);
  // Each result gets an owner of its own before out is used for the next picture.
  QsaPixmapPtr picture(out);
  EXPECT_EQ(picture->height, 3);
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(PixelSamples(picture.get(), 1, 1), (std::vector<uint8_t>{4, 100, 200}));  // patch 4 at column 1, row 1
  EXPECT_EQ(PixelSamples(picture.get(), 2, 0), (std::vector<uint8_t>{2, 100, 200}));
  EXPECT_EQ(PixelSamples(picture.get(), 2, 1), (std::vector<uint8_t>{212, 208, 200}));

  // Transposed, patch i lies in row i / 3 and column 2 - i mod 3, so patch 0 sits at the right end
  // of the top row.
  ASSERT_EQ(QsaChartPixmap(set.get(), 0, &out, nullptr, kQsaChartTransposed), kQsaOk);
  QsaPixmapPtr turned(out);
  EXPECT_EQ(turned->height, 2);
  EXPECT_EQ(turned->width, 3);
  // (first, second) = (1, 1) of patch 4 becomes (3 - 1 - 1, 1).
  EXPECT_EQ(PixelSamples(turned.get(), 1, 1), (std::vector<uint8_t>{4, 100, 200}));
  EXPECT_EQ(PixelSamples(turned.get(), 0, 2), (std::vector<uint8_t>{0, 100, 200}));

  // Turned left, the printed sheet of the chart's two rows of 3: patch i in
  // column i mod 3, its row (i div 3) counted from the bottom.
  ASSERT_EQ(QsaChartPixmap(set.get(), 0, &out, nullptr, kQsaChartTurnedLeft), kQsaOk);
  QsaPixmapPtr sheet(out);
  EXPECT_EQ(sheet->height, 2);
  EXPECT_EQ(sheet->width, 3);
  // Patch 0 is at the bottom left (row 1, column 0) and patch 4 in the top row at column 1, so the
  // cell after it is the empty one.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(PixelSamples(sheet.get(), 1 - i / 3, i % 3), (std::vector<uint8_t>{uint8_t(i), 100, 200})) << i;
  EXPECT_EQ(PixelSamples(sheet.get(), 0, 2), (std::vector<uint8_t>{212, 208, 200}));  // the short row's end

  // A missing set and a missing place for the result are both refused.
  EXPECT_EQ(QsaChartPixmap(nullptr, 0, &out, nullptr, kQsaChartAsLaidOut), kQsaBadArgument);
  EXPECT_EQ(QsaChartPixmap(set.get(), 0, nullptr, nullptr, kQsaChartAsLaidOut), kQsaBadArgument);
}

TEST(ChartPixmap, PagesHoldSeventeenRows) {
  SetPtr set = NumberedSet(38, 19);  // 19 rows, 2 columns
  // Passing a page fixes the height at 17 rows, even for the second page with only two rows left;
  // the null pointer used above gave the chart's own height.
  for (int32_t page : {0, 1}) {
    QsaPixmap* out = nullptr;
    ASSERT_EQ(QsaChartPixmap(set.get(), 0, &out, &page, kQsaChartAsLaidOut), kQsaOk);
    QsaPixmapPtr picture(out);
    EXPECT_EQ(picture->height, 17);
    EXPECT_EQ(picture->width, 2);
    if (page == 0) {
      EXPECT_EQ(PixelSamples(picture.get(), 16, 0)[0], 16);
      // The second column starts at patch 19, so its row 16 holds 19 + 16 = 35.
      EXPECT_EQ(PixelSamples(picture.get(), 16, 1)[0], 35);
    } else {
      // Patches 17, 18 (and 36, 37) move to the top; the rest is window face.
      EXPECT_EQ(PixelSamples(picture.get(), 0, 0)[0], 17);
      EXPECT_EQ(PixelSamples(picture.get(), 1, 1)[0], 37);
      // Patch numbers end at 37 in this set, so a red of 212 can only be the window face.
      EXPECT_EQ(PixelSamples(picture.get(), 2, 0)[0], 212);
    }
  }
}

TEST(ChartPixmap, SpectralPatchesAreDrawnInTheirColour) {
  SetPtr set(QsaMeasDataNew(kQsaSigSpectrum, 2, 2));
  // All 64 values are equal, so the first patch has a flat spectrum of 100 and the second one of
  // 0.
  double white[64], black[64] = {};
  for (double& v : white) v = 100;
  QsaMeasDataSetRow(set.get(), 0, white);
  QsaMeasDataSetRow(set.get(), 1, black);
  QsaPixmap* out = nullptr;
  // The picture's space is named here because the set holds spectra; the RGB sets above pass 0.
  ASSERT_EQ(QsaChartPixmap(set.get(), kQsaSigRGB, &out, nullptr, kQsaChartAsLaidOut), kQsaOk);
  QsaPixmapPtr picture(out);
  std::vector<uint8_t> light = PixelSamples(picture.get(), 0, 0), dark = PixelSamples(picture.get(), 1, 0);
  for (int c = 0; c < 3; ++c) {
    // The limits leave five code values for the conversion from spectrum to RGB, so the test does
    // not depend on its exact rounding.
    EXPECT_GE(light[c], 250) << c;
    EXPECT_LE(dark[c], 5) << c;
  }
}
