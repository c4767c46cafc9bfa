#pragma once
// Where the printer measuring page stands on the chart and how it moves:
// the chart is measured in parts of at most 17 strips (a strip is one
// position in every chart row), strip by strip or patch by patch.  An
// index is a strip (strip mode: the column, index mod patches per row) or
// a patch (patch mode: row x patches per row + strip).  A row length that
// is no multiple of the part width leaves its remaining strips to the last
// part, so that every strip of the chart belongs to a part, and a strip
// holds as many patches as the chart has rows.
#include <cstdint>

#include "wizard/print/vx_printer_wizard_data.h"

class VxChartWalk {
 public:
  VxChartWalk(int32_t patchCount, int32_t patchesPerRow);

  int32_t PatchCount() const { return count_; }
  int32_t PerRow() const { return perRow_; }
  int32_t Rows() const { return rows_; }  // patches in one strip
  const VxChartParts& Parts() const { return parts_; }
  int32_t PartOf(int32_t index) const;
  int32_t FirstStrip(int32_t part) const;
  int32_t StripsIn(int32_t part) const;
  bool PatchExists(int32_t strip, int32_t row) const;

  // The neighbouring strip (strip mode) or patch (patch mode) in the
  // direction (-1 or 1); -1 when there is none.
  int32_t Step(int32_t index, bool stripMode, int32_t direction) const;
  // Where a successful measurement moves on to (before an already measured
  // patch sends the page to the next column to measure).
  int32_t Advance(int32_t index, bool stripMode) const;

 private:
  int32_t count_;
  int32_t perRow_;
  int32_t rows_;
  VxChartParts parts_;
};
