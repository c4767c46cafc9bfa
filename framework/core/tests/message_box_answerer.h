#pragma once
// Answers the message boxes that the code under test shows under Wine: a
// thread presses a button of every box of this process as it appears (or
// once it has waited a given time) and keeps the boxes' texts.  The native
// tree's boxes answer by themselves, so there the answerer does nothing.
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "framework/core/tests/dialog_watcher_win32.h"

namespace test_boxes {

// The "button" of an answer by the Return key: the box's default button,
// as a user who presses Return gets it.
constexpr int kReturnKey = -1;
// Return in the box while a window of another thread is the active one,
// as when another program's window takes the activation as the box opens.
constexpr int kReturnKeyWithAnotherWindowActive = -2;

class BoxAnswerer {
 public:
  // button: the id pressed where the box has it (IDYES, IDNO, IDOK, ...),
  // else the box's OK; kReturnKey presses Return in the box.
  explicit BoxAnswerer(int button = IDOK) : BoxAnswerer(std::vector<int>{button}) {}
  // The n-th box gets the n-th button, every later box the last one.
  explicit BoxAnswerer(std::vector<int> buttons) : BoxAnswerer(std::move(buttons), 0, nullptr) {}
  // Only boxes shown for at least patience milliseconds are answered, and
  // told (with their text) before the button is pressed.
  BoxAnswerer(std::vector<int> buttons, DWORD patience, std::function<void(const std::string&)> told)
      : buttons_(std::move(buttons)),
        patience_(patience),
        told_(std::move(told)),
        watcher_(patience ? 100 : 20, [this](const std::vector<HWND>& dialogs) { Look(dialogs); }) {}
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  void Look(const std::vector<HWND>& dialogs) {
    shown_.clear();
    for (HWND dialog : dialogs)
      if (IsBox(dialog) && Waited(dialog)) Answer(dialog);
    seen_.swap(shown_);
  }
  // A box: a modal-frame dialog with its text item (the tests' own windows
  // may hold an item of that id too).
  static bool IsBox(HWND dialog) {
    return GetDlgItem(dialog, 0xFFFF) && (GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0;
  }
  // Whether the box has waited long enough; notes when it was first seen.
  bool Waited(HWND window) {
    const auto before = seen_.find(window);
    const DWORD since = before == seen_.end() ? GetTickCount() : before->second;
    shown_[window] = since;
    return GetTickCount() - since >= patience_;
  }
  void Answer(HWND box) {
    const std::string said = DialogItemText(box, 0xFFFF);
    int wanted = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wanted = buttons_[std::min(texts_.size(), buttons_.size() - 1)];
      texts_.push_back(said);
    }
    if (told_) told_(said);
    if (wanted == kReturnKey || wanted == kReturnKeyWithAnotherWindowActive) {
      PressReturn(box, wanted == kReturnKeyWithAnotherWindowActive);
      return;
    }
    PressDialogButton(box, ButtonOrFirst(box, wanted));
  }
  // Return goes through the box's own message loop, which presses its
  // default button; the box is answered once it has gone.
  static void PressReturn(HWND box, bool anotherWindowActive) {
    HWND other = anotherWindowActive ? CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                                     nullptr, nullptr, nullptr)
                                     : nullptr;
    if (other) SetForegroundWindow(other);
    PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(box, WM_KEYUP, VK_RETURN, 0);
    for (MSG message; IsWindow(box) && IsWindowVisible(box); Sleep(5))
      while (PeekMessageA(&message, other, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (other) DestroyWindow(other);
  }

  std::vector<int> buttons_;
  DWORD patience_;
  std::function<void(const std::string&)> told_;
  std::map<HWND, DWORD> seen_, shown_;  // boxes and when they were first seen
  std::mutex mutex_;
  std::vector<std::string> texts_;
  DialogWatcher watcher_;
};

}  // namespace test_boxes
#else
namespace test_boxes {
constexpr int kReturnKey = -1;
constexpr int kReturnKeyWithAnotherWindowActive = -2;
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int = 0) {}
  explicit BoxAnswerer(std::vector<int>) {}
  std::vector<std::string> Texts() { return {}; }
};
}  // namespace test_boxes
#endif
