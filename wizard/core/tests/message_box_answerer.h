#pragma once
// Answers the message boxes that the code under test shows under Wine: a
// thread presses a button of every box of this process as it appears and
// keeps the boxes' texts.  The native tree's boxes answer by themselves,
// so there the answerer does nothing.
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace wizard_test {

class BoxAnswerer {
 public:
  // button: the id pressed where the box has it (IDYES, IDNO, IDOK, ...),
  // else the box's OK.
  explicit BoxAnswerer(int button = IDOK) : button_(button), thread_([this] { Run(); }) {}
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
    if (process != GetCurrentProcessId() || std::strcmp(name, "#32770") || !text || !IsWindowVisible(window))
      return TRUE;
    char said[1024] = {};
    GetWindowTextA(text, said, sizeof said);
    const int button = GetDlgItem(window, answerer->button_) ? answerer->button_ : IDOK;
    {
      std::lock_guard<std::mutex> lock(answerer->mutex_);
      answerer->texts_.push_back(said);
    }
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(window, button)));
    return TRUE;
  }

  int button_;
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
  std::vector<std::string> Texts() { return {}; }
};
}  // namespace wizard_test
#endif
