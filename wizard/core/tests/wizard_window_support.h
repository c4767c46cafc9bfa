#pragma once
// Helpers of the wizard window tests under Wine: the pictures' folder and
// text styles set up once, mouse messages sent to a dialog's window at an
// item, the message pump, and a window's part of the screen saved as a
// picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/dialogs/dialog_win32.h"
#include "imaging/formats/jpeg_files.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/window_bitmaps_win32.h"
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

constexpr int16_t kControlsDialog = 900;  // placeholders for the controls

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

// The window's part of the screen as a JPEG file.
inline void SaveScreenPicture(HWND window, const std::string& path) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaPixmapFromBitmap(bitmap, &pixmap), kQsaOk);
  EXPECT_EQ(QsaWriteJpegFile(pixmap, path.c_str(), nullptr, nullptr), kQsaOk);
  QsaDisposePixmap(pixmap);
  DeleteObject(bitmap);
}

}  // namespace wizard_test
