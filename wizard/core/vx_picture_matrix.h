#pragma once
// The matrix of the options-by-pictures page without its window: the
// current position (x, y) within its limits, the 5 x 5 cells around it and
// the offsets they stand for, which cells are shown in the coarse 3 x 3 or
// fine 5 x 5, whole or cross view, which preview picture shows which cell
// and which must be computed again, where cells, markers and the large
// pictures lie, the moves with their undo stack, and the axis texts.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/status.h"

constexpr int16_t kVxMatrixColumns = 5;
constexpr int16_t kVxMatrixCells = 25;
constexpr int16_t kVxMatrixCentre = 2;

// The position offset of a column or row offset from the centre: -1, 0
// and 1 stay, the others double (the five columns show -4, -1, 0, 1, 4).
int16_t VxPictureOffset(int16_t cellOffset);

struct VxCellRect {
  int32_t left, top, width, height;
};

// The limit a cell's position lies beyond: on the x or the y axis, the
// limit, and whether the position lies below it (else above).
struct VxPassedLimit {
  bool onX;
  int16_t limit;
  bool below;
};

// One move as clicked or keyed: the raw cell offsets.
struct VxMatrixMove {
  int16_t column, row;
};

class TVxPictureMatrix {
 public:
  TVxPictureMatrix();

  // Moves by the cell offsets; false (nothing changes) when the new
  // position lies outside the limits.  With record the move is kept for
  // undo.  Coarse moves re-assign the previews that stay valid.
  bool MoveBy(int16_t columnOffset, int16_t rowOffset, bool record);
  // Takes back the last recorded move; false when there is none.
  bool Undo();
  bool CanUndo() const { return !undo_.empty(); }
  // Back to (0, 0) when that lies within the limits (false otherwise, the
  // position stays); the undo stack is emptied in both cases.
  bool Reset();
  bool InLimits(int32_t x, int32_t y) const;
  // The limit the cell's position passes, x before y; false for a cell
  // within the limits.
  bool PassedLimit(int16_t cell, VxPassedLimit* passed) const;

  // Cell c = column + 5 x row.
  bool IsCellShown(int16_t cell) const;
  int16_t PictureOfCell(int16_t cell) const { return cellMap_[cell]; }
  // The cell a picture shows; -1 when none.
  int16_t CellOfPicture(int16_t picture) const;
  bool IsDirty(int16_t cell) const { return dirty_[cell] != 0; }
  void SetClean(int16_t cell) { dirty_[cell] = 0; }
  void InvalidateAll();
  // The position a cell stands for.
  int32_t CellX(int16_t cell) const { return x + VxPictureOffset(int16_t(cell % 5 - kVxMatrixCentre)); }
  int32_t CellY(int16_t cell) const { return y + VxPictureOffset(int16_t(cell / 5 - kVxMatrixCentre)); }

  // Where the shown cells lie for an image of the size; the rest hold
  // zero rectangles.
  void LayoutCells(int32_t imageWidth, int32_t imageHeight, VxCellRect cells[kVxMatrixCells]) const;
  // The zoom picture; the before and after pictures of the comparison.
  VxCellRect ZoomRect(int32_t imageWidth, int32_t imageHeight) const;
  void CompareRects(int32_t imageWidth, int32_t imageHeight, VxCellRect* before, VxCellRect* after) const;
  // The green markers of the axes: 10 x 20 under the area for x, 20 x 10
  // right of it for y.
  VxCellRect XMarker() const;
  VxCellRect YMarker() const;

  // label + " +" or " " + value x factor + unit.
  static std::string AxisText(const std::string& label, int32_t value, int32_t factor, const std::string& unit);

  // Position and limits.
  int16_t x = 0, y = 0;
  int16_t lowerX = -10, lowerY = -10, upperX = 10, upperY = 10;
  // Views.
  uint8_t coarse = 1, wholeMatrix = 1, zoom = 0, compare = 0, followY = 0;
  // Geometry in design coordinates.
  int16_t areaWidth = 549, areaHeight = 408, margin = 10, rows = 5;
  int16_t areaLeft = 32, areaTop = 24;
  int16_t yMarkerH = 12, yMarkerV = -3, xMarkerH = -3, xMarkerV = 12;

 private:
  void ReuseCells(int16_t columnOffset, int16_t rowOffset);

  int16_t cellMap_[kVxMatrixCells];
  uint8_t dirty_[kVxMatrixCells];
  std::vector<VxMatrixMove> undo_;
};
