#pragma once
// The cropping dialog's corners dragged with the mouse under Wine, as a
// user places them on a photographed or scanned chart.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/print/vx_crop_image_dialog_win32.h"

namespace wizard_test {

// Drags the corner from where it is to the image point: pressed on it,
// then moved and released by another thread while the dialog follows the
// cursor.
inline void DragCorner(TVxCropImageDialog& crop, int corner, int32_t column, int32_t row) {
  const QsaPoint p = crop.GetCropCorners().p[corner];
  const QsaPoint from = crop.ImageToView(p.h, p.v, false), to = crop.ImageToView(column, row, false);
  POINT start{from.h, from.v}, end{to.h, to.v};
  ClientToScreen(crop.GetHWND(), &start);
  ClientToScreen(crop.GetHWND(), &end);
  SetCursorPos(start.x, start.y);
  Mouse(crop, WM_LBUTTONDOWN, POINT{from.h, from.v});
  std::thread release([&] {
    Sleep(150);
    SetCursorPos(end.x, end.y);
    Sleep(150);
    PostMessageA(crop.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(to.h, to.v));
  });
  Mouse(crop, WM_MOUSEMOVE, POINT{from.h, from.v});  // returns once released
  release.join();
  Pump();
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
