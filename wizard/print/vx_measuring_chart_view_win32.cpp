/*
 * Draws one part of the chart as a grid of patches and turns client points back into strip or
 * patch numbers. Grid derives the cell layout from the item's rectangle and the current part;
 * drawing and hit testing both go through it, so they agree on where a patch lies. A patch index
 * is row times patches per row plus strip, counted over the whole chart, while columns on screen
 * count from the part's first strip. Changing the part or the highlight asks for a redraw.
 */
#include "wizard/print/vx_measuring_chart_view_win32.h"

#include <algorithm>

#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/drawing_port_win32.h"

namespace {

constexpr QsaRGB kLines{90, 90, 90}, kErrorFrame{255, 0, 0}, kCornerMark{0, 70, 230};

QsaRect Inset(const QsaRect& r, int16_t by) {
  return QsaRect{int16_t(r.top + by), int16_t(r.left + by), int16_t(r.bottom - by), int16_t(r.right - by)};
}

}  // namespace

void TVxMeasuringChartView::Create(TDialog* dialog, int16_t item) {
  Attach(dialog, item);
  if (IsAttached()) VxMakeItemTransparent(dialog, item);
}

// Only the pointers are kept, so both vectors must outlive their use here; a null one leaves out
// the patches or the error frames.
void TVxMeasuringChartView::Show(const Part& part, const std::vector<QsaRGB>* colours,
                                 const std::vector<int32_t>* errors) {
  part_ = part;
  colours_ = colours;
  errors_ = errors;
  Redraw();
}

void TVxMeasuringChartView::SetHighlight(int32_t index, bool strip) {
  highlight_ = index;
  highlightStrip_ = strip;
  Redraw();
}

// Whole cells only, with the rest split between both sides: 7 columns in a width of 100 give cells
// of 14 and a left margin of 1. The lower limits of 1 keep the divisions here and in IndexAt from
// dividing by zero.
void TVxMeasuringChartView::Grid(int32_t* columns, int32_t* lines, int32_t* cellWidth, int32_t* cellHeight,
                                 QsaPoint* origin) const {
  *columns = std::max(part_.strips, 1);
  *lines = std::max(part_.rows, 1);
  const int32_t width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
  *cellWidth = std::max(width / *columns, 1);
  *cellHeight = std::max(height / *lines, 1);
  origin->h = int16_t(rect_.left + (width - *cellWidth * *columns) / 2);
  origin->v = int16_t(rect_.top + (height - *cellHeight * *lines) / 2);
}

QsaRect TVxMeasuringChartView::PatchRect(int32_t strip, int32_t row) const {
  int32_t columns, lines, w, h;
  QsaPoint o{};
  Grid(&columns, &lines, &w, &h, &o);
  const int16_t left = int16_t(o.h + (strip - part_.firstStrip) * w), top = int16_t(o.v + (lines - 1 - row) * h);
  return QsaRect{top, left, int16_t(top + h), int16_t(left + w)};
}

int32_t TVxMeasuringChartView::IndexAt(POINT point, bool stripMode) const {
  int32_t columns, lines, w, h;
  QsaPoint o{};
  Grid(&columns, &lines, &w, &h, &o);
  // Must come before the division, which rounds towards zero and would put a point just left of
  // the grid into column 0.
  if (point.x < o.h || point.y < o.v) return -1;
  const int32_t column = (point.x - o.h) / w, line = (point.y - o.v) / h;
  if (column >= columns || line >= lines) return -1;
  const int32_t strip = part_.firstStrip + column, row = lines - 1 - line;
  const int32_t index = row * part_.perRow + strip;
  // The chart's last row may be short, so a cell of the grid can have no patch.
  if (strip >= part_.perRow || index >= part_.patchCount) return -1;
  return stripMode ? strip : index;
}

void TVxMeasuringChartView::Draw() {
  if (!IsAttached() || !IsVisible() || !dialog_->GetHWND()) return;
  UpdateRectFromItem();
  TVxPortScope port(dialog_->GetHWND());
  // The whole area is filled with the line colour first; each patch is then painted one pixel
  // smaller on every side, which leaves the lines standing.
  QsaSetForeColor(&kLines);
  QsaPaintRect(&rect_);
  for (int32_t k = 0; k < part_.strips; ++k)
    for (int32_t row = 0; row < part_.rows; ++row) {
      const int32_t strip = part_.firstStrip + k, index = row * part_.perRow + strip;
      if (index >= part_.patchCount || !colours_ || index >= int32_t(colours_->size())) continue;
      const QsaRect cell = Inset(PatchRect(strip, row), 1);
      QsaSetForeColor(&(*colours_)[index]);
      QsaPaintRect(&cell);
      if (errors_ && index < int32_t(errors_->size()) && (*errors_)[index]) {
        QsaSetForeColor(&kErrorFrame);
        QsaFrameRect(&cell);
      }
    }
  if (part_.table) DrawCornerMark();
  DrawHighlight();
  dialog_->ValidateItem(GetItemId());
}

// An angle in the bottom left corner of the part's first patch, over the
// lines and the patch's edge, half the patch long each way.
void TVxMeasuringChartView::DrawCornerMark() {
  const QsaRect cell = PatchRect(part_.firstStrip, 0);
  const int16_t width = int16_t(cell.right - cell.left), height = int16_t(cell.bottom - cell.top);
  // A fifth of the shorter side, at least 2: a cell of 40 x 30 gets arms 6 thick, 20 long across
  // and 15 up.
  const int16_t thick = int16_t(std::max(std::min(width, height) / 5, 2));
  const QsaRect across{int16_t(cell.bottom - thick), cell.left, cell.bottom, int16_t(cell.left + width / 2)};
  const QsaRect up{int16_t(cell.bottom - height / 2), cell.left, cell.bottom, int16_t(cell.left + thick)};
  QsaSetForeColor(&kCornerMark);
  QsaPaintRect(&across);
  QsaPaintRect(&up);
}

// Black on light patches, white on dark ones.
void TVxMeasuringChartView::DrawHighlight() {
  if (highlight_ < 0 || !colours_) return;
  // Works for both modes, as a strip number is also the index of that strip's patch in row 0.
  const int32_t strip = highlight_ % part_.perRow;
  if (strip < part_.firstStrip || strip >= part_.firstStrip + part_.strips) return;
  const int32_t firstRow = highlightStrip_ ? 0 : highlight_ / part_.perRow;
  const int32_t lastRow = highlightStrip_ ? part_.rows - 1 : firstRow;
  int32_t sum = 0, n = 0;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const int32_t index = row * part_.perRow + strip;
    if (index >= part_.patchCount || index >= int32_t(colours_->size())) continue;
    const QsaRGB& c = (*colours_)[index];
    sum += c.red + c.green + c.blue, ++n;
  }
  if (n == 0) return;
  // Compares the average of red + green + blue with 384, about half of the largest sum, 765. At
  // exactly 384, as for a patch of 128, 128, 128, a single patch counts as light but a strip as
  // dark.
  const bool light = highlightStrip_ ? sum > 384 * n : sum >= 384 * n;
  // The last row lies above the first on screen, so the frame has to take the outer edges of both
  // cells.
  QsaRect a = PatchRect(strip, firstRow), b = PatchRect(strip, lastRow);
  QsaRect frame{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
  QsaSetForeColor(light ? &kQsaBlack : &kQsaWhite);
  QsaFrameRect(&frame);
  // A second frame one pixel further in makes the border thicker.
  frame = Inset(frame, 1);
  QsaFrameRect(&frame);
}
