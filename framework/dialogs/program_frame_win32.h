#pragma once
// What the frame windows of the framework programs share: the bars the
// main object's start-up flags ask for, the status text, the routing of
// the frame's commands, the quit asked of the main object for every way
// the frame is closed (the session's end among them), dropped files and
// the command line a second instance hands over.  Each program's frame
// adds where it opens and its keyboard.  Windows tree only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/property_tree.h"
#include "framework/core/qsa_object.h"
#include "framework/core/status.h"
#include "outside/appframe/frame_window.h"
#include "outside/appframe/status_bar.h"
#include "outside/appframe/tool_bar.h"

// Start-up flag 0x02 asks for a status bar (one pane), 0x04 for a tool bar
// whose buttons, with the pictures of the program's bitmap resource 128,
// are menu commands; the tool bar docks at any side of the frame or
// floats.  With the tool bar the bars' visibility and the tool bar's place
// are kept in the framework settings under "WindowBarState" ("BarState",
// "FloatLeft", "FloatTop").
constexpr UINT kQsaToolBarId = 0xE800;
constexpr UINT kQsaStatusBarId = appframe::FrameWindow::kMessageBarId;
constexpr UINT kQsaToolBarPictures = 128;
// Commands that show or hide a bar.
constexpr UINT kQsaCmdToggleToolBar = 59392;
constexpr UINT kQsaCmdToggleStatusBar = 59393;
// The About command of the tool bar, shown by the main object.
constexpr UINT kQsaCmdAbout = 57664;
// "BarState": the visible bars' bits and, from kQsaToolBarSideShift on, the
// tool bar's appframe::DockSide.
enum : int32_t { kQsaToolBarShown = 1, kQsaStatusBarShown = 2, kQsaToolBarSideShift = 4 };

// The tool bar's buttons are menu commands: a click reaches the frame as
// its command, and each button is enabled as its menu command is.
class CQsaToolBar : public appframe::ToolBar {
 public:
  void OnUpdateButtons() override;
};

// The status bar, without behaviour of its own.
class CQsaStatusBar : public appframe::StatusBar {};

class CQsaProgramFrame : public appframe::FrameWindow, public TQsaObject {
 public:
  // settings: the framework settings tree that keeps the frame's place and
  // bar state (may be null).  The frame's size is fixed.
  explicit CQsaProgramFrame(QsaPropertyTree* settings);

  // 311 (parameter: the text) keeps the text as the status text and shows
  // it in the status bar; 400 enables every tool bar button as its menu
  // command is.  Other objects see both commands too.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  // The bars' visibility and the tool bar's place under "WindowBarState".
  void SaveBarState(QsaPropertyTree* settings) const;
  // Shows or hides the bars and places the tool bar as stored; nothing
  // when nothing is stored.
  void LoadBarState(const QsaPropertyTree* settings);
  // The status text, whatever the id: it stays while a menu is open.
  std::string GetMessageString(UINT id) const override;
  appframe::ToolBar* GetToolBar() { return toolBar_.GetHandle() ? &toolBar_ : nullptr; }
  void OnIdleUpdate() override;

 protected:
  // Once the window is made: the bars, the place (PlaceWindow), the bar
  // state and dropped files as the start-up flags ask.  "KesaCommandLine"
  // gives the main object the handed-over command line; a close request
  // from the system menu or the close button becomes command 210 to the
  // main object.  The end of the session is the main object's to agree to
  // (QueryEndSession); once it ends (WM_ENDSESSION with TRUE) the main
  // object closes everything and the application ends the process.  A
  // frame that shows nowhere any more (QsaWindowShowsNowhere, looked at
  // twice a second) ends the program unasked.  A drop-down of the menu bar
  // that closes into the bar's menu mode while a window covers the screen,
  // the bar too, ends that mode.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Moves the frame to where it opens.
  virtual void PlaceWindow() = 0;
  // The bar toggles act on the bars, 57664 asks the main object for its
  // About box, the platform's own ids (30002, 57665, 57667, 57669 to
  // 57671, 61472, 61536, 61728) are left to it; every other id is a menu
  // command.
  bool OnCommand(UINT id) override;
  // A close request from anywhere (WM_CLOSE: the system's or another
  // program's, "End task") is the quit command 210 to the main object,
  // which asks and closes the frame itself once agreed; that close, and
  // one without a main object, goes ahead: OnClosing, then the window goes.
  void OnClose() override;
  // The frame closes: with the tool bar its bar state is stored.
  virtual void OnClosing();
  // The main object opens each file; a failure to open the last one is
  // shown.
  void OnDropFiles(const std::vector<std::string>& paths) override;

  QsaPropertyTree* GetSettings() const { return settings_; }

 private:
  // The bars the start-up flags ask for; false when one cannot be made.
  bool CreateBars();
  void WatchDisplay();
  bool CreateToolBar();

  QsaPropertyTree* settings_;
  int32_t flags_ = 0;
  CQsaToolBar toolBar_;
  CQsaStatusBar statusBar_;
  std::string statusText_;
};
