// Window bitmaps under Wine: pixmaps made into device bitmaps and read
// back through GDI, bitmaps drawn with moved source rectangles, pictures
// loaded from resources made by ImageMagick and from data files, and a
// chart drawn into a window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap_color.h"
#include "imaging/views/window_bitmaps.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {


// An 8-bit pixmap of the space whose pixel (x, y) starts with x, y, 7.
QsaPixmapPtr Ramp(icColorSpaceSignature space, int32_t width, int32_t height) {
  QsaPixmap* p = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&p, height, width, 0, space, 8), kQsaOk);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t pixel[4] = {uint8_t(x), uint8_t(y), 7, 0};
      QsaSetPixel(p, y, x, pixel);
    }
  return QsaPixmapPtr(p);
}

// The bitmap's 32-bit top-down pixels as 0x00RRGGBB.
std::vector<uint32_t> ReadBack(HBITMAP bitmap, int* width, int* height) {
  QsaGetBitmapSize(bitmap, width, height);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), *width, -*height, 1, 32, BI_RGB};
  std::vector<uint32_t> pixels(size_t(*width) * *height);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, *height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return pixels;
}

// A 32-bit memory canvas to draw into.
struct Canvas {
  Canvas(int width, int height) : width(width) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  uint32_t At(int x, int y) const {
    GdiFlush();
    return bits[y * width + x] & 0xFFFFFF;
  }
  int width;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  uint32_t* bits = nullptr;
};

}  // namespace

TEST(WindowBitmaps, RgbPixmapsBecomeBitmapsPixelForPixel) {
  for (int32_t width : {4, 5}) {
    QsaPixmapPtr ramp = Ramp(kQsaSigRGB, width, 3);
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(QsaPixmapToBitmap(ramp.get(), GetDesktopWindow(), &bitmap), kQsaOk);
    ASSERT_NE(bitmap, nullptr);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = ReadBack(bitmap, &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(pixels[2 * w + 3], 0x030207u);  // (x 3, y 2, 7)
    QsaRect bounds{};
    QsaGetBitmapBounds(&bounds, bitmap);
    EXPECT_EQ(bounds.right, width);
    EXPECT_EQ(bounds.bottom, 3);

    QsaPixmap* back = nullptr;
    ASSERT_EQ(QsaPixmapFromBitmap(bitmap, &back), kQsaOk);
    QsaPixmapPtr copy(back);
    uint8_t pixel[3];
    QsaGetPixel(copy.get(), 2, 3, pixel);
    EXPECT_EQ(pixel[0], 3);
    EXPECT_EQ(pixel[1], 2);
    EXPECT_EQ(pixel[2], 7);
    QsaDeleteGdiObject(bitmap);
  }
}

TEST(WindowBitmaps, CmykNeedsTheDisplayConversion) {
  QsaPixmapPtr cmyk = Ramp(kQsaSigCMYK, 3, 2);
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
  EXPECT_EQ(QsaPixmapToBitmap(cmyk.get(), GetDesktopWindow(), &bitmap), kQsaOk);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(QsaPixmapToDisplayBitmap(cmyk.get(), nullptr, GetDesktopWindow(), &bitmap), kQsaOk);
  ASSERT_NE(bitmap, nullptr);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = ReadBack(bitmap, &w, &h);
  EXPECT_EQ(w, 3);
  for (int shift : {0, 8, 16}) EXPECT_GT((pixels[0] >> shift) & 0xFF, 230u) << "almost no ink is almost white";
  QsaDeleteGdiObject(bitmap);
}

namespace {
// A stand-in for an engine transform built for 8-bit RGB samples that
// passes the colours through.
icColorSpaceSignature RgbSpace(const void*) { return kQsaSigRGB; }
int32_t EightBit(const void*) { return 1; }
QsaStatus PassThrough(const void*, int32_t count, const uint8_t* source, uint8_t* destination, int32_t sourceExtra,
                      int32_t destinationExtra) {
  for (int32_t i = 0; i < count; ++i, source += 3 + sourceExtra, destination += 3 + destinationExtra)
    for (int c = 0; c < 3; ++c) destination[c] = source[c];
  return kQsaOk;
}
const QsaPixmapColorServices kEightBitEngine{RgbSpace, RgbSpace, RgbSpace, RgbSpace, PassThrough, PassThrough,
                                             EightBit};
// One that takes the RGB bytes as 8-bit Lab: a profile's transform into its
// connection space, with no screen profile after it.
icColorSpaceSignature LabSpace(const void*) { return kQsaSigLab; }
const QsaPixmapColorServices kToLabEngine{RgbSpace, LabSpace, RgbSpace, LabSpace, PassThrough, PassThrough, EightBit};
}  // namespace

namespace {
// The top left pixel of the pixmap as shown (0x00RRGGBB), or 1 << 24
// without a bitmap.
uint32_t Shown(QsaPixmap* pixmap, const void* transform) {
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(QsaPixmapToDisplayBitmap(pixmap, transform, GetDesktopWindow(), &bitmap), kQsaOk);
  if (!bitmap) return 1u << 24;
  int w = 0, h = 0;
  const uint32_t shown = ReadBack(bitmap, &w, &h)[0];
  QsaDeleteGdiObject(bitmap);
  return shown;
}
}  // namespace

TEST(WindowBitmaps, ATransformEndingInLabIsShownThroughTheLibrarysRgb) {
  // 8-bit Lab (L 0..255 for 0..100, a and b offset by 128).
  const struct {
    uint8_t lab[3];
    uint32_t red, green, blue;  // bounds of the shown colour: at least, at most, at most
  } cases[] = {{{255, 128, 128}, 0xFE, 0xFF, 0xFF}, {{0, 128, 128}, 0, 1, 1}, {{128, 188, 168}, 0xC0, 0x60, 0x60}};
  for (const auto& c : cases) {
    QsaPixmapPtr pixel = Ramp(kQsaSigRGB, 1, 1), lab = Ramp(kQsaSigLab, 1, 1);
    QsaSetPixel(pixel.get(), 0, 0, c.lab);
    QsaSetPixel(lab.get(), 0, 0, c.lab);
    int transform = 0;
    QsaSetPixmapColorServices(&kToLabEngine);
    const uint32_t shown = Shown(pixel.get(), &transform);
    QsaSetPixmapColorServices(nullptr);
    EXPECT_EQ(shown, Shown(lab.get(), nullptr)) << "the library's own RGB of the Lab colour";
    EXPECT_GE(shown >> 16, c.red) << std::hex << shown;
    EXPECT_LE(shown >> 8 & 0xFF, c.green) << std::hex << shown;
    EXPECT_LE(shown & 0xFF, c.blue) << std::hex << shown;
  }
}

TEST(WindowBitmaps, SixteenBitPixmapsReachAnEightBitTransformReduced) {
  QsaPixmap* p = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&p, 1, 2, 0, kQsaSigRGB, 16), kQsaOk);
  QsaPixmapPtr wide(p);
  const uint8_t pixel[6] = {0x11, 0xA0, 0x22, 0xB0, 0x33, 0xC0};  // low byte first
  QsaSetPixel(wide.get(), 0, 0, pixel);
  QsaSetPixel(wide.get(), 0, 1, pixel);
  QsaSetPixmapColorServices(&kEightBitEngine);
  int transform = 0;
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(QsaPixmapToDisplayBitmap(wide.get(), &transform, GetDesktopWindow(), &bitmap), kQsaOk);
  QsaSetPixmapColorServices(nullptr);
  ASSERT_NE(bitmap, nullptr);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = ReadBack(bitmap, &w, &h);
  EXPECT_EQ(pixels[0], 0xA0B0C0u);
  EXPECT_EQ(pixels[1], 0xA0B0C0u);
  EXPECT_EQ(wide->bitsPerChannel, 16) << "the caller's pixmap stays as it was";
  QsaDeleteGdiObject(bitmap);
}

TEST(WindowBitmaps, SourceRectanglesOutsideTheBitmapAreMovedIntoIt) {
  QsaPixmapPtr ramp = Ramp(kQsaSigRGB, 100, 4);  // red = column
  HBITMAP bitmap = nullptr;
  QsaPixmapToBitmap(ramp.get(), GetDesktopWindow(), &bitmap);
  ASSERT_NE(bitmap, nullptr);
  struct Case {
    int16_t left, right;
    uint32_t firstColumn;
  } cases[] = {{-10, 90, 0}, {50, 130, 20}, {10, 110, 0}};  // each drawn from its first column to 100
  for (const Case& c : cases) {
    Canvas canvas(100, 4);
    ASSERT_EQ(QsaStretchBitmap(canvas.dc, bitmap, QsaRect{0, c.left, 4, c.right}, QsaRect{0, 0, 4, 100}, nullptr),
              kQsaOk);
    EXPECT_EQ(canvas.At(0, 0) >> 16, c.firstColumn) << c.left;
    EXPECT_EQ(canvas.At(99, 0) >> 16, 99u) << c.left;
  }
  QsaDeleteGdiObject(bitmap);
}

TEST(WindowBitmaps, DrawingInAWindowStaysInsideTheClip) {
  QsaPixmapPtr ramp = Ramp(kQsaSigRGB, 10, 10);
  HBITMAP bitmap = nullptr;
  QsaPixmapToBitmap(ramp.get(), GetDesktopWindow(), &bitmap);
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(window);
  HDC dc = GetDC(window);
  RECT all{0, 0, 60, 60};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // The whole bitmap into 0..40, clipped to 0..20.
  EXPECT_EQ(QsaDrawBitmapInWindow(bitmap, window, QsaRect{0, 0, 40, 40}, QsaRect{0, 0, 20, 20},
                                  QsaRect{0, 0, 10, 10}, false),
            kQsaOk);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(2, 2, 7));          // column 2, row 2 at four times the size
  EXPECT_EQ(GetPixel(dc, 30, 10), RGB(255, 255, 255));    // outside the clip
  EXPECT_EQ(QsaDrawBitmapInRect(bitmap, window, QsaRect{40, 40, 50, 50}), kQsaOk);
  EXPECT_EQ(GetPixel(dc, 49, 41), RGB(9, 1, 7));
  ReleaseDC(window, dc);
  DestroyWindow(window);
  QsaDeleteGdiObject(bitmap);
}

TEST(WindowBitmaps, PicturesLoadFromResourcesAndDataFiles) {
  // Shadow1 is ImageMagick's 1 x 6 gradient from grey 40 % down to white.
  QsaPixmap* loaded = nullptr;
  ASSERT_EQ(QsaLoadPixmap("Shadow1", &loaded), kQsaOk);
  QsaPixmapPtr shadow(loaded);
  EXPECT_EQ(shadow->width, 1);
  EXPECT_EQ(shadow->height, 6);
  uint8_t top[3], bottom[3];
  QsaGetPixel(shadow.get(), 0, 0, top);
  QsaGetPixel(shadow.get(), 5, 0, bottom);
  EXPECT_NEAR(top[0], 102, 1);
  EXPECT_EQ(bottom[0], 255);

  HBITMAP bitmap = nullptr;
  EXPECT_EQ(QsaLoadBitmap(0, "Shadow2", nullptr, &bitmap, nullptr), kQsaOk);
  int w = 0, h = 0;
  QsaGetBitmapSize(bitmap, &w, &h);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 1);
  QsaDeleteGdiObject(bitmap);
  EXPECT_EQ(QsaLoadBitmap(0, "NoSuchPicture", nullptr, &bitmap, nullptr), kQsaAnsweredNo);
  EXPECT_EQ(bitmap, nullptr);

  // A number names the picture by its decimal text.
  QsaPixmapPtr small = Ramp(kQsaSigRGB, 3, 2);
  ASSERT_EQ(QsaWritePixmapFile("7.tif", small.get(), kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(QsaLoadBitmap(7, "ignored", nullptr, &bitmap, nullptr), kQsaOk);
  std::remove("7.tif");
  QsaGetBitmapSize(bitmap, &w, &h);
  EXPECT_EQ(w, 3);
  QsaDeleteGdiObject(bitmap);

  // A data file of the name wins over the resource.
  QsaPixmapPtr ramp = Ramp(kQsaSigRGB, 9, 5);
  ASSERT_EQ(QsaWritePixmapFile("Shadow2.tif", ramp.get(), kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(QsaLoadBitmap(0, "Shadow2", GetDesktopWindow(), &bitmap, nullptr), kQsaOk);
  QsaGetBitmapSize(bitmap, &w, &h);
  std::remove("Shadow2.tif");
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 5);
  QsaDeleteGdiObject(bitmap);
}

TEST(WindowBitmaps, ChartIsDrawnCentredWithTheRestErased) {
  QsaMeasData* set = QsaMeasDataNew(kQsaSigRGB, 200, 10);  // 10 rows, 20 columns
  for (int i = 0; i < 200; ++i) {
    double values[10] = {double(i), 0, 0};
    QsaMeasDataSetPatch(set, i, values);
  }
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(window);
  QsaSetDrawingWindow(window);
  QsaRGB white{255, 255, 255};
  QsaSetBackColor(&white);
  EXPECT_EQ(QsaDrawChart(set, window, QsaRect{0, 0, 100, 100}, nullptr, kQsaChartAsLaidOut), kQsaOk);
  HDC dc = GetDC(window);
  EXPECT_EQ(GetPixel(dc, 50, 10), RGB(255, 255, 255));  // erased above
  EXPECT_EQ(GetPixel(dc, 50, 90), RGB(255, 255, 255));  // erased below
  EXPECT_EQ(GetPixel(dc, 2, 27), RGB(0, 0, 0));          // patch 0: column 0, row 0
  EXPECT_EQ(GetPixel(dc, 97, 72), RGB(199, 0, 0));       // patch 199: column 19, row 9
  // As its sheet (turned left), fitted as it lies: the chart's 20 rows of
  // 10 from the bottom up, a band 50 wide with the rest erased.
  EXPECT_EQ(QsaDrawChart(set, window, QsaRect{0, 0, 100, 100}, nullptr, kQsaChartTurnedLeft), kQsaOk);
  EXPECT_EQ(GetPixel(dc, 10, 50), RGB(255, 255, 255));  // erased left
  EXPECT_EQ(GetPixel(dc, 90, 50), RGB(255, 255, 255));  // erased right
  EXPECT_EQ(GetPixel(dc, 27, 97), RGB(0, 0, 0));        // patch 0: bottom left
  EXPECT_EQ(GetPixel(dc, 72, 2), RGB(199, 0, 0));       // patch 199: top right
  ReleaseDC(window, dc);
  QsaSetDrawingWindow(nullptr);
  DestroyWindow(window);
  QsaMeasDataFree(set);
}
