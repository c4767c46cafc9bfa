/*
 * Creates the top-level frame, lays out its bars and view, and turns window messages into calls on
 * its virtual methods. Each layout starts with the whole client area, lets the bars cut their
 * strips from it and gives the active view what remains. WindowProc is the hub: sizing leads to
 * RecalcLayout, menu selection to the message bar and activation to the view. A frame registered
 * as the application's main window ends the message loop when it is destroyed.
 */
#include "outside/appframe/frame_window.h"

#include <commctrl.h>

#include "outside/appframe/application.h"
#include "outside/appframe/view.h"

namespace appframe {

namespace {

constexpr const char* kSideProperty = "KesaDockSide";

bool IsVisibleBar(HWND child) {
  const UINT id = UINT(GetDlgCtrlID(child));
  return id >= FrameWindow::kFirstBarId && id <= FrameWindow::kLastBarId &&
         (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
}

// A bar that places itself (a status bar, a tool bar along the top) fits
// itself to the client area; its strip comes off the top or the bottom of
// the rectangle left.
void FitSelfPlacingBar(HWND frame, HWND bar, RECT* rest) {
  // The size message makes the bar work out its own place, so it has to come before the rectangle
  // is read.
  SendMessageA(bar, WM_SIZE, 0, 0);
  RECT placed{};
  GetWindowRect(bar, &placed);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&placed), 2);
  // With 0 to 300 left, a bar at 0 to 20 moves the top to 20, and one at 285 to 300 moves the
  // bottom to 285. The inner comparisons keep the rectangle from growing when a bar lies outside
  // it.
  if (placed.top <= rest->top) {
    rest->top = placed.bottom > rest->top ? placed.bottom : rest->top;
  } else {
    rest->bottom = placed.top < rest->bottom ? placed.top : rest->bottom;
  }
}

// A docked bar, told the length of its side, keeps its thickness, spans
// its side of the rectangle left and takes its strip off that side.
void FitDockedBar(HWND bar, DockSide side, RECT* rest) {
  const bool upright = side == DockSide::kLeft || side == DockSide::kRight;
  // Sent before measuring, because a bar that refits its buttons may change its thickness.
  SendMessageA(bar, FrameWindow::FitLengthMessage(),
               WPARAM(upright ? rest->bottom - rest->top : rest->right - rest->left), 0);
  RECT own{};
  GetWindowRect(bar, &own);
  const int width = own.right - own.left, height = own.bottom - own.top;
  RECT placed = *rest;
  switch (side) {
    // The inner assignment runs first: with the top at 20 and a height of 30, the strip covers 20
    // to 50 and the rest starts at 50.
    case DockSide::kTop: placed.bottom = rest->top += height; break;
    case DockSide::kBottom: placed.top = rest->bottom -= height; break;
    case DockSide::kLeft: placed.right = rest->left += width; break;
    default: placed.left = rest->right -= width; break;
  }
  MoveWindow(bar, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, TRUE);
}

// The self-placing bars first, then the docked ones inside them.
void FitBars(HWND frame, RECT* rest) {
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsVisibleBar(child) && FrameWindow::GetBarSide(child) == DockSide::kFloating)
      FitSelfPlacingBar(frame, child, rest);
  // Child order decides the nesting: an earlier docked bar spans its whole remaining side, a later
  // one only what is left.
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsVisibleBar(child) && FrameWindow::GetBarSide(child) != DockSide::kFloating)
      FitDockedBar(child, FrameWindow::GetBarSide(child), rest);
}

}  // namespace

bool FrameWindow::LoadFrame(UINT resourceId, DWORD style, HWND parent) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  LPCSTR resource = MAKEINTRESOURCEA(resourceId);
  HICON icon = LoadIconA(instance, resource);
  if (!RegisterLayerClass(kClassName, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon))
    return false;
  char title[256] = {};
  if (LoadStringA(instance, resourceId, title, sizeof title) <= 0) {
    Application* app = Application::Current();
    lstrcpynA(title, app ? app->GetAppName().c_str() : "", sizeof title);
  }
  HMENU menu = LoadMenuA(instance, resource);
  accelerators_ = LoadAcceleratorsA(instance, resource);
  PreCreateWindow(&style);
  if (!CreateLayerWindow(0, kClassName, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, parent, menu)) {
    // A menu belongs to a window only once that window exists, so after a failure it is freed
    // here.
    if (menu) DestroyMenu(menu);
    return false;
  }
  return true;
}

void FrameWindow::SetActiveView(View* view) {
  if (view == activeView_) return;
  View* old = activeView_;
  // Switched before either view is notified, so GetActiveView already gives the new view inside
  // both callbacks. The new view is also laid out before it hears of its activation.
  activeView_ = view;
  if (old) old->OnActivateView(false);
  if (view) {
    RecalcLayout();
    view->OnActivateView(true);
  }
}

void FrameWindow::RecalcLayout() {
  if (!GetHandle()) return;
  RECT rest{};
  GetClientRect(GetHandle(), &rest);
  FitBars(GetHandle(), &rest);
  if (!activeView_ || !activeView_->GetHandle()) return;
  MoveWindow(activeView_->GetHandle(), rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top, TRUE);
}

void FrameWindow::SetBarSide(HWND bar, DockSide side) {
  if (side == DockSide::kFloating) {
    RemovePropA(bar, kSideProperty);
  } else {
    // Stored as the side plus one because a missing property reads as null: kTop, which is 0, is
    // kept as 1 and GetBarSide subtracts the one again.
    SetPropA(bar, kSideProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(side) + 1));
  }
}

DockSide FrameWindow::GetBarSide(HWND bar) {
  const INT_PTR mark = reinterpret_cast<INT_PTR>(GetPropA(bar, kSideProperty));
  return mark ? static_cast<DockSide>(mark - 1) : DockSide::kFloating;
}

// Registering the same string gives the same number throughout the session, so frame and bars
// agree on it without sharing a constant.
UINT FrameWindow::FitLengthMessage() { return RegisterWindowMessageA("KesaBarFitLength"); }

std::string FrameWindow::GetMessageString(UINT id) const {
  char text[256] = {};
  if (LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text) <= 0) return {};
  std::string message = text;
  // Without a line feed find returns npos and the whole string is kept.
  return message.substr(0, message.find('\n'));
}

void FrameWindow::SetMessageText(const std::string& text) {
  HWND bar = GetHandle() ? GetDlgItem(GetHandle(), kMessageBarId) : nullptr;
  if (bar) SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A command shows its message string, a sub-menu or a separator none, and
// a closing menu (flags 0xFFFF without a menu) the idle message.
void FrameWindow::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  // This test must come first, since 0xFFFF also contains the popup and separator bits checked
  // next.
  if (flags == 0xFFFF && !menu) {
    SetMessageText(GetMessageString(kIdleMessageId));
  } else if (item == 0 || (flags & (MF_POPUP | MF_SEPARATOR))) {
    SetMessageText({});
  } else {
    SetMessageText(GetMessageString(item));
  }
}

void FrameWindow::DropFiles(HDROP drop) {
  SetActiveWindow(GetHandle());
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a path.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char path[MAX_PATH] = {};
    DragQueryFileA(drop, i, path, sizeof path);
    paths.emplace_back(path);
  }
  // The paths are already copied, so the drop can be released before the handler runs.
  DragFinish(drop);
  OnDropFiles(paths);
}

bool FrameWindow::PreTranslateMessage(MSG* message) {
  // A matching key arrives as WM_COMMAND at this frame and so ends up in OnCommand.
  return accelerators_ && GetHandle() && TranslateAcceleratorA(GetHandle(), accelerators_, message);
}

void FrameWindow::ForgetView(View* view) {
  if (activeView_ == view) activeView_ = nullptr;
}

void FrameWindow::OnClose() { DestroyWindow(GetHandle()); }

LRESULT FrameWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      RecalcLayout();
      return 0;
    case WM_SIZING:
      if (!resizable_) {
        // Refused: the proposed rectangle becomes the current one.
        GetWindowRect(GetHandle(), reinterpret_cast<RECT*>(lParam));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      if (activeView_) {
        // The view hears of every activation state here, but OnActivateView is called only on
        // gaining activation; losing it to another window sends no false.
        activeView_->OnActivateFrame(LOWORD(wParam));
        if (LOWORD(wParam) != WA_INACTIVE) activeView_->OnActivateView(true);
      }
      break;
    case WM_SETFOCUS:
      if (activeView_ && activeView_->GetHandle()) {
        SetFocus(activeView_->GetHandle());
        return 0;
      }
      break;
    case WM_COMMAND:
      if (OnCommand(LOWORD(wParam))) return 0;
      break;
    case WM_CLOSE:
      // The message is not passed on to DefaultProc, so an override of OnClose that does not
      // destroy the window keeps it open.
      OnClose();
      return 0;
    case WM_MENUSELECT:
      OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      return 0;
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DESTROY: {
      Application* app = Application::Current();
      if (app && app->GetMainWindow() == this) {
        // Cleared while the frame still exists, because the frame deletes itself later and the
        // application must not keep its pointer.
        app->SetMainWindow(nullptr);
        PostQuitMessage(0);
      }
      break;
    }
    default:
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

void FrameWindow::OnWindowGone() {
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  accelerators_ = nullptr;
  // No member may be touched after this.
  delete this;
}

}  // namespace appframe
