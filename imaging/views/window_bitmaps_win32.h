#pragma once
// Pixmaps as Windows device bitmaps and back, bitmaps drawn stretched into
// rectangles of windows or of the drawing port, pictures loaded by
// resource name or number, and measurement data sets drawn as chart
// pictures.  Bitmaps belong to the caller, who deletes them with
// QsaDeleteGdiObject.  Windows tree only.
#include <windows.h>

#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/platform/geometry.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/chart_picture.h"

// Hands the picture loading and drawing below to the framework's dialogs
// for their background pictures; programs call it at start-up.
void QsaInstallPictureServices();

// Pixmap to bitmap.
HBITMAP QsaPixmapToDib(QsaPixmap* pixmap, HWND window);
HBITMAP QsaCreateBitmapFromPixmap(QsaPixmap* pixmap, HWND window);
// Always 0; the caller tests the handle.
QsaStatus QsaPixmapToBitmap(QsaPixmap* pixmap, HWND window, HBITMAP* out);
// Any pixmap through an RGB copy (through the transform when given; a
// transform that ends in another space, such as Lab, is followed by the
// colour library's own conversion to RGB).
QsaStatus QsaPixmapToDisplayBitmap(QsaPixmap* pixmap, const void* transform, HWND window, HBITMAP* out);
// A new 8-bit RGB pixmap of the bitmap; 21201 when its format cannot be
// queried, 20001 when a line cannot be read.
QsaStatus QsaPixmapFromBitmap(HBITMAP bitmap, QsaPixmap** out);

// Drawing: 0, or the system error of StretchBlt.
QsaStatus QsaDrawBitmapInWindow(HBITMAP bitmap, HWND window, QsaRect destination, QsaRect clip, QsaRect source,
                                bool useUpdateRegion);
QsaStatus QsaDrawBitmapInRect(HBITMAP bitmap, HWND window, QsaRect destination);
// Onto the DC when given, else the window's, else the drawing port's.
QsaStatus QsaStretchBitmap(HDC dc, HBITMAP bitmap, QsaRect source, QsaRect destination, HWND window);
QsaStatus QsaDrawBitmap(HBITMAP bitmap, QsaRect source, QsaRect destination, HWND window);
QsaStatus QsaDrawBitmapAt(HBITMAP bitmap, QsaRect destination);
void QsaGetBitmapSize(HBITMAP bitmap, int* width, int* height);
void QsaGetBitmapBounds(QsaRect* out, HBITMAP bitmap);
void QsaDeleteGdiObject(HGDIOBJ object);

// Loading by name: a data file (kind 101) of the name first, else the
// bitmap resource; 20001 when neither exists.  A non-zero number names
// the picture by its decimal text.
QsaStatus QsaLoadBitmap(int32_t number, const char* name, HWND window, HBITMAP* out, HMODULE module);
// The bitmap resource of the name first (resource modules, then the
// program), else the data file.
QsaStatus QsaLoadPixmap(const char* name, QsaPixmap** out);
QsaStatus QsaReadDataFilePixmap(const char* name, QsaPixmap** out);

// Chart pictures (chart_picture.h).
QsaStatus QsaChartBitmap(const QsaMeasData* set, HWND window, HBITMAP* out, const int32_t* page, QsaChartTurn turn);
// The picture fitted and centred in the rectangle as it lies, the rest
// erased; 20002 without a window (drawn through the screen all the same),
// else 0.
QsaStatus QsaDrawChart(const QsaMeasData* set, HWND window, QsaRect rect, const int32_t* page, QsaChartTurn turn);
