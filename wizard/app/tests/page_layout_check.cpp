#include "wizard/app/tests/page_layout_check.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "framework/platform/drawing_port_win32.h"
#include "wizard/core/vx_dialog_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/core/vx_text_styles.h"

namespace page_check {
namespace {

constexpr int kCheckMarkSpace = 20;  // a check box's or radio button's mark and its gap
// A drop-down list's chosen entry inside its field: two pixels in from the
// field's left, cut a pixel in from its right, where the focus's dotted
// mark lies a pixel further in.  An entry of its dropped list: a pixel in
// from the list's left, the mark at its right.
constexpr int kComboTextMargin = 4;
constexpr int kListTextMargin = 2;

std::string Describe(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", r.left, r.top, r.right, r.bottom);
  return text;
}

RECT ToRect(const QsaRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string WindowText(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A child window that shows nothing: an empty static text without frame
// or picture (the placeholder items of the dialog templates).
bool ShowsNothing(HWND window) {
  if (_stricmp(ClassOf(window).c_str(), "Static") != 0) return false;
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  const LONG kind = style & SS_TYPEMASK;
  const bool drawn = kind == SS_ICON || kind == SS_BITMAP || kind == SS_BLACKRECT || kind == SS_GRAYRECT ||
                     kind == SS_WHITERECT || kind == SS_BLACKFRAME || kind == SS_GRAYFRAME ||
                     kind == SS_WHITEFRAME || kind == SS_ETCHEDFRAME || (style & WS_BORDER) ||
                     (GetWindowLongA(window, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  return !drawn && WindowText(window).empty();
}

RECT ClientRectIn(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string ControlName(int16_t id, const TVxControl& control) {
  std::string name = "control " + std::to_string(id) + " (" + typeid(control).name() + ")";
  if (auto* text = dynamic_cast<const TVxStaticTextControl*>(&control)) name += " \"" + text->GetText() + "\"";
  if (auto* button = dynamic_cast<const TVxJpegTextButton*>(&control))
    name += " \"" + button->GetLabel().GetText() + "\"";
  return name;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The size of a text drawn in the style on the window.
VxTextMeasure MeasureWith(HWND window, QsaTextStyle style) {
  if (!style.enabled) style = VxMakeTextStyle(VxDefaultGuiFontFace(), 12, 0, 0, 0, QsaRGB{0, 0, 0});
  return [window, style](const std::string& line) {
    TVxPortScope port(window, &style);
    QsaRect r{};
    QsaMeasureText(&r, line.c_str(), 0, kQsaFontTextStyle);
    return VxTextSize{r.right - r.left, r.bottom - r.top};
  };
}

std::string TooBig(const std::string& where, const char* what, int needed, int has) {
  return where + ": the text needs " + std::to_string(needed) + " pixels of " + what + ", the control has " +
         std::to_string(has);
}

// A line's measured height holds the gap below its descenders: the last
// line may lose that much at the control's bottom.
constexpr int kLineGap = 2;

// Whether the text fits the rectangle as the control lays it out.
std::vector<std::string> FitFaults(const std::string& text, int32_t layout, const QsaRect& rect, bool scrolls,
                                   const VxTextMeasure& measure, const std::string& where) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  QsaRect used{};
  if (layout & kVxTextWrap) {
    VxMeasureLines(VxWrapText(text, width, measure, false), measure, &used);
    if (used.right > width) return {TooBig(where, "width (a word longer than the line)", used.right, width)};
    if (!scrolls && used.bottom > height + kLineGap) return {TooBig(where, "height", used.bottom, height)};
    return {};
  }
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  VxMeasureLines(line, measure, &used);
  if (!(layout & kVxTextElideMiddle) && used.right > width) return {TooBig(where, "width", used.right, width)};
  if (used.bottom > height + kLineGap) return {TooBig(where, "height", used.bottom, height)};
  return {};
}

// A button's label, measured bold too where pressing, checking or the
// mouse makes it bold.
std::vector<std::string> LabelFaults(const TVxJpegTextButton& button, const std::string& where) {
  const TVxStaticTextControl& label = button.GetLabel();
  if (!label.IsAttached() || label.GetText().empty()) return {};
  QsaRect room = label.Rect();  // the label is drawn shifted, clipped to its rectangle
  const int16_t shift = button.GetLabelShift();
  if (shift > 0) room.left = int16_t(room.left + shift);
  if (shift < 0) room.right = int16_t(room.right + shift);
  const HWND window = label.GetDialog()->GetHWND();
  std::vector<std::string> faults =
      FitFaults(label.GetText(), label.GetLayout(), room, false, MeasureWith(window, label.GetStyle()), where + " label");
  if (faults.empty() && dynamic_cast<const TVxToggleButton*>(&button)) {
    QsaTextStyle bold = label.GetStyle();
    bold.styleFlags = int16_t(bold.styleFlags | kQsaTextBold);
    faults = FitFaults(label.GetText(), label.GetLayout(), room, false, MeasureWith(window, bold),
                       where + " label, bold when chosen");
  }
  return faults;
}

// The text's size in the window's own font: one line, or wrapped to the width.
SIZE NativeTextSize(HWND window, const std::string& text, bool wrap, int width) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The tooltip's text for the item's window, asked of the dialog as the
// tooltip asks it.
std::string ToolTipOf(const TVxDialog& dialog, HWND item) {
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = dialog.GetToolTipWindow();
  info.hdr.idFrom = reinterpret_cast<UINT_PTR>(item);
  info.hdr.code = TTN_GETDISPINFOA;
  SendMessageA(dialog.GetHWND(), WM_NOTIFY, WPARAM(GetDlgCtrlID(item)), reinterpret_cast<LPARAM>(&info));
  return info.lpszText ? info.lpszText : "";
}

// The entries of a drop-down list but its separators (entries of dashes only).
std::vector<std::string> ComboEntries(HWND window) {
  std::vector<std::string> entries;
  const LRESULT count = SendMessageA(window, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(window, CB_GETLBTEXTLEN, i, 0);
    if (length < 0) continue;
    std::string text(size_t(length) + 1, '\0');
    SendMessageA(window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    if (text.find_first_not_of('-') != std::string::npos) entries.push_back(text);
  }
  return entries;
}

bool Overlap(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Whether the box, grown to its right by the pixels, would still lie
// within the page and over no other control.
bool RoomToGrow(const TVxDialog& dialog, HWND window, int pixels) {
  RECT grown = ClientRectIn(window, dialog.GetHWND()), page{};
  grown.right += pixels;
  GetClientRect(dialog.GetHWND(), &page);
  if (grown.right > page.right) return false;
  for (const Placed& other : VisibleControls(dialog))
    if (other.window != window && Overlap(grown, other.rect)) return false;
  return true;
}

// A drop-down list's entries show whole in its list, dropped as the
// keyboard drops it, which lies within the screen; the list is closed
// again as the keyboard's Escape closes it, leaving the choice as it was.
std::vector<std::string> DroppedListFaults(HWND window, HWND list, const std::string& where) {
  std::vector<std::string> faults;
  const std::vector<std::string> entries = ComboEntries(window);
  SendMessageA(window, CB_SHOWDROPDOWN, TRUE, 0);
  RECT inside{}, placed{};
  GetClientRect(list, &inside);
  GetWindowRect(list, &placed);
  for (const std::string& text : entries) {
    const int needed = NativeTextSize(window, text, false, 0).cx + kListTextMargin;
    if (needed > inside.right)
      faults.push_back(TooBig(where + " entry \"" + text + "\"", "width in the dropped list", needed, inside.right));
  }
  if (placed.left < 0 || placed.right > GetSystemMetrics(SM_CXSCREEN))
    faults.push_back(where + ": the dropped list at " + Describe(placed) + " leaves the screen");
  SendMessageA(window, CB_SHOWDROPDOWN, FALSE, 0);
  return faults;
}

// The entry chosen in a drop-down list shows whole in its field beside the
// arrow, as wide as the screen's scale makes it, or, where the box has no
// room to grow that much, the box's tooltip gives it whole.
std::vector<std::string> ChosenEntryFaults(const TVxDialog& dialog, HWND window, const RECT& field,
                                           const std::string& where) {
  const LRESULT chosen = SendMessageA(window, CB_GETCURSEL, 0, 0);
  char text[1024] = {};
  if (chosen < 0 || SendMessageA(window, CB_GETLBTEXTLEN, chosen, 0) >= LRESULT(sizeof text)) return {};
  SendMessageA(window, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text));
  const int width = field.right - field.left;
  const int needed = NativeTextSize(window, text, false, 0).cx + kComboTextMargin;
  const std::string entry = where + " entry \"" + std::string(text) + "\"";
  if (needed > width && RoomToGrow(dialog, window, needed - width))
    return {TooBig(entry, "width beside the arrow (the page has room for it)", needed, width)};
  if (needed > width && ToolTipOf(dialog, window) != text)
    return {TooBig(entry, "width beside the arrow (and the box's tooltip does not give it)", needed, width)};
  return {};
}

std::vector<std::string> ComboFaults(const TVxDialog& dialog, HWND window, const std::string& where) {
  COMBOBOXINFO box{};
  box.cbSize = sizeof box;
  if (!GetComboBoxInfo(window, &box)) return {where + ": the drop-down list tells nothing of its field"};
  std::vector<std::string> faults = DroppedListFaults(window, box.hwndList, where);
  const std::vector<std::string> chosen = ChosenEntryFaults(dialog, window, box.rcItem, where);
  faults.insert(faults.end(), chosen.begin(), chosen.end());
  return faults;
}

std::vector<std::string> NativeTextFaults(const TVxDialog& dialog, HWND window, const std::string& where) {
  const std::string kind = ClassOf(window), text = WindowText(window);
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  if (_stricmp(kind.c_str(), "ComboBox") == 0) return ComboFaults(dialog, window, where);
  if (text.empty()) return {};
  if (_stricmp(kind.c_str(), "Static") == 0) {
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
      return {};
    const bool wrap = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    const SIZE size = NativeTextSize(window, text, wrap, width);
    if (size.cx > width) return {TooBig(where, "width", size.cx, width)};
    if (size.cy > height) return {TooBig(where, "height", size.cy, height)};
    return {};
  }
  if (_stricmp(kind.c_str(), "Button") == 0) {
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return {};
    const bool mark = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                      type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    const int room = width - (mark ? kCheckMarkSpace : 8);
    const SIZE size = NativeTextSize(window, text, (style & BS_MULTILINE) != 0, room);
    if (size.cx > room) return {TooBig(where, "width", size.cx + width - room, width)};
    if (size.cy > height) return {TooBig(where, "height", size.cy, height)};
  }
  return {};
}

// The control's rectangle (and a button's label's) set from its item, as
// drawing it would.
void PlaceAtItem(const TVxDialog& dialog, int16_t id, TVxControl* control) {
  QsaRect item{};
  dialog.GetItemRect(id, &item);
  if (item.right > item.left && item.bottom > item.top) control->SetRect(item);
}

std::vector<HWND> VisibleChildren(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) children.push_back(child);
  return children;
}

std::string ChildName(HWND window) {
  return "window " + std::to_string(GetDlgCtrlID(window)) + " (" + ClassOf(window) + ") \"" + WindowText(window) +
         "\"";
}

// Where a click on the control is aimed: its centre and a pixel inside
// each of its corners.
std::vector<POINT> AimPoints(const RECT& r) {
  return {POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, POINT{r.left + 1, r.top + 1},
          POINT{r.right - 2, r.top + 1}, POINT{r.left + 1, r.bottom - 2}, POINT{r.right - 2, r.bottom - 2}};
}

// The window of the top-level window's tree that a click at the point on
// the screen lands on: the deepest shown child there; null outside it.
// (Windows of their own over it, a box or the colour field over the whole
// screen, come and go with the work of the page.)
HWND WindowAt(HWND root, POINT screen) {
  RECT outer{};
  GetWindowRect(root, &outer);
  if (!PtInRect(&outer, screen)) return nullptr;
  for (HWND window = root;;) {
    POINT client = screen;
    ScreenToClient(window, &client);
    const HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == window) return window;
    window = child;
  }
}

// Whether a click that lands on the window reaches the control: a child
// window's own (or a window inside it, such as a drop-down list's field),
// else the dialog, which takes the clicks of its windowless controls and
// those that a static text or a disabled window lets through.
bool Reached(HWND hit, HWND dialog, HWND control) {
  if (control && (hit == control || IsChild(control, hit))) return true;
  const bool passes = !control || _stricmp(ClassOf(control).c_str(), "Static") == 0 || !IsWindowEnabled(control);
  return hit == dialog && passes;
}

std::string HitName(HWND hit) {
  if (!hit) return "no window of the program";
  RECT place{};
  GetWindowRect(hit, &place);
  return "window " + std::to_string(GetDlgCtrlID(hit)) + " (" + ClassOf(hit) + ") \"" + WindowText(hit) + "\" at " +
         Describe(place) + " on the screen";
}

}  // namespace

std::vector<std::string> TextControlFaults(const TVxStaticTextControl& control, const std::string& where) {
  if (!control.IsAttached() || control.GetText().empty()) return {};
  return FitFaults(control.GetText(), control.GetLayout(), control.Rect(), control.IsScrollBarShown() != 0,
                   MeasureWith(control.GetDialog()->GetHWND(), control.GetStyle()), where);
}

std::vector<Placed> VisibleControls(const TVxDialog& dialog) {
  std::vector<Placed> placed;
  for (const auto& [id, control] : dialog.GetControls()) {
    const RECT r = ToRect(control->Rect());
    if (control->IsVisible() && !Empty(r)) placed.push_back({ControlName(id, *control), r, nullptr});
  }
  for (HWND child : VisibleChildren(dialog.GetHWND())) {
    const int id = GetDlgCtrlID(child);
    if (dialog.GetControls().count(int16_t(id)) || ShowsNothing(child)) continue;
    const RECT r = ClientRectIn(child, dialog.GetHWND());
    if (!Empty(r)) placed.push_back({ChildName(child), r, child});
  }
  return placed;
}

std::vector<std::string> PlacementFaults(const TVxDialog& dialog) {
  std::vector<std::string> faults;
  RECT page{};
  GetClientRect(dialog.GetHWND(), &page);
  const std::vector<Placed> placed = VisibleControls(dialog);
  for (size_t i = 0; i < placed.size(); ++i) {
    const RECT& r = placed[i].rect;
    if (r.left < 0 || r.top < 0 || r.right > page.right || r.bottom > page.bottom)
      faults.push_back(placed[i].name + " at " + Describe(r) + " leaves the page " + Describe(page));
    for (size_t j = i + 1; j < placed.size(); ++j)
      if (Overlap(r, placed[j].rect))
        faults.push_back(placed[i].name + " at " + Describe(r) + " overlaps " + placed[j].name + " at " +
                         Describe(placed[j].rect));
  }
  return faults;
}

std::vector<std::string> ReachFaults(const TVxDialog& dialog) {
  std::vector<std::string> faults;
  const HWND page = dialog.GetHWND();
  for (const Placed& control : VisibleControls(dialog))
    for (POINT aim : AimPoints(control.rect)) {
      ClientToScreen(page, &aim);
      const HWND hit = WindowAt(GetAncestor(page, GA_ROOT), aim);
      if (Reached(hit, page, control.window)) continue;
      faults.push_back(control.name + " at " + Describe(control.rect) + ": a click at (" + std::to_string(aim.x) +
                       ", " + std::to_string(aim.y) + ") on the screen lands on " + HitName(hit));
      break;
    }
  return faults;
}

std::vector<std::string> TextFaults(const TVxDialog& dialog) {
  std::vector<std::string> faults;
  auto add = [&faults](std::vector<std::string> more) { faults.insert(faults.end(), more.begin(), more.end()); };
  // A control hidden now shows in another state of the page (a choice
  // made, a device found): its text must fit as well, in the place the
  // page gave its item (a hidden control takes it when it is drawn).
  for (const auto& [id, control] : dialog.GetControls()) {
    if (!control->IsVisible()) PlaceAtItem(dialog, id, control);
    if (Empty(ToRect(control->Rect()))) continue;
    const std::string where = ControlName(id, *control) + (control->IsVisible() ? "" : ", hidden now");
    if (auto* text = dynamic_cast<const TVxStaticTextControl*>(control)) add(TextControlFaults(*text, where));
    if (auto* button = dynamic_cast<const TVxJpegTextButton*>(control)) add(LabelFaults(*button, where));
  }
  for (HWND child : VisibleChildren(dialog.GetHWND())) add(NativeTextFaults(dialog, child, ChildName(child)));
  return faults;
}

}  // namespace page_check
