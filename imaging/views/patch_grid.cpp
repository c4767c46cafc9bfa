/*
 * Fits a grid of patches into a rectangle and converts between grid positions and pixels.
 * QsaMakePatchGrid leaves the area empty, so the caller has to store one, such as the result of
 * QsaFitPatchArea, before asking for cells. Both cell functions work from that stored area.
 */
#include "imaging/views/patch_grid.h"

#include <algorithm>

QsaPatchGrid QsaMakePatchGrid(int32_t columns, int32_t rows, int32_t count) {
  QsaPatchGrid grid{};
  grid.columns = columns;
  grid.rows = rows;
  grid.chartLayout = (count == 264 || count == 288) && columns == 24 && rows == 15;
  grid.keepAspect = 1;
  grid.centreH = 1;
  return grid;
}

QsaRect QsaFitPatchArea(const QsaPatchGrid* grid, QsaRect rect) {
  int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (!grid->keepAspect || grid->columns <= 0 || grid->rows <= 0) return rect;
  if (w <= 0 || h <= 0) return QsaRect{rect.top, rect.left, rect.top, rect.left};
  int32_t fw, fh;
  if (grid->integerZoom) {
    // Dividing by a whole number above columns / w keeps the area within the item: 24 columns in
    // 10 pixels give 24 / 10 + 1 = 3 and a width of 8.
    int32_t s = std::max(grid->columns / w + 1, grid->rows / h + 1);
    fw = grid->columns / s;
    fh = grid->rows / s;
  } else if (grid->rows * w > grid->columns * h) {
    // The height decides here: 24 x 15 in 200 x 100 gives 24 * 100 / 15 = 160 wide.
    fw = grid->columns * h / grid->rows;
    fh = h;
  } else {
    fw = w;
    fh = grid->rows * w / grid->columns;
  }
  QsaRect out = rect;
  if (grid->centreH) out.left = int16_t(out.left + (w - fw) / 2);
  if (grid->centreV) out.top = int16_t(out.top + (h - fh) / 2);
  out.right = int16_t(out.left + fw);
  out.bottom = int16_t(out.top + fh);
  return out;
}

QsaStatus QsaPatchCellRect(const QsaPatchGrid* grid, int32_t x, int32_t y, QsaRect* out) {
  if (grid->columns <= 0 || grid->rows <= 0) return kQsaBadArgument;
  const QsaRect& a = grid->area;
  int32_t w = a.right - a.left, h = a.bottom - a.top;
  int32_t lastRow = grid->chartLayout && y == 13 ? 15 : y + 1;
  *out = QsaRect{int16_t(a.top + y * h / grid->rows), int16_t(a.left + x * w / grid->columns),
                 int16_t(a.top + lastRow * h / grid->rows), int16_t(a.left + (x + 1) * w / grid->columns)};
  return kQsaOk;
}

QsaStatus QsaPatchCellAt(const QsaPatchGrid* grid, QsaPoint point, int32_t* x, int32_t* y) {
  const QsaRect& a = grid->area;
  if (point.h < a.left || point.h >= a.right || point.v < a.top || point.v >= a.bottom) return kQsaCancelled;
  // The - 1 lets the last pixel reach the column count, which the clamp brings back: 240 pixels
  // and 24 columns give 239 * 24 / 239 = 24, then 23. The minimum of 1.0 prevents a division by
  // zero in an area one pixel wide or high.
  double w = a.right - a.left - 1, h = a.bottom - a.top - 1;
  *x = std::clamp(int32_t((point.h - a.left) * grid->columns / std::max(w, 1.0)), 0, grid->columns - 1);
  *y = std::clamp(int32_t((point.v - a.top) * grid->rows / std::max(h, 1.0)), 0, grid->rows - 1);
  return kQsaOk;
}
