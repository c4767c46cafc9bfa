#pragma once
// The process-wide drawing port: the window being drawn into with its
// device context, colours, brush, pen, pen style and raster mode, and the
// drawing calls of dialogs, controls and image views on top of GDI.  The
// port belongs to the user-interface thread.
#include <windows.h>

#include <cstdint>

#include "framework/platform/geometry.h"

// Raster modes of QsaSetRasterMode and pen styles of QsaSetPenStyle.
enum : int { kQsaRasterCopy = 1, kQsaRasterXor = 2 };
enum : int { kQsaPenSolid = 1, kQsaPenDashed = 2, kQsaPenDotted = 3 };
// Font kinds of QsaDrawText and QsaMeasureText; other kinds use the
// window's own font.
enum : int {
  kQsaFontSystem = 0,
  kQsaFontFixed = 1,
  kQsaFontDialog = 4,
  kQsaFontTextStyle = 5,
};
// Clip modes of QsaClipToRect.
enum : int { kQsaClipIntersect = 0, kQsaClipExclude = 1, kQsaClipReplace = 2 };

// Attaches the port to a window (null detaches it); attaching resets the
// foreground to black and the background to white.
void QsaSetDrawingWindow(HWND window);
HDC QsaGetDrawingDC();
void QsaSetForeColor(const QsaRGB* color);
void QsaGetForeColor(QsaRGB* color);
// Both do nothing while no window is attached.
void QsaSetBackColor(const QsaRGB* color);
void QsaGetBackColor(QsaRGB* color);
void QsaSetRasterMode(int mode);
void QsaSetPenStyle(int style);
// Copies the style into the port; null disables the custom style.
void QsaSetTextStyle(const QsaTextStyle* style);
void QsaGetTextStyle(QsaTextStyle* style);
// The character height of a text style's font: -(points x 96 / 72).
int QsaTextStyleFontHeight(int16_t pointSize);

// Drawing calls: nothing while no device context is attached.
void QsaMoveTo(QsaPoint point);
void QsaLineTo(QsaPoint point);
void QsaDrawLine(QsaPoint from, QsaPoint to);
void QsaFrameRect(const QsaRect* rect);
void QsaFrameOval(const QsaRect* rect);
void QsaPaintOval(const QsaRect* rect);
void QsaPaintRect(const QsaRect* rect);
void QsaEraseRect(const QsaRect* rect);
// Background mode 0 keeps the context's mode, 1 opaque, others transparent.
void QsaDrawText(QsaPoint point, const char* text, int ignored, int backgroundMode, int fontKind,
                 int ignoredToo);
void QsaMeasureText(QsaRect* rect, const char* text, int ignored, int fontKind);
void QsaClipToRect(QsaPoint topLeft, QsaPoint bottomRight, int mode);
HRGN QsaSaveClipRegion();
// Makes the region the clip region (null: no clipping) and deletes it.
void QsaRestoreClipRegion(HRGN region);

HWND QsaWindowFromPoint(QsaPoint point);
