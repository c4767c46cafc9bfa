// The simplex path within a cell: its corners and weights against values
// worked out by hand, inputs with equal fractions taken in their own order,
// and a linear function reproduced exactly everywhere in the cell.
#include <gtest/gtest.h>

#include <vector>

#include "cmm/world/simplex_path.h"

namespace {

struct Corner {
  long offset;
  double weight;
};

// Steps of 100, 10 and 1, so that an offset reads as the corner's digits.
std::vector<Corner> Walk(const double* f) {
  const long step[3] = {100, 10, 1};
  std::vector<Corner> corners;
  QsaWalkSimplex(f, step, [&](long offset, double weight) { corners.push_back({offset, weight}); });
  return corners;
}

struct PathCase {
  const char* what;
  double f[3];
  Corner corners[4];
};

const PathCase kPaths[] = {
    {"falling order 1, 2, 0", {0.2, 0.7, 0.5}, {{0, 0.3}, {10, 0.2}, {11, 0.3}, {111, 0.2}}},
    {"equal first two in their order", {0.5, 0.5, 0.25}, {{0, 0.5}, {100, 0}, {110, 0.25}, {111, 0.25}}},
    {"equal last two in their order", {0.25, 0.5, 0.5}, {{0, 0.5}, {10, 0}, {11, 0.25}, {111, 0.25}}},
    {"low corner", {0, 0, 0}, {{0, 1}, {100, 0}, {110, 0}, {111, 0}}},
    {"high corner", {1, 1, 1}, {{0, 0}, {100, 0}, {110, 0}, {111, 1}}},
};

}  // namespace

TEST(SimplexPath, CornersAndWeightsWorkedOutByHand) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.what);
    const std::vector<Corner> got = Walk(c.f);
    ASSERT_EQ(got.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(got[k].offset, c.corners[k].offset) << "corner " << k;
      EXPECT_NEAR(got[k].weight, c.corners[k].weight, 1e-15) << "corner " << k;
    }
  }
}

// Any point of the cell: the weighted corners give back the point itself
// (the corner's digits are its position), so a linear table is read exactly.
TEST(SimplexPath, ReproducesTheCellPosition) {
  const double points[][3] = {{0.1, 0.9, 0.4}, {0.9, 0.1, 0.6}, {0.33, 0.33, 0.8}, {0.6, 0.2, 0.2}, {0, 1, 0.5}};
  for (const auto& f : points) {
    double position[3] = {}, total = 0;
    for (const Corner& c : Walk(f)) {
      position[0] += c.weight * double(c.offset / 100);
      position[1] += c.weight * double(c.offset / 10 % 10);
      position[2] += c.weight * double(c.offset % 10);
      total += c.weight;
    }
    EXPECT_NEAR(total, 1, 1e-15);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(position[d], f[d], 1e-15) << "input " << d;
  }
}
