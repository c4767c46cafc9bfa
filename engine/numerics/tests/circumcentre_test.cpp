#include "engine/numerics/circumcentre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/status.h"

namespace {

std::vector<double> Centroid(int n, const std::vector<double>& points) {
  const int k = static_cast<int>(points.size()) / n;
  std::vector<double> c(n, 0.0);
  for (int j = 0; j < k; ++j) {
    for (int i = 0; i < n; ++i) c[i] += points[j * n + i] / k;
  }
  return c;
}

void ExpectCentre(int n, const std::vector<double>& points, const std::vector<double>& expected) {
  const std::vector<double> before = points;
  std::vector<double> centre(n);
  ASSERT_EQ(kQsaOk, QsaCircumcentre(n, static_cast<int>(points.size()) / n, points.data(), centre.data()));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(expected[i], centre[i], 1e-12);
  EXPECT_EQ(before, points);
}

TEST(CircumcentreTest, RegularSimplicesGiveTheirCentroid) {
  const double h = std::sqrt(3.0) / 2.0;
  const std::vector<double> triangle2 = {1, 1, 3, 1, 2, 1 + 2 * h};
  ExpectCentre(2, triangle2, Centroid(2, triangle2));
  // The same triangle tilted into space.
  const std::vector<double> triangle3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ExpectCentre(3, triangle3, Centroid(3, triangle3));
  const std::vector<double> tetrahedron = {1, 1, 1, 1, -1, -1, -1, 1, -1, -1, -1, 1};
  ExpectCentre(3, tetrahedron, Centroid(3, tetrahedron));
  // A regular simplex of the general case: the unit vectors of 4-space.
  const std::vector<double> simplex4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectCentre(4, simplex4, Centroid(4, simplex4));
}

TEST(CircumcentreTest, SmallCounts) {
  ExpectCentre(3, {}, {0, 0, 0});
  ExpectCentre(3, {1, 2, 3}, {1, 2, 3});
  ExpectCentre(3, {1, 2, 3, 3, 2, 1}, {2, 2, 2});
}

TEST(CircumcentreTest, RightTriangleInFourSpaceUsesTheGeneralSystem) {
  // Right angle at the first point: the centre is the hypotenuse's midpoint.
  const std::vector<double> points = {0, 0, 1, 1, 2, 0, 1, 1, 0, 2, 1, 1};
  ExpectCentre(4, points, {1, 1, 1, 1});
}

TEST(CircumcentreTest, CollinearPointsInThePlaneGiveAFarButFiniteCentre) {
  const std::vector<double> points = {0, 0, 1, 0, 2, 0};
  double centre[2];
  ASSERT_EQ(kQsaOk, QsaCircumcentre(2, 3, points.data(), centre));
  EXPECT_TRUE(std::isfinite(centre[0]) && std::isfinite(centre[1]));
  EXPECT_GT(std::fabs(centre[1]), 1e5);
}

TEST(CircumcentreTest, AffinelyDependentPointsFallBackToTheRecursiveConstruction) {
  // Five points of a 3-D subspace of 4-space: the general matrix is
  // singular.  They lie on every sphere about (0.5, 0.5, 0.5, t), so there is
  // no one centre: the recursive construction finds the last point inside
  // the hull of the others, cannot normalise its offset and says so.
  const std::vector<double> points = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0};
  const std::vector<double> before = points;
  double centre[4];
  EXPECT_EQ(kQsaBadArgument, QsaCircumcentre(4, 5, points.data(), centre));
  EXPECT_EQ(before, points);
}

TEST(CircumcentreTest, RecursiveConstructionAgreesWithTheClosedForm) {
  const std::vector<double> points = {0.2, 0.1, 0.3, 2, 0.5, 0.1, 0.4, 1.7, 0.2};
  double direct[3], recursive[3];
  ASSERT_EQ(kQsaOk, QsaCircumcentre(3, 3, points.data(), direct));
  ASSERT_EQ(kQsaOk, QsaCircumcentreRecursive(3, 3, points.data(), recursive));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(direct[i], recursive[i], 1e-10);
}

TEST(CircumcentreTest, ProjectionNormalisationAndLineIntersection) {
  const double plane[3 * 3] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
  const double p[3] = {0.3, 0.4, 7};
  double projection[3];
  ASSERT_EQ(kQsaOk, QsaProjectToAffineHull(3, 3, plane, p, projection));
  EXPECT_NEAR(0.3, projection[0], 1e-12);
  EXPECT_NEAR(0.4, projection[1], 1e-12);
  EXPECT_NEAR(1.0, projection[2], 1e-12);

  double tiny[2] = {1e-7, 0};
  EXPECT_EQ(kQsaBadArgument, QsaNormalizeVector(tiny, 2));
  double v[2] = {3, 4};
  ASSERT_EQ(kQsaOk, QsaNormalizeVector(v, 2));
  EXPECT_DOUBLE_EQ(0.6, v[0]);

  const double c1[2] = {0, 0}, d1[2] = {1, 1}, c2[2] = {2, 0}, d2[2] = {0, 1};
  double meet[2];
  ASSERT_EQ(kQsaOk, QsaIntersectLines(2, c1, d1, c2, d2, meet));
  EXPECT_NEAR(2.0, meet[0], 1e-12);
  EXPECT_NEAR(2.0, meet[1], 1e-12);
  ASSERT_EQ(kQsaOk, QsaIntersectLines(2, c1, d1, c2, d1, meet));
  EXPECT_EQ(3.4e38, meet[0]);
  EXPECT_EQ(3.4e38, meet[1]);
}

}  // namespace
