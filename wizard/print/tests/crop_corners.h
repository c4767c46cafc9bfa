#pragma once
// The cropping dialog's corners dragged with the mouse under Wine, as a
// user places them on a photographed or scanned chart.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/print/vx_crop_image_dialog_win32.h"

namespace wizard_test {

// A hidden window on the dialog's thread that answers where a corner of the
// dialog lies now (x in the low, y in the high word of the result).  The
// dialog's drag loop handles sent messages between its moves, so another
// thread can ask without touching the dialog's data itself.
class CornerProbe {
 public:
  explicit CornerProbe(TVxCropImageDialog& crop) {
    WNDCLASSA type{};
    type.lpfnWndProc = Answer;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "CropCornerProbe";
    RegisterClassA(&type);  // fails harmlessly when registered before
    window_ = CreateWindowA(type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, LONG_PTR(&crop));
  }
  ~CornerProbe() { DestroyWindow(window_); }
  CornerProbe(const CornerProbe&) = delete;
  CornerProbe& operator=(const CornerProbe&) = delete;

  // From another thread: whether the corner lies within 2 pixels of the
  // image point; false when the dialog's thread did not answer within 1 s.
  bool CornerAt(int corner, int32_t column, int32_t row) const {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window_, WM_APP, WPARAM(corner), 0, SMTO_NORMAL, 1000, &answer)) return false;
    return std::abs(int32_t(LOWORD(answer)) - column) <= 2 && std::abs(int32_t(HIWORD(answer)) - row) <= 2;
  }

 private:
  static LRESULT CALLBACK Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcA(window, message, wParam, lParam);
    auto* crop = reinterpret_cast<TVxCropImageDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    const QsaPoint p = crop->GetCropCorners().p[wParam & 3];
    return MAKELRESULT(uint16_t(p.h), uint16_t(p.v));
  }
  HWND window_ = nullptr;
};

// Drags the corner from where it is to the image point: pressed on it,
// then moved by another thread, which releases the button only once the
// dialog has followed the cursor there (at most 30 s).
inline void DragCorner(TVxCropImageDialog& crop, int corner, int32_t column, int32_t row) {
  const QsaPoint p = crop.GetCropCorners().p[corner];
  const QsaPoint from = crop.ImageToView(p.h, p.v, false), to = crop.ImageToView(column, row, false);
  POINT start{from.h, from.v}, end{to.h, to.v};
  ClientToScreen(crop.GetHWND(), &start);
  ClientToScreen(crop.GetHWND(), &end);
  CornerProbe probe(crop);
  SetCursorPos(start.x, start.y);
  Mouse(crop, WM_LBUTTONDOWN, POINT{from.h, from.v});
  bool followed = false;
  std::thread release([&] {
    for (DWORD begin = GetTickCount(); !followed && GetTickCount() - begin < 30000;) {
      SetCursorPos(end.x, end.y);
      followed = probe.CornerAt(corner, column, row);
      if (!followed) Sleep(20);
    }
    PostMessageA(crop.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(to.h, to.v));
  });
  Mouse(crop, WM_MOUSEMOVE, POINT{from.h, from.v});  // returns once released
  release.join();
  Pump();
  EXPECT_TRUE(followed) << "corner " << corner << " did not follow the cursor to " << column << ", " << row
                        << " within 30 s";
}

// The four corners (column and row of P0 .. P3) dragged into place; each
// lands within 2 pixels.
inline void PlaceCorners(TVxCropImageDialog& crop, const int32_t placed[8]) {
  for (int i = 0; i < 4; ++i) DragCorner(crop, i, placed[2 * i], placed[2 * i + 1]);
  int32_t corners[8] = {};
  crop.GetCorners(corners);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], placed[i], 2) << "value " << i;
}

}  // namespace wizard_test
