#pragma once
// The grid of patches a colour view draws: the area fitted into an item
// with the grid's aspect, the cell rectangle of a grid position and the
// cell under a point.  All divisions are integer divisions.
#include <cstdint>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"

struct QsaPatchGrid {
  int32_t columns, rows;
  int32_t chartLayout;   // 1: the 24 x 15 chart whose row 13 is drawn double height
  int32_t keepAspect;    // 0: the area is the whole item
  int32_t integerZoom;   // 1: the area is an integer fraction of the item
  int32_t centreH, centreV;
  QsaRect area;          // where the cells are drawn
};

// The columns x rows grid with the view's defaults: keep aspect, centred
// horizontally; chart layout for 264 or 288 colours on 24 x 15.
QsaPatchGrid QsaMakePatchGrid(int32_t columns, int32_t rows, int32_t count);
// The part of rect the grid is drawn in; an empty rect gives the empty
// rectangle at its top-left corner.
QsaRect QsaFitPatchArea(const QsaPatchGrid* grid, QsaRect rect);
// kQsaBadArgument for a grid without columns or rows.
QsaStatus QsaPatchCellRect(const QsaPatchGrid* grid, int32_t x, int32_t y, QsaRect* out);
// kQsaCancelled for a point outside the area.
QsaStatus QsaPatchCellAt(const QsaPatchGrid* grid, QsaPoint point, int32_t* x, int32_t* y);
