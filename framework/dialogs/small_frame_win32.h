#pragma once
// The frame window of the small framework programs: a fixed small window,
// centred (also when its size changes), that remembers its place in the
// framework settings under "Window", with a reduced set of keyboard and
// system-message reactions.  Its bars, commands and dropped files are
// those every program's frame has (program_frame_win32.h).
// Windows tree only.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "framework/core/property_tree.h"
#include "framework/core/status.h"
#include "framework/dialogs/program_frame_win32.h"

// The program's string resource whose "l t r b" percentages of the
// desktop give the frame's first rectangle.
constexpr UINT kQsaFrameRectResource = 6;

class CSmallProgramFrame : public CQsaProgramFrame {
 public:
  // settings: the framework settings tree holding "Window" (may be null).
  explicit CSmallProgramFrame(QsaPropertyTree* settings);

  // Keyboard messages only: the frame's accelerators unless a framework
  // dialog is in front; a released Control+letter or digit (without Alt)
  // runs the menu item that shows it as its shortcut (the frame's menu,
  // else the front dialog's), 0 when none does; otherwise the front
  // dialog gets the key and the dialog manager the message.
  bool PreTranslateMessage(MSG* message) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The first rectangle (resource 6, else 350 x 160) centred on the
  // screen, replaced by the stored one when there is one.
  void PlaceWindow() override;

 private:
  void Centre();
  void StorePlacement();
  bool RunShortcut(char key);

  bool storedPlace_ = false;
};
