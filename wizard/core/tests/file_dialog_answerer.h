#pragma once
// Answers the open and save dialogs that the code under test shows under
// Wine, one answer after another: a thread notes the file name each dialog
// proposes, types the answer into its file name box and presses Open or
// Save (an empty answer presses Cancel).  The message boxes shown in
// between are noted and closed with OK.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wizard_test {

class FileDialogAnswerer {
 public:
  explicit FileDialogAnswerer(std::vector<std::string> answers)
      : answers_(answers.begin(), answers.end()), thread_([this] { Run(); }) {}
  ~FileDialogAnswerer() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Proposals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return proposals_;
  }
  std::vector<std::string> BoxTexts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxTexts_;
  }

 private:
  static constexpr int kFileNameBox = 0x47c, kFileNameEdit = 0x480, kBoxText = 0xFFFF;

  void Run() {
    while (!stop_) {
      EnumWindows(Answer, reinterpret_cast<LPARAM>(this));
      Sleep(20);
    }
  }
  static BOOL CALLBACK Answer(HWND window, LPARAM self) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != GetCurrentProcessId() || std::strcmp(name, "#32770") || !IsWindowVisible(window)) return TRUE;
    auto* answerer = reinterpret_cast<FileDialogAnswerer*>(self);
    const int box = GetDlgItem(window, kFileNameBox) ? kFileNameBox : kFileNameEdit;
    if (GetDlgItem(window, box))
      answerer->AnswerFileDialog(window, box);
    else if (GetDlgItem(window, kBoxText))
      answerer->CloseMessageBox(window);
    return TRUE;
  }
  void AnswerFileDialog(HWND dialog, int box) {
    char proposed[1024] = {};
    GetDlgItemTextA(dialog, box, proposed, sizeof proposed);
    std::string answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      proposals_.push_back(proposed);
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
    }
    const int button = answer.empty() ? IDCANCEL : IDOK;
    for (char& c : answer)
      if (c == '/') c = '\\';  // the dialog takes Windows paths only
    if (!answer.empty()) SetDlgItemTextA(dialog, box, answer.c_str());
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
  }
  void CloseMessageBox(HWND box) {
    char said[1024] = {};
    GetWindowTextA(GetDlgItem(box, kBoxText), said, sizeof said);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      boxTexts_.push_back(said);
    }
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK)));
  }

  std::mutex mutex_;
  std::deque<std::string> answers_;
  std::vector<std::string> proposals_, boxTexts_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace wizard_test
