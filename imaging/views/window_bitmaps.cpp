/*
 * Plain arithmetic on pixel rows and rectangles, free of window system calls. RGB pixels leave as
 * padded top-down rows of blue, green, red, and lines read from a bitmap go back into unpadded
 * red, green, blue. The rectangle functions change their own copy and return it.
 */
#include "imaging/views/window_bitmaps.h"

#include "imaging/formats/pixmap_lock.h"

int32_t QsaDibRowBytes(int32_t width) {
  // A row already ending on 4 bytes gives a pad of 4, which counts as none: width 4 stays at 12
  // bytes, width 5 goes from 15 to 16.
  int32_t pad = 4 - (3 * width) % 4;
  return 3 * width + (pad == 4 ? 0 : pad);
}

QsaStatus QsaPixmapToDibRows(QsaPixmap* pixmap, std::vector<uint8_t>* rows) {
  if (!pixmap || !rows || QsaGetPixmapColorSpace(pixmap) != kQsaSigRGB) return kQsaBadArgument;
  if (!pixmap->data) return kQsaBadArgument;
  QsaPixmapDataLock lock(pixmap);
  const uint8_t* source = lock.get();
  if (!source) return kQsaBadArgument;
  int32_t rowBytes = QsaDibRowBytes(pixmap->width);
  int32_t pixelSize = QsaGetPixmapPixelSize(pixmap);
  // 16-bit samples are stored low byte first: their high byte is the second.
  int32_t sample = QsaBytesPerSample(pixmap->bitsPerChannel), high = sample - 1;
  rows->assign(size_t(rowBytes) * pixmap->height, 0xFF);
  for (int32_t y = 0; y < pixmap->height; ++y) {
    uint8_t* out = rows->data() + size_t(rowBytes) * y;
    // The source pointer runs on from row to row, so the pixmap's rows must lie without padding;
    // only out restarts at a padded row.
    for (int32_t x = 0; x < pixmap->width; ++x, source += pixelSize, out += 3) {
      out[0] = source[2 * sample + high];
      out[1] = source[sample + high];
      out[2] = source[high];
    }
  }
  return kQsaOk;
}

void QsaStoreDibLine(uint8_t* pixels, int32_t width, int32_t height, int32_t line, const uint8_t* bits) {
  uint8_t* row = pixels + size_t(height - 1 - line) * width * 3;
  for (int32_t x = 0; x < width; ++x) {
    row[3 * x] = bits[3 * x + 2];
    row[3 * x + 1] = bits[3 * x + 1];
    row[3 * x + 2] = bits[3 * x];
  }
}

QsaRect QsaMoveSourceIntoBitmap(QsaRect source, int32_t width, int32_t height) {
  if (source.left < 0) QsaOffsetRect(&source, int16_t(-source.left), 0);
  if (source.top < 0) QsaOffsetRect(&source, 0, int16_t(-source.top));
  // Shifting both edges keeps the size: 50..130 on a width of 100 becomes 20..100.
  if (source.right > width) QsaOffsetRect(&source, int16_t(width - source.right), 0);
  if (source.bottom > height) QsaOffsetRect(&source, 0, int16_t(height - source.bottom));
  return source;
}

QsaRect QsaFitChartRect(QsaRect rect, int32_t rows, int32_t columns) {
  if (columns == 0) return rect;
  double aspect = double(rows) / columns;
  int32_t height = rect.bottom - rect.top, width = rect.right - rect.left;
  int32_t drawnHeight = height, drawnWidth = width;
  // The shorter fit wins: 10 rows by 20 columns in 100 x 100 give aspect 0.5, so height 50 from 25
  // to 75; 20 by 10 give aspect 2, so width 50.
  if (width > 0 && aspect < double(height) / width) {
    drawnHeight = int32_t(aspect * width);
  } else if (aspect > 0) {
    drawnWidth = int32_t(height / aspect);
  }
  QsaRect fitted = rect;
  fitted.top = int16_t(rect.top + (height - drawnHeight) / 2);
  fitted.bottom = int16_t(fitted.top + drawnHeight);
  fitted.left = int16_t(rect.left + (width - drawnWidth) / 2);
  fitted.right = int16_t(fitted.left + drawnWidth);
  return fitted;
}
