#include "wizard/core/vx_control_win32.h"

#include <commctrl.h>

#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/platform/cursors.h"
#include "framework/platform/drawing_port_win32.h"
#include "wizard/core/vx_dialog_win32.h"

TVxPortScope::TVxPortScope(HWND window, const QsaTextStyle* style)
    : previous_(QsaGetDrawingDC() ? WindowFromDC(QsaGetDrawingDC()) : nullptr),
      switched_(!QsaGetDrawingDC() || previous_ != window),
      styled_(style != nullptr) {
  if (switched_) QsaSetDrawingWindow(window);
  QsaGetForeColor(&fore_);
  if (styled_) {
    QsaGetTextStyle(&style_);
    QsaSetTextStyle(style);
  }
}

TVxPortScope::~TVxPortScope() {
  if (styled_) QsaSetTextStyle(&style_);
  QsaSetForeColor(&fore_);
  if (switched_) QsaSetDrawingWindow(previous_);
}

TVxControl::~TVxControl() {
  if (registered_ && view_) view_->UnregisterControl(this);
}

void TVxControl::Update(int force) {
  if (force || alwaysRedraw_ || NeedsRedraw()) Draw();
}

void TVxControl::AttachToDialog(TDialog* dialog, const QsaRect& rect) {
  dialog_ = dialog;
  view_ = dynamic_cast<TVxDialog*>(dialog);
  if (!dialog) return;
  registered_ = 0;
  rect_ = rect;
  dialog->SetMouseEvents(true);
}

void TVxControl::Attach(TDialog* dialog, int16_t item) {
  dialog_ = dialog;
  if (dialog) {
    itemId_ = item;
    UpdateRectFromItem();
    AttachToDialog(dialog, rect_);
  }
  if (view_) registered_ = view_->RegisterControl(this);
}

int TVxControl::UpdateCursor() {
  if (!dialog_ || !visible_ || !enabled_ || !IsMouseOver()) return 0;
  QsaSetProgramCursor(kVxHandCursor);
  return 1;
}

POINT TVxControl::MousePoint() const {
  if (view_) return view_->GetMousePoint();
  POINT point{};
  GetCursorPos(&point);
  if (dialog_) ScreenToClient(dialog_->GetHWND(), &point);
  return point;
}

int TVxControl::IsMouseOver() {
  if (!visible_ || !enabled_ || !dialog_ || itemId_ <= 0) return 0;
  POINT point = MousePoint();
  return dialog_->IsPointInItem(itemId_, QsaPoint{int16_t(point.y), int16_t(point.x)}) ? 1 : 0;
}

void TVxControl::UpdateRectFromItem() {
  if (dialog_ && itemId_ > 0) dialog_->GetItemRect(itemId_, &rect_);
}

void TVxControl::GetRect(QsaRect* out) {
  UpdateRectFromItem();
  if (out) *out = rect_;
}

void TVxControl::SetRect(const QsaRect& rect) {
  rect_ = rect;
  if (dialog_ && itemId_ > 0) dialog_->SetItemRect(itemId_, &rect);
}

void TVxControl::Offset(int dh, int dv) {
  QsaRect rect{};
  GetRect(&rect);
  rect.left = int16_t(rect.left + dh);
  rect.right = int16_t(rect.right + dh);
  rect.top = int16_t(rect.top + dv);
  rect.bottom = int16_t(rect.bottom + dv);
  SetRect(rect);
}

void TVxControl::Redraw() {
  if (!dialog_) return;
  UpdateRectFromItem();
  dialog_->InvalidateRect(&rect_);
}

void TVxControl::SetEnabled(int flag) {
  bool changed = enabled_ != flag;
  enabled_ = flag;
  if (changed) Redraw();
}

void TVxControl::SetVisible(int flag) {
  visible_ = flag;
  if (dialog_) {
    QsaRect client{};
    dialog_->GetClientRect(&client);
    dialog_->InvalidateRect(&client);
  }
  if (flag) Redraw();
}

void TVxControl::NameItem(const std::string& text) const {
  HWND window = dialog_ && itemId_ > 0 ? dialog_->GetItemWindow(int16_t(itemId_)) : nullptr;
  // Straight to the window's own text: a static of the user-item style,
  // as the item is, keeps no text it is sent.
  if (window) DefWindowProcA(window, WM_SETTEXT, 0, LPARAM(text.c_str()));
}

bool TVxControl::IsMouseButtonDown() const { return dialog_ && QsaIsLeftButtonFlagSet(); }

bool TVxControl::IsInUpdateRect() {
  if (!dialog_ || !dialog_->GetHWND()) return false;
  UpdateRectFromItem();
  RECT update{};
  if (!GetUpdateRect(dialog_->GetHWND(), &update, FALSE)) return false;
  return rect_.left <= update.right && update.left <= rect_.right && rect_.top <= update.bottom &&
         update.top <= rect_.bottom;
}

namespace {

// Marks an item's window that gave up the focus, when it was hidden or
// disabled, to its dialog alone: no other control took it.
constexpr char kFocusHeld[] = "VxFocusHeld";

// The dialog draws the item's control anew, with or without its focus mark.
LRESULT CALLBACK FocusWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    HWND dialog = GetParent(window);
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, GetDlgCtrlID(window)), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    InvalidateRect(dialog, &rect, FALSE);
  } else if (message == WM_NCDESTROY) {
    RemovePropA(window, kFocusHeld);
    RemoveWindowSubclass(window, FocusWindowProc, 0);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// Whether the dialog has the focus, itself or in a window of it that shows
// none (the dialog manager hands its own focus to its first window, a
// placeholder item where no control takes the focus).
bool HoldsFocusUnseen(HWND dialog) {
  const HWND focus = GetFocus();
  if (!focus || focus == dialog) return focus == dialog;
  const bool shown = (GetWindowLongA(focus, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(focus) &&
                     IsWindowEnabled(focus);
  return GetParent(focus) == dialog && !shown;
}

// The window that takes the item's focus, right behind the item; null
// when the item has none.
HWND FocusWindowOfItem(const TDialog* dialog, int16_t item) {
  HWND placeholder = dialog && item > 0 ? dialog->GetItemWindow(item) : nullptr;
  HWND next = placeholder ? GetWindow(placeholder, GW_HWNDNEXT) : nullptr;
  return next && GetDlgCtrlID(next) == item ? next : nullptr;
}

}  // namespace

void VxMakeItemTransparent(TDialog* dialog, int16_t item) {
  HWND window = dialog && item > 0 ? dialog->GetItemWindow(item) : nullptr;
  if (!window) return;
  TMainObj* main = TMainObj::GetMainObject();
  bool visible = main && QsaGetBoolProperty(main->GetPreferences(), "MakeControlsVisible", 0) == 1;
  LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE) | 0x0A;
  style = visible ? (style | WS_VISIBLE) : (style & ~LONG_PTR(WS_VISIBLE));
  SetWindowLongPtrA(window, GWL_STYLE, style);
  SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void VxMakeItemFocusable(TDialog* dialog, int16_t item) {
  HWND placeholder = dialog && item > 0 ? dialog->GetItemWindow(item) : nullptr;
  if (!placeholder || FocusWindowOfItem(dialog, item)) return;
  // A user item draws nothing, nor is it taken for a spare placeholder.
  HWND window = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_USERITEM, 0, 0, 0, 0,
                                dialog->GetHWND(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(item)), nullptr, nullptr);
  if (!window) return;
  SetWindowPos(window, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowSubclass(window, FocusWindowProc, 0, 0);
}

// A control hidden or disabled while it works (Calibrate while the
// instrument calibrates) hands the focus on; where no other control of
// the dialog takes it, the dialog holds it for the control, which takes it
// back once it can, so that the focus shows there again and Tab goes on
// from it.
void VxShowFocusableItem(TDialog* dialog, int16_t item, bool enabled, bool visible) {
  HWND window = FocusWindowOfItem(dialog, item);
  if (!window) return;
  const HWND owner = dialog->GetHWND();
  const bool usable = enabled && visible, losesFocus = GetFocus() == window && !usable;
  EnableWindow(window, enabled);
  ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
  if (losesFocus) {
    VxFocusFirstControl(owner, window);
    if (HoldsFocusUnseen(owner)) SetPropA(window, kFocusHeld, window);
  } else if (usable && RemovePropA(window, kFocusHeld) && HoldsFocusUnseen(owner)) {
    SetFocus(window);
  }
}

void VxFocusFirstControl(HWND dialog, HWND after) {
  // Only within the active window: a focus set in another would bring that
  // one in front of it (the measuring windows over the wizard's).
  if (!dialog || GetActiveWindow() != GetAncestor(dialog, GA_ROOT)) return;
  HWND next = GetNextDlgTabItem(dialog, after, FALSE);
  SetFocus(next && next != after ? next : dialog);
}

bool VxItemHasFocus(const TDialog* dialog, int16_t item) {
  HWND window = FocusWindowOfItem(dialog, item);
  return window && GetFocus() == window;
}

void TVxCustomControl::AttachToDialog(TDialog* dialog, const QsaRect& rect) {
  TVxControl::AttachToDialog(dialog, rect);
  VxMakeItemTransparent(dialog, GetItemId());
}

void TVxJpegControl::Create(TDialog* dialog, int16_t item, const char* name) {
  Attach(dialog, item);
  if (!IsAttached() || !name) return;
  picture_.Load(name, dialog);
  name_ = name;
}

QsaStatus TVxJpegControl::SetImage(const char* name) {
  if (!IsAttached() || !name || name_ == name) return kQsaOk;
  QsaStatus status = picture_.Load(name, dialog_);
  if (status != kQsaOk) return status;
  name_ = name;
  Redraw();
  return kQsaOk;
}

void TVxJpegControl::Update(int) {
  if (!IsAttached() || !visible_) return;
  UpdateRectFromItem();
  picture_.Draw(dialog_, rect_);
}
