#pragma once
// The chart area of the printer measuring page: the patches of the current
// chart part in their display colours with lines between them, red frames
// around patches in error and a frame around the highlighted strip or
// patch.  The part shows as the printed sheet lies in front of the user,
// by hand and on the scanning table alike: strip k of the part is the k-th
// column from the left and row 0 the bottom row.  On the table the outer
// corner of the part's first patch (row A) is marked, the corner by which
// the sheet is laid on the table.
#include <cstdint>
#include <vector>

#include "wizard/core/vx_control_win32.h"

class TVxMeasuringChartView : public TVxCustomControl {
 public:
  struct Part {
    int32_t firstStrip = 0, strips = 1, rows = 1, perRow = 1, patchCount = 0;
    bool table = false;  // laid on the scanning table: its first patch's corner marked
  };
  void Create(TDialog* dialog, int16_t item);
  // The part shown and the per-patch colours and error flags (owned by the
  // caller, one entry per chart patch).
  void Show(const Part& part, const std::vector<QsaRGB>* colours, const std::vector<int32_t>* errors);
  // A strip (strip) or patch index framed; -1: none.
  void SetHighlight(int32_t index, bool strip);
  int32_t Highlight() const { return highlight_; }
  // The strip (strip mode) or patch (patch mode) under the client point; -1 outside.
  int32_t IndexAt(POINT point, bool stripMode) const;
  // The cell of the patch of the chart's strip (counted over the whole
  // chart row, not within the part) and row, in client coordinates (the
  // area shrunk to whole cells and centred in the item).
  QsaRect PatchRect(int32_t strip, int32_t row) const;
  void Draw() override;
  int UpdateCursor() override { return 0; }

 private:
  void Grid(int32_t* columns, int32_t* lines, int32_t* cellWidth, int32_t* cellHeight, QsaPoint* origin) const;
  void DrawHighlight();
  void DrawCornerMark();

  Part part_;
  const std::vector<QsaRGB>* colours_ = nullptr;
  const std::vector<int32_t>* errors_ = nullptr;
  int32_t highlight_ = -1;
  bool highlightStrip_ = true;
};
