#pragma once
// Answers the open and save dialogs that the code under test shows under
// Wine, one answer after another: a thread notes the file name each dialog
// proposes, types the answer into its file name box and presses Open or
// Save (an empty answer presses Cancel).  The message boxes shown in
// between are noted and closed with OK.
#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/tests/dialog_watcher_win32.h"

namespace wizard_test {

class FileDialogAnswerer {
 public:
  explicit FileDialogAnswerer(std::vector<std::string> answers)
      : answers_(answers.begin(), answers.end()),
        watcher_(20, [this](const std::vector<HWND>& dialogs) { Look(dialogs); }) {}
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

  void Look(const std::vector<HWND>& dialogs) {
    for (HWND dialog : dialogs) {
      const int box = GetDlgItem(dialog, kFileNameBox) ? kFileNameBox : kFileNameEdit;
      if (GetDlgItem(dialog, box))
        AnswerFileDialog(dialog, box);
      else if (GetDlgItem(dialog, kBoxText))
        CloseMessageBox(dialog);
    }
  }
  void AnswerFileDialog(HWND dialog, int box) {
    const std::string proposed = test_boxes::DialogItemText(dialog, box);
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
    test_boxes::PressDialogButton(dialog, button);
  }
  void CloseMessageBox(HWND box) {
    const std::string said = test_boxes::DialogItemText(box, kBoxText);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      boxTexts_.push_back(said);
    }
    test_boxes::PressDialogButton(box, IDOK);
  }

  std::mutex mutex_;
  std::deque<std::string> answers_;
  std::vector<std::string> proposals_, boxTexts_;
  test_boxes::DialogWatcher watcher_;
};

}  // namespace wizard_test
