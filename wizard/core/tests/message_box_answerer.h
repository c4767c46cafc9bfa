#pragma once
// Answers the message boxes that the code under test shows under Wine: a
// thread presses a button of every box of this process as it appears and
// keeps the boxes' texts.  The native tree's boxes answer by themselves,
// so there the answerer does nothing.
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace wizard_test {

class BoxAnswerer {
 public:
  // button: the id pressed where the box has it (IDYES, IDNO, IDOK, ...),
  // else the box's OK.
  explicit BoxAnswerer(int button = IDOK) : BoxAnswerer(std::vector<int>{button}) {}
  // The n-th box gets the n-th button, every later box the last one.
  explicit BoxAnswerer(std::vector<int> buttons) : buttons_(std::move(buttons)), thread_([this] { Run(); }) {}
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
      EnumWindows(Answer, reinterpret_cast<LPARAM>(this));
      Sleep(20);
    }
  }
  static BOOL CALLBACK Answer(HWND window, LPARAM self) {
    auto* answerer = reinterpret_cast<BoxAnswerer*>(self);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    HWND text = GetDlgItem(window, 0xFFFF);
    // A box: a modal-frame dialog with its text item (the tests' own
    // windows may hold an item of that id too).
    const bool modalFrame = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0;
    if (process != GetCurrentProcessId() || std::strcmp(name, "#32770") || !text || !modalFrame ||
        !IsWindowVisible(window))
      return TRUE;
    char said[1024] = {};
    GetWindowTextA(text, said, sizeof said);
    int wanted = 0;
    {
      std::lock_guard<std::mutex> lock(answerer->mutex_);
      wanted = answerer->buttons_[std::min(answerer->texts_.size(), answerer->buttons_.size() - 1)];
      answerer->texts_.push_back(said);
    }
    const int button = GetDlgItem(window, wanted) ? wanted : IDOK;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(window, button)));
    return TRUE;
  }

  std::vector<int> buttons_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

}  // namespace wizard_test
#else
namespace wizard_test {
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int = 0) {}
  explicit BoxAnswerer(std::vector<int>) {}
  std::vector<std::string> Texts() { return {}; }
};
}  // namespace wizard_test
#endif
