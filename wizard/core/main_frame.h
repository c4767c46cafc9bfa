#pragma once
// Vxpilot's main frame window.  Windows tree only.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/property_tree.h"
#include "framework/core/qsa_object.h"
#include "framework/core/status.h"
#include "outside/appframe/frame_window.h"
#include "outside/appframe/tool_bar.h"

// The frame opens with a client area of 1012 x 675 (or the percentages
// of the desktop in string resource 6) at the current screen's top-left
// corner, or where it was last closed; its size is fixed and it cannot
// be maximised.
constexpr int32_t kVxFrameClientWidth = 1012;
constexpr int32_t kVxFrameClientHeight = 675;

// The main object's start-up flags ask for the optional bars: a status
// bar (one pane, id 0xE801) and a tool bar (id 0xE800) whose buttons,
// with the pictures of bitmap resource 128, are framework menu commands,
// enabled as their menus say; the tool bar docks at any side of the
// frame or floats.  With the tool bar the bars' visibility and the tool
// bar's place are kept in the framework settings under "WindowBarState"
// ("BarState", "FloatLeft", "FloatTop").  The status bar shows the text of
// command 311, also while a menu is open.  The frame is a framework object
// too, so that commands reach it.  With the flag for it, files dropped on
// the frame are opened by the main object.
constexpr UINT kVxToolBarId = 0xE800;
constexpr UINT kVxStatusBarId = appframe::FrameWindow::kMessageBarId;
constexpr UINT kVxToolBarPictures = 128;
// Commands that show or hide a bar.
constexpr UINT kVxCmdToggleToolBar = 59392;
constexpr UINT kVxCmdToggleStatusBar = 59393;
// The About command of the tool bar, shown by the main object.
constexpr UINT kVxCmdAbout = 57664;
// "BarState": the visible bars' bits and, from kVxToolBarSideShift on, the
// tool bar's appframe::DockSide.
enum : int32_t { kVxToolBarShown = 1, kVxStatusBarShown = 2, kVxToolBarSideShift = 4 };

class CMainFrame : public appframe::FrameWindow, public TQsaObject {
 public:
  CMainFrame() { SetResizable(false); }

  // 311 (parameter: the text) keeps the text as the status text and shows
  // it in the status bar; 400 greys
  // the system menu's maximise item, greys its close item while some
  // object answers the close query 1511, and enables every tool bar
  // button as its menu command is.  Other objects see both commands too.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  // The bars' visibility and the tool bar's place under "WindowBarState".
  void SaveBarState(QsaPropertyTree* settings) const;
  // Shows or hides the bars and places the tool bar as stored; nothing
  // when nothing is stored.
  void LoadBarState(const QsaPropertyTree* settings);
  // The status text, whatever the id.
  std::string GetMessageString(UINT id) const override;
  appframe::ToolBar* GetToolBar() { return toolBar_.GetHandle() ? &toolBar_ : nullptr; }

  // The frame's own translation first; then a released Control+letter
  // (without Alt) that some menu item of the menu bar or of the active
  // dialog's menu shows as its shortcut runs that item's command; other
  // keyboard messages go to the active dialog's key handling and its
  // dialog navigation.
  bool PreTranslateMessage(MSG* message) override;

 protected:
  void PlaceWindow();
  // "KesaCommandLine" gives the main object the handed-over command line;
  // a close request from the system menu or close button becomes command
  // 210 to the main object; maximising and caption double-clicks are
  // ignored; menu commands are dispatched as menu events.  The frame takes
  // the place stored under "Window" in the framework settings when it is
  // made, and stores its rectangle there on closing.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Without the maximise box and the sizing border.
  void PreCreateWindow(DWORD* style) override;
  // The bar toggles act on the bars, 57664 asks the main object for its
  // About box; every other id is a menu command.
  bool OnCommand(UINT id) override;
  void OnClose() override;
  // The frame comes to the front and the main object opens each file; a
  // failure to open the last one is shown.
  void OnDropFiles(const std::vector<std::string>& paths) override;

 private:
  // The bars the start-up flags ask for; false when one cannot be made.
  bool CreateBars();
  bool CreateToolBar();
  void ShowBar(HWND bar, bool show);
  void UpdateSystemMenu();
  void UpdateToolBarButtons();

  int32_t flags_ = 0;
  appframe::ToolBar toolBar_;
  HWND statusBar_ = nullptr;
  std::string statusText_;
};

// The program's main-frame factory.
appframe::FrameWindow* QsaCreateMainFrame();

// Dispatches the menu event of the command id (menu id / 100, item id %
// 100) through the object list, updates the menus and shows a failure
// other than 20002; the dispatch status.
QsaStatus VxDispatchMenuCommand(int32_t commandId);
// The first menu of the object list numbered id / 100 answers for its
// item id % 100; false when there is none.
bool VxIsMenuCommandEnabled(int32_t commandId);
