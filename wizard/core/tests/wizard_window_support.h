#pragma once
// Helpers of the wizard window tests under Wine: the pictures' folder and
// text styles set up once, mouse messages sent to a dialog's window at an
// item, the message pumps and pictures of windows on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/dialogs/controls_win32.h"
#include "framework/dialogs/dialog_win32.h"
#include "wizard/core/tests/screen_picture.h"
#include "wizard/core/vx_dialog_win32.h"
#include "wizard/core/vx_jpeg_image_win32.h"
#include "wizard/core/vx_text_styles.h"

namespace wizard_test {

// Pictures from the test tree, the program's text styles.
inline void SetUpPicturesAndStyles() {
  VxSetScreensFolderBase(TEST_SCREENS_ROOT);
  VxClearTextStyles();
  VxRegisterDefaultTextStyles();
}

inline POINT CentreOf(TDialog& dialog, int32_t item) {
  QsaRect rect{};
  dialog.GetItemRect(item, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

inline void Mouse(TDialog& dialog, UINT message, POINT at) {
  SendMessageA(dialog.GetHWND(), message, message == WM_LBUTTONUP || message == WM_MOUSEMOVE ? 0 : MK_LBUTTON,
               MAKELPARAM(at.x, at.y));
}

// Press and release at the point.
inline void Click(TDialog& dialog, POINT at) {
  Mouse(dialog, WM_MOUSEMOVE, at);
  Mouse(dialog, WM_LBUTTONDOWN, at);
  Mouse(dialog, WM_LBUTTONUP, at);
}

// Picks a chooser entry as the combo box reports a choice.
inline void Choose(TDialog* dialog, TChooser& chooser, int16_t item, int32_t entry) {
  HWND combo = dialog->GetItemWindow(item);
  SendMessageA(dialog->GetHWND(), WM_COMMAND, MAKEWPARAM(item, CBN_SETFOCUS), LPARAM(combo));
  chooser.Select(entry);
  SendMessageA(dialog->GetHWND(), WM_COMMAND, MAKEWPARAM(item, CBN_SELENDOK), LPARAM(combo));
}

// The file's name in quotes, as a message that refuses it names it.
inline std::string Quoted(const std::string& path) {
  return "\"" + path.substr(path.find_last_of("/\\") + 1) + "\"";
}

inline std::string EntryText(const TChooser& chooser, int32_t entry) {
  char text[256] = {};
  chooser.GetItemText(entry, text, sizeof text);
  return text;
}

inline void Pump() {
  for (int round = 0; round < 5; ++round) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(5);
  }
}

// Pumps the messages one by one until the condition holds, for about
// `milliseconds` of waiting at most; a window given also gets a tick of its
// timer 1 about every 25 ms (the main wizard window's timer, which drives
// its pages).  A message or tick that works longer than kLongWorkMs (a
// page that computes a profile within one tick, minutes on a busy machine)
// counts as kLongWorkMs: work done is progress, not waiting, and the
// condition it leads to still gets its messages pumped.  The condition's
// last value.
constexpr DWORD kLongWorkMs = 100;
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 3000, HWND ticked = nullptr) {
  DWORD waited = 0;
  DWORD last = GetTickCount();
  DWORD lastTick = last;
  while (waited < milliseconds) {
    if (done()) return true;
    if (ticked && GetTickCount() - lastTick >= 25) {
      SendMessageA(ticked, WM_TIMER, 1, 0);
      lastTick = GetTickCount();
    }
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      Sleep(5);
    }
    const DWORD now = GetTickCount();
    waited += std::min<DWORD>(now - last, kLongWorkMs);
    last = now;
  }
  return done();
}

constexpr int16_t kPagesWindow = 501, kPageArea = 10;  // a wizard window and its page area
constexpr int16_t kWizardWindow = 500;                 // the wizard window of wizard_dialogs.rc

// The wizard window the page tests show pages in: notes the commands the
// pages send.
class PagesHost : public TVxDialog {
 public:
  PagesHost() : TVxDialog(kPagesWindow) {}
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    commands.push_back(command);
    return TVxDialog::HandleCommand(event, command);
  }
  int Count(int32_t command) const { return int(std::count(commands.begin(), commands.end(), command)); }
  std::vector<int32_t> commands;
};

constexpr int16_t kControlsDialog = 939;  // placeholders for the controls

// A hidden dialog of placeholder items that notes the clicks it is told
// and whether each was a completed click.
class ClickDialog : public TVxDialog {
 public:
  ClickDialog() : TVxDialog(kControlsDialog) {}
  QsaStatus OnItemClicked(int16_t item) override {
    clicks.push_back(item);
    completed.push_back(IsCompletedClick(item, item));
    return kQsaOk;
  }
  std::vector<int16_t> clicks;
  std::vector<int> completed;
};

class ControlsDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUpPicturesAndStyles();
    ASSERT_EQ(dialog.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  }
  void TearDown() override { dialog.Close(); }
  ClickDialog dialog;
};

}  // namespace wizard_test
