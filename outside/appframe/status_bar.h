#pragma once
// A status bar along the bottom of a frame window: one pane across the
// whole width, whose text the frame's message strings use when the bar
// has the frame's message-bar id.
#include <windows.h>

#include <string>

#include "outside/appframe/frame_window.h"

namespace appframe {

class StatusBar {
 public:
  StatusBar() = default;
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;
  virtual ~StatusBar() = default;

  // Makes the bar on the frame, visible, with one pane; false when it
  // cannot be made.  The bar is a child window of the frame and goes with
  // it.
  bool Create(FrameWindow* frame, UINT id);
  HWND GetHandle() const { return bar_ && IsWindow(bar_) ? bar_ : nullptr; }
  void SetText(const std::string& text);
  bool IsShown() const;
  void Show(bool show);

 private:
  FrameWindow* frame_ = nullptr;
  HWND bar_ = nullptr;
};

}  // namespace appframe
