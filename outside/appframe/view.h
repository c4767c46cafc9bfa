#pragma once
// A child pane of a frame window that shows the frame's content.  Views
// live on the heap and delete themselves when their window is gone.
#include "outside/appframe/window.h"

namespace appframe {

class FrameWindow;

class View : public Window {
 public:
  View() = default;

  // Creates the view as a child pane of the frame with the given id.
  bool Create(FrameWindow* frame, UINT paneId);
  FrameWindow* GetFrame() const { return frame_; }

  // The frame made this view active (true) or another one (false).
  virtual void OnActivateView(bool activate) {}
  // The frame's activation changed: WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE.
  virtual void OnActivateFrame(UINT state) {}

 protected:
  // Only the view itself deletes itself, once its window is gone.
  ~View() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Paints the view; clip is the area to paint.
  virtual void OnDraw(HDC dc, const RECT& clip) {}
  virtual void OnSize(int width, int height) {}
  void OnWindowGone() override;

 private:
  FrameWindow* frame_ = nullptr;
};

}  // namespace appframe
