#pragma once
// The portable halves of the window bitmaps: the 24-bit top-down
// device-independent rows made from an RGB pixmap, and the rectangle
// arithmetic of drawing a bitmap and fitting a chart picture.
#include <cstdint>
#include <vector>

#include "framework/platform/geometry.h"
#include "imaging/formats/pixmap.h"

// Bytes of one 24-bit row of width pixels: blue, green, red per pixel,
// padded to a multiple of 4 bytes.
int32_t QsaDibRowBytes(int32_t width);

// The rows of an 'RGB ' pixmap, top row first, pixels as blue, green, red
// (the high byte of 16-bit samples), each row padded with 0xFF bytes.
// 20003 for a null or non-RGB pixmap or one without data.
QsaStatus QsaPixmapToDibRows(QsaPixmap* pixmap, std::vector<uint8_t>* rows);

// Stores one bottom-up 24-bit line (blue, green, red) into row
// (height - 1 - line) of 8-bit RGB pixels as red, green, blue.
void QsaStoreDibLine(uint8_t* pixels, int32_t width, int32_t height, int32_t line, const uint8_t* bits);

// The source rectangle moved (not cut) to lie inside a bitmap of the
// size: a negative left or top moves it right or down to 0, then a right
// or bottom beyond the bitmap moves it back so that it ends there.
QsaRect QsaMoveSourceIntoBitmap(QsaRect source, int32_t width, int32_t height);

// The part of the rectangle a picture of rows x columns cells fills with
// its aspect kept, centred; the rectangle itself when columns is 0.
QsaRect QsaFitChartRect(QsaRect rect, int32_t rows, int32_t columns);
