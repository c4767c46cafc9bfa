#include "outside/appframe/frame_window.h"

#include "outside/appframe/application.h"
#include "outside/appframe/view.h"

namespace appframe {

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
  if (!activeView_ || !activeView_->GetHandle() || !GetHandle()) return;
  RECT client{};
  GetClientRect(GetHandle(), &client);
  MoveWindow(activeView_->GetHandle(), 0, 0, client.right, client.bottom, TRUE);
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
