/*
 * Turns pixmaps into GDI bitmaps and back, and draws them stretched through one shared blit. RGB
 * pixmaps become bitmaps directly; other colour spaces first pass through a temporary RGB pixmap.
 * Loading tries data files and bitmap resources, and charts are built as pixmaps, converted and
 * drawn into a fitted rectangle. Drawing without a DC or window falls back on the drawing port, so
 * the port must be set to its target beforehand.
 */
#include "imaging/views/window_bitmaps_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/core/data_files.h"
#include "framework/platform/paths.h"
#include "framework/core/platform_services.h"
#include "framework/core/resource_modules.h"
#include "framework/dialogs/picture_services_win32.h"
#include "framework/platform/cursors.h"
#include "framework/platform/drawing_port_win32.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap_color.h"
#include "imaging/formats/pixmap_lock.h"
#include "imaging/views/chart_picture.h"
#include "imaging/views/window_bitmaps.h"

namespace {

// The negative height tells GDI that the first row in memory is the top one, matching the order of
// QsaPixmapToDibRows.
BITMAPINFOHEADER TopDownHeader(int32_t width, int32_t height) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  return header;
}

// The slower way, used when no bitmap came from the packed rows. It draws into a bitmap compatible
// with the window, and the loop is skipped when that bitmap could not be created.
HBITMAP PixelByPixel(QsaPixmap* pixmap, HWND window) {
  HDC windowDc = GetDC(window);
  if (!windowDc) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(windowDc, pixmap->width, pixmap->height);
  HDC memory = CreateCompatibleDC(windowDc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (int32_t y = 0; bitmap && y < pixmap->height; ++y) {
    for (int32_t x = 0; x < pixmap->width; ++x) {
      uint8_t pixel[32] = {};
      QsaGetPixel(pixmap, y, x, pixel);
      SetPixelV(memory, x, y, RGB(pixel[0], pixel[1], pixel[2]));
    }
  }
  // A bitmap still selected into a DC cannot be used freely elsewhere, so it is taken out before
  // the DC goes and the handle passes to the caller.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(window, windowDc);
  return bitmap;
}

// Copies the source part of the bitmap (moved into it, at most its size)
// onto the destination of the DC.
QsaStatus Blit(HDC target, HBITMAP bitmap, QsaRect source, QsaRect destination) {
  int width = 0, height = 0;
  QsaGetBitmapSize(bitmap, &width, &height);
  // The move comes first and keeps the size; the minimum below then limits how much is read to the
  // bitmap's own width and height.
  source = QsaMoveSourceIntoBitmap(source, width, height);
  int sourceWidth = std::min(source.right - source.left, width);
  int sourceHeight = std::min(source.bottom - source.top, height);
  HDC memory = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // This mode drops or repeats pixels without mixing them, so the stretched picture holds only
  // colours of the bitmap.
  SetStretchBltMode(target, COLORONCOLOR);
  BOOL done = StretchBlt(target, destination.left, destination.top, destination.right - destination.left,
                         destination.bottom - destination.top, memory, source.left, source.top, sourceWidth,
                         sourceHeight, SRCCOPY);
  // The status is taken right after StretchBlt, because the clean-up calls below could replace the
  // thread's last error.
  QsaStatus status = QsaLastErrorStatus(done != FALSE);
  SelectObject(memory, old);
  DeleteDC(memory);
  return status;
}

// The update region (unless empty) and then the clip rectangle as the clip.
void ClipForWindow(HDC dc, HWND window, QsaRect clip, bool useUpdateRegion) {
  if (useUpdateRegion) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // FALSE leaves the window background unerased. SelectClipRgn works with a copy of the region,
    // so the region can be deleted straight afterwards.
    if (GetUpdateRgn(window, region, FALSE) != NULLREGION) SelectClipRgn(dc, region);
    DeleteObject(region);
  }
  BeginPath(dc);
  MoveToEx(dc, clip.left, clip.top, nullptr);
  LineTo(dc, clip.right, clip.top);
  LineTo(dc, clip.right, clip.bottom);
  LineTo(dc, clip.left, clip.bottom);
  LineTo(dc, clip.left, clip.top);
  EndPath(dc);
  // RGN_AND cuts the rectangle with the clip already in place. The update region must therefore be
  // selected first, or it would replace the rectangle.
  SelectClipPath(dc, RGN_AND);
}

void EraseOutside(QsaRect rect, QsaRect fitted) {
  // QsaRect lists top, left, bottom, right. The first two strips span the full width and the side
  // strips only the fitted height, so they do not overlap. With 0..100 and a picture at 25..75
  // down the full width, the side strips are empty and skipped.
  QsaRect strips[4] = {{rect.top, rect.left, fitted.top, rect.right},
                       {fitted.bottom, rect.left, rect.bottom, rect.right},
                       {fitted.top, rect.left, fitted.bottom, fitted.left},
                       {fitted.top, fitted.right, fitted.bottom, rect.right}};
  for (const QsaRect& strip : strips)
    if (!QsaIsEmptyRect(&strip)) QsaEraseRect(&strip);
}

const QsaPictureServices kPictureServices{QsaLoadBitmap, QsaDrawBitmapAt, QsaDrawBitmapInWindow};

// The source's colours into the RGB pixmap: through the transform when
// given, and when the transform ends in another space (a profile's Lab
// with no screen profile to go on to) from there through the colour
// library's own conversion.
QsaStatus ConvertToRgb(const QsaPixmap* source, const void* transform, QsaPixmap* rgb) {
  if (!transform) return QsaConvertPixmapColors(source, rgb, nullptr, nullptr);
  if (QsaPixmapTransformOutputSpace(transform) == kQsaSigRGB)
    return QsaConvertPixmapInto(source, rgb, transform, nullptr, nullptr, nullptr);
  // The transform's result lives in a pixmap of its own, which is freed here whether or not the
  // second conversion succeeds.
  QsaPixmap* between = nullptr;
  QsaStatus status = QsaConvertPixmap(source, &between, transform, nullptr, nullptr, nullptr);
  if (status == kQsaOk) status = QsaConvertPixmapColors(between, rgb, nullptr, nullptr);
  QsaDisposePixmap(between);
  return status;
}

}  // namespace

void QsaInstallPictureServices() { QsaSetPictureServices(&kPictureServices); }

HBITMAP QsaPixmapToDib(QsaPixmap* pixmap, HWND window) {
  std::vector<uint8_t> rows;
  if (QsaPixmapToDibRows(pixmap, &rows) != kQsaOk) return nullptr;
  HDC dc = GetDC(window);
  if (!dc) return nullptr;
  BITMAPINFOHEADER header = TopDownHeader(pixmap->width, pixmap->height);
  // CBM_INIT copies the rows into the new bitmap, so the vector may end with this function. The
  // header alone can pass as a BITMAPINFO because 24-bit BI_RGB pixels need no colour table.
  HBITMAP bitmap = CreateDIBitmap(dc, &header, CBM_INIT, rows.data(), reinterpret_cast<BITMAPINFO*>(&header),
                                  DIB_RGB_COLORS);
  ReleaseDC(window, dc);
  return bitmap;
}

HBITMAP QsaCreateBitmapFromPixmap(QsaPixmap* pixmap, HWND window) {
  // The check stands before both ways, since the pixel loop would otherwise take the first three
  // channels of another space for red, green and blue. The pixmap must not be null here;
  // QsaPixmapToBitmap tests that for its callers.
  if (QsaGetPixmapColorSpace(pixmap) != kQsaSigRGB) return nullptr;
  HBITMAP bitmap = QsaPixmapToDib(pixmap, window);
  return bitmap ? bitmap : PixelByPixel(pixmap, window);
}

QsaStatus QsaPixmapToBitmap(QsaPixmap* pixmap, HWND window, HBITMAP* out) {
  HBITMAP bitmap = pixmap ? QsaCreateBitmapFromPixmap(pixmap, window) : nullptr;
  if (out) *out = bitmap;
  return kQsaOk;
}

QsaStatus QsaPixmapToDisplayBitmap(QsaPixmap* pixmap, const void* transform, HWND window, HBITMAP* out) {
  if (!pixmap) return kQsaBadArgument;
  QsaStatus status = kQsaOk;
  // A transform built for 8-bit samples gets an 8-bit copy of a 16-bit pixmap.
  QsaPixmap* reduced = nullptr;
  if (transform && QsaPixmapTransformSampleBytes(transform) == 1 && QsaBytesPerSample(pixmap->bitsPerChannel) == 2) {
    // The copy starts at the full 16 bits and is then reduced in place, which leaves the caller's
    // pixmap untouched. In the test, samples of 0xA011, 0xB022 and 0xC033 end up as 0xA0B0C0.
    status = QsaAllocPixmap(&reduced, pixmap->height, pixmap->width, pixmap->extraChannels, pixmap->colorSpace,
                            pixmap->bitsPerChannel);
    if (status == kQsaOk) status = QsaCopyPixmapData(pixmap, reduced);
    if (status == kQsaOk) status = QsaReducePixmapTo8Bit(reduced);
  }
  QsaPixmap* source = reduced ? reduced : pixmap;
  QsaPixmap* rgb = nullptr;
  if (status == kQsaOk)
    status = QsaAllocPixmap(&rgb, source->height, source->width, source->extraChannels, kQsaSigRGB,
                            source->bitsPerChannel);
  if (status == kQsaOk) status = ConvertToRgb(source, transform, rgb);
  // This call reports success even for a null bitmap, so callers have to test the handle as well
  // as the status. After an earlier failure out is not written.
  if (status == kQsaOk) status = QsaPixmapToBitmap(rgb, window, out);
  QsaDisposePixmap(rgb);
  QsaDisposePixmap(reduced);
  return status;
}

QsaStatus QsaPixmapFromBitmap(HBITMAP bitmap, QsaPixmap** out) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  // With no buffer and a bit count of 0, GetDIBits only fills in the header, which supplies the
  // size for the pixmap.
  if (!dc || !GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) {
    if (dc) ReleaseDC(desktop, dc);
    return kQsaOleFailed;
  }
  int32_t width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
  QsaPixmap* pixmap = nullptr;
  QsaStatus status = QsaAllocPixmap(&pixmap, height, width, 0, kQsaSigRGB, 8);
  std::vector<uint8_t> line;
  if (status == kQsaOk) line.resize(size_t(QsaDibRowBytes(width)) + 4);
  if (status == kQsaOk) {
    BITMAPINFOHEADER header = TopDownHeader(width, height);
    header.biHeight = height;  // lines come bottom-up
    // The lock ends with this block, before the pixmap is handed over or disposed of.
    QsaPixmapDataLock lock(pixmap);
    for (int32_t y = 0; y < height; ++y) {
      if (GetDIBits(dc, bitmap, y, 1, line.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) != 1) {
        status = kQsaAnsweredNo;
        break;
      }
      QsaStoreDibLine(lock.get(), width, height, y, line.data());
    }
  }
  ReleaseDC(desktop, dc);
  // The pixmap passes to the caller only on success; without an out pointer it is freed although
  // the status stays good.
  if (status == kQsaOk && out) {
    *out = pixmap;
  } else {
    QsaDisposePixmap(pixmap);
  }
  return status;
}

QsaStatus QsaDrawBitmapInWindow(HBITMAP bitmap, HWND window, QsaRect destination, QsaRect clip, QsaRect source,
                                bool useUpdateRegion) {
  HDC dc = GetDC(window);
  if (!dc) return QsaLastErrorStatus(false);
  ClipForWindow(dc, window, clip, useUpdateRegion);
  QsaStatus status = Blit(dc, bitmap, source, destination);
  ReleaseDC(window, dc);
  return status;
}

QsaStatus QsaDrawBitmapInRect(HBITMAP bitmap, HWND window, QsaRect destination) {
  QsaRect bounds{};
  QsaGetBitmapBounds(&bounds, bitmap);
  // The destination serves as its own clip, and the whole bitmap is the source.
  return QsaDrawBitmapInWindow(bitmap, window, destination, destination, bounds, false);
}

QsaStatus QsaStretchBitmap(HDC dc, HBITMAP bitmap, QsaRect source, QsaRect destination, HWND window) {
  if (dc) return Blit(dc, bitmap, source, destination);
  // An explicit DC wins over the window. Only a DC fetched here is released here; the caller's and
  // the drawing port's are left alone.
  if (!window) return Blit(QsaGetDrawingDC(), bitmap, source, destination);
  HDC windowDc = GetDC(window);
  QsaStatus status = Blit(windowDc, bitmap, source, destination);
  ReleaseDC(window, windowDc);
  return status;
}

QsaStatus QsaDrawBitmap(HBITMAP bitmap, QsaRect source, QsaRect destination, HWND window) {
  return QsaStretchBitmap(nullptr, bitmap, source, destination, window);
}

QsaStatus QsaDrawBitmapAt(HBITMAP bitmap, QsaRect destination) {
  QsaRect bounds{};
  QsaGetBitmapBounds(&bounds, bitmap);
  return QsaStretchBitmap(QsaGetDrawingDC(), bitmap, bounds, destination, nullptr);
}

void QsaGetBitmapSize(HBITMAP bitmap, int* width, int* height) {
  // Zeroed beforehand, so a handle GetObjectA cannot read gives a size of 0 by 0.
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  if (width) *width = info.bmWidth;
  if (height) *height = info.bmHeight;
}

void QsaGetBitmapBounds(QsaRect* out, HBITMAP bitmap) {
  int width = 0, height = 0;
  QsaGetBitmapSize(bitmap, &width, &height);
  QsaSetRect(out, 0, 0, int16_t(width), int16_t(height));
}

void QsaDeleteGdiObject(HGDIOBJ object) { DeleteObject(object); }

QsaStatus QsaLoadBitmap(int32_t number, const char* name, HWND window, HBITMAP* out, HMODULE module) {
  // Declared outside the block because name may point into it until the end; 16 bytes hold the
  // longest 32-bit number with its sign.
  char numberText[16];
  if (number != 0) {
    std::snprintf(numberText, sizeof numberText, "%d", number);
    name = numberText;
  }
  HBITMAP bitmap = nullptr;
  QsaPixmap* pixmap = nullptr;
  // Once a data file has been read, the resource is no longer tried, even if making the bitmap
  // fails.
  if (name && QsaReadDataFilePixmap(name, &pixmap) == kQsaOk) {
    bitmap = QsaCreateBitmapFromPixmap(pixmap, window);
    QsaDisposePixmap(pixmap);
  } else {
    HMODULE from = module ? module : GetModuleHandleA(nullptr);
    // The resource is looked up by its integer id: number 7 reads data file "7" but resource id 7,
    // not a resource with the text name "7".
    bitmap = LoadBitmapA(from, number != 0 ? MAKEINTRESOURCEA(number) : name);
  }
  if (out) *out = bitmap;
  return bitmap ? kQsaOk : kQsaAnsweredNo;
}

QsaStatus QsaLoadPixmap(const char* name, QsaPixmap** out) {
  HMODULE module = QsaFindResourceModule(RT_BITMAP, name);
  HBITMAP bitmap = LoadBitmapA(module ? module : GetModuleHandleA(nullptr), name);
  if (bitmap) {
    // The pixmap is a copy, so the loaded bitmap can go at once. If the conversion fails, the data
    // file gets its turn below.
    QsaStatus status = QsaPixmapFromBitmap(bitmap, out);
    DeleteObject(bitmap);
    if (status == kQsaOk) return status;
  }
  return QsaReadDataFilePixmap(name, out);
}

QsaStatus QsaReadDataFilePixmap(const char* name, QsaPixmap** out) {
  char path[kQsaPathSize];
  QsaStatus status = QsaFindDataFile(0, kQsaDataKindRawAlternate, 0, name, path);
  return status == kQsaOk ? QsaReadPixmapFile(path, out, nullptr, nullptr) : status;
}

QsaStatus QsaChartBitmap(const QsaMeasData* set, HWND window, HBITMAP* out, const int32_t* page, QsaChartTurn turn) {
  QsaPixmap* picture = nullptr;
  QsaStatus status = QsaChartPixmap(set, kQsaSigRGB, &picture, page, turn);
  if (status == kQsaOk) status = QsaPixmapToDisplayBitmap(picture, nullptr, window, out);
  QsaDisposePixmap(picture);
  return status;
}

QsaStatus QsaDrawChart(const QsaMeasData* set, HWND window, QsaRect rect, const int32_t* page, QsaChartTurn turn) {
  if (!set) {
    QsaEraseRect(&rect);
    return kQsaOk;
  }
  int32_t rows = 0, columns = 0;
  // A null page is passed on as -1. The grid must describe the same page as the bitmap made below,
  // or the picture would be stretched out of proportion.
  QsaChartPictureGrid(set, page ? *page : -1, &rows, &columns);
  // A turned chart lies on its side: 10 rows by 20 columns are fitted as 20 by 10, which in 100 x
  // 100 gives a band 50 wide.
  if (turn != kQsaChartAsLaidOut) std::swap(rows, columns);
  QsaRect fitted = QsaFitChartRect(rect, rows, columns);
  EraseOutside(rect, fitted);
  HBITMAP bitmap = nullptr;
  QsaChartBitmap(set, window, &bitmap, page, turn);
  QsaSetArrowCursor();
  // The handle decides, not the status of QsaChartBitmap. Without a bitmap the surroundings are
  // already erased but the fitted part is left as it was, and the return value does not show it.
  if (bitmap) {
    QsaDrawBitmapAt(bitmap, fitted);
    DeleteObject(bitmap);
  }
  return window ? kQsaOk : kQsaCancelled;
}
