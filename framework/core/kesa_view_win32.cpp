/*
 * Hosts a dialog or plain window inside a view pane of the main frame. QsaHostWindowInMainFrame
 * finds or makes the view, moves the window into it and activates it; from then on the mode
 * decides whether size changes run from view to window or from window to frame. Activation and
 * focus messages that reach the view are passed on to the hosted window. The view keeps bare
 * window handles, so they are checked before focus goes to them.
 */
#include "framework/core/kesa_view.h"

#include "framework/core/menu_update.h"
#include "framework/core/object_list.h"
#include "framework/dialogs/dialog_win32.h"
#include "outside/appframe/application.h"
#include "outside/appframe/frame_window.h"

// The remembered focus window is left as it was; PassFocusOn drops it when it is no child of the
// new window.
void CKesaView::SetHostedDialog(HWND window, int32_t mode, int32_t noActivation) {
  hosted_ = window;
  mode_ = mode;
  noActivation_ = noActivation;
}

void CKesaView::FitDialog() {
  if (!hosted_ || !GetHandle()) return;
  RECT client{};
  GetClientRect(GetHandle(), &client);
  // A client area starts at 0, 0, so right and bottom are its width and height.
  MoveWindow(hosted_, 0, 0, client.right, client.bottom, TRUE);
}

void CKesaView::FitFrame() {
  HWND frame = GetFrame() ? GetFrame()->GetHandle() : nullptr;
  // SetWindowPos below can resize the view, and OnSize then calls this method again; fitting_ ends
  // that inner call at once.
  if (!hosted_ || !GetHandle() || !frame || IsIconic(frame) || fitting_) return;
  fitting_ = true;
  // A bar may lay itself out anew at the new size: fitted again then.
  for (int pass = 0; pass < 3; ++pass) {
    RECT hosted{}, client{}, outer{};
    GetWindowRect(hosted_, &hosted);
    GetClientRect(GetHandle(), &client);
    // Example: a hosted window of 400 by 300 in a client area of 380 by 310 gives 20 and -10, so a
    // frame of 500 by 400 becomes 520 by 390.
    const int wider = (hosted.right - hosted.left) - client.right, higher = (hosted.bottom - hosted.top) - client.bottom;
    if (wider == 0 && higher == 0) break;
    GetWindowRect(frame, &outer);
    SetWindowPos(frame, nullptr, 0, 0, outer.right - outer.left + wider, outer.bottom - outer.top + higher,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  fitting_ = false;
}

void CKesaView::OnDraw(HDC dc, const RECT&) {
  RECT box{};
  GetClipBox(dc, &box);
  HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

void CKesaView::OnSize(int width, int height) {
  if (mode_ == kFitFrame) return FitFrame();
  if (mode_ != kFollowView || !hosted_) return;
  if (auto* dialog = dynamic_cast<TDialog*>(QsaFindObject(hosted_))) {
    // The height goes first, then the width, each narrowed to 16 bits.
    QsaPoint size{int16_t(height), int16_t(width)};
    dialog->Resize(&size);
  } else {
    FitDialog();  // a plain window follows the view as it is
  }
}

void CKesaView::OnActivateView(bool activate) {
  if (!activate || !hosted_ || noActivation_) return;
  if (auto* dialog = dynamic_cast<TDialog*>(QsaFindObject(hosted_))) QsaSetActiveDialog(dialog);
  QsaUpdateMenus(true);
  HWND frame = GetFrame() ? GetFrame()->GetHandle() : nullptr;
  // Focus moves only when the frame is the active window, so another window is not robbed of it,
  // and only when it is not inside the dialog already.
  if (frame && GetActiveWindow() == frame && !IsChild(hosted_, GetFocus())) PassFocusOn();
}

void CKesaView::OnActivateFrame(UINT state) {
  if (!hosted_ || noActivation_) return;
  if (state == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Focus elsewhere, such as on a bar of the frame, leaves the earlier remembered window in
    // place.
    if (focus && IsChild(hosted_, focus)) focus_ = focus;
    return;
  }
  if (TQsaObject* dialog = QsaFindObject(hosted_)) dialog->OnActivate(nullptr);
}

// The remembered window only while it can still take the keyboard.
void CKesaView::PassFocusOn() {
  // IsChild also fails for a window that was destroyed or moved elsewhere since it was remembered.
  const bool remembered = focus_ && IsChild(hosted_, focus_) && IsWindowVisible(focus_) && IsWindowEnabled(focus_);
  HWND first = remembered ? focus_ : GetNextDlgTabItem(hosted_, nullptr, FALSE);
  SetFocus(first ? first : hosted_);
}

LRESULT CKesaView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS && hosted_ && IsWindow(hosted_)) {
    PassFocusOn();
    return 0;
  }
  return appframe::View::WindowProc(message, wParam, lParam);
}

namespace {
appframe::FrameWindow* MainFrame() {
  appframe::Application* app = appframe::Application::Current();
  appframe::FrameWindow* frame = app ? app->GetMainWindow() : nullptr;
  // A frame object whose window does not exist yet, or no longer, counts as no frame.
  return frame && frame->GetHandle() ? frame : nullptr;
}
}  // namespace

CKesaView* QsaGetMainFrameView() {
  appframe::FrameWindow* frame = MainFrame();
  if (!frame) return nullptr;
  if (auto* view = dynamic_cast<CKesaView*>(frame->GetActiveView())) return view;
  // One made before that is not active yet.
  HWND pane = GetDlgItem(frame->GetHandle(), appframe::FrameWindow::kFirstPaneId);
  // Reusing this pane keeps a second one with the same id from being made.
  if (auto* view = dynamic_cast<CKesaView*>(appframe::Window::FromHandle(pane))) return view;
  auto* view = new CKesaView;
  if (!view->Create(frame, appframe::FrameWindow::kFirstPaneId)) {
    delete view;
    return nullptr;
  }
  return view;
}

HWND QsaFindHostFrame(HWND window) {
  appframe::FrameWindow* frame = MainFrame();
  auto* view = frame ? dynamic_cast<CKesaView*>(frame->GetActiveView()) : nullptr;
  return window && view && view->GetHostedWindow() == window ? frame->GetHandle() : nullptr;
}

bool QsaHostWindowInMainFrame(HWND window, int32_t mode, int32_t noActivation) {
  appframe::FrameWindow* frame = MainFrame();
  // Having nothing to host is not a failure; false is kept for a view that could not be made.
  if (!frame || !window) return true;
  CKesaView* view = QsaGetMainFrameView();
  if (!view) return false;
  // The window must be a child of the view before activation, and its coordinates then count from
  // the view's corner, as FitDialog expects.
  SetParent(window, view->GetHandle());
  view->SetHostedDialog(window, mode, noActivation);
  // A view already active takes the window anew as a view made active does.
  if (frame->GetActiveView() == view) view->OnActivateView(true);
  frame->SetActiveView(view);
  ShowWindow(view->GetHandle(), SW_SHOW);

  if (mode == CKesaView::kFitFrame) {
    HWND frameWindow = frame->GetHandle();
    // With FALSE the call returns the frame's own copy of the menu, so the deletions touch no
    // other window.
    HMENU systemMenu = GetSystemMenu(frameWindow, FALSE);
    if (systemMenu) {
      DeleteMenu(systemMenu, SC_MAXIMIZE, MF_BYCOMMAND);
      DeleteMenu(systemMenu, SC_RESTORE, MF_BYCOMMAND);
    }
    frame->SetResizable(false);
    view->FitFrame();
  } else {
    view->FitDialog();
  }
  return true;
}
