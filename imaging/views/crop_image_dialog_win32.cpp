/*
 * Runs the corner marking on top of the scaled image view: the base class handles each event first
 * in most handlers, then this code adds the frame, the magnifier and the dragging. Corners are
 * kept in image pixels and converted to view points only for drawing. MoveCorner is the gate for
 * dragged positions, and ShowMagnifier also records which corner is active. When the image is
 * turned, the base class must turn it before the corners follow, since they need the new image
 * size.
 */
#include "imaging/views/crop_image_dialog_win32.h"

#include <algorithm>
#include <cmath>

#include "framework/core/menu_handle.h"
#include "framework/platform/cursors.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {

constexpr int kCrossArm = 15;
constexpr int kMagnifierReach = 5;  // image pixels on each side of the corner

constexpr int32_t kControlKey = 3;  // framework key code

// Rounds to the nearest whole pixel, halves upwards: 3 pixels at scale 9.5 give 28.5 and so 29.
int16_t RoundedShift(int32_t pixels, double scale) { return int16_t(std::floor(pixels * scale + 0.5)); }

}  // namespace

TCropImageDialog::TCropImageDialog() { tool_ = kQsaToolCorner; }

void TCropImageDialog::ResetCorners() { QsaResetCropCorners(&corners_, ImageWidth(), ImageHeight()); }

void TCropImageDialog::LoadCorners() { QsaLoadCropCorners(tree_, &corners_, ImageWidth(), ImageHeight()); }

QsaStatus TCropImageDialog::RotateCorners(int32_t type) {
  // ImageWidth and ImageHeight must already be those of the turned image here, so this is called
  // after the base class has done the turn.
  QsaStatus status = QsaTurnCropCorners(&corners_, type, ImageWidth(), ImageHeight());
  if (status == kQsaOk) RedrawNow();  // the turned image with its corners
  return status;
}

bool TCropImageDialog::MoveCorner(int32_t index, QsaPoint point) {
  if (index < 0 || index > 3 || !QsaCropValidQuad(&corners_, point, index)) return false;
  // The corner is stored before the magnifier is shown, because ShowMagnifier finds the active
  // corner by comparing the point with the stored ones. A refused move changes nothing, and the
  // index is checked first because the quad test uses it unchecked.
  corners_.p[index] = point;
  ShowMagnifier(point);
  return true;
}

QsaStatus TCropImageDialog::GetCorners(int32_t* out) const {
  for (int i = 0; out && i < 4; ++i) {
    // Writes eight values in the column, row order that QsaAverageCroppedChart takes. A null array
    // is skipped and still gives kQsaOk.
    out[2 * i] = corners_.p[i].h;
    out[2 * i + 1] = corners_.p[i].v;
  }
  return kQsaOk;
}

void TCropImageDialog::DrawCropFrame(bool exclusiveOr) {
  if (!GetHWND() || !document_) return;
  AttachDrawingPort();
  HRGN saved = QsaSaveClipRegion();
  const QsaRect& v = grid_.area;
  QsaClipToRect(QsaPoint{v.top, v.left}, QsaPoint{v.bottom, v.right}, kQsaClipIntersect);
  // In exclusive-or mode a second call with the same corners removes the frame again; DragCorner
  // depends on this.
  QsaSetRasterMode(exclusiveOr ? kQsaRasterXor : kQsaRasterCopy);
  QsaSetPenStyle(kQsaPenDotted);
  QsaPoint at[4];
  for (int i = 0; i < 4; ++i) at[i] = ImageToView(corners_.p[i].h, corners_.p[i].v, false);
  QsaMoveTo(at[0]);
  // The index wraps at 4, so the last line closes the frame from P3 to P0.
  for (int i = 1; i <= 4; ++i) QsaLineTo(at[i % 4]);
  for (const QsaPoint& p : at) {
    QsaDrawLine(QsaPoint{p.v, int16_t(p.h - kCrossArm)}, QsaPoint{p.v, int16_t(p.h + kCrossArm)});
    QsaDrawLine(QsaPoint{int16_t(p.v - kCrossArm), p.h}, QsaPoint{int16_t(p.v + kCrossArm), p.h});
  }
  // Raster mode, pen and clip region are put back, so that later drawing through the port is not
  // dotted, inverted or clipped to the view.
  QsaSetRasterMode(kQsaRasterCopy);
  QsaSetPenStyle(kQsaPenSolid);
  QsaRestoreClipRegion(saved);
}

void TCropImageDialog::DrawCenterCross() {
  QsaRect d{};
  GetItemRect(cropItems_.magnifier, &d);
  // OnInitDialog makes the item's width and height even, so these halves come out exact.
  int16_t middleH = int16_t((d.left + d.right) / 2), middleV = int16_t((d.top + d.bottom) / 2);
  QsaDrawLine(QsaPoint{d.top, middleH}, QsaPoint{d.bottom, middleH});
  QsaDrawLine(QsaPoint{middleV, d.left}, QsaPoint{middleV, d.right});
}

QsaStatus TCropImageDialog::ShowMagnifier(QsaPoint point) {
  if (cropItems_.magnifier < 0 || !GetHWND() || !bitmap_) return kQsaOk;
  AttachDrawingPort();
  int32_t w = ImageWidth(), h = ImageHeight();
  point = QsaPoint{int16_t(std::clamp<int32_t>(point.v, 0, h)), int16_t(std::clamp<int32_t>(point.h, 0, w))};
  // The corner lying exactly on the point becomes the active one, the lowest index if several
  // coincide. If none matches, the active corner stays as it was.
  for (int i = 0; i < 4; ++i)
    if (corners_.p[i].v == point.v && corners_.p[i].h == point.h) {
      corners_.active = int16_t(i);
      break;
    }
  QsaRect source{int16_t(point.v - kMagnifierReach), int16_t(point.h - kMagnifierReach),
                 int16_t(point.v + kMagnifierReach), int16_t(point.h + kMagnifierReach)};
  QsaRect d{};
  GetItemRect(cropItems_.magnifier, &d);
  const QsaRect item = d;
  // The magnifier shows 11 image pixels each way: the middle one and five on each side.
  double sx = (d.right - d.left) / 11.0, sy = (d.bottom - d.top) / 11.0;
  // Near an image edge the bitmap may cover only part of the item, so the item is painted white
  // first.
  if (source.left < 0 || source.top < 0 || source.right > w - 1 || source.bottom > h - 1) {
    QsaSetForeColor(&kQsaWhite);
    QsaPaintRect(&d);
  }
  // Parts outside the image shrink the target by the same share, which keeps the scale. For column
  // 2 in an item 110 wide, source.left is -3: the target starts 30 further right and columns 0 to
  // 7 fill the remaining 80.
  if (source.left < 0) d.left = int16_t(d.left + RoundedShift(-source.left, sx)), source.left = 0;
  if (source.top < 0) d.top = int16_t(d.top + RoundedShift(-source.top, sy)), source.top = 0;
  if (source.right > w) d.right = int16_t(d.right - RoundedShift(source.right - (w - 1), sx)), source.right = int16_t(w);
  if (source.bottom > h)
    d.bottom = int16_t(d.bottom - RoundedShift(source.bottom - (h - 1), sy)), source.bottom = int16_t(h);
  // The source's right and bottom edges are included: 11 pixels across.
  QsaRect drawn = source;
  drawn.right = int16_t(std::min<int32_t>(drawn.right + 1, w));
  drawn.bottom = int16_t(std::min<int32_t>(drawn.bottom + 1, h));
  QsaStatus status = QsaDrawBitmapInWindow(bitmap_, GetHWND(), d, d, drawn, false);
  HRGN saved = QsaSaveClipRegion();
  // The cross is clipped to the whole item kept in the copy, since d may have been shrunk above.
  QsaClipToRect(QsaPoint{item.top, item.left}, QsaPoint{item.bottom, item.right}, kQsaClipReplace);
  QsaSetRasterMode(kQsaRasterCopy);
  QsaSetPenStyle(kQsaPenDotted);
  QsaSetForeColor(&kQsaBlack);
  DrawCenterCross();
  QsaSetPenStyle(kQsaPenSolid);
  QsaRestoreClipRegion(saved);
  return status;
}

QsaStatus TCropImageDialog::RefreshMagnifier() {
  if (corners_.active >= 0 && corners_.active < 4) ShowMagnifier(corners_.p[corners_.active]);
  return kQsaOk;
}

QsaStatus TCropImageDialog::DragCorner() {
  // The flag keeps a second drag from starting while this loop runs.
  if (tracking_) return kQsaOk;
  tracking_ = 1;
  AttachDrawingPort();
  QsaPoint mouse = MouseInClient();
  // The corner is chosen once, at the start. Choosing it anew on each pass could switch to another
  // corner when two come close.
  int corner = QsaCropNearestCorner(&corners_, ViewToImagePoint(mouse, false));
  SetCursorShape(2);
  while (QsaIsMouseButtonDown()) {
    // A position that fails the quad test is ignored, so the corner waits at its last valid place
    // until the mouse returns to a valid one.
    MoveCorner(corner, ViewToImagePoint(MouseInClient(), false));
    // The frame is drawn, left visible for 50 milliseconds and removed by the same call, before
    // the next pass moves the corner.
    DrawCropFrame(true);
    Sleep(50);
    DrawCropFrame(true);
  }
  tracking_ = 0;
  Invalidate();
  SetArrowCursor();
  return kQsaOk;
}

QsaStatus TCropImageDialog::OnCommand(TQsaEvent* event, int32_t item) {
  if (item == 0) return TScaleImageDialog::OnCommand(event, item);
  if (item == cropItems_.cancel) {
    // Cancel closes without SaveCorners, so the settings tree keeps its earlier corners.
    Close();
    return kQsaCancelled;
  }
  if (item == cropItems_.ok) {
    SaveCorners();
    Close();
    return kQsaOk;
  }
  if (item == cropItems_.reset) {
    // The image is turned back; the corners and their turns start afresh.
    int32_t type = rotateType_;
    // The turn that completes a full circle: after one clockwise turn the type is 3,
    // counter-clockwise; after two it is 2. Zero means the image is already upright.
    rotateType_ = (4 - rotationCount_) % 4;
    // The base class is called directly, because this class's own handler would turn the corners
    // too. They are instead reset afterwards, from the size of the upright image.
    if (rotateType_) TScaleImageDialog::OnCommand(event, items_.rotate);
    ResetCorners();
    TScaleImageDialog::OnCommand(event, items_.fit);
    rotateType_ = type;
    rotationCount_ = 0;
    Invalidate();
    return kQsaOk;
  }
  if (item == cropItems_.cornerTool) {
    tool_ = kQsaToolCorner;
    return kQsaOk;
  }
  QsaStatus status = TScaleImageDialog::OnCommand(event, item);
  // Corners follow only a turn that succeeded; otherwise they would no longer fit the image.
  if (item == items_.rotate && status == kQsaOk) return RotateCorners(rotateType_);
  return status;
}

int32_t TCropImageDialog::CursorShapeAt(QsaPoint point) {
  int32_t shape = TScaleImageDialog::CursorShapeAt(point);
  if (tool_ != kQsaToolCorner) return shape;
  if (!QsaViewRectContains(grid_.area, point) || !QsaViewRectContains(itemRect_, point)) return 0;
  // The order matches the corner indices P0 to P3.
  static constexpr int32_t kShapes[4] = {kQsaCursorLowerLeft, kQsaCursorLowerRight, kQsaCursorUpperRight,
                                         kQsaCursorUpperLeft};
  return kShapes[QsaCropNearestCorner(&corners_, ViewToImagePoint(point, false))];
}

QsaStatus TCropImageDialog::OnMouseDown(TQsaEvent* event) {
  QsaStatus status = TScaleImageDialog::OnMouseDown(event);
  QsaPoint mouse = MouseInClient();
  if (tool_ == kQsaToolCorner && QsaViewRectContains(grid_.area, mouse)) {
    int corner = QsaCropNearestCorner(&corners_, ViewToImagePoint(mouse, false));
    // Passing the corner's own position, not the mouse's, makes it the active corner without
    // moving it.
    ShowMagnifier(corners_.p[corner]);
  }
  RefreshCursor();
  return status;
}

QsaStatus TCropImageDialog::OnMouseMove(TQsaEvent* event) {
  QsaStatus status = TScaleImageDialog::OnMouseMove(event);
  QsaPoint mouse = MouseInClient();
  if (tool_ == kQsaToolCorner && QsaIsLeftButtonFlagSet() && QsaViewRectContains(grid_.area, mouse))
    return DragCorner();
  return status;
}

QsaStatus TCropImageDialog::OnMouseUp(TQsaEvent* event) {
  QsaStatus status = TScaleImageDialog::OnMouseUp(event);
  if (IsZoomTool()) DrawCropFrame(false);
  return status;
}

QsaStatus TCropImageDialog::OnDraw(TQsaEvent* event) {
  QsaStatus status = TScaleImageDialog::OnDraw(event);
  // Drawn after the base class has painted, so that the frame lies on top of the image.
  DrawCropFrame(false);
  RefreshMagnifier();
  return status;
}

QsaStatus TCropImageDialog::DrawAll() {
  if (!GetHWND()) return kQsaCancelled;
  RefreshMagnifier();
  return TScaleImageDialog::DrawAll();
}

QsaStatus TCropImageDialog::OnInitDialog() {
  QsaStatus status = TScaleImageDialog::OnInitDialog();
  if (cropItems_.magnifier >= 0) {
    QsaRect d{};
    GetItemRect(cropItems_.magnifier, &d);
    // An odd size loses one pixel, 111 becoming 110, which gives the centre cross an exact middle.
    if ((d.right - d.left) % 2) --d.right;
    if ((d.bottom - d.top) % 2) --d.bottom;
    SetItemRect(cropItems_.magnifier, &d);
    ShowItemRaw(cropItems_.magnifier, false);  // the dialog paints it
  }
  Layout();
  // The order matters: loading falls back on the current corners for missing keys, so the defaults
  // must be in place first. The reset also clears the active corner, so it is set afterwards.
  ResetCorners();
  LoadCorners();
  corners_.active = 3;
  StartTimer(250);
  return status;
}

QsaStatus TCropImageDialog::OnTimer(TQsaEvent* event) {
  int16_t control = QsaIsKeyDown(kControlKey) ? 1 : 0;
  // Only a change of the key acts, so holding it does not switch the tool at each tick. While the
  // left button is down the change is not recorded, and it takes effect at the first tick after
  // release.
  if (!QsaIsLeftButtonFlagSet() && control != controlKey_) {
    controlKey_ = control;
    if (IsZoomTool() && cropItems_.cornerTool >= 0)
      OnCommand(event, cropItems_.cornerTool);
    else if (tool_ == kQsaToolCorner)
      OnCommand(event, items_.zoomIn);
  }
  return TScaleImageDialog::OnTimer(event);
}

QsaStatus TCropImageDialog::OnSize() {
  QsaStatus status = TScaleImageDialog::OnSize();
  if (status == kQsaOk) RefreshMagnifier();
  return status;
}
