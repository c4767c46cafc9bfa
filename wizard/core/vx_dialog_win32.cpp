#include "wizard/core/vx_dialog_win32.h"

#include "framework/core/object_list.h"
#include "framework/core/window_services.h"
#include "framework/platform/drawing_port_win32.h"
#include "wizard/core/vx_control_win32.h"

namespace {

// Whether the window is the main frame window or lies inside it.
bool InMainFrame(HWND window) {
  HWND frame = QsaGetMainWindow();
  for (HWND w = window; w && frame; w = GetParent(w))
    if (w == frame) return true;
  return false;
}

bool IsMouseMessage(UINT message) {
  return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN;
}

}  // namespace

// The program's own look is drawn in pixels: its pictures, its windowless
// controls, the main window's fixed frame.  Its dialogs lay their items out
// with them, as at 96 pixels an inch, at every scale of the screen.
TVxDialog::TVxDialog(int16_t dialogId) : TDialog(dialogId) {
  SetMouseEvents(true);
  SetPixelDesign(true);
}

INT_PTR TVxDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsMouseMessage(message)) mouse_ = POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  if (message == WM_MOUSEMOVE) WatchMouseLeaving();
  if (message == WM_MOUSELEAVE) {
    OnMouseLeft();
    return 0;
  }
  // The picture or the colour is painted with the controls in OnDraw: an
  // erase afterwards would wipe the windowless controls out again.
  if (message == WM_ERASEBKGND && (background_.GetBitmap() || backColorSet_)) return 1;
  // The second press of a double-click presses the control again, so that
  // its release reports the double-click.
  if (message == WM_LBUTTONDBLCLK) {
    doubleClick_ = 1;
    return TDialog::DialogProc(WM_LBUTTONDOWN, wParam, lParam);
  }
  if (message == WM_LBUTTONDOWN) doubleClick_ = 0;
  return TDialog::DialogProc(message, wParam, lParam);
}

void TVxDialog::WatchMouseLeaving() {
  if (watchingLeave_) return;
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, GetHWND(), 0};
  watchingLeave_ = TrackMouseEvent(&track) != 0;
}

// A button under the mouse showed itself hovered (a toggle's label bold);
// the mouse gone from the window, it shows itself as it is.
void TVxDialog::OnMouseLeft() {
  watchingLeave_ = false;
  mouse_ = POINT{-1, -1};
  std::map<int16_t, TVxControl*> controls = controls_;
  for (auto& [id, control] : controls) control->SetMouseState(kVxMouseMoved);
}

QsaStatus TVxDialog::OnMouseMove(TQsaEvent* event) {
  if (IsActive()) {
    int cursorTaken = 0;
    for (auto& [id, control] : controls_) {
      control->SetMouseState(kVxMouseMoved);
      if (!cursorTaken) cursorTaken = control->UpdateCursor();
    }
    if (!cursorTaken) UpdateIdleCursor();
    OnMouseActivity(1);
  }
  return TDialog::OnMouseMove(event);
}

QsaStatus TVxDialog::OnMouseDown(TQsaEvent* event) {
  mouseButtonUp_ = 0;
  pressedItem_ = 0;
  for (auto& [id, control] : controls_)
    if (control->IsMouseOver()) {
      control->SetMouseState(kVxMousePressed);
      pressedItem_ = id;
    }
  return TDialog::OnMouseDown(event);
}

QsaStatus TVxDialog::OnMouseUp(TQsaEvent* event) {
  mouseButtonUp_ = 1;
  // A control's reaction may close the dialog: the registry is copied.
  std::map<int16_t, TVxControl*> controls = controls_;
  for (auto& [id, control] : controls)
    if (control->IsMouseOver() || id == pressedItem_) control->SetMouseState(kVxMouseReleased);
  if (!dynamic_cast<TDialog*>(QsaFindObject(this))) return kQsaOk;
  return TDialog::OnMouseUp(event);
}

QsaStatus TVxDialog::OnCommand(TQsaEvent* event, int32_t item) {
  const int16_t id = static_cast<int16_t>(item);
  if (controls_.find(id) == controls_.end()) {
    if (!mouseButtonUp_) pressedItem_ = id;
    OnItemClicked(id);
  } else if (!event) {
    ClickControl(id);
  } else if (mouseButtonUp_) {
    auto pressed = controls_.find(pressedItem_);
    if (pressed != controls_.end() && pressed->second->IsMouseOver()) {
      if (!doubleClick_ || OnItemDoubleClicked(pressedItem_) == kQsaOk) OnItemClicked(pressedItem_);
    }
  }
  return kQsaOk;
}

bool TVxDialog::ClickControl(int16_t item) {
  auto control = controls_.find(item);
  if (control == controls_.end() || !control->second->IsEnabled() || !control->second->IsVisible()) return false;
  OnItemClicked(item);
  return true;
}

QsaStatus TVxDialog::OnKeyDown(TQsaEvent* event) {
  HWND focus = GetFocus();
  const bool blank = event && event->GetKey() == 0 && event->GetParam() == ' ';
  if (blank && focus && GetHWND() && GetParent(focus) == GetHWND() &&
      ClickControl(static_cast<int16_t>(GetDlgCtrlID(focus))))
    return kQsaHandled;
  return TDialog::OnKeyDown(event);
}

void TVxDialog::SetBackColor(QsaRGB color) {
  backColor_ = color;
  backColorSet_ = 1;
}

void TVxDialog::GetBackColor(QsaRGB* out) {
  if (out) *out = backColorSet_ ? backColor_ : kQsaDefaultDialogColor;
}

int TVxDialog::UpdateIdleCursor() {
  SetCursorShape(0);
  return 1;
}

int TVxDialog::RegisterControl(TVxControl* control) {
  if (!control) return 0;
  controls_[control->GetItemId()] = control;
  return 1;
}

int TVxDialog::UnregisterControl(TVxControl* control) {
  return control && controls_.erase(control->GetItemId()) ? 1 : 0;
}

QsaStatus TVxDialog::SetBackgroundImage(const char* name) {
  QsaStatus status = background_.Load(name, this);
  if (status != kQsaOk) return status;
  backgroundLoaded_ = 1;
  QsaRect client{};
  GetClientRect(&client);
  InvalidateRect(&client);
  return kQsaOk;
}

int TVxDialog::IsActive() const {
  HWND foreground = GetForegroundWindow();
  return foreground && GetHWND() && InMainFrame(foreground) && InMainFrame(GetHWND()) ? 1 : 0;
}

int TVxDialog::IsCompletedClick(int16_t first, int16_t second) const {
  return mouseButtonUp_ && first == second && first == pressedItem_ ? 1 : 0;
}

QsaStatus TVxDialog::OnDraw(TQsaEvent* event) {
  if (!skipBackground_ && backgroundLoaded_) {
    background_.Draw(this);
    FillBeyondPicture();
  }
  skipBackground_ = 0;
  if (!GetHWND()) return kQsaOk;
  const bool colour = backColorSet_ && !backgroundLoaded_;
  if (colour) TDialog::SetBackColor(backColor_);
  QsaStatus status = TDialog::OnDraw(event);
  if (colour) ClearBackColor();
  if (status != kQsaOk) return status;
  DrawRegisteredControls();
  return kQsaOk;
}

// The erase step is skipped while a picture exists, so the part of the
// update region the picture does not reach takes the dialog's colour here:
// otherwise transparent texts there are drawn over their old text and
// whatever a window below left shows through.
void TVxDialog::FillBeyondPicture() {
  HWND window = GetHWND();
  if (!window || !background_.GetBitmap()) return;
  HRGN rest = CreateRectRgn(0, 0, 0, 0);
  HRGN picture = CreateRectRgn(0, 0, background_.GetWidth(), background_.GetHeight());
  if (GetUpdateRgn(window, rest, FALSE) > NULLREGION && CombineRgn(rest, rest, picture, RGN_DIFF) > NULLREGION) {
    QsaRGB colour{};
    GetBackColor(&colour);
    HDC dc = GetDC(window);
    FillRgn(dc, rest, QsaGetSolidBrush(QsaRGBToColorRef(colour)));
    ReleaseDC(window, dc);
  }
  DeleteObject(picture);
  DeleteObject(rest);
}

// Only the update region got its background again: the controls draw
// there alone, or a transparent text is drawn twice over itself beyond it.
void TVxDialog::DrawRegisteredControls() {
  RECT update{};
  if (!GetUpdateRect(GetHWND(), &update, FALSE)) return;
  TVxPortScope port(GetHWND());
  HRGN saved = QsaSaveClipRegion();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (GetUpdateRgn(GetHWND(), region, FALSE) > NULLREGION) ExtSelectClipRgn(QsaGetDrawingDC(), region, RGN_AND);
  DeleteObject(region);
  for (auto& [id, control] : controls_) {
    QsaRect item{};
    GetItemRect(id, &item);
    RECT itemRect{item.left, item.top, item.right, item.bottom}, meet{};
    if (IntersectRect(&meet, &itemRect, &update)) control->Update(0);
  }
  QsaRestoreClipRegion(saved);
}
