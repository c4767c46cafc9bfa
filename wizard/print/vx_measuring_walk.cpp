/*
 * Works out the order in which a chart is measured, by strip or by patch, over a chart split into
 * parts of neighbouring strips. It holds no current position: callers pass an index in and get the
 * next one back.
 */
#include "wizard/print/vx_measuring_walk.h"

#include <algorithm>

VxChartWalk::VxChartWalk(int32_t patchCount, int32_t patchesPerRow)
    : count_(std::max(patchCount, 0)),
      perRow_(std::max(patchesPerRow, 1)),
      rows_((count_ + perRow_ - 1) / perRow_),
      parts_(VxChartPartsOf(count_, perRow_)) {
  parts_.rows = rows_;  // the chart's own rows also when the row length is no multiple of the part width
}

// The last part takes the strips left over: with 2 parts of 10 on a row of 25, strip 22 falls in
// part 1, which then has 15.
int32_t VxChartWalk::PartOf(int32_t index) const {
  const int32_t strip = std::max(index, 0) % perRow_;
  return std::min(strip / parts_.stripsPerPart, parts_.parts - 1);
}

int32_t VxChartWalk::FirstStrip(int32_t part) const { return part * parts_.stripsPerPart; }

int32_t VxChartWalk::StripsIn(int32_t part) const {
  if (part == parts_.parts - 1) return std::max(perRow_ - FirstStrip(part), 0);
  return std::min(parts_.stripsPerPart, perRow_ - FirstStrip(part));
}

bool VxChartWalk::PatchExists(int32_t strip, int32_t row) const {
  return strip >= 0 && strip < perRow_ && row >= 0 && row * perRow_ + strip < count_;
}

// Pays no heed to parts and does not wrap; -1 means there is nothing further that way.
int32_t VxChartWalk::Step(int32_t index, bool stripMode, int32_t direction) const {
  const int32_t next = index + direction;
  if (stripMode) return next >= 0 && next < perRow_ ? next : -1;
  return next >= 0 && next < count_ ? next : -1;
}

int32_t VxChartWalk::Advance(int32_t index, bool stripMode) const {
  const int32_t strip = index % perRow_, part = PartOf(index);
  const int32_t partEnd = FirstStrip(part) + StripsIn(part);
  const bool lastPart = part == parts_.parts - 1;
  if (stripMode) {
    if (strip + 1 < partEnd) return strip + 1;
    return lastPart ? strip : FirstStrip(part + 1);
  }
  const int32_t row = index / perRow_;
  // Goes along the strip first: with 20 per row and 50 patches, 25 leads to 45, and 45 to strip 6
  // in row 0.
  if (PatchExists(strip, row + 1)) return index + perRow_;
  int32_t next = strip + 1;
  // After the last part's final strip, patch mode returns to that part's first strip, whereas
  // strip mode stays where it is.
  if (next >= partEnd) next = lastPart ? FirstStrip(part) : FirstStrip(part + 1);
  return next < perRow_ && next < count_ ? next : count_ - 1;
}
