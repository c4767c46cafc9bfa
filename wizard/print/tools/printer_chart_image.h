#pragma once
// An RGB printer chart as the image the wizard prints at 72 pixels an
// inch: the sheet as the measuring page shows it, strip k (the k-th patch
// of every reference row) the k-th column from the left and the first row
// at the bottom, each patch 22 pixels (7.8 mm) square in the reference's
// device values, on white paper, a frame of black over the grid's edge.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/platform/geometry.h"
#include "imaging/formats/pixmap.h"

namespace printer_references {

constexpr int16_t kImagePatch = 22, kImageFrame = 2, kImageMargin = 16;

// Null without memory.
inline QsaPixmapPtr ChartImage(const QsaMeasData& chart) {
  const int columns = chart.rowLength, rows = (chart.count + columns - 1) / columns;
  const int16_t m = kImageMargin, right = int16_t(m + columns * kImagePatch), bottom = int16_t(m + rows * kImagePatch);
  QsaPixmap* image = nullptr;
  if (QsaAllocPixmap(&image, bottom + m, right + m, 0, kQsaSigRGB, 8) != kQsaOk) return nullptr;
  QsaPixmapPtr owned(image);
  const uint8_t paper[3] = {255, 255, 255}, black[3] = {0, 0, 0};
  QsaFillPixmapRect(image, nullptr, paper);
  for (int i = 0; i < chart.count; ++i) {
    const double* v = chart.values + i * chart.channels;
    const uint8_t colour[3] = {uint8_t(v[0] + 0.5), uint8_t(v[1] + 0.5), uint8_t(v[2] + 0.5)};
    const int16_t top = int16_t(m + (rows - 1 - i / columns) * kImagePatch);
    const int16_t left = int16_t(m + (i % columns) * kImagePatch);
    const QsaRect cell{top, left, int16_t(top + kImagePatch), int16_t(left + kImagePatch)};
    QsaFillPixmapRect(image, &cell, colour);
  }
  const int16_t f = kImageFrame;
  const QsaRect frame[4] = {{m, m, int16_t(m + f), right},
                            {int16_t(bottom - f), m, bottom, right},
                            {m, m, bottom, int16_t(m + f)},
                            {m, int16_t(right - f), bottom, right}};
  for (const QsaRect& side : frame) QsaFillPixmapRect(image, &side, black);
  return owned;
}

}  // namespace printer_references
