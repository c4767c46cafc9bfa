#pragma once
// Answers the open and save dialogs that the code under test shows under
// Wine, one answer after another: a thread notes each dialog's title, the
// file name it proposes and the folder it starts in, types the answer into
// its file name box and presses Open or Save (an empty answer presses
// Cancel).  The message boxes shown in between are noted and answered: the
// n-th box with the n-th button given (every later box with the last; OK
// where the box has no such button), each told first when a teller is
// given (while it still shows).
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/tests/dialog_watcher_win32.h"

namespace test_boxes {

class FileDialogAnswerer {
 public:
  // What a file dialog showed when it came.
  struct Shown {
    std::string title, proposed, folder;
  };

  explicit FileDialogAnswerer(std::vector<std::string> answers, std::vector<int> boxButtons = {IDOK},
                              std::function<void(const std::string&)> boxTold = nullptr)
      : answers_(answers.begin(), answers.end()),
        boxButtons_(std::move(boxButtons)),
        boxTold_(std::move(boxTold)),
        watcher_(20, [this](const std::vector<HWND>& dialogs) { Look(dialogs); }) {}
  std::vector<std::string> Proposals() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> proposals;
    for (const Shown& shown : shown_) proposals.push_back(shown.proposed);
    return proposals;
  }
  std::vector<Shown> Dialogs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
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
        AnswerMessageBox(dialog);
    }
  }
  static std::string TitleOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // The dialogs are the system's UTF-16 ones, which answer in UTF-16.
  static std::string FolderOf(HWND dialog) {
    wchar_t folder[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(folder));
    char text[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, folder, -1, text, sizeof text, nullptr, nullptr);
    return text;
  }
  void AnswerFileDialog(HWND dialog, int box) {
    const Shown shown{TitleOf(dialog), DialogItemText(dialog, box), FolderOf(dialog)};
    std::string answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shown_.push_back(shown);
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
    }
    const int button = answer.empty() ? IDCANCEL : IDOK;
    for (char& c : answer)
      if (c == '/') c = '\\';  // the dialog takes Windows paths only
    if (!answer.empty()) SetDlgItemTextA(dialog, box, answer.c_str());
    PressDialogButton(dialog, button);
  }
  void AnswerMessageBox(HWND box) {
    const std::string said = DialogItemText(box, kBoxText);
    int wanted = IDOK;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wanted = boxButtons_[std::min(boxTexts_.size(), boxButtons_.size() - 1)];
      boxTexts_.push_back(said);
    }
    if (boxTold_) boxTold_(said);
    PressDialogButton(box, ButtonOrFirst(box, wanted));
  }

  std::mutex mutex_;
  std::deque<std::string> answers_;
  const std::vector<int> boxButtons_;
  const std::function<void(const std::string&)> boxTold_;
  std::vector<Shown> shown_;
  std::vector<std::string> boxTexts_;
  DialogWatcher watcher_;
};

}  // namespace test_boxes
