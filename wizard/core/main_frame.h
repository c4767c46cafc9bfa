#pragma once
// Vxpilot's main frame window.  Windows tree only.
#include <cstdint>

#include "framework/core/status.h"
#include "framework/dialogs/program_frame_win32.h"

// The frame opens with a client area of 1012 x 675 (or the percentages
// of the desktop in string resource 6) at the current screen's top-left
// corner, or where it was last closed; its size is fixed and it cannot
// be maximised.  The bars that the main object's start-up flags ask for,
// the status text of command 311, the commands and dropped files are
// those of every program's frame (program_frame_win32.h); Vxpilot's main
// object asks for no bar.
constexpr int32_t kVxFrameClientWidth = 1012;
constexpr int32_t kVxFrameClientHeight = 675;

class CMainFrame : public CQsaProgramFrame {
 public:
  CMainFrame();

  // 400 also greys the system menu's maximise item, and its close item
  // while some object answers the close query 1511.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;

  // The frame's own translation first; then a released Control+letter
  // (without Alt) that some menu item of the menu bar or of the active
  // dialog's menu shows as its shortcut runs that item's command; an
  // Alt+letter in a window over the frame without a menu bar opens the
  // frame's menu bar; other keyboard messages go to the active dialog's key
  // handling and its dialog navigation.
  bool PreTranslateMessage(MSG* message) override;

 protected:
  // The default place on the current screen; the place stored under
  // "Window" in the framework settings wins.
  void PlaceWindow() override;
  // Maximising and caption double-clicks are ignored; "AppTitle" of the
  // "Config" file becomes the title.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Without the maximise box and the sizing border.
  void PreCreateWindow(DWORD* style) override;
  // Stores the frame's rectangle under "Window".
  void OnClosing() override;

 private:
  void UpdateSystemMenu();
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
