#include "framework/core/kesa_view.h"

#include "framework/core/menu_update.h"
#include "framework/core/object_list.h"
#include "outside/appframe/application.h"
#include "outside/appframe/frame_window.h"

void CKesaView::SetHostedDialog(HWND window, int32_t mode, int32_t noActivation) {
  hosted_ = window;
  mode_ = mode;
  noActivation_ = noActivation;
}

void CKesaView::FitDialog() {
  if (!hosted_ || !GetHandle()) return;
  RECT client{};
  GetClientRect(GetHandle(), &client);
  MoveWindow(hosted_, 0, 0, client.right, client.bottom, TRUE);
}

void CKesaView::OnDraw(HDC dc, const RECT&) {
  RECT box{};
  GetClipBox(dc, &box);
  HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

void CKesaView::OnSize(int, int) {
  if (mode_ == kFollowView && hosted_) FitDialog();
}

void CKesaView::OnActivateView(bool activate) {
  if (!activate || !hosted_ || noActivation_) return;
  QsaUpdateMenus(true);
}

void CKesaView::OnActivateFrame(UINT state) {
  if ((state != WA_ACTIVE && state != WA_CLICKACTIVE) || !hosted_ || noActivation_) return;
  if (TQsaObject* dialog = QsaFindObject(hosted_)) dialog->OnActivate(nullptr);
}

bool QsaHostWindowInMainFrame(HWND window, int32_t mode, int32_t noActivation) {
  appframe::Application* app = appframe::Application::Current();
  appframe::FrameWindow* frame = app ? app->GetMainWindow() : nullptr;
  if (!frame || !frame->GetHandle() || !window) return true;
  auto* view = dynamic_cast<CKesaView*>(frame->GetActiveView());
  if (!view) {
    view = new CKesaView;
    if (!view->Create(frame, appframe::FrameWindow::kFirstPaneId)) {
      delete view;
      return false;
    }
  }
  SetParent(window, view->GetHandle());
  view->SetHostedDialog(window, mode, noActivation);
  frame->SetActiveView(view);
  ShowWindow(view->GetHandle(), SW_SHOW);

  if (mode == CKesaView::kFitFrame) {
    HWND frameWindow = frame->GetHandle();
    HMENU systemMenu = GetSystemMenu(frameWindow, FALSE);
    if (systemMenu) {
      DeleteMenu(systemMenu, SC_MAXIMIZE, MF_BYCOMMAND);
      DeleteMenu(systemMenu, SC_RESTORE, MF_BYCOMMAND);
    }
    frame->SetResizable(false);
    RECT dialogRect{}, client{}, frameRect{};
    GetWindowRect(window, &dialogRect);
    GetClientRect(frameWindow, &client);
    GetWindowRect(frameWindow, &frameRect);
    int width = (frameRect.right - frameRect.left) + (dialogRect.right - dialogRect.left) - client.right;
    int height = (frameRect.bottom - frameRect.top) + (dialogRect.bottom - dialogRect.top) - client.bottom;
    SetWindowPos(frameWindow, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    view->FitDialog();
  }
  return true;
}
