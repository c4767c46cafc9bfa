#pragma once
// The printer-independent parts of printing test charts: which printers
// the wizard lists, the colour space a PostScript printer description
// declares, where a chart image lands on the page, the pixels of its
// print bitmap, and the chunks in which a file goes to the printer
// unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/status.h"

struct QsaPixmap;

// Fax printers are not offered: their printer or port name contains
// "FAX" in any letter case.
bool QsaIsFaxPrinter(const char* name, const char* port);

// The colour space a printer description file declares on its
// "*DefaultColorSpace" line: 1 CMYK, 2 CMY, 3 RGB, 0 anything else, no
// such line, or a file that cannot be read.
enum : int32_t { kQsaPpdOther = 0, kQsaPpdCmyk = 1, kQsaPpdCmy = 2, kQsaPpdRgb = 3 };
int32_t QsaProbePpdColorSpace(const char* path);

// A chart image of width x height pixels at resolution pixels per inch on
// a page of pageWidth x pageHeight device pixels at dpiX x dpiY: its
// physical size, turned when only that way it fits, centred on the page.
struct QsaChartPlacement {
  bool turned;
  int32_t width, height;  // on the page
  int32_t left, top;
};
QsaChartPlacement QsaPlaceChartImage(int32_t width, int32_t height, int32_t resolution, int32_t dpiX, int32_t dpiY,
                                     int32_t pageWidth, int32_t pageHeight);

// The pixels of an 'RGB ' pixmap laid out as a 24-bit device-independent
// bitmap's (DIB's) rows, turned a quarter when asked (source row
// height - 1 - j, column i becomes row i, column j): blue, green, red per
// pixel, rows top first, each row padded with zero bytes to a multiple of
// 4 bytes (rowBytes), so that a DIB header of width x height (negative
// height: top first) describes them.
// 20003 for a null pixmap or one of another colour space, 21002 when
// memory runs out.
struct QsaPrintBitmapBits {
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  std::vector<uint8_t> bytes;
};
QsaStatus QsaMakePrintBitmapBits(QsaPixmap* pixmap, bool rotate, QsaPrintBitmapBits* out);

// A file goes to the printer in chunks of at most 65535 bytes, each after
// a 16-bit byte count in the two bytes before it; a size that is a
// multiple of 65535 (an empty file too) ends with a chunk of 0 bytes.
// block holds 2 spare bytes and then size bytes of data; send gets the
// count and its chunk (count bytes of data after the count) and answers
// whether it went out.  21001 when a chunk did not.
using QsaPassThroughSend = bool (*)(void* context, const uint8_t* countAndChunk, uint16_t count);
constexpr size_t kQsaPassThroughChunk = 65535;
QsaStatus QsaSendPassThrough(uint8_t* block, size_t size, QsaPassThroughSend send, void* context);
