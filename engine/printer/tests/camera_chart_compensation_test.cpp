// Illumination correction of a photographed camera chart.
#include "engine/printer/camera_chart_compensation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Rows / 2 is 4, so the grey patches of the default chart lie in rows 3, 4 and 5.
constexpr int kRows = 8, kColumns = 10;

// Light falling off to the right and downwards by up to 40%.
double Light(int row, int column) { return 1 - 0.03 * column - 0.02 * row; }

// White border, the grey rows m - 1, m, m + 1 (Y 60, 30, 10; m = rows / 2)
// in the outer columns, inner patches all Y 40; the camera sees Y times the
// light through a 2.2 curve.
struct CameraChart {
  QsaMeasDataPtr device, reference;
  // The device space is a parameter only so that a chart with an unsuitable space can be built for
  // the rejection test.
  explicit CameraChart(int rows = kRows, int columns = kColumns, icColorSpaceSignature deviceSpace = kQsaSigRGB)
      : device(QsaMeasDataNew(deviceSpace, rows * columns, columns)),
        reference(QsaMeasDataNew(kQsaSigXYZ, rows * columns, columns)) {
    const int middle = rows / 2;
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const bool side = column == 0 || column == columns - 1;
        double y = side || row == 0 || row == rows - 1 ? 90 : 40;
        // Overrides the white of the outer columns, so the border is not white all round.
        if (side && std::abs(row - middle) <= 1) y = row < middle ? 60 : row == middle ? 30 : 10;
        // The factors are the D50 white point, which makes every reference patch neutral.
        const double xyz[10] = {0.9642 * y, y, 0.8249 * y};
        // White in the first corner gives about 243, and in the opposite one, where the light is
        // 0.59, about 191.
        const double v = 255 * std::pow(y / 100 * Light(row, column), 1 / 2.2);
        const double rgb[10] = {v, v, v};
        QsaMeasDataSetPatch(reference.get(), row * columns + column, xyz);
        QsaMeasDataSetPatch(device.get(), row * columns + column, rgb);
      }
  }
  // Spread of the red values over the patches whose reference Y is y.
  double Spread(double y) const {
    // The limits start crossed over, so when no patch matches, the result is -1e9 - 1e9 = -2e9,
    // which the tests use as the sign for "none left".
    double lo = 1e9, hi = -1e9, v[10], ref[10];
    for (int i = 0; i < QsaMeasDataGetCount(device.get()); ++i) {
      QsaMeasDataGetPatch(reference.get(), i, ref);
      if (std::fabs(ref[1] - y) > 1e-9) continue;
      QsaMeasDataGetPatch(device.get(), i, v);
      lo = std::min(lo, v[0]);
      hi = std::max(hi, v[0]);
    }
    return hi - lo;
  }
};

TEST(CameraChartCompensation, FlattensFallOffAndRemovesBorder) {
  CameraChart chart;
  // Makes sure the uncorrected chart is clearly uneven; otherwise the limits after the correction
  // would prove nothing.
  ASSERT_GT(chart.Spread(90), 40);
  ASSERT_GT(chart.Spread(40), 20);
  ASSERT_EQ(QsaCompensateCameraChart(chart.device.get(), chart.reference.get(), false), kQsaOk);
  EXPECT_LT(chart.Spread(90), 2.0);
  EXPECT_LT(chart.Spread(40), 2.0);

  // Runs on the chart already flattened above. The last argument now also removes the border: 8 x
  // 10 patches become 6 x 8 = 48.
  ASSERT_EQ(QsaCompensateCameraChart(chart.device.get(), chart.reference.get(), true), kQsaOk);
  // Both sets must shrink alike, because patches are paired by index.
  for (const QsaMeasData* set : {chart.device.get(), chart.reference.get()}) {
    EXPECT_EQ(QsaMeasDataGetCount(set), (kRows - 2) * (kColumns - 2));
    EXPECT_EQ(QsaMeasDataGetRowLength(set), kColumns - 2);
  }
  EXPECT_LT(chart.Spread(40), 2.0);
  EXPECT_EQ(chart.Spread(90), -2e9);  // no border patch is left
}

// Rows x columns -> the inner patches and row length of both sets.
TEST(CameraChartCompensation, KeepsTheInnerPatches) {
  const struct {
    int rows, columns, count, rowLength;
  } cases[] = {{10, 12, 80, 10}, {7, 10, 40, 8}};
  // An even and an odd number of rows, since the middle row comes from an integer division: 10
  // rows give 5, 7 rows give 3.
  for (const auto& test : cases) {
    CameraChart chart(test.rows, test.columns);
    ASSERT_EQ(QsaCompensateCameraChart(chart.device.get(), chart.reference.get(), true), kQsaOk) << test.rows;
    for (const QsaMeasData* set : {chart.device.get(), chart.reference.get()}) {
      EXPECT_EQ(QsaMeasDataGetCount(set), test.count) << test.rows << " x " << test.columns;
      EXPECT_EQ(QsaMeasDataGetRowLength(set), test.rowLength) << test.rows << " x " << test.columns;
    }
    EXPECT_EQ(chart.Spread(90), -2e9);
  }
}

TEST(CameraChartCompensation, RejectsUnusableCharts) {
  CameraChart cmyk(kRows, kColumns, kQsaSigCMYK);
  EXPECT_EQ(QsaCompensateCameraChart(cmyk.device.get(), cmyk.reference.get(), true), kQsaNoConversion);
  // 90 device patches against 80 in the borrowed reference; the device is RGB here, so the count
  // is what gets refused.
  CameraChart other(kRows + 1, kColumns);
  EXPECT_EQ(QsaCompensateCameraChart(other.device.get(), cmyk.reference.get(), true), kQsaPatchCountsDiffer);

  CameraChart narrow;
  // Two columns are both border and leave no inner patch. The field is written directly, leaving
  // the patch counts as they were.
  for (QsaMeasData* set : {narrow.device.get(), narrow.reference.get()}) set->rowLength = 2;
  EXPECT_EQ(QsaCompensateCameraChart(narrow.device.get(), narrow.reference.get(), true), kQsaBadArgument);
  EXPECT_EQ(QsaCompensateCameraChart(nullptr, narrow.reference.get(), true), kQsaBadArgument);

  CameraChart oneWhiteRow;  // only the first row stays white
  for (int i = kColumns; i < kRows * kColumns; ++i) {
    double ref[10];
    QsaMeasDataGetPatch(oneWhiteRow.reference.get(), i, ref);
    // Exact comparison works because 90 was stored as a whole number.
    if (ref[1] == 90) {
      const double grey[10] = {0.9642 * 70, 70, 0.8249 * 70};
      QsaMeasDataSetPatch(oneWhiteRow.reference.get(), i, grey);
    }
  }
  EXPECT_EQ(QsaCompensateCameraChart(oneWhiteRow.device.get(), oneWhiteRow.reference.get(), true),
            kQsaPatchCountsDiffer);
  // The refusal must come before any patch is removed, so the device set still has all 80.
  EXPECT_EQ(QsaMeasDataGetCount(oneWhiteRow.device.get()), kRows * kColumns);
}

}  // namespace
