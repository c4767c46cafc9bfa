/*
 * Runs a child pane of a frame window. Create registers the window class and makes the child, and
 * WindowProc hands painting and size changes to the virtual OnDraw and OnSize. The view's life
 * ends with its window in OnWindowGone, and the destructor tells the frame to forget it.
 */
#include "outside/appframe/view.h"

#include "outside/appframe/frame_window.h"

namespace appframe {

namespace {
constexpr const char* kViewClass = "KesaViewPane";
}

View::~View() {
  if (frame_) frame_->ForgetView(this);
}

bool View::Create(FrameWindow* frame, UINT paneId) {
  if (!frame || !frame->GetHandle()) return false;
  if (!RegisterLayerClass(kViewClass, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr)) return false;
  // Set before the window is made, since messages such as WM_SIZE already reach the view during
  // creation.
  frame_ = frame;
  RECT client{};
  GetClientRect(frame->GetHandle(), &client);
  if (!CreateLayerWindow(0, kViewClass, "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                         client.right, client.bottom, frame->GetHandle(),
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(paneId)))) {
    frame_ = nullptr;
    return false;
  }
  return true;
}

LRESULT View::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(GetHandle(), &paint);
      OnDraw(dc, paint.rcPaint);
      EndPaint(GetHandle(), &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // OnDraw paints everything
    case WM_SIZE: {
      LRESULT result = DefaultProc(message, wParam, lParam);
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    default:
      return DefaultProc(message, wParam, lParam);
  }
}

void View::OnWindowGone() { delete this; }

}  // namespace appframe
