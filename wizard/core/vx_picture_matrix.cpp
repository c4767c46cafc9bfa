/*
 * Keeps the position in the option matrix and works out from it which cells are shown, where they
 * lie and which previews can be kept. A move is checked against the limits before it changes the
 * position, the undo stack or the previews, so a refused move leaves them alone. Each cell holds
 * one of 25 pictures: cellMap_ stays a permutation of 0 to 24, while dirty_ marks by cell what
 * must be computed again. The layout methods read this state without changing it.
 */
#include "wizard/core/vx_picture_matrix.h"

#include <algorithm>

int16_t VxPictureOffset(int16_t cellOffset) {
  return cellOffset >= -1 && cellOffset <= 1 ? cellOffset : int16_t(2 * cellOffset);
}

TVxPictureMatrix::TVxPictureMatrix() {
  for (int16_t c = 0; c < kVxMatrixCells; ++c) {
    cellMap_[c] = int16_t(kVxMatrixCells - 1 - c);
    dirty_[c] = 1;
  }
}

bool TVxPictureMatrix::InLimits(int32_t px, int32_t py) const {
  return px >= lowerX && px <= upperX && py >= lowerY && py <= upperY;
}

bool TVxPictureMatrix::PassedLimit(int16_t cell, VxPassedLimit* passed) const {
  const int32_t px = CellX(cell), py = CellY(cell);
  // For x = 8 and an upper limit of 10, cell 14 (column 4) stands for 8 + 4 = 12 and yields {true,
  // 10, false}.
  if (px < lowerX || px > upperX) {
    *passed = {true, px < lowerX ? lowerX : upperX, px < lowerX};
    return true;
  }
  if (py < lowerY || py > upperY) {
    *passed = {false, py < lowerY ? lowerY : upperY, py < lowerY};
    return true;
  }
  return false;
}

bool TVxPictureMatrix::MoveBy(int16_t columnOffset, int16_t rowOffset, bool record) {
  // Summed in 32 bits and checked before being narrowed to int16_t. A column offset of 2 from x =
  // 8 gives 12, which an upper limit of 10 refuses.
  const int32_t nx = x + VxPictureOffset(columnOffset), ny = y + VxPictureOffset(rowOffset);
  if (!InLimits(nx, ny)) return false;
  x = int16_t(nx);
  y = int16_t(ny);
  if (record) undo_.push_back({columnOffset, rowOffset});
  // The zoom and comparison views show no matrix cells, so no preview is carried over.
  if (zoom || compare)
    InvalidateAll();
  else if (columnOffset != 0 || rowOffset != 0)
    ReuseCells(columnOffset, rowOffset);
  return true;
}

bool TVxPictureMatrix::Undo() {
  if (undo_.empty()) return false;
  const VxMatrixMove last = undo_.back();
  undo_.pop_back();
  // VxPictureOffset(-n) equals -VxPictureOffset(n), so the negated offsets lead back exactly;
  // record is false so that the undo is not itself stacked.
  MoveBy(int16_t(-last.column), int16_t(-last.row), false);
  return true;
}

bool TVxPictureMatrix::Reset() {
  undo_.clear();
  InvalidateAll();
  if (!InLimits(0, 0)) return false;
  x = y = 0;
  return true;
}

void TVxPictureMatrix::InvalidateAll() {
  std::fill(dirty_, dirty_ + kVxMatrixCells, uint8_t(1));
}

int16_t TVxPictureMatrix::CellOfPicture(int16_t picture) const {
  for (int16_t c = 0; c < kVxMatrixCells; ++c)
    if (cellMap_[c] == picture) return c;
  return -1;
}

// Fine moves shift nothing onto anything (the offsets -4, -1, 0, 1, 4);
// coarse ones keep the previews whose position is still in the matrix.
void TVxPictureMatrix::ReuseCells(int16_t columnOffset, int16_t rowOffset) {
  if (!coarse) {
    InvalidateAll();
    return;
  }
  int16_t map[kVxMatrixCells];
  uint8_t dirty[kVxMatrixCells], used[kVxMatrixCells] = {};
  for (int16_t c = 0; c < kVxMatrixCells; ++c) {
    // With a column offset of 2, cell 0 takes the picture of cell 2: the position has grown by 4
    // and column 0 stands 4 below it, so the preview is still right.
    const int16_t i = c % 5 + columnOffset, j = c / 5 + rowOffset;
    map[c] = -1;
    dirty[c] = 1;
    if (i < 0 || i >= 5 || j < 0 || j >= 5) continue;
    const int16_t source = int16_t(i + 5 * j);
    map[c] = cellMap_[source];
    used[map[c]] = 1;
    // A hidden cell stays dirty, so it is still marked for computing when a later view shows it.
    if (IsCellShown(c)) dirty[c] = dirty_[source];
  }
  int16_t next = 0;
  for (int16_t c = 0; c < kVxMatrixCells; ++c) {
    // Cells without a source take the pictures not carried over, lowest number first. There are as
    // many of these as empty cells, so next stays below 25.
    if (map[c] >= 0) continue;
    while (used[next]) ++next;
    map[c] = next;
    used[next] = 1;
  }
  std::copy(map, map + kVxMatrixCells, cellMap_);
  std::copy(dirty, dirty + kVxMatrixCells, dirty_);
}

bool TVxPictureMatrix::IsCellShown(int16_t cell) const {
  const int16_t column = cell % 5, row = cell / 5;
  const bool yRange = lowerY != upperY;
  if (cell < 0 || cell >= rows * 5 || zoom || compare) return false;
  if (!yRange && row != kVxMatrixCentre) return false;
  if (coarse && (column % 2 != 0 || (row % 2 != 0 && yRange))) return false;
  if (!wholeMatrix && column != kVxMatrixCentre && row != kVxMatrixCentre) return false;
  return true;
}

namespace {

// The largest rectangle of the image's proportions inside width x height.
void FitImage(int32_t imageWidth, int32_t imageHeight, int32_t width, int32_t height, int32_t* w, int32_t* h) {
  if (imageWidth <= 0 || imageHeight <= 0) {
    *w = *h = 0;
    return;
  }
  if (int64_t(width) * imageHeight <= int64_t(height) * imageWidth) {
    *w = width;
    *h = int32_t(int64_t(imageHeight) * width / imageWidth);
  } else {
    *h = height;
    *w = int32_t(int64_t(imageWidth) * height / imageHeight);
  }
}

// The marker's travel per unit: towards the lower limit for positions at
// or below 0, else towards the upper one.
double MarkerStep(int32_t span, int16_t position, int16_t lower, int16_t upper) {
  const int32_t range = position <= 0 && lower != 0 ? -lower : upper;
  // span / range divides integers: 489 / 10 gives 48, so position 5 shifts the marker 48 x 5 x 0.5
  // = 120 from the middle.
  return range != 0 ? double(span / range) * position * 0.5 : 0.0;
}

}  // namespace

void TVxPictureMatrix::LayoutCells(int32_t imageWidth, int32_t imageHeight, VxCellRect cells[kVxMatrixCells]) const {
  const int32_t n = coarse ? 3 : 5, r = std::min<int32_t>(rows, n), step = coarse ? 2 : 1;
  const int32_t width = areaWidth - (n + 1) * margin, height = areaHeight - (r + 1) * margin;
  int32_t cw, ch;
  // With the default geometry in the coarse view a cell may take 169 x 122, and a 400 x 300 image
  // gets 162 x 122.
  FitImage(imageWidth, imageHeight, width / n, height / r, &cw, &ch);
  const int32_t xo = (width - n * cw) / 2;
  const int32_t yo = (height - r * ch) / 2 + (followY ? y * (margin + ch) : 0);
  for (int16_t c = 0; c < kVxMatrixCells; ++c) {
    cells[c] = VxCellRect{0, 0, 0, 0};
    if (!IsCellShown(c)) continue;
    const int32_t i = c % 5 / step, j = c / 5 / step;
    cells[c] = VxCellRect{areaLeft + xo + margin + i * (margin + cw), areaTop + yo + margin + j * (margin + ch), cw, ch};
  }
}

VxCellRect TVxPictureMatrix::ZoomRect(int32_t imageWidth, int32_t imageHeight) const {
  int32_t w, h;
  FitImage(imageWidth, imageHeight, areaWidth - 2 * margin, areaHeight - 2 * margin, &w, &h);
  return VxCellRect{areaLeft + margin + (areaWidth - w - 2 * margin) / 2,
                    areaTop + margin + (areaHeight - h - 2 * margin) / 2, w, h};
}

void TVxPictureMatrix::CompareRects(int32_t imageWidth, int32_t imageHeight, VxCellRect* before,
                                    VxCellRect* after) const {
  int32_t h = (areaHeight - 3 * margin) / 2;
  int32_t w = imageHeight > 0 ? int32_t(int64_t(imageWidth) * h / imageHeight) : 0;
  if (w > areaWidth - 2 * margin) {
    w = areaWidth - 3 * margin;
    h = int32_t(int64_t(areaWidth - 2 * margin) * imageHeight / imageWidth);
  }
  const int32_t left = areaLeft + (areaWidth - w) / 2;
  // Places the gap between the two pictures across the middle of the area.
  const int32_t top = areaTop + areaHeight / 2 - margin / 2 - h;
  *before = VxCellRect{left, top, w, h};
  *after = VxCellRect{left, top + h + margin, w, h};
}

VxCellRect TVxPictureMatrix::XMarker() const {
  const double shift = MarkerStep(areaWidth - 60, x, lowerX, upperX);
  return VxCellRect{int32_t(areaLeft + areaWidth / 2 + xMarkerH + shift), areaTop + areaHeight + xMarkerV, 10, 20};
}

VxCellRect TVxPictureMatrix::YMarker() const {
  const double shift = MarkerStep(areaHeight - 60, y, lowerY, upperY);
  return VxCellRect{areaLeft + areaWidth + yMarkerH, int32_t(areaTop + areaHeight / 2 + yMarkerV + shift), 20, 10};
}

std::string TVxPictureMatrix::AxisText(const std::string& label, int32_t value, int32_t factor,
                                       const std::string& unit) {
  // A negative product brings its own minus sign, and 0 gets none.
  const int64_t product = int64_t(value) * factor;
  return label + (product > 0 ? " +" : " ") + std::to_string(product) + unit;
}
