// Correction passes over device-link grids built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cmm/link/grid_correction.h"

namespace {

// A grid of g points per input whose outputs come from f(inputs 0..255).
struct LinkGrid {
  QsaLinkBuild b{};
  std::vector<double> values;
  std::vector<uint16_t> words;
  template <typename F>
  LinkGrid(int in, int out, int g, F f) {
    b.inputChannels = int16_t(in);
    b.outputChannels = int16_t(out);
    b.gridPoints = int16_t(g);
    int64_t nodes = 1;
    for (int i = 0; i < in; ++i) nodes *= g;
    values.resize(nodes * out);
    words.resize(nodes * out);
    for (int64_t n = 0; n < nodes; ++n) {
      double input[4] = {};
      int64_t rest = n;
      for (int d = in - 1; d >= 0; --d, rest /= g) input[d] = (rest % g) * 255.0 / (g - 1);
      for (int c = 0; c < out; ++c) {
        values[n * out + c] = f(input, c);
        words[n * out + c] = uint16_t(values[n * out + c] * 257);
      }
    }
    b.gridValues = values.data();
    b.grid16 = words.data();
  }
  int64_t Node(std::initializer_list<int> index) const {
    int64_t n = 0;
    for (int i : index) n = n * b.gridPoints + i;
    return n;
  }
  double At(std::initializer_list<int> index, int c) const { return values[Node(index) * b.outputChannels + c]; }
};

TEST(GridCorrection, CornersReachTheirTargetsAndTheBoxFollowsLinearly) {
  // RGB to RGB, every output 20 below its input (clamped).
  LinkGrid grid(3, 3, 17, [](const double* in, int c) { return std::max(in[c] - 20, 0.0); });
  grid.b.cornerRadius = 3;
  grid.b.sourceSpace = grid.b.destinationSpace = kQsaSigRGB;
  const double before1 = grid.At({15, 0, 0}, 0), before2 = grid.At({14, 0, 0}, 0);
  ASSERT_EQ(QsaICCFixCorners(&grid.b), 0);
  EXPECT_EQ(grid.At({16, 0, 0}, 0), 255);
  EXPECT_NEAR(grid.At({15, 0, 0}, 0), before1 + 20 * 2.0 / 3, 1e-9);
  EXPECT_NEAR(grid.At({14, 0, 0}, 0), before2 + 20 * 1.0 / 3, 1e-9);
  EXPECT_EQ(grid.words[grid.Node({16, 0, 0}) * 3], 65535);
  EXPECT_EQ(grid.At({0, 0, 0}, 0), 0);  // the node of no colorant is never moved
}

TEST(GridCorrection, NeutralAxisBalancedAndNeighboursCorrectedByDistance) {
  // RGB to RGB with a blue cast of 12 along the whole grid.
  LinkGrid grid(3, 3, 17, [](const double* in, int c) { return std::min(in[c] + (c == 2 ? 12 : 0), 255.0); });
  const double far = grid.At({8, 8, 9}, 2);
  ASSERT_EQ(QsaICCFixNeutralAxis(&grid.b), 0);
  for (int i = 1; i < 15; ++i) {
    EXPECT_NEAR(grid.At({i, i, i}, 0), grid.At({i, i, i}, 2), 0.5) << i;
  }
  // One index off the diagonal (16 units): sqrt(2/3) grid steps from it.
  const double w = std::exp(-std::sqrt(2.0 / 3) * 16 * std::log(20.0) / 16);
  EXPECT_NEAR(grid.At({8, 8, 9}, 2), far - w * 8, 0.6);  // the correction at the node's mean index is -8
}

TEST(GridCorrection, ShadowPassesDrawTheDarkEndFromBlack) {
  // RGB to RGB whose black is lifted by 30 units, fading out towards the middle.
  auto lifted = [](const double* in, int c) { return std::min(in[c] + 30 * std::max(0.0, 1 - in[c] / 128), 255.0); };
  LinkGrid grid(3, 3, 17, lifted);
  ASSERT_EQ(QsaICCFixNeutralShadows(&grid.b), 0);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(grid.At({0, 0, 0}, c), 0, 0.5);
  EXPECT_NEAR(grid.At({16, 16, 16}, 0), 255, 0.5);
  // CMYK to RGB along the black axis: the same, and the paper white is exact.
  LinkGrid black(4, 3, 9, [](const double* in, int c) {
    const double k = 255 - in[3];
    return std::min(k + 30 * std::max(0.0, 1 - k / 128) + (in[3] == 0 ? 0.6 : 0), 255.0);
  });
  ASSERT_EQ(QsaICCFixBlackShadows(&black.b), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(black.At({0, 0, 0, 0}, c), 255);
  ASSERT_EQ(QsaICCFixBlackAxis(&black.b), 0);
  EXPECT_NEAR(black.At({0, 0, 0, 4}, 0), black.At({0, 0, 0, 4}, 2), 0.5);
}

TEST(GridCorrection, DarkBlackRampEndsInPureBlack) {
  LinkGrid grid(4, 4, 17, [](const double* in, int c) { return c == 3 ? in[3] * 0.9 : in[3] * 0.3; });
  ASSERT_EQ(QsaICCRampDarkBlack(&grid.b), 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.At({0, 0, 0, 16}, c), c == 3 ? 255 : 0);
  EXPECT_EQ(grid.words[16 * 4 + 3], 65535);
  EXPECT_EQ(grid.words[16 * 4 + 0], 0);
}

TEST(GridCorrection, CleanBlackAxisTakesColorantsOffTheAxis) {
  LinkGrid grid(4, 4, 9, [](const double* in, int c) { return c == 3 ? in[3] : std::min(in[c] + in[3] * 0.2, 255.0); });
  ASSERT_EQ(QsaICCCleanBlackAxis(&grid.b), 0);
  for (int k = 0; k < 9; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(grid.At({0, 0, 0, k}, c), 0, 1e-9) << k;
  EXPECT_GT(grid.At({0, 0, 0, 8}, 3), 200);
  ASSERT_EQ(QsaICCGridFrom16(int32_t(grid.words.size()), &grid.b), 0);
  EXPECT_LE(grid.At({8, 8, 8, 8}, 0), 255);
}

}  // namespace
