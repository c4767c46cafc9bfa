#include "outside/appframe/frame_window.h"

#include "outside/appframe/application.h"
#include "outside/appframe/view.h"

namespace appframe {

namespace {

// Lets every visible bar of the frame fit itself to the client area and
// takes its strip off the top or the bottom of the rectangle left.
void FitBars(HWND frame, RECT* rest) {
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const UINT id = UINT(GetDlgCtrlID(child));
    if (id < FrameWindow::kFirstBarId || id > FrameWindow::kLastBarId) continue;
    if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) continue;
    SendMessageA(child, WM_SIZE, 0, 0);
    RECT bar{};
    GetWindowRect(child, &bar);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&bar), 2);
    if (bar.top <= rest->top) {
      rest->top = bar.bottom > rest->top ? bar.bottom : rest->top;
    } else {
      rest->bottom = bar.top < rest->bottom ? bar.top : rest->bottom;
    }
  }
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
    if (menu) DestroyMenu(menu);
    return false;
  }
  return true;
}

void FrameWindow::SetActiveView(View* view) {
  if (view == activeView_) return;
  View* old = activeView_;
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

bool FrameWindow::PreTranslateMessage(MSG* message) {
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
      OnClose();
      return 0;
    case WM_DESTROY: {
      Application* app = Application::Current();
      if (app && app->GetMainWindow() == this) {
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
  delete this;
}

}  // namespace appframe
