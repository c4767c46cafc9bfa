#pragma once
// Pictures of windows on the screen for the window tests under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imaging/formats/jpeg_files.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace wizard_test {

// The window as drawn, its child windows included, as a JPEG file.  It is
// read from the window's own surface, not from the screen: the display
// shows what was drawn only after the surface is next flushed, so a copy
// of the screen taken at once can miss the latest drawing.
inline void SaveScreenPicture(HWND window, const std::string& path) {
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
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaPixmapFromBitmap(bitmap, &pixmap), kQsaOk);
  EXPECT_EQ(QsaWriteJpegFile(pixmap, path.c_str(), nullptr, nullptr), kQsaOk);
  QsaDisposePixmap(pixmap);
  DeleteObject(bitmap);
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
