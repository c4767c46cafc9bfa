#pragma once
// Pictures of windows on the screen for the window tests under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "imaging/formats/jpeg_files.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace wizard_test {

// The window as drawn, its child windows included, as a bitmap (the
// caller's to delete).  It is read from the window's own surface, not from
// the screen: the display shows what was drawn only after the surface is
// next flushed, so a copy of the screen taken at once can miss the latest
// drawing.
inline HBITMAP DrawnBitmap(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC drawn = GetDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE);
  HDC memory = CreateCompatibleDC(drawn);
  HBITMAP bitmap = CreateCompatibleBitmap(drawn, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, drawn, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(window, drawn);
  return bitmap;
}

// The window as drawn, as a JPEG file.
inline void SaveScreenPicture(HWND window, const std::string& path) {
  HBITMAP bitmap = DrawnBitmap(window);
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaPixmapFromBitmap(bitmap, &pixmap), kQsaOk);
  EXPECT_EQ(QsaWriteJpegFile(pixmap, path.c_str(), nullptr, nullptr), kQsaOk);
  QsaDisposePixmap(pixmap);
  DeleteObject(bitmap);
}

// The window's pixels as drawn (0x00RRGGBB), row by row from its top.
inline std::vector<uint32_t> DrawnPixels(HWND window) {
  HBITMAP bitmap = DrawnBitmap(window);
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  BITMAPINFO info{};
  info.bmiHeader =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size.bmWidth, -size.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(size_t(size.bmWidth) * size_t(size.bmHeight));
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, UINT(size.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

// The pixels of the window's rectangle as its top-level window drew them.
inline std::vector<uint32_t> DrawnPixelsOf(HWND window) {
  const HWND root = GetAncestor(window, GA_ROOT);
  RECT whole{}, part{};
  GetWindowRect(root, &whole);
  GetWindowRect(window, &part);
  const std::vector<uint32_t> drawn = DrawnPixels(root);
  const LONG width = whole.right - whole.left;
  std::vector<uint32_t> pixels;
  for (LONG y = part.top - whole.top; y < part.bottom - whole.top; ++y)
    for (LONG x = part.left - whole.left; x < part.right - whole.left; ++x)
      pixels.push_back(drawn[size_t(y * width + x)]);
  return pixels;
}

// Whether the pixels, rows of the width, show the focus's mark: a dotted
// line of black and white along a row.
inline bool ShowsFocusMark(const std::vector<uint32_t>& pixels, int width) {
  for (size_t row = 0; width > 0 && row < pixels.size() / size_t(width); ++row) {
    int changes = 0;
    for (int x = 1; x < width; ++x) {
      const uint32_t a = pixels[row * width + x - 1], b = pixels[row * width + x];
      if ((a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0)) ++changes;
    }
    if (changes >= 6) return true;
  }
  return false;
}

// A message box of this process on the screen (its text item 0xFFFF).
inline BOOL CALLBACK FindShownBox(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) || !GetDlgItem(window, 0xFFFF)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// A box answerer's teller that saves a picture of the box it tells of,
// drawn whole first, as the JPEG file at path.
inline std::function<void(const std::string&)> PictureOfBox(const std::string& path) {
  return [path](const std::string&) {
    HWND box = nullptr;
    EnumWindows(FindShownBox, LPARAM(&box));
    ASSERT_NE(box, nullptr) << "no box shown for " << path;
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SaveScreenPicture(box, path);
  };
}

}  // namespace wizard_test
