#pragma once
// A top-level frame window with one view pane.  The frame fits its active
// view to the client area, passes activation notices on to it, runs the
// accelerators of its resource before a message is dispatched, and can
// keep its size fixed.  Its visible bars (child windows with ids from
// kFirstBarId to kLastBarId, such as a tool bar or a status bar) fit
// themselves to the frame and keep their strips at the top or the
// bottom; the view gets the rest.  Frames live on the heap and delete themselves
// when their window is gone.
#include "outside/appframe/window.h"

namespace appframe {

class View;

class FrameWindow : public Window {
 public:
  // The window class of every frame of the layer; a program checks a
  // window handle it did not create against it.
  static constexpr const char* kClassName = "KesaFrameWindow";
  static constexpr UINT kFirstPaneId = 0xE900;
  static constexpr UINT kFirstBarId = 0xE800;
  static constexpr UINT kLastBarId = 0xE8FF;

  FrameWindow() = default;

  // Creates the frame window.  The menu, icon, accelerators and title
  // string of the resource id are used when the program has them; the
  // title falls back to the application name.
  bool LoadFrame(UINT resourceId, DWORD style, HWND parent);

  View* GetActiveView() const { return activeView_; }
  // Makes the view active; the old one hears it lost the activation.
  void SetActiveView(View* view);
  // Fits the visible bars, then moves the active view over the rest of
  // the client area.
  void RecalcLayout();

  // While clear, the user cannot change the frame's size.
  bool IsResizable() const { return resizable_; }
  void SetResizable(bool resizable) { resizable_ = resizable; }

  // Called by the application for every message before it is dispatched;
  // true when the message was handled.  The base translates accelerators.
  virtual bool PreTranslateMessage(MSG* message);

 protected:
  // Only the frame itself deletes itself, once its window is gone.
  ~FrameWindow() override = default;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Offered the window style before the frame window is made.
  virtual void PreCreateWindow(DWORD* style) {}
  // A menu or accelerator command; true when handled.
  virtual bool OnCommand(UINT id) { return false; }
  // A close request (system menu, close button, WM_CLOSE); the base
  // destroys the window.
  virtual void OnClose();
  void OnWindowGone() override;

 private:
  friend class View;
  void ForgetView(View* view);

  View* activeView_ = nullptr;
  HACCEL accelerators_ = nullptr;
  bool resizable_ = true;
};

}  // namespace appframe
