/*
 * Helpers for printing a chart. They recognise fax printers, read the colour space a printer
 * description file declares, place the chart on the page, turn a pixmap into bitmap rows for the
 * printer and send a raw data block in chunks. They share no state, but a placement's rotated flag
 * and the rotate argument of the bitmap function both stand for a quarter turn.
 */
#include "imaging/views/chart_printing.h"

#include <cstring>
#include <new>

#include "framework/platform/file_system.h"
#include "framework/platform/kesa_string.h"
#include "framework/platform/special_file.h"
#include "imaging/formats/pixmap.h"

using KesaString::Utilities::String;

namespace {

// Upper and lower case count the same, so "Telefax" matches; a null text does not.
bool ContainsFax(const char* text) {
  return text && String(text).ToUpper().Find(String("FAX"), 0) >= 0;
}

// The value of the first "*DefaultColorSpace" line with a colon; empty when none.
String DefaultColorSpace(const char* path) {
  SpecialQsaFile file;
  file.Init(path);
  if (file.Open(kQsaStreamRead) != kQsaOk) return String();
  char line[1000];
  uint32_t length = 0;
  String value;
  // A line too long for the buffer does not stop the search; another status, such as the end of
  // the file, does.
  for (QsaStatus status = kQsaOk; status == kQsaOk || status == kQsaLongerThanBuffer;) {
    status = file.ReadLine(line, sizeof line, &length);
    if (status != kQsaOk && status != kQsaLongerThanBuffer) break;
    const String text(line);
    if (std::strstr(line, "*DefaultColorSpace") && text.CountFields(':') >= 2) {
      value = text.GetField(1, ':');
      break;
    }
  }
  file.Close();
  return value;
}

}  // namespace

bool QsaIsFaxPrinter(const char* name, const char* port) {
  return ContainsFax(name) || ContainsFax(port);
}

int32_t QsaProbePpdColorSpace(const char* path) {
  if (!path || !QsaFileExists(path)) return kQsaPpdOther;
  const String value = DefaultColorSpace(path).ToUpper();
  // CMYK has to be tested before CMY, which is part of its name.
  if (value.Find(String("CMYK"), 0) >= 0) return kQsaPpdCmyk;
  if (value.Find(String("RGB"), 0) >= 0) return kQsaPpdRgb;
  if (value.Find(String("CMY"), 0) >= 0) return kQsaPpdCmy;
  return kQsaPpdOther;
}

QsaChartPlacement QsaPlaceChartImage(int32_t width, int32_t height, int32_t resolution, int32_t dpiX, int32_t dpiY,
                                     int32_t pageWidth, int32_t pageHeight) {
  const double r = resolution;
  // The size in printer dots: 300 pixels at a resolution of 300 become 600 dots at 600 dpi. The
  // resolution must not be 0.
  QsaChartPlacement place{false, int32_t(width / r * dpiX), int32_t(height / r * dpiY), 0, 0};
  const bool fits = place.width <= pageWidth && place.height <= pageHeight;
  // The image is turned only if it does not fit upright but would fit sideways. The size is worked
  // out anew because the two axes may differ in dpi.
  if (!fits && place.height < pageWidth && place.width < pageHeight) {
    place = QsaChartPlacement{true, int32_t(height / r * dpiX), int32_t(width / r * dpiY), 0, 0};
  }
  // If neither way fits, the margins become negative and the image hangs over equally on opposite
  // sides.
  place.left = (pageWidth - place.width) / 2;
  place.top = (pageHeight - place.height) / 2;
  return place;
}

QsaStatus QsaMakePrintBitmapBits(QsaPixmap* pixmap, bool rotate, QsaPrintBitmapBits* out) {
  if (!pixmap || !out || QsaGetPixmapColorSpace(pixmap) != kQsaSigRGB) return kQsaBadArgument;
  const int32_t sourceWidth = pixmap->width, sourceHeight = pixmap->height;
  const int32_t width = rotate ? sourceHeight : sourceWidth, height = rotate ? sourceWidth : sourceHeight;
  out->width = width;
  out->height = height;
  // Rows are padded to 4 bytes: 5 pixels need 15 bytes and get 16.
  out->rowBytes = (width * 3 + 3) / 4 * 4;
  try {
    out->bytes.assign(size_t(out->rowBytes) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  // Locked after the allocation, so the early return above has no lock to undo.
  QsaLockPixmap(pixmap);
  // 16-bit samples are stored low byte first: the high byte is printed.
  const int32_t high = QsaBytesPerSample(pixmap->bitsPerChannel) - 1;
  const int32_t step = high + 1;
  std::vector<uint8_t> pixel(size_t(QsaGetPixmapPixelSize(pixmap)) + 2 * 3, 0);
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* row = out->bytes.data() + size_t(i) * size_t(out->rowBytes);
    for (int32_t j = 0; j < width; ++j) {
      // When rotated, output row i is source column i read from the bottom up, a quarter turn
      // clockwise.
      QsaGetPixel(pixmap, rotate ? sourceHeight - 1 - j : i, rotate ? i : j, pixel.data());
      // The output order is blue, green, red. With 16-bit samples the step is 2, and red comes
      // from byte 1 of the pixel.
      for (int c = 0; c < 3; ++c) row[3 * j + 2 - c] = pixel[c * step + high];
    }
  }
  QsaUnlockPixmap(pixmap);
  return kQsaOk;
}

// The block must have 2 bytes in front of its data, size + 2 in all, and it is overwritten while
// sending.
QsaStatus QsaSendPassThrough(uint8_t* block, size_t size, QsaPassThroughSend send, void* context) {
  size_t offset = 0;
  for (;;) {
    const size_t rest = size - offset;
    const uint16_t count = uint16_t(rest < kQsaPassThroughChunk ? rest : kQsaPassThroughChunk);
    // From the second chunk on, these 2 bytes are the end of the chunk before, which has already
    // been sent.
    uint8_t* head = block + offset;  // the 2 bytes before the chunk
    head[0] = uint8_t(count & 0xFF);
    head[1] = uint8_t(count >> 8);
    if (!send(context, head, count)) return kQsaSystemError;
    offset += count;
    // A chunk shorter than full ends the transfer, so data that fills its last chunk exactly is
    // followed by one of length 0.
    if (count < kQsaPassThroughChunk) return kQsaOk;
  }
}
