#pragma once
// A tool bar of command buttons on a frame window, docked at a side of the
// frame or floating in a small tool window of its own.  Its buttons send
// their commands to the frame (WM_COMMAND) wherever the bar is.  Dragging
// the bar by a spot between or beside its buttons moves it: let go near a
// side of the frame's client area it docks there, elsewhere it floats
// where it was let go.  The floating window moved by its caption to a
// side of the frame docks the bar there; a double-click on its caption
// docks it again at the side it had last; closing it hides the bar.  A
// docked bar longer than its side of the frame lays its buttons out in
// more rows or columns, without separators.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/appframe/frame_window.h"

namespace appframe {

class ToolBar {
 public:
  // The size of one button picture.
  static constexpr int kPictureWidth = 16;
  static constexpr int kPictureHeight = 15;
  // How near a side of the frame's client area a dragged bar docks there.
  static constexpr int kDockReach = 24;

  ToolBar() = default;
  ToolBar(const ToolBar&) = delete;
  ToolBar& operator=(const ToolBar&) = delete;
  virtual ~ToolBar();

  // Makes the bar on the frame, docked at the top and visible: one button
  // per command, 0 giving a separator; the buttons show the bitmap's
  // pictures from left to right.  The bar keeps the bitmap; false (and
  // the bitmap freed) when the bar cannot be made.
  bool Create(FrameWindow* frame, UINT id, HBITMAP pictures, const int32_t* commands, size_t count);
  HWND GetHandle() const { return bar_; }
  void EnableButton(int32_t command, bool enable);
  // The commands of the buttons, separators left out, in their order.
  const std::vector<int32_t>& GetCommands() const { return commands_; }
  // The frame asks its tool bars at idle time to bring their buttons up
  // to date; the base leaves them as they are.
  virtual void OnUpdateButtons() {}

  DockSide GetSide() const { return side_; }
  // Docks the bar at a side of the frame; kFloating floats it where it
  // floated last.
  void Dock(DockSide side);
  // Floats the bar in its own window whose top-left corner is at the
  // screen point.
  void Float(POINT at);
  // Where the floating window's top-left corner is, or was last.
  POINT GetFloatPoint() const { return floatAt_; }
  // The bar (or its floating window) is visible.
  bool IsShown() const;
  void Show(bool show);

  // The side of the frame's client area whose band (kDockReach on either
  // side of the edge) the screen rectangle covers most, else kFloating:
  // where a bar let go there, or a floating window moved there, docks.
  DockSide SideUnder(const RECT& screen) const;

 private:
  static LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
  void LetGo(POINT screen);
  void Orient(bool vertical);
  void Lay(int perLine);
  // Lays the buttons out so that the bar is at most length pixels long
  // along its side, where it can be.
  void FitLength(int length);
  void Attach(HWND parent);
  void CloseFloater();

  FrameWindow* frame_ = nullptr;
  HWND bar_ = nullptr;
  HWND floater_ = nullptr;
  HBITMAP pictures_ = nullptr;
  std::vector<int32_t> commands_;
  DockSide side_ = DockSide::kTop;
  DockSide lastDocked_ = DockSide::kTop;
  POINT floatAt_{};
  bool dragging_ = false;

  friend class FloatingBarWindow;
};

}  // namespace appframe
