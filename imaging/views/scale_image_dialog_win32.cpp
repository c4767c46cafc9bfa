#include "imaging/views/scale_image_dialog_win32.h"

#include <algorithm>

#include "framework/core/menu_handle.h"
#include "framework/platform/cursors.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {

constexpr QsaRGB kBlack{0, 0, 0};

bool Inside(QsaRect r, QsaPoint p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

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

void TScaleImageDialog::FitZoom(const QsaRect* imageRect) {
  if (!bitmap_) MakeImageBitmap();
  if (!bitmap_) return;
  QsaRect whole{};
  QsaGetBitmapBounds(&whole, bitmap_);
  double zoom = QsaFitImageZoom(itemRect_, imageRect ? *imageRect : whole);
  if (zoom > 0) zoom_ = zx_ = zy_ = zoom;
}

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
  if (iw >= w * zoom_) scrollColumn_ = 0, horizontalBar_.SetPosition(0, w);
  if (ih >= h * zoom_) scrollRow_ = 0, verticalBar_.SetPosition(0, h);
  visible_ = QsaRect{int16_t(scrollRow_), int16_t(scrollColumn_), int16_t(h), int16_t(w)};
  // The view ends one pixel after the image when the image is smaller.
  if ((w - scrollColumn_) * zoom_ < iw) v.right = int16_t(v.left + int32_t((w - scrollColumn_) * zoom_) + 1);
  visible_.right = int16_t(std::min(w, scrollColumn_ + int32_t((v.right - v.left) / zoom_) + 1));
  if ((h - scrollRow_) * zoom_ < ih) v.bottom = int16_t(v.top + int32_t((h - scrollRow_) * zoom_) + 1);
  visible_.bottom = int16_t(std::min(h, scrollRow_ + int32_t((v.bottom - v.top) / zoom_) + 1));
  int32_t dh = grid_.centreH ? (itemRect_.right - v.right) / 2 : 0;
  int32_t dv = grid_.centreV ? (itemRect_.bottom - v.bottom) / 2 : 0;
  grid_.area = QsaRect{int16_t(v.top + dv), int16_t(v.left + dh), int16_t(v.bottom + dv), int16_t(v.right + dh)};
  zx_ = double(grid_.area.right - grid_.area.left - 1) / std::max(visible_.right - visible_.left, 1);
  zy_ = double(grid_.area.bottom - grid_.area.top - 1) / std::max(visible_.bottom - visible_.top, 1);
  SetupScrollBars();
  return status;
}

QsaStatus TScaleImageDialog::SetupScrollBars() {
  if (!document_) return kQsaOk;
  horizontalBar_.SetRange(0, ImageWidth());
  verticalBar_.SetRange(0, ImageHeight());
  horizontalBar_.SetPosition(visible_.left, visible_.right);
  verticalBar_.SetPosition(visible_.top, visible_.bottom);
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
  int32_t w = ImageWidth(), h = ImageHeight();
  // The old centre of the view, turned like a pixel.
  int32_t hw = (visible_.right - visible_.left) / 2, hh = (visible_.bottom - visible_.top) / 2;
  int32_t row = scrollRow_ + hh, column = scrollColumn_ + hw;
  int32_t newRow = type == 1 ? column : type == 2 ? h - 1 - row : w - 1 - column;
  int32_t newColumn = type == 1 ? h - 1 - row : type == 2 ? w - 1 - column : row;
  document_->SetPixmap(turned);
  rotationCount_ = (rotationCount_ + type) % 4;
  THandleColor* clone = document_->Clone();
  if (!clone) return kQsaOutOfMemory;
  SetColorDocument(clone);
  scrollColumn_ = newColumn - hw;
  scrollRow_ = newRow - hh;
  return kQsaOk;
}

QsaStatus TScaleImageDialog::ZoomAt(QsaPoint point, bool zoomIn) {
  QsaPoint pixel = ViewToImagePoint(point, false);
  double zoom = zoomIn ? std::min(zx_ * 1.2, kQsaMaxImageZoom) : std::max(zx_ * 0.8333333333333334, kQsaMinImageZoom);
  if (zoom == zoom_) return kQsaOk;
  zoom_ = zx_ = zy_ = zoom;
  QsaPoint first = ViewToImagePoint(QsaPoint{grid_.area.top, grid_.area.left}, false);
  QsaPoint last = ViewToImagePoint(QsaPoint{grid_.area.bottom, grid_.area.right}, false);
  scrollColumn_ = std::max(0, pixel.h - int32_t((last.h - first.h) * 0.5));
  scrollRow_ = std::max(0, pixel.v - int32_t((last.v - first.v) * 0.5));
  if (GetHWND()) Invalidate();
  return kQsaOk;
}

QsaStatus TScaleImageDialog::OnMouseUp(TQsaEvent* event) {
  QsaStatus status = TViewColorDlg::OnMouseUp(event);
  QsaPoint point = MouseInClient();
  if (Inside(grid_.area, point) && (tool_ == kQsaToolZoomIn || tool_ == kQsaToolZoomOut)) {
    if (!bandMade_) status = ZoomAt(point, (tool_ == kQsaToolZoomIn) != QsaIsAltKeyDown());
    bandMade_ = 0;
  }
  return status;
}

QsaStatus TScaleImageDialog::OnCommand(TQsaEvent* event, int32_t item) {
  if (item == 0) return TViewColorDlg::OnCommand(event, item);
  if (item == items_.fit) {
    FitZoom(nullptr);
    Invalidate();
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
    Invalidate();
  } else {
    return TViewColorDlg::OnCommand(event, item);
  }
  return kQsaOk;
}

QsaStatus TScaleImageDialog::DrawAll() {
  if (!GetHWND()) return kQsaCancelled;
  QsaStatus status = Layout();
  if (!bitmap_) return status;
  HRGN saved = QsaSaveClipRegion();
  const QsaRect& v = grid_.area;
  QsaClipToRect(QsaPoint{v.top, v.left}, QsaPoint{v.bottom, v.right}, kQsaClipExclude);
  ErasePatchArea();
  QsaRestoreClipRegion(saved);
  status = QsaDrawBitmap(bitmap_, visible_, grid_.area, GetHWND());
  QsaSetForeColor(&kBlack);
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
  grid_.area = itemRect_;
  horizontalBar_.ApplyScrollInfo();
  verticalBar_.ApplyScrollInfo();
  SetupScrollBars();
  return status;
}
