#pragma once
// The chart controls of the wizard pages: the patch layout of a test
// chart's data set (or a placeholder picture) with an optional highlighted
// row and frame, a strip picture of which one frame is shown (chart row
// and column headers), and a coloured field with an inner patch for
// on-screen measuring.
#include <cstdint>

#include "framework/platform/geometry.h"
#include "imaging/views/chart_picture.h"
#include "wizard/core/vx_control_win32.h"

class TVxTestChartControl : public TVxJpegImage, public TVxCustomControl {
 public:
  // Attaches; with a name the placeholder picture ("UnknownTestChart").
  void Create(TDialog* page, int16_t item, const QsaMeasData* data, const char* picture);
  // Stores the data set and draws at once.
  void SetChartData(const QsaMeasData* data);
  // A row of the picture as laid out, framed in red.
  void SetHighlightedRow(int32_t row) {
    highlightedRow_ = row;
    hasHighlightedRow_ = 1;
  }
  void ClearHighlightedRow() {
    highlightedRow_ = 0;
    hasHighlightedRow_ = 0;
  }
  void SetFramed(int flag) { framed_ = flag; }
  // How the chart's picture lies (chart_picture.h).
  void SetDrawingMode(QsaChartTurn mode) { drawingMode_ = mode; }
  void Draw() override;
  int UpdateCursor() override { return 0; }

 private:
  void DrawHighlight(const QsaRect& rect) const;

  const QsaMeasData* data_ = nullptr;
  int32_t highlightedRow_ = 0;
  int32_t hasHighlightedRow_ = 0;
  int32_t framed_ = 0;
  QsaChartTurn drawingMode_ = kQsaChartAsLaidOut;
};

// The source rectangle of frame i of a strip picture of the size: frames
// r times as wide as the picture is high (horizontal), or r times as high
// as it is wide (vertical), counted from the top or from the bottom.
QsaRect VxChartHeaderFrame(int32_t width, int32_t height, int32_t ratio, int vertical, int fromBottom,
                           int32_t frame);

class TVxChartHeader : public TVxJpegImage, public TVxCustomControl {
 public:
  void SetupFrames(TDialog* dialog, int16_t item, const char* picture, int32_t ratio, int vertical, int fromBottom);
  void SelectFrame(int16_t frame);
  const QsaRect& GetSourceRect() const { return source_; }
  void Draw() override;

 private:
  int32_t ratio_ = 1;
  int32_t frame_ = 0;
  QsaRect source_{};
  int32_t vertical_ = 0;
  int32_t fromBottom_ = 0;
};

class TVxColorField {
 public:
  virtual ~TVxColorField() = default;
  void Attach(TDialog* dialog, int item);
  void GetRect(QsaRect* out) const {
    if (out) *out = itemRect_;
  }
  void SetBackColor(const QsaRGB& color) { backColor_ = color; }
  // Paints when forced or when the item meets the update rectangle.
  void Refresh(bool force);
  // Paints the patch at once, then blocks for the milliseconds.
  void ShowPatch(QsaRGB color, int milliseconds, const QsaRect& patch);
  int IsMouseOver() const;

 private:
  void Paint();

  TDialog* dialog_ = nullptr;
  int32_t item_ = 0;
  QsaRect itemRect_{};
  QsaRect patchRect_{};
  QsaRGB patchColor_{};
  QsaRGB backColor_{};
};
