/*
 * Reads the patch colours of a chart out of a colour document. The chart is laid as a grid over
 * the whole document, and a patch is the mean of the middle of its cell, which keeps borders and
 * blurred edges out. The set's patch count and row length choose between the fixed scanner grid
 * and the general layout; both go through one cell average into the set's patches, in the
 * document's own colour units.
 */
#include "imaging/views/chart_patches.h"

#include "colorlib/measure/chart_layout.h"
#include "colorlib/spaces/color_convert.h"

namespace {

// The middle third of cell index of count cells over extent pixels.
void MiddleThird(int32_t extent, int32_t count, int32_t index, int32_t* first, int32_t* end) {
  // 100 pixels in 10 cells make cells of 10; cell 2 gives 23 to 26, that is pixels 23, 24 and 25,
  // as the end is exclusive. With 24 pixels in 24 cells both ends of cell 0 fall on 0, and the end
  // is moved to 1.
  double size = double(extent) / count;
  *first = int32_t(size * (index + 0.3333333333333333));
  *end = int32_t(size * (index + 0.6666666666666666));
  if (*end <= *first + 1) *end = *first + 1;
}

QsaStatus StoreCell(THandleColor* document, QsaMeasData* set, int index, int32_t columns, int32_t rows,
                    int32_t column, int32_t row) {
  double values[kQsaColorValues] = {};
  // The patch is written only after a successful average, so a failure leaves it as it was.
  QsaStatus status = QsaAverageChartCell(document, columns, rows, column, row, values);
  return status == kQsaOk ? QsaMeasDataSetPatch(set, index, values) : status;
}

}  // namespace

QsaStatus QsaAverageChartCell(THandleColor* document, int32_t columns, int32_t rows, int32_t column, int32_t row,
                              double* out) {
  // A missing document counts as one of size 0 and is refused by the next test.
  int32_t width = document ? document->GetWidth() : 0, height = document ? document->GetHeight() : 0;
  if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0) return kQsaBadArgument;
  int32_t x0, x1, y0, y1;
  MiddleThird(width, columns, column, &x0, &x1);
  MiddleThird(height, rows, row, &y0, &y1);
  int channels = QsaColorSpaceChannels(document->GetColorSpace());
  double sums[kQsaColorValues] = {};
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      double values[kQsaColorValues] = {};
      // Pixels are numbered row by row from the top left.
      document->GetColor(y * width + x, values);
      // Values beyond the document's channels stay 0 in the mean.
      for (int c = 0; c < channels && c < kQsaColorValues; ++c) sums[c] += values[c];
    }
  }
  double pixels = double(x1 - x0) * (y1 - y0);
  for (int c = 0; out && c < kQsaColorValues; ++c) out[c] = sums[c] / pixels;
  return kQsaOk;
}

QsaStatus QsaAverageScannerChartPatches(THandleColor* document, QsaMeasData* set) {
  // The counts add up as 8 x 19 + 4 x 22 + 24 = 264 and 12 x 22 + 24 = 288; index runs on through
  // both loops.
  bool short264 = QsaMeasDataGetCount(set) == 264;
  int index = 0;
  QsaStatus status = kQsaOk;
  for (int32_t row = 1; row <= 12 && status == kQsaOk; ++row) {
    int32_t lastColumn = short264 && row <= 8 ? 19 : 22;
    for (int32_t column = 1; column <= lastColumn && status == kQsaOk; ++column)
      status = StoreCell(document, set, index++, 24, 16, column, row);
  }
  for (int32_t column = 0; column < 24 && status == kQsaOk; ++column)
    status = StoreCell(document, set, index++, 24, 16, column, 14);
  return status;
}

QsaStatus QsaAverageChartPatches(THandleColor* document, QsaMeasData* set) {
  int count = QsaMeasDataGetCount(set), rowLength = QsaMeasDataGetRowLength(set);
  // Both numbers must match; a set of 264 patches with another row length takes the general
  // layout.
  if ((count == 264 && rowLength == 19) || (count == 288 && rowLength == 22))
    return QsaAverageScannerChartPatches(document, set);
  int rows = 0, columns = 0;
  QsaChartGridSize(count, rowLength, &rows, &columns);
  QsaStatus status = kQsaOk;
  // The first failure ends the loop; patches stored before it keep their new values.
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    QsaChartPosition position{};
    QsaChartPatchPosition(count, rowLength, i, &position);
    status = StoreCell(document, set, i, columns, rows, position.x, position.y);
  }
  return status;
}
