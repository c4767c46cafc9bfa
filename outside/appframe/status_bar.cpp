/*
 * Wraps the common-controls status bar as a child of a frame. Creating, showing or hiding it ends
 * in the frame's RecalcLayout, which gives the view its new size. The other methods go through
 * GetHandle and do nothing once the window is gone.
 */
#include "outside/appframe/status_bar.h"

#include <commctrl.h>

namespace appframe {

bool StatusBar::Create(FrameWindow* frame, UINT id) {
  frame_ = frame;
  if (!frame || !frame->GetHandle()) return false;
  bar_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame->GetHandle(),
                         reinterpret_cast<HMENU>(UINT_PTR(id)), GetModuleHandleA(nullptr), nullptr);
  if (!bar_) return false;
  // A right edge of -1 stretches the pane to the end of the bar.
  int onePane = -1;
  SendMessageA(bar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&onePane));
  frame->RecalcLayout();
  return true;
}

void StatusBar::SetText(const std::string& text) {
  if (HWND bar = GetHandle()) SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool StatusBar::IsShown() const {
  HWND bar = GetHandle();
  // Reads the bar's own style bit, so the answer stays true while the frame itself is hidden.
  return bar && (GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE);
}

void StatusBar::Show(bool show) {
  HWND bar = GetHandle();
  if (!bar) return;
  ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
  frame_->RecalcLayout();
}

}  // namespace appframe
