#pragma once
// Pictures of windows on the screen for the window tests under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "imaging/formats/jpeg_files.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace wizard_test {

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
