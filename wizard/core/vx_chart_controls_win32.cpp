/*
 * Draws a chart layout, one frame of a strip picture and a measuring field into items of a dialog.
 * The chart and header controls read their item's rectangle afresh at each draw, whereas the
 * colour field keeps the one it read when attached. A chart with data goes through QsaDrawChart,
 * one without falls back to the loaded picture. A header needs SetupFrames before SelectFrame,
 * because the strip's layout is remembered from that call.
 */
#include "wizard/core/vx_chart_controls_win32.h"

#include "framework/core/platform_services.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/views/chart_picture.h"
#include "imaging/views/window_bitmaps.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {

constexpr QsaRGB kFrameGreen{0, 255, 0};

QsaRect Inset(const QsaRect& rect, int16_t by) {
  return QsaRect{int16_t(rect.top + by), int16_t(rect.left + by), int16_t(rect.bottom - by),
                 int16_t(rect.right - by)};
}

}  // namespace

void TVxTestChartControl::Create(TDialog* page, int16_t item, const QsaMeasData* data, const char* picture) {
  Attach(page, item);
  if (IsAttached() && picture) {
    VxMakeItemTransparent(page, item);
    Load(picture, page);
  }
  // Only the pointer is kept, so the data set has to live as long as this control may draw it.
  data_ = data;
}

void TVxTestChartControl::SetChartData(const QsaMeasData* data) {
  if (!IsAttached()) return;
  data_ = data;
  Update(0);
}

void TVxTestChartControl::DrawHighlight(const QsaRect& rect) const {
  int32_t rows = 0, columns = 0;
  QsaChartPictureGrid(data_, -1, &rows, &columns);
  if (rows <= 0 || highlightedRow_ < 0 || highlightedRow_ >= rows) return;
  QsaRect fitted = QsaFitChartRect(rect, rows, columns);
  const int32_t height = fitted.bottom - fitted.top;
  QsaRect row = fitted;
  // Multiplying before dividing spreads the rounding and lets neighbouring rows share an edge:
  // with a height of 100 and 3 rows, row 1 runs from 33 to 66 and row 2 from 66 to 100.
  row.top = int16_t(fitted.top + height * highlightedRow_ / rows);
  row.bottom = int16_t(fitted.top + height * (highlightedRow_ + 1) / rows);
  const QsaRGB red{255, 0, 0};
  QsaSetForeColor(&red);
  QsaFrameRect(&row);
}

void TVxTestChartControl::Draw() {
  if (!IsAttached() || !IsVisible() || !dialog_->GetHWND()) return;
  UpdateRectFromItem();
  TVxPortScope port(dialog_->GetHWND());
  HRGN saved = QsaSaveClipRegion();
  // Intersecting keeps the drawing inside both the item and the clip region already in force,
  // which is put back at the end.
  QsaClipToRect(QsaPoint{rect_.top, rect_.left}, QsaPoint{rect_.bottom, rect_.right}, kQsaClipIntersect);
  QsaRect area = rect_;
  if (framed_) {
    QsaSetForeColor(&kFrameGreen);
    QsaFrameRect(&area);
    // The chart or picture moves in by 2 on each side so that it does not cover the green frame.
    area = Inset(area, 2);
  }
  if (data_) {
    QsaDrawChart(data_, dialog_->GetHWND(), area, nullptr, drawingMode_);
    if (hasHighlightedRow_) DrawHighlight(area);
    dialog_->ValidateItem(GetItemId());
  } else {
    TVxJpegImage::Draw(dialog_, area);
  }
  QsaRestoreClipRegion(saved);
}

QsaRect VxChartHeaderFrame(int32_t width, int32_t height, int32_t ratio, int vertical, int fromBottom,
                           int32_t frame) {
  QsaRect source{0, 0, int16_t(height), int16_t(width)};
  // With a height of 20 and a ratio of 3, frame 2 spans 120 to 180 from the left. In a vertical
  // strip 10 wide and 200 high with a ratio of 2, frame 0 counted from the bottom spans 180 to
  // 200.
  if (!vertical) {
    source.left = int16_t(height * ratio * frame);
    source.right = int16_t(height * ratio * (frame + 1));
  } else if (!fromBottom) {
    source.top = int16_t(width * ratio * frame);
    source.bottom = int16_t(width * ratio * (frame + 1));
  } else {
    source.top = int16_t(height - width * ratio * (frame + 1));
    source.bottom = int16_t(height - width * ratio * frame);
  }
  return source;
}

void TVxChartHeader::SetupFrames(TDialog* dialog, int16_t item, const char* picture, int32_t ratio, int vertical,
                                 int fromBottom) {
  Attach(dialog, item);
  // The picture has to be loaded first, as the frame's size is worked out from its width and
  // height.
  Load(picture, dialog);
  ratio_ = ratio;
  vertical_ = vertical;
  fromBottom_ = fromBottom;
  source_ = VxChartHeaderFrame(GetWidth(), GetHeight(), ratio, vertical, fromBottom, 0);
}

void TVxChartHeader::SelectFrame(int16_t frame) {
  frame_ = frame;
  source_ = VxChartHeaderFrame(GetWidth(), GetHeight(), ratio_, vertical_, fromBottom_, frame);
  // This only invalidates the item; the new frame appears when the control is next drawn.
  Redraw();
}

void TVxChartHeader::Draw() {
  if (!IsAttached()) return;
  UpdateRectFromItem();
  DrawPart(dialog_, rect_, source_);
}

void TVxColorField::Attach(TDialog* dialog, int item) {
  dialog_ = dialog;
  item_ = item;
  if (dialog) dialog->GetItemRect(item, &itemRect_);
}

void TVxColorField::Paint() {
  if (!dialog_ || !dialog_->GetHWND()) return;
  TVxPortScope port(dialog_->GetHWND());
  QsaSetForeColor(&backColor_);
  QsaPaintRect(&itemRect_);
  // The patch goes on after the background, which would otherwise cover it.
  QsaSetForeColor(&patchColor_);
  QsaPaintRect(&patchRect_);
  dialog_->ValidateRect(&itemRect_);
}

void TVxColorField::Refresh(bool force) {
  if (!dialog_ || !dialog_->GetHWND()) return;
  RECT update{};
  // The comparison includes the edges, so an item that merely touches the update rectangle is
  // painted too.
  bool meets = GetUpdateRect(dialog_->GetHWND(), &update, FALSE) && itemRect_.left <= update.right &&
               update.left <= itemRect_.right && itemRect_.top <= update.bottom && update.top <= itemRect_.bottom;
  if (force || meets) Paint();
}

void TVxColorField::ShowPatch(QsaRGB color, int milliseconds, const QsaRect& patch) {
  patchColor_ = color;
  patchRect_ = patch;
  // Painting directly puts the colour on screen before the wait, during which this thread handles
  // no paint messages.
  Paint();
  QsaSleep(milliseconds);
}

int TVxColorField::IsMouseOver() const {
  if (!dialog_) return 0;
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(dialog_->GetHWND(), &point);
  return dialog_->IsPointInItem(item_, QsaPoint{int16_t(point.y), int16_t(point.x)}) ? 1 : 0;
}
