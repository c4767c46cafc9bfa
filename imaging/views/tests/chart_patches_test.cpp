// Chart patches averaged from pictures painted here: which grid cell each
// patch comes from, and that only the middle third of a cell counts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "imaging/views/chart_patches.h"

namespace {

// A picture document of 8-bit RGB whose pixel (x, y) is paint(x, y).
std::unique_ptr<THandlePict> Paint(int32_t width, int32_t height,
                                   const std::function<void(int32_t, int32_t, uint8_t*)>& paint) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, kQsaSigRGB, 8), kQsaOk);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t rgb[3] = {};
      paint(x, y, rgb);
      QsaSetPixel(pixmap, y, x, rgb);
    }
  }
  auto picture = std::make_unique<THandlePict>();
  picture->SetPixmap(pixmap);
  return picture;
}

// The colour of the RGB bytes in the units of the space.
void Expect(const QsaMeasData* set, int index, uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t bytes[3] = {r, g, b};
  double expected[kQsaColorValues] = {}, got[kQsaColorValues] = {};
  QsaColorFromBytes(kQsaSigRGB, bytes, expected);
  ASSERT_EQ(QsaMeasDataGetPatch(set, index, got), kQsaOk);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 1e-9) << "patch " << index << " channel " << c;
}

TEST(ChartPatches, AGridChartReadsTheMiddleThirdOfEachCellDownTheColumns) {
  // Six patches in columns of two: a 3 x 2 grid of 12-pixel cells, each
  // one colour in its middle third (pixels 4..7) and a frame of another.
  auto picture = Paint(36, 24, [](int32_t x, int32_t y, uint8_t* rgb) {
    bool middle = x % 12 >= 4 && x % 12 < 8 && y % 12 >= 4 && y % 12 < 8;
    rgb[0] = middle ? uint8_t(40 * (x / 12)) : 255;
    rgb[1] = middle ? uint8_t(100 * (y / 12)) : 0;
    rgb[2] = middle ? 7 : 255;
  });
  QsaMeasData* set = QsaMeasDataNew(kQsaSigRGB, 6, 2);
  ASSERT_EQ(QsaAverageChartPatches(picture.get(), set), kQsaOk);
  for (int i = 0; i < 6; ++i) Expect(set, i, uint8_t(40 * (i / 2)), uint8_t(100 * (i % 2)), 7);
  QsaMeasDataFree(set);
}

TEST(ChartPatches, ScannerChartsReadTheirFixedGrid) {
  // One pixel per cell of the 24 x 16 grid (narrower than three pixels:
  // one column and row still count), red and green give the cell.
  auto picture = Paint(24, 16, [](int32_t x, int32_t y, uint8_t* rgb) {
    rgb[0] = uint8_t(10 * x);
    rgb[1] = uint8_t(10 * y);
  });
  struct Case {
    int count, rowLength, patch, column, row;
  } cases[] = {
      {288, 22, 0, 1, 1},     {288, 22, 21, 22, 1},  {288, 22, 263, 22, 12}, {288, 22, 264, 0, 14},
      {288, 22, 287, 23, 14}, {264, 19, 18, 19, 1},  {264, 19, 19, 1, 2},    {264, 19, 152, 1, 9},
      {264, 19, 239, 22, 12}, {264, 19, 240, 0, 14}, {264, 19, 263, 23, 14},
  };
  for (const Case& c : cases) {
    QsaMeasData* set = QsaMeasDataNew(kQsaSigRGB, c.count, c.rowLength);
    ASSERT_EQ(QsaAverageChartPatches(picture.get(), set), kQsaOk);
    Expect(set, c.patch, uint8_t(10 * c.column), uint8_t(10 * c.row), 0);
    QsaMeasDataFree(set);
  }
}

TEST(ChartPatches, ACellAverageMixesTheColoursOfItsMiddleThird) {
  // The whole 9 x 3 picture as one cell: columns 3..5 of row 1, of which
  // the middle one is white.
  auto picture = Paint(9, 3, [](int32_t x, int32_t, uint8_t* rgb) {
    rgb[0] = rgb[1] = rgb[2] = x == 4 ? 255 : 0;
  });
  double mean[kQsaColorValues] = {}, white[kQsaColorValues] = {};
  const uint8_t full[3] = {255, 255, 255};
  QsaColorFromBytes(kQsaSigRGB, full, white);
  ASSERT_EQ(QsaAverageChartCell(picture.get(), 1, 1, 0, 0, mean), kQsaOk);
  EXPECT_NEAR(mean[0], white[0] / 3, 1e-9);
  EXPECT_EQ(QsaAverageChartCell(nullptr, 1, 1, 0, 0, mean), kQsaBadArgument);
  EXPECT_EQ(QsaAverageChartCell(picture.get(), 0, 1, 0, 0, mean), kQsaBadArgument);
}

}  // namespace
