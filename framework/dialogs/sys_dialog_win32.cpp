/*
 * Turns calls on a dialog and its numbered items into Win32 calls on window_, which nothing here
 * creates or destroys. Item methods look the child window up by id on each call, and the value
 * methods first ask GetItemClass which messages the control understands. Show and Hide keep
 * visible_ up to date even without a window, and AttachDrawingPort reads it, so a dialog must be
 * shown before its port is attached. Where a method shares its name with a Windows function, the
 * leading :: is what reaches the system instead of the method itself.
 */
#include "framework/dialogs/sys_dialog_win32.h"

#include <commctrl.h>

#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/platform/drawing_port_win32.h"
#include "framework/platform/multi_screen_handler.h"

// Narrowing to int16_t keeps coordinates from -32768 to 32767; values beyond that do not survive.
QsaRect QsaRectFromRECT(const RECT& rect) {
  QsaRect out;
  QsaSetRect(&out, int16_t(rect.left), int16_t(rect.top), int16_t(rect.right), int16_t(rect.bottom));
  return out;
}

RECT QsaRectToRECT(const QsaRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

void TSysDialog::AttachDrawingPort() { QsaSetDrawingWindow(visible_ ? window_ : nullptr); }

void TSysDialog::Show() {
  visible_ = 1;
  // SW_SHOW would leave a minimised window minimised; SW_RESTORE opens it again.
  if (window_) ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
}

void TSysDialog::FillWorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  if (window_) MoveWindow(window_, 0, 0, area.right - area.left, area.bottom - area.top, TRUE);
}

void TSysDialog::Hide() {
  visible_ = 0;
  if (window_) ShowWindow(window_, SW_HIDE);
}

void TSysDialog::GetWindowRect(QsaRect* out) {
  RECT rect{};
  if (window_) ::GetWindowRect(window_, &rect);
  *out = QsaRectFromRECT(rect);
}

void TSysDialog::GetClientRect(QsaRect* out) {
  RECT rect{};
  if (window_) ::GetClientRect(window_, &rect);
  *out = QsaRectFromRECT(rect);
}

QsaStatus TSysDialog::SetWindowRect(const QsaRect* rect) {
  if (!window_) return kQsaOk;
  BOOL ok = MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
  return QsaLastErrorStatus(ok != 0);
}

QsaStatus TSysDialog::SetWindowSize(QsaPoint size) {
  if (!window_) return kQsaOk;
  BOOL ok = SetWindowPos(window_, nullptr, 0, 0, size.h, size.v, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return QsaLastErrorStatus(ok != 0);
}

void TSysDialog::Invalidate() {
  if (window_) ::InvalidateRect(window_, nullptr, TRUE);
}

void TSysDialog::SetText(const char* text) {
  if (window_) SetWindowTextA(window_, text);
}

void TSysDialog::GetText(char* buffer, size_t size) {
  if (size == 0) return;
  // Terminated first, so a dialog without a window gives an empty string.
  buffer[0] = 0;
  if (window_) GetWindowTextA(window_, buffer, int(size));
}

void TSysDialog::InvalidateRect(const QsaRect* rect) {
  if (!window_ || !rect) return;
  RECT r = QsaRectToRECT(*rect);
  // Without RDW_ERASE the background is not erased before the repaint, unlike in Invalidate. A
  // null rectangle was refused above, whereas Windows would take it as the whole client area.
  RedrawWindow(window_, &r, nullptr, RDW_INVALIDATE);
}

void TSysDialog::ValidateRect(const QsaRect* rect) {
  if (!window_ || !rect) return;
  RECT r = QsaRectToRECT(*rect);
  ::ValidateRect(window_, &r);
}

void TSysDialog::InvalidateItem(int32_t item) {
  // Zeroed because GetItemRect leaves its output alone for a missing item; the area marked is then
  // empty.
  QsaRect rect{};
  GetItemRect(item, &rect);
  InvalidateRect(&rect);
}

void TSysDialog::FocusItem(int32_t item) {
  if (HWND itemWindow = GetItemWindow(item)) SetFocus(itemWindow);
}

HWND TSysDialog::GetItemWindow(int32_t item) const { return window_ ? GetDlgItem(window_, item) : nullptr; }

void TSysDialog::GetItemRect(int32_t item, QsaRect* out) const {
  if (!window_) {
    *out = QsaRect{};
    return;
  }
  HWND itemWindow = GetDlgItem(window_, item);
  if (!itemWindow) return;
  RECT rect{};
  ::GetWindowRect(itemWindow, &rect);
  // A RECT is passed as its two corner points, mapped from the screen (null) to this window's
  // client area, the coordinates SetItemRect expects.
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
  *out = QsaRectFromRECT(rect);
}

void TSysDialog::SetItemRect(int32_t item, const QsaRect* rect) {
  if (HWND itemWindow = GetItemWindow(item))
    MoveWindow(itemWindow, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
}

void TSysDialog::SetItemTextRaw(int32_t item, const char* text) {
  if (window_) SetDlgItemTextA(window_, item, text);
}

void TSysDialog::GetItemTextRaw(int32_t item, char* buffer, size_t size) const {
  if (size == 0) return;
  buffer[0] = 0;
  if (window_ && !GetDlgItemTextA(window_, item, buffer, int(size))) buffer[0] = 0;
}

bool TSysDialog::IsItemEnabledRaw(int32_t item) const {
  HWND itemWindow = GetItemWindow(item);
  return itemWindow && IsWindowEnabled(itemWindow);
}

void TSysDialog::EnableItemRaw(int32_t item, bool flag) {
  if (HWND itemWindow = GetItemWindow(item)) EnableWindow(itemWindow, flag);
}

void TSysDialog::ShowItemRaw(int32_t item, bool flag) {
  if (HWND itemWindow = GetItemWindow(item)) ShowWindow(itemWindow, flag ? SW_SHOW : SW_HIDE);
}

int32_t TSysDialog::GetItemClass(int32_t item) const {
  // The order follows the kQsaItem values less one: "Edit" at index 4 gives 5, kQsaItemEdit. A new
  // class needs its enum value, its place here and a higher loop limit.
  static const char* const kClasses[] = {"Button", "ListBox", "ComboBox", "Static", "Edit", TRACKBAR_CLASSA};
  HWND itemWindow = GetItemWindow(item);
  char name[64] = {};
  if (!itemWindow || !GetClassNameA(itemWindow, name, sizeof name)) return kQsaItemUnknown;
  for (int32_t kind = 0; kind < 6; ++kind)
    if (std::strcmp(name, kClasses[kind]) == 0) return kind + 1;
  return kQsaItemUnknown;
}

static bool IsVerticalTrackbar(HWND itemWindow) { return (GetWindowLongA(itemWindow, GWL_STYLE) & TBS_VERT) != 0; }

int32_t TSysDialog::GetItemValue(int32_t item) const {
  HWND itemWindow = GetItemWindow(item);
  switch (GetItemClass(item)) {
    case kQsaItemButton: return int32_t(SendMessageA(itemWindow, BM_GETCHECK, 0, 0));
    case kQsaItemListBox: return int32_t(SendMessageA(itemWindow, LB_GETCURSEL, 0, 0));
    case kQsaItemComboBox: return int32_t(SendMessageA(itemWindow, CB_GETCURSEL, 0, 0)) + 1;
    case kQsaItemTrackbar: {
      int32_t position = int32_t(SendMessageA(itemWindow, TBM_GETPOS, 0, 0));
      // A vertical trackbar counts from the top, so the value is flipped to grow upwards: with a
      // range of 0 to 10, position 3 reads as 7.
      return IsVerticalTrackbar(itemWindow) ? GetItemRangeMax(item) - position : position;
    }
    default: return -1;
  }
}

int32_t TSysDialog::SetItemValue(int32_t item, int32_t value) {
  HWND itemWindow = GetItemWindow(item);
  int32_t kind = GetItemClass(item);
  switch (kind) {
    case kQsaItemButton: return int32_t(SendMessageA(itemWindow, BM_SETCHECK, value, 0));
    case kQsaItemListBox: return int32_t(SendMessageA(itemWindow, LB_SETCURSEL, value, 0));
    // Value 0 sends -1, which clears the selection; Windows then answers CB_ERR although nothing
    // failed.
    case kQsaItemComboBox: return int32_t(SendMessageA(itemWindow, CB_SETCURSEL, value - 1, 0));
    case kQsaItemTrackbar:
      if (IsVerticalTrackbar(itemWindow)) value = GetItemRangeMax(item) - value;
      return int32_t(SendMessageA(itemWindow, TBM_SETPOS, TRUE, value));
    default: return kind - 1;
  }
}

int32_t TSysDialog::GetItemRangeMax(int32_t item) const {
  HWND itemWindow = GetItemWindow(item);
  // The class is not checked, so the id must be a trackbar's: TBM_ messages lie in the WM_USER
  // range, where each control class gives the numbers its own meaning.
  return itemWindow ? int32_t(SendMessageA(itemWindow, TBM_GETRANGEMAX, 0, 0)) : 0;
}

void TSysDialog::SetItemRangeMin(int32_t item, int32_t minimum) {
  HWND itemWindow = GetItemWindow(item);
  if (!itemWindow) return;
  LPARAM maximum = SendMessageA(itemWindow, TBM_GETRANGEMAX, 0, 0);
  // Both ends travel in one LPARAM, minimum low and maximum high, 16 bits each, so the end that
  // stays is read back first.
  SendMessageA(itemWindow, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
}

void TSysDialog::SetItemRangeMax(int32_t item, int32_t maximum) {
  HWND itemWindow = GetItemWindow(item);
  if (!itemWindow) return;
  LPARAM minimum = SendMessageA(itemWindow, TBM_GETRANGEMIN, 0, 0);
  SendMessageA(itemWindow, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
}

void TSysDialog::ScreenToClient(QsaPoint* point) const {
  if (!window_) return;
  POINT p{point->h, point->v};
  ::ScreenToClient(window_, &p);
  QsaSetPoint(point, int16_t(p.x), int16_t(p.y));
}

void TSysDialog::ClientToScreen(QsaPoint* point) const {
  if (!window_) return;
  POINT p{point->h, point->v};
  ::ClientToScreen(window_, &p);
  QsaSetPoint(point, int16_t(p.x), int16_t(p.y));
}

int32_t TSysDialog::GetItemCount() {
  if (!window_) return 0;
  // -1 means not found yet, so a dialog without such items is searched again on each call. Once an
  // id is cached, items created later with a higher id go unnoticed while it stands.
  if (highestItemId_ != -1) return highestItemId_;
  for (int32_t item = 98; item >= 1; --item)
    if (GetDlgItem(window_, item)) return highestItemId_ = item;
  return -1;
}

int32_t TSysDialog::GetFocusItem() {
  HWND focus = GetFocus();
  int32_t highest = GetItemCount();
  if (!focus || highest < 0) return 0;
  // Direct children alone are compared, so focus in the edit field inside a combo box gives 0, the
  // same answer as for item 0 or no focus.
  for (int32_t item = 0; item <= highest; ++item)
    if (GetDlgItem(window_, item) == focus) return item;
  return 0;
}

int32_t TSysDialog::GetMonitorIndex() const {
  RECT rect{};
  if (!window_ || !::GetWindowRect(window_, &rect)) return 0;
  // The centre decides for a window across two screens: from 1800 to 2200 beside a 1920 wide
  // primary, the centre 2000 belongs to the second.
  QsaPoint centre;
  QsaSetPoint(&centre, int16_t((rect.left + rect.right) / 2), int16_t((rect.top + rect.bottom) / 2));
  for (int32_t n = 0; n < QsaGetScreenCount(); ++n)
    if (QsaPointInRect(centre, &QsaGetScreenInfo(n)->bounds)) return n;
  return 0;
}

void TSysDialog::BringToFront() {
  if (window_) SetActiveWindow(window_);
  Show();
}
