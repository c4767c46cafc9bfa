// The corner map and the straightened reading of a chart: a chart drawn
// here through a known perspective onto a noisy scan is read back from
// its four corners patch by patch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "imaging/views/crop_mapping.h"
#include "synthetic_scan.h"

namespace {

// A 640 x 480 scan with a 6 x 4 chart and noise of up to 3 code values.
constexpr SyntheticChart kChart{{400, 50, 100, 30, 320, 60, 0.2, -0.1, 1}, 6, 4};
constexpr int kColumns = kChart.columns, kRows = kChart.rows;

}  // namespace

TEST(CropMapping, AChartDrawnInPerspectiveIsReadBackFromItsCorners) {
  auto scan = DrawSyntheticScan(kChart, 640, 480, 3);
  int32_t corners[8];
  SyntheticScanCorners(kChart, corners);
  QsaMeasData* set = QsaMeasDataNew(kQsaSigLab, kColumns * kRows, kRows);
  ASSERT_EQ(QsaAverageCroppedChart(scan.get(), set, corners), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetColorSpace(set), kQsaSigRGB);
  const uint8_t zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
  double unitLow[kQsaColorValues], unitHigh[kQsaColorValues];
  QsaColorFromBytes(kQsaSigRGB, zero, unitLow);
  QsaColorFromBytes(kQsaSigRGB, one, unitHigh);
  double codeValue = unitHigh[0] - unitLow[0];
  for (int i = 0; i < kColumns * kRows; ++i) {
    QsaChartPosition position{};
    QsaChartPatchPosition(kColumns * kRows, kRows, i, &position);
    uint8_t drawn[3];
    SyntheticPatchBytes(position.x, position.y, drawn);
    double expected[kQsaColorValues], got[kQsaColorValues];
    QsaColorFromBytes(kQsaSigRGB, drawn, expected);
    ASSERT_EQ(QsaMeasDataGetPatch(set, i, got), kQsaOk);
    for (int c = 0; c < 3; ++c)
      EXPECT_LE(std::fabs(got[c] - expected[c]), codeValue) << "patch " << i << " channel " << c;
  }
  QsaMeasDataFree(set);
}

TEST(CropMapping, TheUnitSquareGoesOntoTheCornersProjectively) {
  CropMapping mapping;
  const double p[4][2] = {{0.1, 0.2}, {0.9, 0.1}, {0.8, 0.95}, {0.15, 0.7}};
  for (int i = 0; i < 4; ++i) mapping.p[i][0] = p[i][0], mapping.p[i][1] = p[i][1];
  ASSERT_EQ(mapping.Compute(), kQsaOk);
  const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    double u = square[i][0], v = square[i][1];
    mapping.Apply(&u, &v);
    EXPECT_NEAR(u, p[i][0], 1e-12);
    EXPECT_NEAR(v, p[i][1], 1e-12);
  }
  // Straight lines stay straight: the middle of the unit square lies on
  // both diagonals of the quadrilateral.
  double u = 0.5, v = 0.5;
  mapping.Apply(&u, &v);
  auto side = [&](int a, int b) {
    return (p[b][0] - p[a][0]) * (v - p[a][1]) - (p[b][1] - p[a][1]) * (u - p[a][0]);
  };
  EXPECT_NEAR(side(0, 2), 0, 1e-12);
  EXPECT_NEAR(side(1, 3), 0, 1e-12);

  CropMapping collinear;
  const double line[4][2] = {{0, 0}, {0.5, 0.5}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) collinear.p[i][0] = line[i][0], collinear.p[i][1] = line[i][1];
  EXPECT_EQ(collinear.Compute(), kQsaSingularMatrix);
}

TEST(CropMapping, CornersOnTheImageCornersFlipTheGridUpright) {
  // A 10 x 8 image whose pixel (x, y) has red 10 x and green 10 y.
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&pixmap, 8, 10, 0, kQsaSigRGB, 8), kQsaOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const uint8_t rgb[3] = {uint8_t(10 * x), uint8_t(10 * y), 0};
      QsaSetPixel(pixmap, y, x, rgb);
    }
  THandlePict image;
  image.SetPixmap(pixmap);
  const int32_t corners[8] = {0, 7, 9, 7, 9, 0, 0, 0};
  CropMapping mapping;
  TMappedColorObject mapped(&image, corners, &mapping, 500, 500);
  ASSERT_EQ(mapped.SetupMapping(), kQsaOk);
  EXPECT_EQ(mapped.GetColorCount(), 250000);
  EXPECT_EQ(mapped.GetColorSpace(), kQsaSigRGB);
  const int32_t grid[][2] = {{0, 0}, {250, 100}, {499, 250}, {120, 499}};
  for (const auto& g : grid) {
    int32_t x = g[0], y = g[1];
    mapped.MapPosition(&x, &y);
    EXPECT_EQ(x, 10 * g[0] / 500);
    EXPECT_EQ(y, 8 * (g[1] + 1) / 500);
    double values[kQsaColorValues], expected[kQsaColorValues];
    ASSERT_EQ(mapped.GetColor(g[1] * 500 + g[0], values), kQsaOk);
    const uint8_t rgb[3] = {uint8_t(10 * x), uint8_t(10 * std::min(y, 7)), 0};
    QsaColorFromBytes(kQsaSigRGB, rgb, expected);
    EXPECT_NEAR(values[1], expected[1], 1e-9) << "grid row " << g[1];  // row 8 reads as the last row
  }

  const int32_t collinear[8] = {0, 0, 4, 4, 9, 9, 0, 7};
  QsaMeasData* set = QsaMeasDataNew(kQsaSigRGB, 6, 2);
  EXPECT_EQ(QsaAverageCroppedChart(&image, set, collinear), kQsaSingularMatrix);
  EXPECT_EQ(QsaAverageCroppedChart(&image, set, nullptr), kQsaBadArgument);
  QsaMeasDataFree(set);
}
