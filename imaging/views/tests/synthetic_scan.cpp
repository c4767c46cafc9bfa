/*
 * Draws a chart by taking each scan pixel back through the inverted perspective, so that it finds
 * its patch or stays grey, and gives the chart's corners through the forward matrix. Both start
 * from the same chart, so the corners match the drawing. The noise has a fixed seed, so equal
 * arguments give equal scans.
 */
#include "synthetic_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

void SyntheticPatchBytes(int column, int row, uint8_t* rgb) {
  // Red fits a byte up to column 6 (240) and green up to row 4 (240); beyond that the casts wrap.
  rgb[0] = uint8_t(30 + 35 * column);
  rgb[1] = uint8_t(40 + 50 * row);
  rgb[2] = uint8_t(200 - 20 * column - 7 * row);
}

std::unique_ptr<THandlePict> DrawSyntheticScan(const SyntheticChart& chart, int width, int height, int noise,
                                               const SyntheticPatchPainter& paint) {
  double inverse[9];
  EXPECT_EQ(QsaMatrixInvert(3, chart.perspective, inverse), kQsaOk);
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, kQsaSigRGB, 8), kQsaOk);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double in[3] = {double(x), double(y), 1}, at[3];
      QsaMatrixTimesVector(3, inverse, in, at);
      double s = at[0] / at[2], t = at[1] / at[2];
      uint8_t rgb[3] = {128, 128, 128};
      if (s >= 0 && s < 1 && t >= 0 && t < 1) paint(int(s * chart.columns), int(t * chart.rows), rgb);
      for (uint8_t& c : rgb) {
        // With noise 3 the remainder runs 0..6, which becomes -3..+3.
        seed = seed * 1103515245u + 12345u;
        c = uint8_t(std::clamp(c + int((seed >> 16) % uint32_t(2 * noise + 1)) - noise, 0, 255));
      }
      QsaSetPixel(pixmap, y, x, rgb);
    }
  }
  auto scan = std::make_unique<THandlePict>();
  scan->SetPixmap(pixmap);
  return scan;
}

void SyntheticScanCorners(const SyntheticChart& chart, int32_t* corners) {
  const double unit[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    double in[3] = {unit[i][0], unit[i][1], 1}, out[3];
    QsaMatrixTimesVector(3, chart.perspective, in, out);
    corners[2 * i] = int32_t(std::lround(out[0] / out[2]));
    corners[2 * i + 1] = int32_t(std::lround(out[1] / out[2]));
  }
}
