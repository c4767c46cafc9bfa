/*
 * Runs the controls of a dialog, each known by its owner dialog and item number; Attach sets both
 * and has to come before the rest. The chooser drives a combo box by messages and keeps the width
 * of its widest entry to size the dropped list. The progress bar and the lightweight control paint
 * into the item's rectangle in the dialog instead. The scroll bar keeps range and page itself,
 * pushes them to its window and reads the position back from there.
 */
#include "framework/dialogs/controls_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/core/object_list.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/drawing_port_win32.h"

namespace {
constexpr int kSeparatorLength = 106;
// The field beside the arrow draws the chosen entry two pixels in from its
// left, cuts it a pixel in from its right and, focused, draws its dotted
// mark a pixel further in; the dropped list draws an entry a pixel in from
// its left and its mark at its right.  A glyph's ink may reach the end of
// its advance.
constexpr int kFieldTextMargin = 4;
constexpr int kListTextMargin = 2;

// An empty text counts as a separator too: it has no dashes to skip, and its first character is
// the terminator.
bool IsSeparator(const char* text) { return text[std::strspn(text, "-")] == 0; }

// The width of the text in the window's font.
int32_t TextWidth(HWND window, const char* text) {
  HDC dc = GetDC(window);
  // A fresh device context measures in the system font, so the window's own is selected first; the
  // old one goes back before the release.
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

QsaStatus FirstControl(void* userData, TQsaObject* object, void* data) {
  // The query holds window and item; data points at the caller's result, which stays null when no
  // control matches.
  auto* query = static_cast<std::pair<HWND, int32_t>*>(userData);
  auto* control = dynamic_cast<TControl*>(object);
  if (!control || !control->IsItem(query->first, query->second)) return kQsaOk;
  *static_cast<TControl**>(data) = control;
  return kQsaHandled;
}
}  // namespace

TControl* QsaFindControl(HWND window, int32_t item) {
  std::pair<HWND, int32_t> query{window, item};
  TControl* found = nullptr;
  QsaForEachObject(FirstControl, &query, &found);
  return found;
}

bool TControl::IsItem(HWND window, int32_t item) const {
  // A null window or item 0 matches any, so both together match every control.
  return (!window || window == dialogWindow_) && (item == 0 || item == itemId_);
}

QsaStatus TControl::Attach(TDialog* dialog, int16_t item) {
  char name[32];
  std::snprintf(name, sizeof name, "control item %d", item);
  SetName(name);
  if (!dialog) return kQsaBadArgument;
  owner_ = dialog;
  dialogWindow_ = dialog->GetHWND();
  itemId_ = item;
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;  // 44 bytes on 32-bit systems
  // The tool is the item's window itself, whose mouse messages the tip window then watches on its
  // own. The callback text makes it ask the dialog each time a tip is due, so the text may change
  // after this call.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialogWindow_;
  tool.uId = UINT_PTR(ItemWindow());
  tool.lpszText = LPSTR_TEXTCALLBACKA;
  HWND tips = dialog->GetToolTipWindow();
  if (tips && tool.uId) SendMessageA(tips, TTM_ADDTOOLA, 0, LPARAM(&tool));
  return kQsaOk;
}

void TControl::Redraw(bool now) {
  if (now)
    OnDraw(nullptr);
  else if (owner_)
    owner_->InvalidateItem(itemId_);
}

void TControl::Show(bool flag) {
  if (!owner_) return;
  QsaRect current{};
  owner_->GetItemRect(itemId_, &current);
  // A hidden control has an all-zero rectangle in its owner, while savedRect_ remembers its place.
  // Hiding twice therefore keeps the saved place instead of overwriting it with zeros.
  bool zero = current.top == 0 && current.left == 0 && current.bottom == 0 && current.right == 0;
  if (flag) {
    if (zero) owner_->SetItemRect(itemId_, &savedRect_);
    if (windowless_)
      owner_->InvalidateRect(&savedRect_);
    else
      ShowWindow(ItemWindow(), SW_SHOW);
  } else {
    if (!windowless_) ShowWindow(ItemWindow(), SW_HIDE);
    if (!zero) {
      savedRect_ = current;
      if (windowless_) owner_->InvalidateRect(&savedRect_);
    }
    QsaRect none{};
    owner_->SetItemRect(itemId_, &none);
  }
  visible_ = flag ? 1 : 0;
}

bool TControl::IsEnabled() { return owner_ ? owner_->IsItemEnabled(itemId_) : true; }

void TControl::Enable(bool flag) {
  if (owner_) owner_->EnableItem(itemId_, flag);
}

QsaStatus TChooser::Attach(TDialog* dialog, int16_t item) {
  QsaStatus status = TControl::Attach(dialog, item);
  // ResetList empties the box, so entries have to be added after attaching.
  if (status == kQsaOk) ResetList();
  return status;
}

QsaStatus TChooser::Clear() {
  SendToItem(CB_RESETCONTENT, 0, 0);
  widestEntry_ = 0;
  FitListToEntries();
  return kQsaOk;
}

int32_t TChooser::GetCount() const { return int32_t(SendToItem(CB_GETCOUNT, 0, 0)); }

void TChooser::ResetList() {
  HDC dc = GetDC(dialogWindow_);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(dialogWindow_, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  if (old) SelectObject(dc, old);
  ReleaseDC(dialogWindow_, dc);
  // Index -1 sets the height of the closed box's field, index 0 that of the list's entries.
  SendToItem(CB_SETITEMHEIGHT, WPARAM(-1), metrics.tmAscent);
  SendToItem(CB_SETITEMHEIGHT, 0, metrics.tmAscent);
  Clear();
  if (!dropDownSizing_) return;
  QsaRect rect{};
  owner_->GetItemRect(itemId_, &rect);
  // A combo box's window height includes its dropped list, so this sets the list's room and not
  // the height of the closed box.
  SetWindowPos(ItemWindow(), nullptr, 0, 0, rect.right - rect.left, DroppedHeight(metrics.tmAscent),
               SWP_NOMOVE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Ten entries' room twice over, at most twice the desktop's height.
int32_t TChooser::DroppedHeight(int32_t entryHeight) const {
  RECT desktop{};
  ::GetWindowRect(GetDesktopWindow(), &desktop);
  // With entries 13 high on a desktop 1080 high this is 130, and the result 260; entries 120 high
  // would need 1200, so the desktop's 1080 counts and gives 2160.
  const int32_t entries = 10 * entryHeight;
  return 2 * (entries < desktop.bottom - desktop.top ? entries : desktop.bottom - desktop.top);
}

QsaStatus TChooser::AddItem(const char* text) {
  // No text asks for a separator: a row of dashes whose item data has bit 0 set, the mark that
  // EnableItem uses for a disabled entry. It is not measured, so it never widens the list.
  if (!text || !*text) {
    char separator[kSeparatorLength + 1];
    std::memset(separator, '-', kSeparatorLength);
    separator[kSeparatorLength] = 0;
    LRESULT index = SendToItem(CB_ADDSTRING, 0, LPARAM(separator));
    SendToItem(CB_SETITEMDATA, WPARAM(index), 1);
    return kQsaOk;
  }
  LRESULT index = SendToItem(CB_ADDSTRING, 0, LPARAM(text));
  SendToItem(CB_SETITEMDATA, WPARAM(index), 0);
  HWND box = ItemWindow();
  // Adding can only raise the maximum, so the other entries need no new measuring.
  if (box && !IsSeparator(text)) widestEntry_ = std::max(widestEntry_, TextWidth(box, text));
  FitListToEntries();
  return kQsaOk;
}

void TChooser::MeasureEntries() {
  HWND box = ItemWindow();
  // Measures from nothing, because the maximum has to fall when the widest entry has gone.
  widestEntry_ = 0;
  char text[1024];
  for (int32_t index = 1; box && index <= GetCount(); ++index)
    if (GetItemText(index, text, sizeof text) == kQsaOk && !IsSeparator(text))
      widestEntry_ = std::max(widestEntry_, TextWidth(box, text));
}

// Room for the list's borders and its scroll bar, which shows when the
// entries outnumber its rows.  The list is first given the box's width,
// which the control takes for any width below it, so that it also narrows.
void TChooser::FitListToEntries() {
  HWND box = ItemWindow();
  if (!box) return;
  // For a widest entry of 200, a scroll bar of 17 and borders of 1 this is 200 + 2 + 17 + 2 = 221:
  // a box 150 wide gets a list of 221, one 300 wide keeps its own width. The screen's width is the
  // upper limit.
  const int32_t needed =
      widestEntry_ + kListTextMargin + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER);
  SendToItem(CB_SETDROPPEDWIDTH, 1, 0);
  RECT outer{};
  if (::GetWindowRect(box, &outer) && needed > outer.right - outer.left)
    SendToItem(CB_SETDROPPEDWIDTH, WPARAM(std::min(needed, int32_t(GetSystemMetrics(SM_CXSCREEN)))), 0);
}

std::string TChooser::GetOwnToolTip() const {
  HWND box = ItemWindow();
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  char text[1024] = {};
  if (!box || GetSelectedText(text, sizeof text) != kQsaOk || !GetComboBoxInfo(box, &parts)) return {};
  // Gives a tip only when the field cuts the text. In a field 100 wide a text of 97 needs 101 and
  // gets one; a text of 96 just fits and gets none. Without a selection GetSelectedText fails and
  // the tip is empty.
  return TextWidth(box, text) + kFieldTextMargin > parts.rcItem.right - parts.rcItem.left ? text : "";
}

void TChooser::ReplaceItem(int32_t index, const char* text) {
  // Deleting the selected entry clears the selection, so its number is kept and set again at the
  // end. The new entry starts enabled, whatever the old one was.
  int32_t selected = GetSelection();
  SendToItem(CB_DELETESTRING, WPARAM(index - 1), 0);
  SendToItem(CB_INSERTSTRING, WPARAM(index - 1), LPARAM(text));
  SendToItem(CB_SETITEMDATA, WPARAM(index - 1), 0);
  MeasureEntries();
  FitListToEntries();
  Select(selected);
}

void TChooser::EnableItem(int32_t index, bool flag) {
  LRESULT data = SendToItem(CB_GETITEMDATA, WPARAM(index - 1), 0);
  if (data == CB_ERR) return;
  // Only bit 0 changes, set for disabled; the other bits of the item data stay.
  SendToItem(CB_SETITEMDATA, WPARAM(index - 1), flag ? (data & ~LRESULT{1}) : (data | 1));
}

// Entries count from 1 here and from 0 in the control. Select(0) sends -1, which clears the
// selection, and GetSelection turns the control's -1 for no selection into 0.
void TChooser::Select(int32_t index) { SendToItem(CB_SETCURSEL, WPARAM(index - 1), 0); }

int32_t TChooser::GetSelection() const { return int32_t(SendToItem(CB_GETCURSEL, 0, 0)) + 1; }

// The control's prefix search stops at the first entry that begins with
// the text; the search goes on from there until an entry equals it.
QsaStatus TChooser::SelectByText(const char* text) {
  if (!text) return kQsaCancelled;
  int32_t before = GetSelection();
  int32_t count = GetCount();
  LRESULT from = -1;
  for (int32_t step = 0; step <= count; ++step) {
    LRESULT found = SendToItem(CB_SELECTSTRING, WPARAM(from), LPARAM(text));
    if (found == CB_ERR || found <= from) break;  // nothing found, or the search wrapped around
    char entry[2048] = {};
    if (SendToItem(CB_GETLBTEXTLEN, WPARAM(found), 0) < LRESULT(sizeof entry))
      SendToItem(CB_GETLBTEXT, WPARAM(found), LPARAM(entry));
    if (std::strcmp(entry, text) == 0) return kQsaOk;
    // A search from the last entry would begin again at the top.
    if (found >= count - 1) break;
    from = found;
  }
  if (GetSelection() > 0) Select(before);
  return kQsaCancelled;
}

QsaStatus TChooser::GetItemText(int32_t index, char* buffer, size_t size) const {
  LRESULT length = SendToItem(CB_GETLBTEXTLEN, WPARAM(index - 1), 0);
  if (index < 1 || length == CB_ERR) return kQsaOleFailed;
  // The size has to include the terminator: a text of 5 bytes needs a buffer of 6.
  if (size_t(length) + 1 > size) return kQsaOutOfMemory;
  SendToItem(CB_GETLBTEXT, WPARAM(index - 1), LPARAM(buffer));
  return kQsaOk;
}

QsaStatus TChooser::GetSelectedText(char* buffer, size_t size) const { return GetItemText(GetSelection(), buffer, size); }

// Compares exactly and leaves the selection alone, unlike SelectByText; no match gives -1, not 0.
int32_t TChooser::FindItem(const char* text) const {
  for (int32_t index = 1; index <= GetCount(); ++index) {
    char entry[1024];
    if (GetItemText(index, entry, sizeof entry) == kQsaOk && std::strcmp(entry, text) == 0) return index;
  }
  return -1;
}

QsaStatus TProgressBar::Attach(TDialog* dialog, int16_t item) {
  const QsaStatus status = TControl::Attach(dialog, item);
  if (status != kQsaOk) return status;
  SetWindowless(true);
  HidePlaceholderWindow();
  return kQsaOk;
}

QsaStatus TProgressBar::OnDraw(TQsaEvent*) {
  if (visible_) DrawBar(positionDrawn_);
  return kQsaOk;
}

void TProgressBar::SetPosition(uint32_t value, bool force) {
  if (maximum_ == 0) return;
  // The unsigned difference wraps when the value falls, so a step back is redrawn at once. With a
  // maximum of 1000 and 500 drawn, 501 is too small a step, while 502 and 499 draw. Small steps
  // add up, because positionDrawn_ changes only on drawing.
  double step = double(uint32_t(value - positionDrawn_)) / double(maximum_);
  if (step > 0.001 || force) DrawBar(value);
}

void TProgressBar::DrawBar(uint32_t value) {
  if (owner_) owner_->AttachDrawingPort();
  QsaRect rect{};
  if (owner_) owner_->GetItemRect(itemId_, &rect);
  QsaInsetRect(&rect, int16_t(inset_), int16_t(inset_));
  double fraction = double(value) / double(maximum_);
  QsaRect done = rect, rest = rect;
  // Both parts share this edge, so they cover the bar without gap or overlap: from 10 to 110 at a
  // quarter, done ends and rest begins at 35.
  done.right = int16_t(rect.left + int32_t((rect.right - rect.left) * fraction));
  rest.left = done.right;
  QsaRGB highlight = QsaRGBFromColorRef(GetSysColor(COLOR_HIGHLIGHT));
  QsaSetForeColor(&highlight);
  QsaPaintRect(&done);
  QsaSetForeColor(&kQsaDefaultDialogColor);
  QsaPaintRect(&rest);
  positionDrawn_ = value;
}

QsaStatus TScrollBar::HandleScroll(TQsaEvent* event, int32_t item) {
  if (event->GetKind() != kQsaEventScroll) return TQsaElement::HandleEvent(event);
  if (event->GetMessage() != WM_HSCROLL && event->GetMessage() != WM_VSCROLL) return kQsaOk;
  int32_t position = int32_t(SendToItem(SBM_GETPOS, 0, 0));
  int32_t page = pageEnd_ - position_;
  uint32_t wParam = event->GetWParam();
  switch (LOWORD(wParam)) {
    case SB_LINEUP: position -= lineStep_; break;
    case SB_LINEDOWN: position += lineStep_; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBPOSITION:
    // The message carries just 16 bits of the position; the cast keeps a negative one negative.
    case SB_THUMBTRACK: position = int16_t(HIWORD(wParam)); break;
    default: break;
  }
  // The last position still shows a full page: range 0 to 99 with a page of 10 ends at 90. The
  // minimum is applied second, so it wins when the page is larger than the range.
  if (position > maximum_ - page + 1) position = maximum_ - page + 1;
  if (position < minimum_) position = minimum_;
  // Only the window's position moves here; position_ and pageEnd_ follow when ReadPosition is
  // called.
  SendToItem(SBM_SETPOS, WPARAM(position), TRUE);
  return kQsaOk;
}

void TScrollBar::ApplyScrollInfo() {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = minimum_;
  info.nMax = maximum_;
  info.nPage = UINT(pageEnd_ - position_);
  info.nPos = position_;
  SendToItem(SBM_SETSCROLLINFO, TRUE, LPARAM(&info));
}

void TScrollBar::SetRange(int32_t minimum, int32_t maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  ApplyScrollInfo();
}

void TScrollBar::SetPosition(int32_t position, int32_t pageEnd) {
  position_ = position;
  pageEnd_ = pageEnd;
  ApplyScrollInfo();
}

void TScrollBar::GetRange(int32_t* minimum, int32_t* maximum) const {
  if (minimum) *minimum = minimum_;
  if (maximum) *maximum = maximum_;
}

void TScrollBar::ReadPosition(int32_t* position, int32_t* pageEnd) {
  int32_t now = GetScrollPos(ItemWindow(), SB_CTL);
  // The page's end moves as far as its start, which keeps its length: 20 to 30 becomes 25 to 35.
  // It needs the old position_, so that is replaced afterwards.
  pageEnd_ += now - position_;
  position_ = now;
  if (position) *position = position_;
  if (pageEnd) *pageEnd = pageEnd_;
}

QsaStatus TLightweightControl::OnDraw(TQsaEvent*) {
  if (!owner_) return kQsaOk;
  QsaRect rect{};
  owner_->GetItemRect(itemId_, &rect);
  QsaSetForeColor(&backColor_);
  QsaPaintRect(&rect);
  return kQsaOk;
}

static bool Inside(const QsaRect& inner, const QsaRect& outer) {
  // Shared edges count as inside.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

QsaStatus TLightweightControl::AttachAndColor(TDialog* dialog, int16_t item, int32_t) {
  QsaStatus status = TControl::Attach(dialog, item);
  // ColorItemsInside uses owner_ unchecked, so it may run only after a successful attach.
  if (status == kQsaOk) ColorItemsInside();
  return status;
}

void TLightweightControl::ColorItemsInside() {
  QsaRect panel{};
  owner_->GetItemRect(itemId_, &panel);
  for (int32_t other = 0; other < kQsaDialogItemSlots; ++other) {
    if (other == itemId_) continue;
    int32_t kind = owner_->GetItemClass(other);
    if ((kind != kQsaItemButton && kind != kQsaItemStatic && kind != kQsaItemTrackbar)) continue;
    QsaRect rect{};
    owner_->GetItemRect(other, &rect);
    // An item that only partly overlaps the panel keeps its colour.
    if (Inside(rect, panel)) owner_->SetItemBackColor(other, GetBackgroundColor());
  }
}

QsaRGB TLightweightControl::GetParentBackgroundColor() const {
  // The default colour stands when there is no owner.
  QsaRGB color = kQsaDefaultDialogColor;
  if (owner_) owner_->GetBackColor(&color);
  return color;
}
