/*
 * Runs a Windows toolbar control that lives in one of two parents: the frame when docked, a
 * FloatingBarWindow when floating. Drags caught in BarProc and caption moves of the floating
 * window lead to Dock or Float, which move the control, record the side and have the frame lay
 * itself out again. Lay sets the wrap and hidden states of the buttons and sizes the control to
 * them. The floating window writes back into the ToolBar that made it, and bar_ becomes null when
 * the control is destroyed, so Dock, Float and FitLength check it first.
 */
#include "outside/appframe/tool_bar.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace appframe {

// The small tool window a floating bar sits in.  It deletes itself when
// its window is gone.
class FloatingBarWindow : public Window {
 public:
  explicit FloatingBarWindow(ToolBar* bar) : bar_(bar) {}

  // The point is the outer corner while the size is for the inside, so border and caption are
  // added here. For a popup, the parent argument names the owner.
  bool Create(HWND owner, POINT at, SIZE client) {
    static constexpr const char* kClass = "KesaFloatingBar";
    if (!RegisterLayerClass(kClass, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr)) return false;
    RECT outer{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    return CreateLayerWindow(kExStyle, kClass, "", kStyle, at.x, at.y, outer.right - outer.left,
                             outer.bottom - outer.top, owner, nullptr);
  }

 protected:
  ~FloatingBarWindow() override = default;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CLOSE:
        // The default would destroy the window, and the bar with it as its child; hidden, both can
        // be shown again.
        ShowWindow(GetHandle(), SW_HIDE);
        return 0;
      case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) {
          // Dock destroys this window and so deletes this object; nothing here may touch a member
          // afterwards.
          bar_->Dock(bar_->lastDocked_);
          return 0;
        }
        break;
      case WM_EXITSIZEMOVE: {
        // Moved by its caption over a side of the frame: docked there.
        RECT outer{};
        GetWindowRect(GetHandle(), &outer);
        const DockSide side = bar_->SideUnder(outer);
        if (side != DockSide::kFloating) {
          bar_->Dock(side);
          return 0;
        }
        break;
      }
      case WM_MOVE: {
        RECT outer{};
        GetWindowRect(GetHandle(), &outer);
        bar_->floatAt_ = POINT{outer.left, outer.top};
        break;
      }
      default:
        break;
    }
    return DefaultProc(message, wParam, lParam);
  }
  void OnWindowGone() override {
    bar_->floater_ = nullptr;
    delete this;
  }

 private:
  static constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  static constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
  ToolBar* bar_;
};

namespace {

// The size the bar's buttons take as they are laid out now.
SIZE ButtonsSize(HWND bar) {
  // A hidden separator leaves its rectangle empty, and UnionRect passes over empty ones. A last
  // button ending at 69, 22 gives a size of 71 x 24.
  RECT all{};
  const int count = int(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT item{};
    SendMessageA(bar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    UnionRect(&all, &all, &item);
  }
  return SIZE{all.right + 2, all.bottom + 2};
}

}  // namespace

// The subclass goes first: a control that outlives this object would otherwise call BarProc with a
// dead pointer.
ToolBar::~ToolBar() {
  if (bar_) RemoveWindowSubclass(bar_, BarProc, 0);
  CloseFloater();
  if (pictures_) DeleteObject(pictures_);
}

bool ToolBar::Create(FrameWindow* frame, UINT id, HBITMAP pictures, const int32_t* commands, size_t count) {
  // Kept before the checks, so the destructor frees the bitmap on the failing paths too.
  pictures_ = pictures;
  frame_ = frame;
  if (!frame || !frame->GetHandle() || !pictures) return false;
  bar_ = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_NOPARENTALIGN | CCS_NORESIZE |
                             CCS_NODIVIDER | TBSTYLE_TOOLTIPS,
                         0, 0, 0, 0, frame->GetHandle(), reinterpret_cast<HMENU>(UINT_PTR(id)),
                         GetModuleHandleA(nullptr), nullptr);
  if (!bar_) return false;
  SendMessageA(bar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(bar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(kPictureWidth, kPictureHeight));
  BITMAP info{};
  GetObjectA(pictures, sizeof info, &info);
  // With a null instance the second field is a bitmap handle. The width gives the number of
  // pictures: 48 / 16 = 3.
  TBADDBITMAP own{nullptr, reinterpret_cast<UINT_PTR>(pictures)};
  SendMessageA(bar_, TB_ADDBITMAP, WPARAM(info.bmWidth / kPictureWidth), reinterpret_cast<LPARAM>(&own));
  std::vector<TBBUTTON> buttons(count);
  int picture = 0;
  for (size_t i = 0; i < count; ++i) {
    // A separator uses up no picture: for 101, 102, 0, 103 the buttons get pictures 0, 1 and 2.
    buttons[i].iBitmap = commands[i] ? picture++ : 0;
    buttons[i].idCommand = commands[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = commands[i] ? BTNS_BUTTON : BTNS_SEP;
    if (commands[i]) commands_.push_back(commands[i]);
  }
  SendMessageA(bar_, TB_ADDBUTTONSA, WPARAM(count), reinterpret_cast<LPARAM>(buttons.data()));
  // Commands keep going to the frame when the control is later moved into the floating window.
  SendMessageA(bar_, TB_SETPARENT, reinterpret_cast<WPARAM>(frame->GetHandle()), 0);
  SetWindowSubclass(bar_, BarProc, 0, reinterpret_cast<DWORD_PTR>(this));
  Dock(DockSide::kTop);
  return true;
}

void ToolBar::EnableButton(int32_t command, bool enable) {
  if (bar_) SendMessageA(bar_, TB_ENABLEBUTTON, WPARAM(command), MAKELPARAM(enable, 0));
}

void ToolBar::Orient(bool vertical) {
  const LONG style = GetWindowLongA(bar_, GWL_STYLE);
  SetWindowLongA(bar_, GWL_STYLE, vertical ? (style | CCS_VERT) : (style & ~CCS_VERT));
  Lay(0);
}

// perLine 0: one line with the separators (a vertical bar wraps after
// every button); else rows of perLine buttons without separators.
void ToolBar::Lay(int perLine) {
  const bool vertical = (GetWindowLongA(bar_, GWL_STYLE) & CCS_VERT) != 0;
  const int count = int(SendMessageA(bar_, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0, placed = 0; i < count; ++i) {
    TBBUTTON button{};
    SendMessageA(bar_, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button));
    const bool separator = (button.fsStyle & BTNS_SEP) != 0;
    BYTE state = button.fsState & ~(TBSTATE_WRAP | TBSTATE_HIDDEN);
    if (perLine == 0 && vertical) state |= TBSTATE_WRAP;
    if (perLine > 0 && separator) state |= TBSTATE_HIDDEN;
    // Here placed counts buttons only. With perLine 2, the commands 101, 102, 0, 103 wrap after
    // 102, and the hidden separator leaves 103 alone on the second row.
    if (perLine > 0 && !separator && ++placed % perLine == 0) state |= TBSTATE_WRAP;
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    info.fsState = state;
    SendMessageA(bar_, TB_SETBUTTONINFOA, WPARAM(i), reinterpret_cast<LPARAM>(&info));
  }
  SendMessageA(bar_, TB_AUTOSIZE, 0, 0);
  const SIZE size = ButtonsSize(bar_);
  SetWindowPos(bar_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void ToolBar::FitLength(int length) {
  if (!bar_ || length <= 0) return;
  const bool vertical = (GetWindowLongA(bar_, GWL_STYLE) & CCS_VERT) != 0;
  // One line first: the length is measured unwrapped, and a bar that wrapped earlier goes back to
  // one line when it fits again.
  Lay(0);
  SIZE size = ButtonsSize(bar_);
  if ((vertical ? size.cy : size.cx) <= length || commands_.empty()) return;
  const LRESULT button = SendMessageA(bar_, TB_GETBUTTONSIZE, 0, 0);
  const int buttons = int(commands_.size());
  const int across = vertical ? HIWORD(button) : LOWORD(button);
  // Seven buttons 22 pixels across in a length of 100 give 4: a horizontal bar gets rows of 4, a
  // vertical one (7 + 4 - 1) / 4 = 2 columns, so 4 rows and 88 pixels. The minimum of 1 keeps the
  // division below from dividing by zero.
  const int fit = across > 0 ? std::max(1, length / across) : 1;
  // Vertical: as few columns as keep the rows within the length;
  // horizontal: as many buttons a row as the length holds.
  Lay(vertical ? (buttons + fit - 1) / fit : fit);
}

void ToolBar::Attach(HWND parent) {
  if (GetParent(bar_) != parent) SetParent(bar_, parent);
}

void ToolBar::CloseFloater() {
  if (floater_ && IsWindow(floater_)) DestroyWindow(floater_);
  floater_ = nullptr;
}

void ToolBar::Dock(DockSide side) {
  if (!bar_) return;
  if (side == DockSide::kFloating) return Float(floatAt_);
  // Read before anything changes, since IsShown looks at the floating window or at the control
  // depending on side_.
  const bool shown = IsShown();
  // The control must leave the floating window before that is destroyed, or it would be destroyed
  // as its child.
  Attach(frame_->GetHandle());
  CloseFloater();
  side_ = lastDocked_ = side;
  Orient(side == DockSide::kLeft || side == DockSide::kRight);
  FrameWindow::SetBarSide(bar_, side);
  ShowWindow(bar_, shown ? SW_SHOWNA : SW_HIDE);
  frame_->RecalcLayout();
}

void ToolBar::Float(POINT at) {
  if (!bar_) return;
  const bool shown = IsShown();
  floatAt_ = at;
  FrameWindow::SetBarSide(bar_, DockSide::kFloating);
  Orient(false);
  RECT own{};
  GetWindowRect(bar_, &own);
  const SIZE size{own.right - own.left, own.bottom - own.top};
  if (!floater_) {
    // A window that came to be deletes itself, even when its creation fails.
    auto* window = new FloatingBarWindow(this);
    if (!window->Create(frame_->GetHandle(), at, size)) return;
    floater_ = window->GetHandle();
  }
  Attach(floater_);
  side_ = DockSide::kFloating;
  SetWindowPos(bar_, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  SetWindowPos(floater_, nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  floatAt_ = at;
  // While floating, the control itself stays visible and the floating window alone carries shown
  // or hidden.
  ShowWindow(bar_, SW_SHOWNA);
  ShowWindow(floater_, shown ? SW_SHOWNA : SW_HIDE);
  frame_->RecalcLayout();
}

bool ToolBar::IsShown() const {
  HWND window = side_ == DockSide::kFloating ? floater_ : bar_;
  // The window's own style bit is read, not IsWindowVisible, so a bar counts as shown even while
  // its frame is hidden.
  return window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
}

void ToolBar::Show(bool show) {
  HWND window = side_ == DockSide::kFloating ? floater_ : bar_;
  if (!window) return;
  ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
  frame_->RecalcLayout();
}

// The bands along the sides, kDockReach wide on either side of the edge.
DockSide ToolBar::SideUnder(const RECT& screen) const {
  RECT client{};
  GetClientRect(frame_->GetHandle(), &client);
  MapWindowPoints(frame_->GetHandle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  // The order must follow DockSide's values, since the index is cast to a side.
  const RECT bands[] = {{client.left, client.top - kDockReach, client.right, client.top + kDockReach},
                        {client.left, client.bottom - kDockReach, client.right, client.bottom + kDockReach},
                        {client.left - kDockReach, client.top, client.left + kDockReach, client.bottom},
                        {client.right - kDockReach, client.top, client.right + kDockReach, client.bottom}};
  DockSide side = DockSide::kFloating;
  long most = 0;
  for (int i = 0; i < 4; ++i) {
    RECT common{};
    if (!IntersectRect(&common, &bands[i], &screen)) continue;
    const long area = long(common.right - common.left) * (common.bottom - common.top);
    // On equal areas the earlier band wins: a point 5 pixels from both the top and the left edge
    // covers 1 pixel in each band, so the bar docks at the top.
    if (area > most) {
      most = area;
      side = static_cast<DockSide>(i);
    }
  }
  return side;
}

void ToolBar::LetGo(POINT screen) {
  // IntersectRect finds nothing in an empty rectangle, so the point is made one pixel wide and
  // high.
  const DockSide side = SideUnder(RECT{screen.x, screen.y, screen.x + 1, screen.y + 1});
  if (side == DockSide::kFloating) {
    Float(screen);
  } else if (side != side_) {
    Dock(side);
  }
}

// A press beside the buttons starts dragging the bar; letting go places it.
// The bar paints its own background.
LRESULT CALLBACK ToolBar::BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  auto* toolBar = reinterpret_cast<ToolBar*>(self);
  // These macros keep the sign: with the mouse captured, a point left of or above the bar is
  // negative.
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (message == FrameWindow::FitLengthMessage()) {
    toolBar->FitLength(int(wParam));
    return 1;
  }
  switch (message) {
    case WM_LBUTTONDOWN:
      // TB_HITTEST gives a negative number off the buttons, separators included. Returning without
      // the default handling keeps the press from the control.
      if (SendMessageA(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)) < 0) {
        toolBar->dragging_ = true;
        SetCapture(bar);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (toolBar->dragging_) {
        toolBar->dragging_ = false;
        ReleaseCapture();
        ClientToScreen(bar, &at);
        toolBar->LetGo(at);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      toolBar->dragging_ = false;
      break;
    case WM_ERASEBKGND: {
      // The bar's strip in the button-face colour, whatever the frame's is.
      RECT strip{};
      GetClientRect(bar, &strip);
      FillRect(reinterpret_cast<HDC>(wParam), &strip, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY:
      // A window's properties go before it does: the side mark too.
      FrameWindow::SetBarSide(bar, DockSide::kFloating);
      RemoveWindowSubclass(bar, BarProc, 0);
      // The frame's window may go first; the ToolBar then lives on without a control.
      toolBar->bar_ = nullptr;
      break;
    default:
      break;
  }
  return DefSubclassProc(bar, message, wParam, lParam);
}

}  // namespace appframe
