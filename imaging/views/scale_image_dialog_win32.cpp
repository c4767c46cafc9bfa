/*
 * Shows a document's image scaled and scrolled in one dialog item, and turns mouse, key and scroll
 * bar input into changes of zoom, position and rotation. Methods such as ZoomAt and Pan change
 * zoom_, scrollRow_ and scrollColumn_ and ask for a repaint, which reaches DrawAll and, before
 * drawing, Layout. Layout limits the scroll position and derives visible_, grid_.area, zx_ and
 * zy_. View points are converted with these values, so a point has to be converted before zoom or
 * scroll position changes. tracking_ marks the loops that run until the mouse button is released.
 */
#include "imaging/views/scale_image_dialog_win32.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/menu_handle.h"
#include "framework/platform/cursors.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {


constexpr int32_t kShiftKey = 2;  // framework key code

// Points are {v, h} and rectangles {top, left, bottom, right}, vertical first. The right and
// bottom limits are allowed results: h = 500 against right = 401 gives 401. std::clamp needs top
// <= bottom and left <= right.
QsaPoint HeldIn(QsaRect r, QsaPoint p) {
  return QsaPoint{std::clamp(p.v, r.top, r.bottom), std::clamp(p.h, r.left, r.right)};
}

// The zoom that fits n image pixels into m view pixels may give a hair
// more than m when multiplied back.
constexpr double kRoundingSlack = 1e-6;

// The arrows of the scroll bars take this many steps across the view.
constexpr int32_t kArrowStepsPerView = 10;

// More than 4 view pixels wide and high.
bool LargeBand(QsaPoint p, QsaPoint q) { return std::abs(p.h - q.h) > 4 && std::abs(p.v - q.v) > 4; }

}  // namespace

TScaleImageDialog::TScaleImageDialog() {
  infoItem_ = 0;
  readoutItem_ = 0;
}

QsaImageView TScaleImageDialog::GetImageView() const {
  return QsaImageView{grid_.area, zx_, zy_, scrollRow_, scrollColumn_};
}

QsaPoint TScaleImageDialog::ViewToImagePoint(QsaPoint point, bool exact) const {
  QsaImageView view = GetImageView();
  return QsaViewToImagePoint(&view, point, exact);
}

QsaPoint TScaleImageDialog::ImageToView(int32_t column, int32_t row, bool centre) const {
  QsaImageView view = GetImageView();
  return QsaImageToViewPoint(&view, column, row, centre);
}

// Keeps the old zoom when there is no bitmap or the fit is not above zero. zx_ and zy_ are set as
// well, since ClampScroll divides by them before Layout works them out afresh.
void TScaleImageDialog::FitZoom(const QsaRect* imageRect) {
  if (!bitmap_) MakeImageBitmap();
  if (!bitmap_) return;
  QsaRect whole{};
  QsaGetBitmapBounds(&whole, bitmap_);
  double zoom = QsaFitImageZoom(itemRect_, imageRect ? *imageRect : whole);
  if (zoom > 0) zoom_ = zx_ = zy_ = zoom;
}

// Acts on an axis once the view's corner reaches the last image column or row. With 1000 columns,
// an item 400 wide and zx_ at 2, the position becomes 1000 - 200 + 1 = 801. An image narrower than
// the item gives a negative number, which max turns into 0.
void TScaleImageDialog::ClampScroll() {
  QsaPoint corner = ViewToImagePoint(QsaPoint{grid_.area.bottom, grid_.area.right}, false);
  int32_t iw = itemRect_.right - itemRect_.left, ih = itemRect_.bottom - itemRect_.top;
  if (corner.h >= ImageWidth() - 1) scrollColumn_ = int32_t(ImageWidth() - iw / zx_ + 1);
  if (corner.v >= ImageHeight() - 1) scrollRow_ = int32_t(ImageHeight() - ih / zy_ + 1);
  scrollColumn_ = std::max(scrollColumn_, 0);
  scrollRow_ = std::max(scrollRow_, 0);
}

QsaStatus TScaleImageDialog::Layout() {
  QsaStatus status = kQsaOk;
  if (!bitmap_) status = MakeImageBitmap();
  ClampScroll();
  if (!bitmap_ || !document_) return status;
  int32_t w = ImageWidth(), h = ImageHeight();
  int32_t iw = itemRect_.right - itemRect_.left, ih = itemRect_.bottom - itemRect_.top;
  QsaRect v = itemRect_;
  if (FitsIn(w, iw)) scrollColumn_ = 0, horizontalBar_.SetPosition(0, w);
  if (FitsIn(h, ih)) scrollRow_ = 0, verticalBar_.SetPosition(0, h);
  visible_ = QsaRect{int16_t(scrollRow_), int16_t(scrollColumn_), int16_t(h), int16_t(w)};
  // The view ends one pixel after the image when the image is smaller.
  if ((w - scrollColumn_) * zoom_ < iw) v.right = int16_t(v.left + int32_t((w - scrollColumn_) * zoom_) + 1);
  // The + 1 takes in a partly shown last column, and min stays inside the image. At zoom 2 an area
  // of 400 shows 201 columns; a 100-column image gets an area of 201, and 101 is cut to 100.
  visible_.right = int16_t(std::min(w, scrollColumn_ + int32_t((v.right - v.left) / zoom_) + 1));
  if ((h - scrollRow_) * zoom_ < ih) v.bottom = int16_t(v.top + int32_t((h - scrollRow_) * zoom_) + 1);
  visible_.bottom = int16_t(std::min(h, scrollRow_ + int32_t((v.bottom - v.top) / zoom_) + 1));
  int32_t dh = grid_.centreH ? (itemRect_.right - v.right) / 2 : 0;
  int32_t dv = grid_.centreV ? (itemRect_.bottom - v.bottom) / 2 : 0;
  grid_.area = QsaRect{int16_t(v.top + dv), int16_t(v.left + dh), int16_t(v.bottom + dv), int16_t(v.right + dh)};
  // Fitted to whole image pixels, the scales can differ slightly from zoom_: 399 / 201 is about
  // 1.985 for a zoom of 2. The - 1 takes back the extra pixel of a small image, where 200 / 100 is
  // 2 again. The max avoids a division by zero when nothing is visible.
  zx_ = double(grid_.area.right - grid_.area.left - 1) / std::max(visible_.right - visible_.left, 1);
  zy_ = double(grid_.area.bottom - grid_.area.top - 1) / std::max(visible_.bottom - visible_.top, 1);
  SetupScrollBars();
  return status;
}

QsaStatus TScaleImageDialog::SetupScrollBars() {
  if (!document_) return kQsaOk;
  horizontalBar_.SetRange(0, ImageWidth());
  verticalBar_.SetRange(0, ImageHeight());
  // The thumb covers the visible part of the range: columns 200 to 400 of 1000 fill a fifth of the
  // bar and give an arrow step of 20.
  horizontalBar_.SetPosition(visible_.left, visible_.right);
  verticalBar_.SetPosition(visible_.top, visible_.bottom);
  // An arrow moves the view by a tenth of what it shows, not by one image
  // pixel (a single view pixel, or less, when zoomed out).
  horizontalBar_.SetLineStep((visible_.right - visible_.left) / kArrowStepsPerView);
  verticalBar_.SetLineStep((visible_.bottom - visible_.top) / kArrowStepsPerView);
  return kQsaOk;
}

void TScaleImageDialog::ReadScrollBars() {
  int32_t low = 0, high = 0, position = 0, end = 0;
  horizontalBar_.GetRange(&low, &high);
  horizontalBar_.ReadPosition(&position, &end);
  scrollColumn_ = position;
  verticalBar_.GetRange(&low, &high);
  verticalBar_.ReadPosition(&position, &end);
  scrollRow_ = position;
}

QsaStatus TScaleImageDialog::Rotate(int32_t type) {
  if (!document_) return kQsaOk;
  if (type < 1 || type > 3) return kQsaBadArgument;
  QsaPixmap* pixmap = document_->GetPixmap();
  QsaPixmap* turned = nullptr;
  QsaStatus status = QsaTurnPixmapCopy(pixmap, type, &turned);
  if (status == kQsaBadArgument) return kQsaOutOfMemory;
  if (status != kQsaOk) return status;
  // Has to be read before SetPixmap puts the turned image, with its own size, in place.
  int32_t w = ImageWidth(), h = ImageHeight();
  // The old centre of the view, turned like a pixel.
  int32_t hw = (visible_.right - visible_.left) / 2, hh = (visible_.bottom - visible_.top) / 2;
  int32_t row = scrollRow_ + hh, column = scrollColumn_ + hw;
  // In an image 100 wide and 60 high, row 10, column 30 goes to row 30, column 49 for type 1, row
  // 49, column 69 for type 2 and row 69, column 10 for type 3.
  int32_t newRow = type == 1 ? column : type == 2 ? h - 1 - row : w - 1 - column;
  int32_t newColumn = type == 1 ? h - 1 - row : type == 2 ? w - 1 - column : row;
  document_->SetPixmap(turned);
  rotationCount_ = (rotationCount_ + type) % 4;
  THandleColor* clone = document_->Clone();
  if (!clone) return kQsaOutOfMemory;
  SetColorDocument(clone);
  // Half the old visible size back from the turned centre is the new top left corner. Near an edge
  // it can be negative until ClampScroll raises it to 0 in the next layout.
  scrollColumn_ = newColumn - hw;
  scrollRow_ = newRow - hh;
  return kQsaOk;
}

QsaStatus TScaleImageDialog::ZoomAt(QsaPoint point, bool zoomIn) {
  QsaPoint pixel = ViewToImagePoint(point, false);
  // The two factors are inverse, so a step in and a step out nearly cancel. Once zoom_ stands at a
  // limit, the capped result equals it and nothing is redrawn.
  double zoom = zoomIn ? std::min(zx_ * 1.2, kQsaMaxImageZoom) : std::max(zx_ * 0.8333333333333334, kQsaMinImageZoom);
  if (zoom == zoom_) return kQsaOk;
  zoom_ = zx_ = zy_ = zoom;
  // The clicked pixel in the middle of what the item shows at the new
  // zoom: a picture that was narrower than the item may fill it now.
  const double columns = (itemRect_.right - itemRect_.left) / zoom, rows = (itemRect_.bottom - itemRect_.top) / zoom;
  // For pixel column 500, an item 400 wide and a zoom of 2, 200 columns fit and the view starts at
  // 500 - 100 = 400.
  scrollColumn_ = std::max(0, pixel.h - int32_t(columns * 0.5));
  scrollRow_ = std::max(0, pixel.v - int32_t(rows * 0.5));
  RedrawNow();
  return kQsaOk;
}

// The vertical tests come first, so a point past a corner scrolls up or down. A step is at least
// one image pixel: 10 at a scale of 0.5, 2 at 2 and 1 at 8. Down and right are not limited until
// ClampScroll runs in the next layout.
QsaStatus TScaleImageDialog::AutoScroll(QsaPoint* point) {
  const QsaRect& v = grid_.area;
  if (QsaViewRectContains(v, *point)) return kQsaOk;
  int32_t columns = std::max(1, int32_t(5 / zx_)), rows = std::max(1, int32_t(5 / zy_));
  if (point->v > v.bottom) {
    scrollRow_ += rows;
  } else if (point->v < v.top) {
    scrollRow_ = std::max(0, scrollRow_ - rows);
  } else if (point->h < v.left) {
    scrollColumn_ = std::max(0, scrollColumn_ - columns);
  } else if (point->h > v.right) {
    scrollColumn_ += columns;
  }
  *point = HeldIn(v, *point);
  if (GetHWND()) Invalidate();
  return kQsaOk;
}

QsaPoint TScaleImageDialog::SnapToPixel(QsaPoint point) const {
  QsaPoint pixel = ViewToImagePoint(point, false);
  return ImageToView(pixel.h, pixel.v, false);
}

bool TScaleImageDialog::ZoomToBand(QsaPoint start, QsaPoint end) {
  if (!LargeBand(start, end)) return false;
  // Converted before FitZoom replaces the scales at which the band was drawn.
  QsaPoint a = ViewToImagePoint(start, false), b = ViewToImagePoint(end, false);
  QsaRect selection{std::min(a.v, b.v), std::min(a.h, b.h), int16_t(std::max(a.v, b.v) - 1),
                    int16_t(std::max(a.h, b.h) - 1)};
  FitZoom(&selection);
  Layout();
  // The selection in the middle of what is visible.
  int32_t spareColumns = (visible_.right - visible_.left) - (selection.right - selection.left);
  int32_t spareRows = (visible_.bottom - visible_.top) - (selection.bottom - selection.top);
  // Uses the visible_ of the new zoom, hence the Layout call above. Columns 100 to 180 in a view
  // of 120 leave 40 spare, so the view starts at 100 - 20 = 80.
  scrollColumn_ = std::max(0, selection.left - spareColumns / 2);
  scrollRow_ = std::max(0, selection.top - spareRows / 2);
  RedrawNow();
  return true;
}

// A second call with the same points removes the outline, as long as the scroll position, the
// scales and the picture beneath have not changed.
void TScaleImageDialog::DrawBand(QsaPoint p, QsaPoint q) {
  const QsaRect& v = grid_.area;
  QsaPoint a = SnapToPixel(HeldIn(v, p)), b = SnapToPixel(HeldIn(v, q));
  QsaRect r{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
  HRGN saved = QsaSaveClipRegion();
  QsaClipToRect(QsaPoint{v.top, v.left}, QsaPoint{v.bottom, v.right}, kQsaClipIntersect);
  QsaSetRasterMode(kQsaRasterXor);
  QsaSetPenStyle(kQsaPenDotted);
  // An edge along which a point was held in the view is left out.
  bool top = p.v >= v.top && q.v >= v.top, right = p.h <= v.right && q.h <= v.right;
  bool bottom = p.v <= v.bottom && q.v <= v.bottom, left = p.h >= v.left && q.h >= v.left;
  const QsaPoint corners[5] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left},
                               {r.top, r.left}};
  // In the order of the corners, clockwise from the top left. An edge left out still moves the pen
  // to its far corner, where the next edge starts.
  const bool edges[4] = {top, right, bottom, left};
  QsaMoveTo(corners[0]);
  for (int i = 0; i < 4; ++i) edges[i] ? QsaLineTo(corners[i + 1]) : QsaMoveTo(corners[i + 1]);
  QsaSetRasterMode(kQsaRasterCopy);
  QsaSetPenStyle(kQsaPenSolid);
  QsaRestoreClipRegion(saved);
}

QsaStatus TScaleImageDialog::RubberBand() {
  // The loop below runs until the release, so a mouse move handled meanwhile must not start a
  // second one.
  if (tracking_) return kQsaOk;
  tracking_ = 1;
  AttachDrawingPort();
  SetCursorShape(kQsaCursorZoomIn);
  QsaPoint start = SnapToPixel(MouseInClient()), end = start;
  while (QsaIsMouseButtonDown()) {
    end = MouseInClient();
    AutoScroll(&end);
    end = SnapToPixel(end);
    if (!LargeBand(start, end)) continue;
    // Only a band larger than a hand's slip in a click is one: released
    // before, the press zooms as a click.
    bandMade_ = 1;
    DrawBand(start, end);
    Sleep(50);
    DrawBand(start, end);
  }
  tracking_ = 0;
  // A band that was large and has shrunk again changes nothing: ZoomToBand refuses it, and
  // bandMade_ keeps OnMouseUp from taking the release for a click.
  ZoomToBand(start, end);
  return kQsaOk;
}

QsaStatus TScaleImageDialog::Pan() {
  if (tracking_) return kQsaOk;
  tracking_ = 1;
  int16_t tool = tool_;
  // With this tool and tracking_ set, CursorShapeAt returns the current shape, so a refresh during
  // the drag keeps the move cursor.
  tool_ = kQsaToolPan;
  QsaPoint start{};
  QsaGetMousePosition(&start);
  int32_t startColumn = scrollColumn_, startRow = scrollRow_;
  while (QsaIsMouseButtonDown()) {
    SetCursorShape(kQsaCursorMove);
    QsaPoint mouse{};
    QsaGetMousePosition(&mouse);
    // Measured from the start of the drag each time, so rounding does not add up. A mouse 30
    // pixels to the right at a scale of 2 takes column 100 to 85.
    scrollColumn_ = int32_t((start.h - mouse.h) / zx_ + startColumn);
    scrollRow_ = int32_t((start.v - mouse.v) / zy_ + startRow);
    Invalidate();
    UpdateWindow(GetHWND());
  }
  tool_ = tool;
  tracking_ = 0;
  RefreshCursor();
  return kQsaOk;
}

// Shift takes precedence over the tool, except during a drag. Tools other than the pen and the
// zoom tools keep the current shape, inside the view or not.
int32_t TScaleImageDialog::CursorShapeAt(QsaPoint point) {
  bool inside = QsaViewRectContains(grid_.area, point);
  if (QsaIsKeyDown(kShiftKey) && !tracking_) return inside ? kQsaCursorMove : 0;
  if (tool_ == kQsaToolPen) return inside ? kQsaCursorPipette : 0;
  if (!IsZoomTool()) return GetCursorShape();
  if (!inside) return 0;
  // The != is an exclusive or: Alt swaps the two zoom tools, as it does for the click in
  // OnMouseUp.
  bool zoomIn = (tool_ == kQsaToolZoomIn) != (!tracking_ && QsaIsAltKeyDown());
  return zoomIn ? kQsaCursorZoomIn : kQsaCursorZoomOut;
}

QsaStatus TScaleImageDialog::OnMouseMove(TQsaEvent* event) {
  if (document_ && QsaIsKeyDown(kShiftKey)) {
    if (QsaIsLeftButtonFlagSet()) Pan();
  } else if (document_ && IsZoomTool() && QsaIsLeftButtonFlagSet() &&
             QsaViewRectContains(grid_.area, MouseInClient())) {
    RubberBand();
  }
  return TViewColorDlg::OnMouseMove(event);
}

QsaStatus TScaleImageDialog::OnTimer(TQsaEvent* event) {
  QsaRect window{};
  TSysDialog::GetClientRect(&window);
  QsaPoint mouse = MouseInClient();
  if (mouse.h > window.left + 4 && mouse.h < window.right - 4 && mouse.v > window.top + 4 &&
      mouse.v < window.bottom - 4)
    RefreshCursor();
  return TViewColorDlg::OnTimer(event);
}

QsaStatus TScaleImageDialog::OnKeyDown(TQsaEvent* event) {
  if (!tracking_) RefreshCursor();
  return TViewColorDlg::OnKeyDown(event);
}

QsaStatus TScaleImageDialog::OnKeyUp(TQsaEvent* event) {
  if (!tracking_) RefreshCursor();
  return TViewColorDlg::OnKeyUp(event);
}

QsaStatus TScaleImageDialog::OnMouseUp(TQsaEvent* event) {
  QsaStatus status = TViewColorDlg::OnMouseUp(event);
  QsaPoint point = MouseInClient();
  if (QsaViewRectContains(grid_.area, point) && IsZoomTool()) {
    if (!bandMade_) status = ZoomAt(point, (tool_ == kQsaToolZoomIn) != QsaIsAltKeyDown());
    bandMade_ = 0;
  }
  RefreshCursor();
  return status;
}

QsaStatus TScaleImageDialog::OnCommand(TQsaEvent* event, int32_t item) {
  // Items a derived dialog has not set are 0 in items_, so without this test item 0 would match
  // the first unset one.
  if (item == 0) return TViewColorDlg::OnCommand(event, item);
  if (item == items_.fit) {
    FitZoom(nullptr);
    scrollRow_ = scrollColumn_ = 0;
    RedrawNow();
  } else if (item == items_.zoomIn) {
    tool_ = kQsaToolZoomIn;
  } else if (item == items_.zoomOut) {
    tool_ = kQsaToolZoomOut;
  } else if (item == items_.rotate) {
    SetWaitCursor();
    QsaStatus status = Rotate(rotateType_);
    Invalidate();
    SetArrowCursor();
    return status;
  } else if (item == items_.verticalScroll || item == items_.horizontalScroll) {
    ReadScrollBars();
    RedrawNow();
  } else {
    return TViewColorDlg::OnCommand(event, item);
  }
  return kQsaOk;
}

// UpdateWindow paints at once instead of waiting for the message queue. Before the window exists
// nothing is laid out, and the new values wait for the next layout.
void TScaleImageDialog::RedrawNow() {
  if (!GetHWND()) return;
  Invalidate();
  UpdateWindow(GetHWND());
}

bool TScaleImageDialog::FitsIn(int32_t imagePixels, int32_t viewPixels) const {
  return imagePixels * zoom_ <= viewPixels + kRoundingSlack;
}

QsaStatus TScaleImageDialog::DrawAll() {
  if (!GetHWND()) return kQsaCancelled;
  QsaStatus status = Layout();
  if (!bitmap_) return status;
  // Through the drawing port, clipped as the frame and marks drawn over
  // the image are: a repaint of another part of the window (a button, the
  // place a box covered) draws neither, rather than the image alone.
  AttachDrawingPort();
  EraseAroundImage();
  status = QsaDrawBitmap(bitmap_, visible_, grid_.area, nullptr);
  QsaSetForeColor(&kQsaBlack);
  return status;
}

QsaStatus TScaleImageDialog::OnDraw(TQsaEvent* event) {
  QsaStatus status = TDialog::OnDraw(event);
  return status == kQsaOk ? DrawAll() : status;
}

QsaStatus TScaleImageDialog::OnInitDialog() {
  QsaStatus status = TViewColorDlg::OnInitDialog();
  if (items_.verticalScroll) verticalBar_.Attach(this, int16_t(items_.verticalScroll));
  if (items_.horizontalScroll) horizontalBar_.Attach(this, int16_t(items_.horizontalScroll));
  grid_.area = itemRect_;
  FitZoom(nullptr);
  OnSize();
  Layout();
  return status;
}

QsaStatus TScaleImageDialog::OnSize() {
  QsaStatus status = TViewColorDlg::OnSize();
  // Starts again from the full item, since Layout had cut the area down to the image. The zoom is
  // not changed here.
  grid_.area = itemRect_;
  horizontalBar_.ApplyScrollInfo();
  verticalBar_.ApplyScrollInfo();
  SetupScrollBars();
  return status;
}
