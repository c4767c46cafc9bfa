#include "imaging/views/chart_patches.h"

#include "colorlib/measure/chart_layout.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"

namespace {

constexpr int kPixelBytes = 2 * (kQsaColorValues + 6);  // colour and extra channels of 16 bits

// The colour of pixel (x, y) in the units of the pixmap's space.
QsaStatus PixelColor(QsaPixmap* picture, int32_t x, int32_t y, double* values) {
  uint8_t pixel[kPixelBytes] = {};
  if (QsaGetPixmapPixelSize(picture) > kPixelBytes) return kQsaBadArgument;
  QsaStatus status = QsaGetPixel(picture, y, x, pixel);
  if (status != kQsaOk) return status;
  if (picture->bitsPerChannel <= 8) return QsaColorFromBytes(picture->colorSpace, pixel, values);
  uint16_t words[kPixelBytes / 2];
  for (int i = 0; i < kPixelBytes / 2; ++i) words[i] = uint16_t(pixel[2 * i] | pixel[2 * i + 1] << 8);
  return QsaColorFromPixelWords(picture->colorSpace, words, values);
}

// The middle third of cell index of count cells over extent pixels.
void MiddleThird(int32_t extent, int32_t count, int32_t index, int32_t* first, int32_t* end) {
  double size = double(extent) / count;
  *first = int32_t(size * (index + 0.3333333333333333));
  *end = int32_t(size * (index + 0.6666666666666666));
  if (*end <= *first + 1) *end = *first + 1;
}

QsaStatus StoreCell(QsaPixmap* picture, QsaMeasData* set, int index, int32_t columns, int32_t rows,
                    int32_t column, int32_t row) {
  double values[kQsaColorValues] = {};
  QsaStatus status = QsaAverageChartCell(picture, columns, rows, column, row, values);
  return status == kQsaOk ? QsaMeasDataSetPatch(set, index, values) : status;
}

}  // namespace

QsaStatus QsaAverageChartCell(QsaPixmap* picture, int32_t columns, int32_t rows, int32_t column, int32_t row,
                              double* out) {
  if (!picture || picture->width <= 0 || picture->height <= 0 || columns <= 0 || rows <= 0) return kQsaBadArgument;
  int32_t x0, x1, y0, y1;
  MiddleThird(picture->width, columns, column, &x0, &x1);
  MiddleThird(picture->height, rows, row, &y0, &y1);
  int channels = QsaColorSpaceChannels(picture->colorSpace);
  double sums[kQsaColorValues] = {};
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      double values[kQsaColorValues] = {};
      PixelColor(picture, x, y, values);
      for (int c = 0; c < channels && c < kQsaColorValues; ++c) sums[c] += values[c];
    }
  }
  double pixels = double(x1 - x0) * (y1 - y0);
  for (int c = 0; out && c < kQsaColorValues; ++c) out[c] = sums[c] / pixels;
  return kQsaOk;
}

QsaStatus QsaAverageScannerChartPatches(QsaPixmap* picture, QsaMeasData* set) {
  bool short264 = QsaMeasDataGetCount(set) == 264;
  int index = 0;
  QsaStatus status = kQsaOk;
  for (int32_t row = 1; row <= 12 && status == kQsaOk; ++row) {
    int32_t lastColumn = short264 && row <= 8 ? 19 : 22;
    for (int32_t column = 1; column <= lastColumn && status == kQsaOk; ++column)
      status = StoreCell(picture, set, index++, 24, 16, column, row);
  }
  for (int32_t column = 0; column < 24 && status == kQsaOk; ++column)
    status = StoreCell(picture, set, index++, 24, 16, column, 14);
  return status;
}

QsaStatus QsaAverageChartPatches(QsaPixmap* picture, QsaMeasData* set) {
  int count = QsaMeasDataGetCount(set), rowLength = QsaMeasDataGetRowLength(set);
  if ((count == 264 && rowLength == 19) || (count == 288 && rowLength == 22))
    return QsaAverageScannerChartPatches(picture, set);
  int rows = 0, columns = 0;
  QsaChartGridSize(count, rowLength, &rows, &columns);
  QsaStatus status = kQsaOk;
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    QsaChartPosition position{};
    QsaChartPatchPosition(count, rowLength, i, &position);
    status = StoreCell(picture, set, i, columns, rows, position.x, position.y);
  }
  return status;
}
