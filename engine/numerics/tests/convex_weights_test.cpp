/*
 * Checks functions that express a target point as a weighted mean of corners. They receive the
 * differences corner minus target, so a perfect answer combines these vectors to zero and the
 * squared norm reports what distance is left. The cases go from targets on a corner and inside a
 * triangle to targets outside it and to more corners than an affine solution can handle.
 * Normalisation, refinement and combination are tested at the end.
 */
#include "engine/numerics/convex_weights.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "framework/core/status.h"

namespace {

// Difference vectors corner - target, corner after corner.
std::vector<double> Differences(int n, const std::vector<double>& corners, const std::vector<double>& target) {
  std::vector<double> v = corners;
  // The coordinates of a corner lie side by side, so i % n picks the matching target coordinate.
  for (size_t i = 0; i < v.size(); ++i) v[i] -= target[i % n];
  return v;
}

const std::vector<double> kTriangle2 = {0, 0, 4, 0, 0, 2};
// The same triangle lifted to the plane z = 1, so that the dimension exceeds what three corners
// span.
const std::vector<double> kTriangle3 = {0, 0, 1, 4, 0, 1, 0, 2, 1};

TEST(ConvexWeightsTest, TargetOnACornerGivesItsUnitWeight) {
  for (int j = 0; j < 3; ++j) {
    const std::vector<double> target(kTriangle2.begin() + 2 * j, kTriangle2.begin() + 2 * j + 2);
    const std::vector<double> v = Differences(2, kTriangle2, target);
    double weights[3];
    ASSERT_EQ(kQsaOk, QsaConvexWeights(2, 3, v.data(), weights, 1e-12, nullptr, true));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(k == j ? 1.0 : 0.0, weights[k], 1e-12);
    // The start value 9 shows that every weight is overwritten, including the zeros.
    double idw[3] = {9, 9, 9};
    ASSERT_EQ(kQsaOk, QsaInverseDistanceWeights(2, 3, v.data(), 0.0, nullptr, idw));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(k == j ? 1.0 : 0.0, idw[k]);
  }
}

TEST(ConvexWeightsTest, TargetInsideATriangleGivesBarycentricWeights) {
  // 0.5 * (0, 0) + 0.25 * (4, 0) + 0.25 * (0, 2) = (1, 0.5).
  const double expected[3] = {0.5, 0.25, 0.25};  // target (1, 0.5)
  for (const auto& [n, corners, target] :
       {std::tuple{2, kTriangle2, std::vector<double>{1, 0.5}},
        std::tuple{3, kTriangle3, std::vector<double>{1, 0.5, 1}}}) {
    const std::vector<double> v = Differences(n, corners, target);
    const std::vector<double> before = v;
    // A squared norm cannot be negative, so -1 reveals an output that was never written.
    double weights[3], squaredNorm = -1;
    ASSERT_EQ(kQsaOk, QsaConvexWeights(n, 3, v.data(), weights, 1e-12, &squaredNorm, true));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected[k], weights[k], 1e-12);
    EXPECT_NEAR(0.0, squaredNorm, 1e-20);
    EXPECT_EQ(before, v);
  }
}

TEST(ConvexWeightsTest, TargetOutsideWithNonNegativeWeightsFindsTheNearestPoint) {
  // Nearest point of the triangle to (3, 2) lies on the edge from (4, 0)
  // to (0, 2): (2.4, 0.8), weights (0, 0.6, 0.4).
  const std::vector<double> v = Differences(2, kTriangle2, {3, 2});
  double weights[3], squaredNorm = -1;
  ASSERT_EQ(kQsaOk, QsaConvexWeights(2, 3, v.data(), weights, 1e-10, &squaredNorm, true));
  double sum = 0;
  for (double w : weights) {
    EXPECT_GE(w, 0.0);
    sum += w;
  }
  EXPECT_NEAR(1.0, sum, 1e-12);
  EXPECT_NEAR(0.0, weights[0], 1e-3);
  EXPECT_NEAR(0.6, weights[1], 1e-3);
  EXPECT_NEAR(0.4, weights[2], 1e-3);
  // The remaining offset is (2.4 - 3, 0.8 - 2) = (-0.6, -1.2).
  EXPECT_NEAR(0.36 + 1.44, squaredNorm, 1e-4);

  // Without the sign condition the affine weights stand, one negative.
  ASSERT_EQ(kQsaOk, QsaConvexWeights(2, 3, v.data(), weights, 1e-10, nullptr, false));
  // Reaching (3, 2) takes 3 / 4 of the second corner and 2 / 2 of the third, which leaves 1 - 1.75
  // for the first.
  EXPECT_NEAR(-0.75, weights[0], 1e-12);
}

TEST(ConvexWeightsTest, MoreCornersThanAnAffineSolutionAllowsUseTheSearch) {
  // Four corners of a square in the plane, target at its centre.
  const std::vector<double> v = Differences(2, {0, 0, 2, 0, 2, 2, 0, 2}, {1, 1});
  double weights[4], affine[4];
  // In the plane, affine weights are unique for at most three corners, so four are refused.
  EXPECT_EQ(kQsaBadArgument, QsaAffineWeights(2, 4, v.data(), affine, nullptr));
  double squaredNorm = -1;
  ASSERT_EQ(kQsaOk, QsaConvexWeights(2, 4, v.data(), weights, 1e-12, &squaredNorm, true));
  // Half on each of two opposite corners or a quarter on all four both reach the centre, so only
  // the distance and the signs are checked, not particular weights.
  EXPECT_LT(squaredNorm, 1e-12);
  for (double w : weights) EXPECT_GE(w, 0.0);
}

TEST(ConvexWeightsTest, SingleCornerAndNormalisation) {
  const double v[2] = {3, 4};
  double weight = 0, squaredNorm = 0;
  ASSERT_EQ(kQsaOk, QsaConvexWeights(2, 1, v, &weight, 1e-12, &squaredNorm, true));
  EXPECT_EQ(1.0, weight);
  EXPECT_EQ(25.0, squaredNorm);

  // With no positive weight to scale, the result is an equal share for each corner.
  double cleared[3] = {-1, 0, -2};
  QsaNormalizeConvexWeights(3, cleared);
  for (double w : cleared) EXPECT_DOUBLE_EQ(1.0 / 3.0, w);
  // The negative weight is cut to 0 before scaling, so the sum is 4 and 2 becomes 0.5.
  double scaled[3] = {2, -1, 2};
  QsaNormalizeConvexWeights(3, scaled);
  EXPECT_EQ(0.5, scaled[0]);
  EXPECT_EQ(0.0, scaled[1]);
}

TEST(ConvexWeightsTest, RefinementFromGivenWeightsAndCombination) {
  const std::vector<double> v = Differences(2, kTriangle2, {1, 0.5});
  // All weight on the first corner starts the refinement at offset (-1, -0.5), squared norm 1.25.
  const double start[3] = {1, 0, 0};
  double weights[3], squaredNorm = -1;
  ASSERT_EQ(kQsaOk, QsaRefineConvexWeights(2, 3, v.data(), start, weights, 1e-14, &squaredNorm, true));
  EXPECT_LT(squaredNorm, 1e-6);
  double mix[2], norm = -1;
  ASSERT_EQ(kQsaOk, QsaCombineVectors(2, 3, v.data(), weights, mix, &norm));
  // The reported norm is the squared length of the combined vector, not its length.
  EXPECT_DOUBLE_EQ(mix[0] * mix[0] + mix[1] * mix[1], norm);
  double prior[3];
  ASSERT_EQ(kQsaOk, QsaProjectedPriorWeights(2, 3, v.data(), prior, &norm));
  EXPECT_NEAR(0.0, norm, 1e-12);
}

}  // namespace
