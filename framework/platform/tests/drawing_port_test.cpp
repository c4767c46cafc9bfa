// The drawing port on a window under Wine: lines, frames, fills, text and
// exclusive-or drawing, read back through a copy in a memory DC.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/platform/cursors.h"
#include "framework/platform/drawing_port_win32.h"

namespace {

constexpr int kSide = 64;

// Gives each test a fresh 64 by 64 window attached to the drawing port. A test draws through the
// port, calls Snapshot and then checks pixels_, which stays all zero until that call.
class DrawingPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Topmost and without a border, so that other windows are less likely to cover it and client
    // coordinates start at its corner.
    window_ = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kSide, kSide, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    UpdateWindow(window_);
    // Handles the messages already waiting before anything is drawn, so that a late paint message
    // cannot overwrite the test's pixels.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    QsaSetDrawingWindow(window_);
    QsaRect all{0, 0, kSide, kSide};
    // Gives the probes a known white ground.
    QsaEraseRect(&all);
  }
  void TearDown() override {
    // Detached before the window goes, so the port does not keep a destroyed window.
    QsaSetDrawingWindow(nullptr);
    DestroyWindow(window_);
  }
  // The window's pixels copied into a bitmap of a memory DC.
  void Snapshot() {
    HDC memory = CreateCompatibleDC(QsaGetDrawingDC());
    HBITMAP bitmap = CreateCompatibleBitmap(QsaGetDrawingDC(), kSide, kSide);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, kSide, kSide, QsaGetDrawingDC(), 0, 0, SRCCOPY);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) pixels_[y][x] = GetPixel(memory, x, y) & 0xFFFFFF;
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  static void Fore(uint8_t r, uint8_t g, uint8_t b) {
    QsaRGB c{r, g, b};
    QsaSetForeColor(&c);
  }

  HWND window_ = nullptr;
  // Indexed row first, as [y][x].
  COLORREF pixels_[kSide][kSide] = {};
};

// Takes the horizontal coordinate first, while QsaPoint stores the vertical one first.
QsaPoint P(int h, int v) { return QsaPoint{int16_t(v), int16_t(h)}; }

TEST_F(DrawingPortTest, ProbePixels) {
  Fore(255, 0, 0);
  // Right and bottom edges are exclusive: the frame's last pixels are at 9, and the probes at 10
  // expect white.
  QsaRect frame{0, 0, 10, 10};
  QsaFrameRect(&frame);
  Fore(0, 255, 0);
  // The end point is not drawn: (29, 20) is green and (30, 20) stays white.
  QsaDrawLine(P(20, 20), P(30, 20));
  Fore(0, 0, 255);
  QsaRect fill{40, 40, 50, 50};
  QsaPaintRect(&fill);
  Fore(0, 128, 255);
  QsaSetRasterMode(kQsaRasterXor);
  // Drawing the same line twice in exclusive-or mode restores the ground, so the probe at (30, 30)
  // expects white.
  QsaDrawLine(P(20, 30), P(40, 30));
  QsaDrawLine(P(20, 30), P(40, 30));
  QsaSetRasterMode(kQsaRasterCopy);
  Fore(0, 0, 0);
  QsaDrawText(P(12, 44), "W", 0, 2, kQsaFontFixed, 0);
  Fore(255, 0, 255);
  QsaMoveTo(P(50, 5));
  QsaLineTo(P(50, 15));
  Snapshot();
  // A COLORREF holds red in its low byte and blue in its high one, so 0x0000FF is red.
  const COLORREF red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, white = 0xFFFFFF, magenta = 0xFF00FF;
  struct Probe {
    int x, y;
    COLORREF color;
  } probes[] = {
      {0, 0, red},     {9, 0, red},     {0, 9, red},     {9, 9, red},   {5, 0, red},    {0, 5, red},
      {9, 5, red},     {5, 9, red},     {5, 5, white},   {10, 0, white}, {0, 10, white}, {20, 20, green},
      {29, 20, green}, {30, 20, white}, {25, 21, white}, {45, 45, blue}, {40, 40, blue}, {50, 50, white},
      {49, 49, blue},  {30, 30, white}, {50, 5, magenta}, {50, 14, magenta}, {50, 15, white},
  };
  for (const Probe& p : probes) EXPECT_EQ(pixels_[p.y][p.x], p.color) << p.x << "," << p.y;
  // Glyph shapes depend on the installed font, so the text is checked by counting pixels that are
  // not white instead of by exact probes.
  int dark = 0;  // the letter's cell lies right of and below the point
  for (int y = 44; y < 60; ++y)
    for (int x = 12; x < 24; ++x) dark += pixels_[y][x] != 0xFFFFFF;
  EXPECT_GT(dark, 3);
  int left = 0;
  for (int y = 40; y < 64; ++y)
    for (int x = 0; x < 12; ++x) left += pixels_[y][x] != 0xFFFFFF;
  EXPECT_EQ(left, 0);
}

TEST_F(DrawingPortTest, ClippingAndMeasuring) {
  // The fill below covers the whole window, so only the clip can keep (20, 20) white while (5, 5)
  // turns blue.
  QsaClipToRect(P(0, 0), P(10, 10), kQsaClipReplace);
  Fore(0, 0, 255);
  QsaRect all{0, 0, kSide, kSide};
  QsaPaintRect(&all);
  QsaRestoreClipRegion(nullptr);
  QsaRect r{};
  // Font metrics vary, so only the origin is exact; width and height just have to exceed a small
  // minimum.
  QsaMeasureText(&r, "Wide text", 0, kQsaFontSystem);
  Snapshot();
  EXPECT_EQ(pixels_[5][5], 0xFF0000u);
  EXPECT_EQ(pixels_[20][20], 0xFFFFFFu);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_GT(r.right, 20);
  EXPECT_GT(r.bottom, 5);
}

// Attaching a window sets black on white again, whatever was chosen before.
TEST_F(DrawingPortTest, AttachingResetsColours) {
  Fore(10, 20, 30);
  QsaSetDrawingWindow(nullptr);
  QsaRGB back{1, 2, 3};
  QsaSetBackColor(&back);  // no effect while detached
  QsaSetDrawingWindow(window_);
  QsaRGB fore{}, got{};
  QsaGetForeColor(&fore);
  QsaGetBackColor(&got);
  EXPECT_EQ(fore.red + fore.green + fore.blue, 0);
  EXPECT_EQ(got.red, 255);
  // Ten points at 96 dots per inch are 10 * 96 / 72 = 13.3 pixels; in GDI a negative height asks
  // for the character height without internal leading.
  EXPECT_EQ(QsaTextStyleFontHeight(10), -13);
  QsaTextStyle style{};
  style.enabled = 1;
  style.pointSize = 12;
  QsaSetTextStyle(&style);
  QsaTextStyle out{};
  QsaGetTextStyle(&out);
  EXPECT_EQ(out.pointSize, 12);
  // A null style turns the text style off.
  QsaSetTextStyle(nullptr);
  QsaGetTextStyle(&out);
  EXPECT_EQ(out.enabled, 0);
}

TEST(Cursors, ProgramCursorsCarryTheirHotSpots) {
  QsaSetCursorKind(kQsaCursorLowerLeft);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(GetCursor(), &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 8u);
  EXPECT_EQ(info.yHotspot, 24u);
  // GetIconInfo creates copies of the bitmaps that the caller must delete; a monochrome cursor has
  // no colour bitmap.
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  QsaSetCursorKind(kQsaCursorNone);
  EXPECT_EQ(GetCursor(), nullptr);
  QsaSetCursorKind(kQsaCursorCross);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS));
  // An unknown kind falls back to the arrow.
  QsaSetCursorKind(99);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  QsaHideCursor();  // the arrow raised the show count
  QsaPoint p{};
  // The result is not compared, as it depends on where the pointer happens to be.
  QsaGetMousePosition(&p);
}

}  // namespace
