// The tetrahedral gamut hull: boundary, carving, location, intersection,
// visibility and interpolation candidates.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/gamut/tetra_hull.h"

namespace {

// The corners of a box (J 20..80, a and b -30..30) and its centre.
std::vector<double> BoxWithCentre() {
  std::vector<double> p;
  // The three low bits of i choose the side on each axis: 0 is (20, -30, -30) and 7 is (80, 30,
  // 30). The centre follows as point 8.
  for (int i = 0; i < 8; ++i) p.insert(p.end(), {i & 1 ? 80.0 : 20.0, i & 2 ? 30.0 : -30.0, i & 4 ? 30.0 : -30.0});
  p.insert(p.end(), {50, 0, 0});
  return p;
}

TEST(TetraHull, UncarvedBoundaryIsTheConvexHull) {
  std::vector<double> p = BoxWithCentre();
  TsmTetraHull hull;
  hull.SetCarving(false);
  ASSERT_EQ(hull.Build(p.data(), 9), kQsaOk);
  // Six square sides of two triangles each make 12. With carving off nothing is removed, so both
  // lists agree.
  EXPECT_EQ(hull.AllBoundaryFaces().size(), 12u);
  EXPECT_EQ(hull.BoundaryFaces().size(), 12u);
  for (const TsmHullTriangle& face : hull.BoundaryFaces()) {
    for (int32_t v : face.vertex) EXPECT_NE(v, 8);
    const double centre[3] = {50, 0, 0};
    // Normals point into the hull, so the centre has a positive signed distance from each boundary
    // plane.
    EXPECT_GT(face.normal[0] * centre[0] + face.normal[1] * centre[1] + face.normal[2] * centre[2] - face.offset, 0);
  }
  EXPECT_EQ(hull.Build(p.data(), 0), kQsaBadArgument);
}

TEST(TetraHull, LocateIntersectAndCandidates) {
  std::vector<double> p = BoxWithCentre();
  TsmTetraHull hull;
  hull.SetCarving(false);
  ASSERT_EQ(hull.Build(p.data(), 9), kQsaOk);
  const double inside[3] = {60, 10, -5}, outside[3] = {150, 0, 0};
  EXPECT_GE(hull.Locate(inside, -1), 0);
  // 0 means inside an active tetrahedron, 2 means not found in the hull.
  EXPECT_EQ(hull.LocationResult(), 0);
  EXPECT_EQ(hull.Locate(outside, -1), -1);
  EXPECT_EQ(hull.LocationResult(), 2);

  const double a[3] = {50, 0, 0}, b[3] = {50, 100, 0};
  double hit[3];
  bool found = false;
  // The segment leaves through the middle of a square side, which lies on the diagonal shared by
  // its two triangles. The hit therefore counts as an edge hit (2), so the test asks for more than
  // 0 and not for exactly 1.
  EXPECT_GT(hull.Intersect(a, b, hit, &found), 0);
  EXPECT_TRUE(found);
  EXPECT_NEAR(hit[1], 30, 1e-9);
  EXPECT_NEAR(hit[0], 50, 1e-9);

  // A segment parallel to a face never hits it.
  const double v0[3] = {0, 0, 0}, v1[3] = {1, 0, 0}, v2[3] = {0, 1, 0}, ref[3] = {0, 0, 1};
  const int32_t idx[3] = {0, 1, 2};
  TsmHullTriangle face = TsmMakeHullTriangle(v0, v1, v2, ref, idx);
  const double s0[3] = {0.2, 0.2, 1}, s1[3] = {0.3, 0.2, 1};
  EXPECT_EQ(TsmSegmentTriangleTest(s0, s1, face, nullptr, nullptr), 0);
  const double d0[3] = {0.2, 0.2, 1}, d1[3] = {0.2, 0.2, -1}, e0[3] = {0.5, 0, 1}, e1[3] = {0.5, 0, -1};
  const double c0[3] = {0, 0, 1}, c1[3] = {0, 0, -1};
  // The same triangle is pierced in its interior (1), on an edge (2) and at a corner (3).
  EXPECT_EQ(TsmSegmentTriangleTest(d0, d1, face, nullptr, nullptr), 1);
  EXPECT_EQ(TsmSegmentTriangleTest(e0, e1, face, nullptr, nullptr), 2);
  EXPECT_EQ(TsmSegmentTriangleTest(c0, c1, face, nullptr, nullptr), 3);

  // Candidates takes its first points from the last location, and the last walk ended outside, so
  // the inside point is located again.
  hull.Locate(inside, -1);
  std::vector<int32_t> around = hull.Candidates(inside);
  // The four vertices of the containing tetrahedron are accepted without a test, which gives the
  // lower bound.
  EXPECT_GE(around.size(), 4u);
  const double onCorner[3] = {80, 30, 30};
  // A point that coincides with a hull point needs no other candidates.
  EXPECT_EQ(hull.Candidates(onCorner), std::vector<int32_t>{7});
}

// A walk that ends outside the hull leaves the next walk's start on the
// last tetrahedron found, unless asked to start where that walk ended.
TEST(TetraHull, NextLocateStartsWhereAsked) {
  std::vector<double> p = BoxWithCentre();
  TsmTetraHull hull;
  hull.SetCarving(false);
  ASSERT_EQ(hull.Build(p.data(), 9), kQsaOk);
  const double inside[3] = {30, -20, -25}, outside[3] = {150, 20, 25};
  const int32_t found = hull.Locate(inside, -1);
  ASSERT_GE(found, 0);
  EXPECT_EQ(hull.Locate(outside, -1), -1);
  EXPECT_EQ(hull.NextLocateStart(), found);
  hull.StartNextLocateAtLastVisited();
  const int32_t ended = hull.NextLocateStart();
  EXPECT_NE(ended, found);
  EXPECT_EQ(hull.Locate(inside, -1), found);  // from there the walk still finds the point
  EXPECT_EQ(hull.NextLocateStart(), found);   // and the request held once
}

TEST(TetraHull, CarvingKeepsLoneTetrahedraAndCutsBridges) {
  const double lone[] = {0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100};
  TsmTetraHull single;
  ASSERT_EQ(single.Build(lone, 4), kQsaOk);
  ASSERT_EQ(single.Tetrahedra().size(), 1u);
  // Each vertex belongs to this one tetrahedron, and carving spares a tetrahedron that shares no
  // vertex with another.
  EXPECT_TRUE(single.Tetrahedra()[0].active);
  EXPECT_EQ(single.BoundaryFaces().size(), 4u);

  // Two small clusters far apart: the tetrahedra between them go.
  std::mt19937 engine(4);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  std::vector<double> p;
  for (double offset : {0.0, 80.0})
    for (int i = 0; i < 27; ++i)
      p.insert(p.end(), {offset + 3.0 * (i % 3) + jitter(engine), 3.0 * (i / 3 % 3) + jitter(engine),
                         3.0 * (i / 9) + jitter(engine)});
  TsmTetraHull hull;
  ASSERT_EQ(hull.Build(p.data(), 54), kQsaOk);
  int active = 0;
  for (const TsmHullTetrahedron& t : hull.Tetrahedra()) {
    active += t.active;
    if (t.active) {
      EXPECT_LE(t.longestEdge2, hull.SideLimit2());
    }
  }
  EXPECT_LT(active, static_cast<int>(hull.Tetrahedra().size()));
  // Cutting the bridge uncovers faces that were inside the convex hull, so the carved surface has
  // more triangles than the uncarved one.
  EXPECT_GT(hull.BoundaryFaces().size(), hull.AllBoundaryFaces().size());
  EXPECT_FALSE(hull.VisiblePoints().empty());
}

}  // namespace
