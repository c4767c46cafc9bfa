// Neighbour smoothing of 16-bit grids and curves.
#include <gtest/gtest.h>

#include <vector>

#include "cmm/link/grid_smoothing.h"

namespace {

TEST(SmoothLutGrid, InteriorNodesMoveTowardsTheirNeighboursByTheirWeight) {
  // 3 x 3 grid, one channel: the centre 900, everything else 100.
  struct Row {
    double weight;
    uint16_t centre;
  };
  for (const Row& row : {Row{1.0, 100}, Row{0.5, 500}, Row{0.0, 900}}) {
    std::vector<uint16_t> grid(9, 100);
    grid[4] = 900;
    std::vector<double> weights(9, 1.0);
    weights[4] = row.weight;
    const double limit = 65535;
    QsaLutSmoothSet set{grid.data(), weights.data(), 2, 1, 3, &limit};
    ASSERT_EQ(QsaICCSmoothLutGrid(&set, 1), 0);
    EXPECT_EQ(grid[4], row.centre);
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(grid[i], 100);  // border nodes have no inner dimension
  }
}

TEST(SmoothLutGrid, TwoPointGridsAndLimits) {
  std::vector<uint16_t> grid = {5, 60000, 7, 9};
  std::vector<double> weights(4, 1.0);
  const double limit = 65535;
  QsaLutSmoothSet set{grid.data(), weights.data(), 2, 1, 2, &limit};
  ASSERT_EQ(QsaICCSmoothLutGrid(&set, 28), 0);
  EXPECT_EQ(grid, (std::vector<uint16_t>{5, 60000, 7, 9}));
  // A limit caps the moved value; later nodes of a pass see earlier results.
  std::vector<uint16_t> line = {0, 0, 4000, 0, 0};
  std::vector<double> ones(5, 1.0);
  const double low = 1500;
  QsaLutSmoothSet curve{line.data(), ones.data(), 1, 1, 5, &low};
  ASSERT_EQ(QsaICCSmoothLutGrid(&curve, 1), 0);
  EXPECT_EQ(line[1], 1500);  // (0 + 4000) / 2 capped
  EXPECT_EQ(line[2], 750);   // (1500 + 0) / 2
  EXPECT_EQ(line[3], 375);
  QsaLutSmoothSet bad{nullptr, ones.data(), 1, 1, 5, &low};
  EXPECT_EQ(QsaICCSmoothLutGrid(&bad, 1), kQsaBadArgument);
}

TEST(SmoothCurve16, EndsAndMiddlePeakStayFixed) {
  std::vector<uint16_t> curve = {1000, 0, 0, 0, 0, 9000, 0, 0, 0, 500, 800};
  ASSERT_EQ(QsaICCSmoothCurve16(curve.data(), int16_t(curve.size()), 1), 0);
  EXPECT_EQ(curve[0], 1000);
  EXPECT_EQ(curve[5], 9000);  // the largest value of the middle window
  EXPECT_EQ(curve[9], 500);
  EXPECT_EQ(curve[10], 800);
  EXPECT_EQ(curve[1], 500);   // (1000 + 0) / 2
  // With a middle window of zeros only the three fixed points stay.
  std::vector<uint16_t> zeros = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000};
  ASSERT_EQ(QsaICCSmoothCurve16(zeros.data(), int16_t(zeros.size()), 1), 0);
  EXPECT_EQ(zeros[9], 0);
  EXPECT_EQ(zeros[10], 1000);
}

}  // namespace
