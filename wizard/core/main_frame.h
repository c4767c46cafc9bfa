#pragma once
// Vxpilot's main frame window.  Windows tree only.
#include <cstdint>

#include "framework/core/status.h"
#include "outside/appframe/frame_window.h"

// The frame opens with a client area of 1012 x 675 (or the percentages
// of the desktop in string resource 6) at the current screen's top-left
// corner, or where it was last closed; its size is fixed and it cannot
// be maximised.
constexpr int32_t kVxFrameClientWidth = 1012;
constexpr int32_t kVxFrameClientHeight = 675;

class CMainFrame : public appframe::FrameWindow {
 public:
  CMainFrame() { SetResizable(false); }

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
  bool OnCommand(UINT id) override;
  void OnClose() override;
};

// The program's main-frame factory.
appframe::FrameWindow* QsaCreateMainFrame();

// Dispatches the menu event of the command id (menu id / 100, item id %
// 100) through the object list, updates the menus and shows a failure
// other than 20002; the dispatch status.
QsaStatus VxDispatchMenuCommand(int32_t commandId);
