/*
 * Shows colours on the screen for an instrument to read, teaches a model how it reads them, and
 * then marks on a picture the place the instrument is estimated to lie. Timer ticks and mouse
 * moves drive it through TrackPosition, which first learns one colour after another and, once the
 * model is complete, turns each reading into a marker position. A reading waits until what is
 * shown has settled; shownAt_ and shownMark_ record when it was drawn and which windows had come
 * in front by then.
 */
#include "wizard/core/vx_positioning_dialog_win32.h"

#include <iterator>

#include "framework/core/window_services.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_device.h"
#include "wizard/core/vx_screen_look_win32.h"

namespace {

constexpr int kMarkerRadius = 3;

// The rectangle is 2 x radius wide: a marker of radius 3 at h = 50 spans 47 to 53.
QsaRect Around(QsaPoint centre, int32_t radius) {
  QsaRect rect{};
  rect.top = static_cast<int16_t>(centre.v - radius);
  rect.left = static_cast<int16_t>(centre.h - radius);
  rect.bottom = static_cast<int16_t>(centre.v + radius);
  rect.right = static_cast<int16_t>(centre.h + radius);
  return rect;
}

// The learning sequence: the colour shown and the model's setter of its spectrum.
struct LearningStep {
  QsaRGB color;
  void (TVxPositioningModel::*store)(const double*);
};

// LearnNextColour walks this table by index and takes its length as the end of learning, so a new
// row adds a step.
const LearningStep kLearning[] = {
    {{0, 0, 0}, &TVxPositioningModel::SetBlack},     {{128, 0, 0}, &TVxPositioningModel::SetHalfRed},
    {{255, 0, 0}, &TVxPositioningModel::SetRed},     {{0, 128, 0}, &TVxPositioningModel::SetHalfGreen},
    {{0, 255, 0}, &TVxPositioningModel::SetGreen},   {{0, 0, 128}, &TVxPositioningModel::SetHalfBlue},
    {{0, 0, 255}, &TVxPositioningModel::SetBlue},
};

}  // namespace

TVxPositioningControl::~TVxPositioningControl() {
  DropPicture();
  QsaDisposePixmap(overlay_);
}

QsaStatus TVxPositioningControl::AttachAndColor(TDialog* dialog, int16_t item, int32_t flag) {
  const QsaStatus status = TLightweightControl::AttachAndColor(dialog, item, flag);
  if (status == kQsaOk) HidePlaceholderWindow();
  return status;
}

// The pointers are cleared because this runs before each rebuild and again in the destructor; a
// stale one would be released twice.
void TVxPositioningControl::DropPicture() {
  QsaDisposePixmap(picture_);
  picture_ = nullptr;
  if (bitmap_) QsaDeleteGdiObject(bitmap_);
  bitmap_ = nullptr;
}

QsaStatus TVxPositioningControl::OnDraw(TQsaEvent* event) {
  if (mode_ == kPositionPicture) return DrawPicture();
  if (mode_ == kPositionDisc) {
    DrawDisc();
    return kQsaOk;
  }
  return TLightweightControl::OnDraw(event);
}

// Draws at once instead of waiting for a paint message. GdiFlush pushes out batched drawing calls,
// since callers go on to time and measure what is on the screen.
void TVxPositioningControl::DrawNow() {
  if (!owner_) return;
  owner_->AttachDrawingPort();
  OnDraw(nullptr);
  GdiFlush();
}

// Keeps its own copy of the overlay. An 8-bit pixmap is passed over with kQsaOk, leaving no
// overlay; the change reaches the picture when BuildPicture next runs.
QsaStatus TVxPositioningControl::SetOverlay(const QsaPixmap* overlay) {
  QsaDisposePixmap(overlay_);
  overlay_ = nullptr;
  if (!overlay || QsaGetPixmapPixelSize(overlay) == 8) return kQsaOk;
  overlay_ = QsaDuplicatePixmap(overlay);
  return overlay_ ? kQsaOk : kQsaOutOfMemory;
}

// The picture is made to the item's present size, so it must be built again after a resize.
// Without an owner the old one is dropped and none is made.
QsaStatus TVxPositioningControl::BuildPicture() {
  DropPicture();
  if (!owner_) return kQsaOk;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  const QsaStatus status =
      VxBuildPositioningPicture(item.right - item.left, item.bottom - item.top, overlay_, &picture_);
  if (status == kQsaOk) QsaPixmapToBitmap(picture_, owner_->GetHWND(), &bitmap_);
  return status;
}

QsaStatus TVxPositioningControl::DrawPicture() {
  if (!owner_) return kQsaOk;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  if (bitmap_) {
    // The bitmap is drawn at its own size from the item's top left corner, not stretched to the
    // item.
    QsaRect destination{};
    int width = 0, height = 0;
    QsaGetBitmapSize(bitmap_, &width, &height);
    QsaSetRect(&destination, item.left, item.top, static_cast<int16_t>(item.left + width),
               static_cast<int16_t>(item.top + height));
    QsaDrawBitmapAt(bitmap_, destination);
  }
  const QsaRect mark = Around(marker_, kMarkerRadius);
  const QsaRGB white{255, 255, 255}, green{0, 255, 0};
  QsaSetForeColor(&white);
  QsaPaintOval(&mark);
  QsaSetForeColor(&green);
  QsaFrameRect(&mark);
  return kQsaOk;
}

QsaStatus TVxPositioningControl::SetOrigin(const QsaRect* rect) {
  if (!rect) return kQsaBadArgument;
  // QsaPoint takes the vertical coordinate first, so these are the top left and bottom right
  // corners.
  origin_[0] = QsaPoint{rect->top, rect->left};
  origin_[1] = QsaPoint{rect->bottom, rect->right};
  return kQsaOk;
}

// Green is ignored: the marker's place follows from red and blue alone.
QsaStatus TVxPositioningControl::SetMarker(double red, double, double blue) {
  if (!owner_) return kQsaOk;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  marker_ = VxPositionMarker(item, red, blue);
  Redraw(false);
  return kQsaOk;
}

void TVxPositioningControl::SetMode(int32_t mode) {
  mode_ = mode;
  Redraw(false);
}

void TVxPositioningControl::ShowColor(QsaRGB color) {
  SetBackgroundColor(color);
  SetMode(kPositionPlainColour);
}

void TVxPositioningControl::ShowDisc(QsaPoint centre, int32_t radius) {
  SetMode(kPositionDisc);
  discCentre_ = centre;
  discRadius_ = radius;
  // Comes after the centre and radius are stored, so the new disc is drawn whatever SetMode's
  // redraw showed.
  DrawNow();
}

void TVxPositioningControl::DrawDisc() {
  if (!owner_) return;
  QsaRect item{};
  owner_->GetItemRect(itemId_, &item);
  const QsaRGB white{255, 255, 255}, black{0, 0, 0};
  QsaSetForeColor(&white);
  QsaPaintRect(&item);
  const QsaRect disc = Around(discCentre_, discRadius_);
  QsaSetForeColor(&black);
  QsaPaintOval(&disc);
}

TVxPositioningDlg::TVxPositioningDlg(TDevice* device, int32_t value, const QsaRect* origin, int16_t dialogId)
    : TDialog(dialogId), device_(device), value_(value) {
  if (origin) origin_ = *origin;
}

QsaStatus TVxPositioningDlg::OnInitDialog() {
  control_.Attach(this, static_cast<int16_t>(controlItem_));
  QsaStatus status = TDialog::OnInitDialog();
  if (status == kQsaOk) status = control_.SetOrigin(&origin_);
  if (status == kQsaOk) {
    FillWorkArea();
    LayOut();
  }
  return status;
}

QsaStatus TVxPositioningDlg::OnSize() {
  const QsaStatus status = TDialog::OnSize();
  LayOut();
  return status;
}

// Stretches the control over the whole client area, then rebuilds the picture, whose size comes
// from the item.
void TVxPositioningDlg::LayOut() {
  if (!GetHWND()) return;
  QsaRect client{};
  GetClientRect(&client);
  SetItemRect(controlItem_, &client);
  control_.RebuildPicture();
}

QsaStatus TVxPositioningDlg::OnTimer(TQsaEvent* event) {
  const QsaStatus status = TDialog::OnTimer(event);
  return status == kQsaHandled ? status : TrackPosition();
}

QsaStatus TVxPositioningDlg::OnMouseMove(TQsaEvent* event) {
  const QsaStatus status = TDialog::OnMouseMove(event);
  return status == kQsaHandled ? status : TrackPosition();
}

// The window system asks for an erase with nearly every invalidation it
// makes (the activation a click brings, a raise that exposes part of the
// window, a resize), and the dialog's default erase, which paints its grey,
// comes as the default paint begins: after the control has painted.  The
// picture would show grey where the instrument reads until the next colour
// is drawn.  Nothing needs erasing: the control paints every pixel.
LRESULT TVxPositioningDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return TRUE;
  return TDialog::WindowProc(message, wParam, lParam);
}

QsaStatus TVxPositioningDlg::MeasureAtPosition(double* spectrum36) {
  if (!device_) return kQsaOk;
  POINT cursor{};
  GetCursorPos(&cursor);
  QsaPoint point{static_cast<int16_t>(cursor.y), static_cast<int16_t>(cursor.x)};
  ScreenToClient(&point);
  // The cursor is hidden while it lies over the control, to keep it out of the reading, and is
  // restored whether or not the reading succeeds.
  const bool hide = IsPointInItem(controlItem_, point);
  if (hide) HideCursor();
  device_->TriggerMeasurement();
  const QsaStatus status = device_->ReadSpectrum(spectrum36);
  if (hide) RestoreCursor();
  return status;
}

void TVxPositioningDlg::SelectReferencePoint(QsaRGB color) { ShowPlainColour(color, settleTime_); }

void TVxPositioningDlg::SelectDisc(QsaPoint centre, int32_t radius) {
  control_.ShowDisc(centre, radius);
  MarkShown();
  WaitForScreen(settleTime_);
}

void TVxPositioningDlg::ShowPlainColour(QsaRGB color, uint32_t wait) {
  control_.ShowColor(color);
  control_.DrawNow();
  // The mark is set after this wait, so the settling time counts from when the colour was seen on
  // the screen, not from the drawing call.
  WaitUntilOnScreen(color);
  MarkShown();
  WaitForScreen(wait);
}

// A screen never seen to show a colour drawn (one that cannot be read
// back) is no longer waited for.
void TVxPositioningDlg::WaitUntilOnScreen(QsaRGB color) {
  if (!screenReadBack_ || !GetHWND() || !::IsWindowVisible(GetHWND())) return;
  QsaRect item{};
  GetItemRect(controlItem_, &item);
  QsaPoint corner{item.top, item.left};
  ClientToScreen(&corner);
  // The item's corner is moved to screen coordinates and its width and height are added, because
  // the look at the screen works on screen pixels.
  const RECT onScreen{corner.h, corner.v, corner.h + (item.right - item.left), corner.v + (item.bottom - item.top)};
  GdiFlush();
  screenReadBack_ = VxScreenShowsSoon(VxLookPoints(onScreen), color, kVxReachScreenWait);
}

void TVxPositioningDlg::MarkShown() {
  shownAt_ = VxTickCount();
  shownMark_ = QsaWindowsInFrontSoFar();
}

bool TVxPositioningDlg::CoveredSinceShown() const { return QsaWindowsInFrontSoFar() != shownMark_; }

void TVxPositioningDlg::ShowAgain() {
  control_.DrawNow();
  MarkShown();
  WaitForScreen(settleTime_);
}

bool TVxPositioningDlg::Settled() {
  // A window that came in front may have covered the colour, so it is drawn again and the settling
  // time starts afresh. With a settling time above 0 the answer is then normally false until a
  // later event.
  if (CoveredSinceShown()) {
    control_.DrawNow();
    MarkShown();
  }
  return VxTickCount() - shownAt_ >= settleTime_;
}

// Waits like a sleep, without waking for messages; the window system
// may present what was drawn meanwhile (also without waiting).
void TVxPositioningDlg::WaitForScreen(uint32_t wait) { MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, 0); }

// A failed reading starts the colours again from black.  A window that came
// in front meanwhile has the colour shown and settled again first.
QsaStatus TVxPositioningDlg::LearnNextColour() {
  // One colour takes several events: the first draws it without a fixed wait, later ones return
  // until it has settled, and then one reads it. learning_ runs from 0 to 6 through the seven
  // colours.
  const LearningStep& step = kLearning[learning_];
  if (!colourShown_) {
    ShowPlainColour(step.color, 0);
    colourShown_ = true;
  }
  if (!Settled()) return kQsaOk;
  // Cleared before the reading, so the next event draws a colour again after success and failure
  // alike.
  colourShown_ = false;
  double spectrum[kPositioningBands];
  const QsaStatus status = MeasureAtPosition(spectrum);
  if (status != kQsaOk) {
    learning_ = 0;
    return status;
  }
  (model_.*step.store)(spectrum);
  if (++learning_ < int32_t(std::size(kLearning))) return kQsaOk;
  // After the seventh colour the control changes to the picture and modelComplete_ sends later
  // events to tracking.
  learning_ = 0;
  ResetPositions(kPositionPicture);
  modelComplete_ = 1;
  return kQsaOk;
}

QsaStatus TVxPositioningDlg::TrackPosition() {
  if (!GetHWND()) return kQsaOk;
  if (!modelComplete_) return LearnNextColour();
  if (!Settled()) return kQsaOk;
  double spectrum[kPositioningBands];
  double rgb[3];
  const QsaStatus status = MeasureAtPosition(spectrum);
  // When the model gives no estimate the marker stays where it was, and the status is still that
  // of the reading.
  if (status == kQsaOk && model_.Estimate(spectrum, rgb)) SetReferencePoint(rgb[0], rgb[1], rgb[2]);
  return status;
}

void TVxPositioningDlg::ResetPositions(int32_t mode) { control_.SetMode(mode); }

void TVxPositioningDlg::SetReferencePoint(double red, double green, double blue) {
  control_.SetMarker(red, green, blue);
  // In the picture mode this paints the bitmap over the old marker before drawing the new one.
  control_.DrawNow();
}
