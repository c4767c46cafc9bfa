#pragma once
// The thread under the tests' answerers of message boxes and file
// dialogs: it looks at this process's visible dialogs (class "#32770")
// every period and hands them to the answerer, until it is destroyed.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_boxes {

class DialogWatcher {
 public:
  using Visit = std::function<void(const std::vector<HWND>& dialogs)>;
  // Declare the watcher after what visit uses: it starts at once.
  DialogWatcher(DWORD period, Visit visit) : period_(period), visit_(std::move(visit)), thread_([this] { Run(); }) {}
  ~DialogWatcher() {
    stop_ = true;
    thread_.join();
  }
  DialogWatcher(const DialogWatcher&) = delete;
  DialogWatcher& operator=(const DialogWatcher&) = delete;

 private:
  void Run() {
    while (!stop_) {
      std::vector<HWND> dialogs;
      EnumWindows(Collect, reinterpret_cast<LPARAM>(&dialogs));
      visit_(dialogs);
      Sleep(period_);
    }
  }
  static BOOL CALLBACK Collect(HWND window, LPARAM dialogs) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (process == GetCurrentProcessId() && !std::strcmp(name, "#32770") && IsWindowVisible(window))
      reinterpret_cast<std::vector<HWND>*>(dialogs)->push_back(window);
    return TRUE;
  }

  const DWORD period_;
  const Visit visit_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

inline std::string DialogItemText(HWND dialog, int item) {
  char text[1024] = {};
  GetWindowTextA(GetDlgItem(dialog, item), text, sizeof text);
  return text;
}

// The button pressed as a click on it presses it.
inline void PressDialogButton(HWND dialog, int button) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
}

// The button a test asks for where the box has it, else the box's first:
// OK, or Yes where it shows no OK (a hidden OK pressed counts as the
// box's default button, not as its first).
inline int ButtonOrFirst(HWND box, int wanted) {
  if (GetDlgItem(box, wanted)) return wanted;
  return GetDlgItem(box, IDOK) || !GetDlgItem(box, IDYES) ? IDOK : IDYES;
}

}  // namespace test_boxes
