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
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace test_boxes {

class BoxAnswerer {
 public:
  // button: the id pressed where the box has it (IDYES, IDNO, IDOK, ...),
  // else the box's OK.
  explicit BoxAnswerer(int button = IDOK) : BoxAnswerer(std::vector<int>{button}) {}
  // The n-th box gets the n-th button, every later box the last one.
  explicit BoxAnswerer(std::vector<int> buttons) : BoxAnswerer(std::move(buttons), 0, nullptr) {}
  // Only boxes shown for at least patience milliseconds are answered, and
  // told (with their text) before the button is pressed.
  BoxAnswerer(std::vector<int> buttons, DWORD patience, std::function<void(const std::string&)> told)
      : buttons_(std::move(buttons)), patience_(patience), told_(std::move(told)), thread_([this] { Run(); }) {}
  ~BoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  void Run() {
    while (!stop_) {
      shown_.clear();
      EnumWindows(Answer, reinterpret_cast<LPARAM>(this));
      seen_.swap(shown_);
      Sleep(patience_ ? 100 : 20);
    }
  }
  // A box: a modal-frame dialog of this process with its text item (the
  // tests' own windows may hold an item of that id too).
  static bool IsBox(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    const bool modalFrame = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0;
    return process == GetCurrentProcessId() && !std::strcmp(name, "#32770") && GetDlgItem(window, 0xFFFF) &&
           modalFrame && IsWindowVisible(window);
  }
  // Whether the box has waited long enough; notes when it was first seen.
  bool Waited(HWND window) {
    const auto before = seen_.find(window);
    const DWORD since = before == seen_.end() ? GetTickCount() : before->second;
    shown_[window] = since;
    return GetTickCount() - since >= patience_;
  }
  static BOOL CALLBACK Answer(HWND window, LPARAM self) {
    auto* answerer = reinterpret_cast<BoxAnswerer*>(self);
    if (!IsBox(window) || !answerer->Waited(window)) return TRUE;
    char said[1024] = {};
    GetWindowTextA(GetDlgItem(window, 0xFFFF), said, sizeof said);
    int wanted = 0;
    {
      std::lock_guard<std::mutex> lock(answerer->mutex_);
      wanted = answerer->buttons_[std::min(answerer->texts_.size(), answerer->buttons_.size() - 1)];
      answerer->texts_.push_back(said);
    }
    if (answerer->told_) answerer->told_(said);
    const int button = GetDlgItem(window, wanted) ? wanted : IDOK;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(window, button)));
    return TRUE;
  }

  std::vector<int> buttons_;
  DWORD patience_;
  std::function<void(const std::string&)> told_;
  std::map<HWND, DWORD> seen_, shown_;  // boxes and when they were first seen
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

}  // namespace test_boxes
#else
namespace test_boxes {
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int = 0) {}
  explicit BoxAnswerer(std::vector<int>) {}
  std::vector<std::string> Texts() { return {}; }
};
}  // namespace test_boxes
#endif
