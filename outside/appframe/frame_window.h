#pragma once
// A top-level frame window with one view pane.  The frame fits its active
// view to the client area, passes activation notices on to it, runs the
// accelerators of its resource before a message is dispatched, and can
// keep its size fixed.  Its visible bars (child windows with ids from
// kFirstBarId to kLastBarId, such as a tool bar or a status bar) fit
// themselves to the frame and keep their strips at the top or the
// bottom, or take the strip of the side they are docked at; the view
// gets the rest.  While a menu item is highlighted the message bar shows
// the item's message string, and the idle message again when the menu
// closes.  Frames live on the heap and delete themselves when their
// window is gone.
#include <string>
#include <vector>

#include "outside/appframe/window.h"

#include <shellapi.h>

namespace appframe {

class View;

// Where a docking bar is: along one side of its frame's client area, or
// floating in a small window of its own.
enum class DockSide { kTop, kBottom, kLeft, kRight, kFloating };

class FrameWindow : public Window {
 public:
  // The window class of every frame of the layer; a program checks a
  // window handle it did not create against it.
  static constexpr const char* kClassName = "KesaFrameWindow";
  static constexpr UINT kFirstPaneId = 0xE900;
  static constexpr UINT kFirstBarId = 0xE800;
  static constexpr UINT kLastBarId = 0xE8FF;
  // The bar whose first pane shows the message strings.
  static constexpr UINT kMessageBarId = 0xE801;
  // The message string shown while no menu is open.
  static constexpr UINT kIdleMessageId = 0xE001;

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
  // Bars of the frame marked with a side are placed there by the layout:
  // they keep their thickness and span the side, inside the bars that
  // place themselves (a status bar).  kFloating takes the mark away.
  static void SetBarSide(HWND bar, DockSide side);
  // The side a bar is marked with; kFloating when it has none.
  static DockSide GetBarSide(HWND bar);
  // Sent to a docked bar (wParam: the length of its side) before the
  // layout places it, so that it can fit its buttons to that length.
  static UINT FitLengthMessage();

  // While clear, the user cannot change the frame's size.
  bool IsResizable() const { return resizable_; }
  void SetResizable(bool resizable) { resizable_ = resizable; }

  // The application's first idle pass after messages: the frame brings
  // its bars up to date.  The base has none of its own to update.
  virtual void OnIdleUpdate() {}

  // Called by the application for every message before it is dispatched;
  // true when the message was handled.  The base translates accelerators.
  virtual bool PreTranslateMessage(MSG* message);

  // The message string of a command, or of kIdleMessageId: the program's
  // string of that id up to its first line feed; empty without one.
  virtual std::string GetMessageString(UINT id) const;
  // Shows the text in the message bar's first pane (nothing without one).
  void SetMessageText(const std::string& text);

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
  // Files dropped on the frame (once the program accepts them), in the
  // order of the drop, each at most MAX_PATH - 1 characters long.
  virtual void OnDropFiles(const std::vector<std::string>& paths) {}
  void OnWindowGone() override;

 private:
  friend class View;
  void ForgetView(View* view);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  void DropFiles(HDROP drop);

  View* activeView_ = nullptr;
  HACCEL accelerators_ = nullptr;
  bool resizable_ = true;
};

}  // namespace appframe
