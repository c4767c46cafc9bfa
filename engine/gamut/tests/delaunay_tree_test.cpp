// The Delaunay tetrahedralisation with insertion history.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/gamut/delaunay_tree.h"
#include "engine/gamut/point_set_ops.h"
#include "engine/gamut/tetra_hull.h"

namespace {

std::vector<TsmDelaunayVertex> RandomPoints(int count, unsigned seed, double scale) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> value(0.0, scale);
  std::vector<TsmDelaunayVertex> points(count);
  // The index equals the position in the vector, so a tetrahedron's vertex numbers can be used
  // directly to look points up.
  for (int i = 0; i < count; ++i) points[i] = {value(engine), value(engine), value(engine), i};
  return points;
}

// Squared radius of the sphere through the tetrahedron and its centre.
double Circumsphere(const std::vector<TsmDelaunayVertex>& pts, const TsmTetrahedron& t, double* c) {
  const TsmDelaunayVertex& a = pts[t.vertex[0]];
  double m[3][3], r[3];
  // With a as the origin, a centre x at equal distance from a and v satisfies m[i] . x = |m[i]|^2
  // / 2, which gives one linear equation for each of the other three corners. Corners at 10 on
  // each axis give r = 50 throughout, so x = (5, 5, 5) and the squared radius is 75.
  for (int i = 0; i < 3; ++i) {
    const TsmDelaunayVertex& v = pts[t.vertex[i + 1]];
    m[i][0] = v.x - a.x;
    m[i][1] = v.y - a.y;
    m[i][2] = v.z - a.z;
    r[i] = 0.5 * (m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
  }
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  double x[3];
  // Cramer's rule: column k is replaced by r. The determinant is six times the signed volume, so
  // the tetrahedron must not be flat.
  for (int k = 0; k < 3; ++k) {
    double n[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) n[i][j] = j == k ? r[i] : m[i][j];
    x[k] = (n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) - n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
            n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0])) /
           det;
  }
  c[0] = a.x + x[0];
  c[1] = a.y + x[1];
  c[2] = a.z + x[2];
  return x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
}

// Takes a sixth of the absolute triple product of the edges from a, so the vertex order does not
// matter.
double TetrahedronVolume(const std::vector<TsmDelaunayVertex>& pts, const TsmTetrahedron& t) {
  const TsmDelaunayVertex &a = pts[t.vertex[0]], &b = pts[t.vertex[1]], &c = pts[t.vertex[2]], &d = pts[t.vertex[3]];
  const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z},
               w[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
  return std::fabs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                   u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6;
}

// How many of the tetrahedra hold the point strictly inside.
int Holders(const std::vector<TsmDelaunayVertex>& pts, const std::vector<TsmTetrahedron>& tets, const double* x) {
  int count = 0;
  for (const TsmTetrahedron& t : tets) {
    // Replacing each corner in turn by x gives four smaller tetrahedra. Their volumes add up to
    // the whole when x is inside and to more when it is outside.
    const double whole = TetrahedronVolume(pts, t);
    double parts = 0;
    for (int k = 0; k < 4; ++k) {
      std::vector<TsmDelaunayVertex> four = {pts[t.vertex[0]], pts[t.vertex[1]], pts[t.vertex[2]], pts[t.vertex[3]]};
      four[k] = {x[0], x[1], x[2], 0};
      parts += TetrahedronVolume(four, {{0, 1, 2, 3}});
    }
    // The relative slack of 1e-9 keeps rounding in the four volumes from rejecting a point that is
    // inside.
    count += parts < whole * (1 + 1e-9);
  }
  return count;
}

// Insert's result is dropped, so repeated points are skipped without the caller noticing.
std::vector<TsmTetrahedron> Build(const std::vector<TsmDelaunayVertex>& points) {
  TsmDelaunayTree tree;
  for (const TsmDelaunayVertex& p : points) tree.Insert(p);
  return tree.Output();
}

TEST(DelaunayTree, SmallConfigurations) {
  const std::vector<TsmDelaunayVertex> tetra = {{0, 0, 0, 0}, {10, 0, 0, 1}, {0, 10, 0, 2}, {0, 0, 10, 3}};
  TsmDelaunayTree tree;
  for (const auto& p : tetra) EXPECT_TRUE(tree.Insert(p));
  ASSERT_EQ(tree.Output().size(), 1u);
  // The index 9 is new, so the refusal rests on position.
  EXPECT_FALSE(tree.Insert({10, 0, 0, 9}));  // a repeated point is refused
  EXPECT_EQ(tree.Output().size(), 1u);
  EXPECT_TRUE(tree.Insert({2, 2, 2, 4}));  // inside: split into four
  std::vector<TsmTetrahedron> four = tree.Output();
  ASSERT_EQ(four.size(), 4u);
  // Each piece joins the new point to one face of the outer tetrahedron, so index 4 must appear in
  // it exactly once.
  for (const TsmTetrahedron& t : four) {
    int hasCentre = 0;
    for (int v : t.vertex) hasCentre += v == 4;
    EXPECT_EQ(hasCentre, 1);
  }

  const std::vector<TsmDelaunayVertex> flat = {{0, 0, 5, 0}, {10, 0, 5, 1}, {0, 10, 5, 2}, {10, 10, 5, 3}};
  EXPECT_TRUE(Build(flat).empty());
}

// Enough points for a deep insertion history; every sampled tetrahedron's
// circumsphere is checked against all of them.
TEST(DelaunayTree, RandomPointsHaveEmptyCircumspheres) {
  const int count = 5000;
  std::vector<TsmDelaunayVertex> points = RandomPoints(count, 7, 100.0);
  TsmDelaunayTree tree;
  int inserted = 0;
  for (const auto& p : points) inserted += tree.Insert(p);
  EXPECT_EQ(inserted, count);
  std::vector<TsmTetrahedron> tets = tree.Output();
  // Uniform random points in space average between six and seven tetrahedra each, so five per
  // point leaves room for the thinner boundary. The check also stops an empty list from reaching
  // size() - 1 below, which would wrap around.
  ASSERT_GT(tets.size(), static_cast<size_t>(5 * count));
  std::mt19937 engine(3);
  std::uniform_int_distribution<size_t> pick(0, tets.size() - 1);
  for (int s = 0; s < 400; ++s) {
    double c[3];
    double r2 = Circumsphere(points, tets[pick(engine)], c);
    for (const TsmDelaunayVertex& p : points) {
      double d2 = (p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) + (p.z - c[2]) * (p.z - c[2]);
      // The tetrahedron's own corners lie on the sphere, so the tolerance is what lets them pass
      // despite rounding.
      ASSERT_GE(d2, r2 - 1e-6) << "sample " << s << " point " << p.index;
    }
  }
}

// Grids with repeats, planes and lines: never a crash or an endless loop,
// every tetrahedron found is made of input points, and flat sets give none.
// The hull, outline and candidate searches over the same sets also finish.
TEST(DelaunayTree, DegenerateSetsStayWellFormed) {
  std::mt19937 engine(11);
  // Coordinates from 0 to 3 give just 64 grid positions, so larger draws of up to 60 points bring
  // many repeats and cospherical groups.
  std::uniform_int_distribution<int> coord(0, 3), kind(0, 3), size(1, 60);
  for (int round = 0; round < 200; ++round) {
    int shape = kind(engine);
    std::vector<TsmDelaunayVertex> points;
    for (int i = 0, n = size(engine); i < n; ++i) {
      double x = coord(engine), y = coord(engine), z = coord(engine);
      if (shape == 1) z = 2;                 // coplanar
      if (shape == 2) y = z = x;             // collinear
      if (shape == 3) {  // collinear, skew
        y = x + 1;
        z = 5 - x;
      }
      points.push_back({x, y, z, i});
    }
    std::vector<TsmTetrahedron> tets = Build(points);
    // Shape 0 is left out because a full grid draw may be solid or flat; with fewer than four
    // points, for example, it has no tetrahedra either.
    if (shape != 0) {
      EXPECT_TRUE(tets.empty()) << "round " << round;
    }
    for (const TsmTetrahedron& t : tets)
      for (int v : t.vertex) ASSERT_TRUE(v >= 0 && v < static_cast<int>(points.size()));

    std::vector<double> coords;
    for (const TsmDelaunayVertex& p : points) coords.insert(coords.end(), {p.x, p.y, p.z});
    TsmTetraHull hull;
    ASSERT_EQ(hull.Build(coords.data(), static_cast<int>(points.size())), kQsaOk);
    // The probe is the centre of the 0 to 3 grid and far lies outside it. What the searches find
    // is not compared.
    const double probe[3] = {1.5, 1.5, 1.5}, far[3] = {9, -4, 7};
    hull.Locate(probe, -1);
    double hit[3];
    bool found = false;
    hull.Intersect(probe, far, hit, &found);
    hull.Candidates(probe);
    QsaMeasData* set = QsaMeasDataNew(kQsaSigLab, static_cast<int>(points.size()), 0);
    for (int i = 0; i < set->count; ++i) {
      const double v[kQsaColorValues] = {points[i].x, points[i].y, points[i].z};
      QsaMeasDataSetPatch(set, i, v);
    }
    // A failed ASSERT here would return from the test before the set is freed; EXPECT carries on
    // to the release.
    EXPECT_EQ(QsaPlaneOutline(set, 1, 2), kQsaOk) << "round " << round;
    QsaMeasDataFree(set);
  }
}

// Small sets in general position: the tetrahedra are solid and tile the
// hull, so a point mixed from the input lies in exactly one of them.
TEST(DelaunayTree, TetrahedraTileTheHull) {
  std::mt19937 engine(12);
  std::uniform_real_distribution<double> coord(0, 3), weight(0.05, 1.0);
  std::uniform_int_distribution<int> size(5, 60);
  for (int round = 0; round < 100; ++round) {
    std::vector<TsmDelaunayVertex> points;
    for (int i = 0, n = size(engine); i < n; ++i) points.push_back({coord(engine), coord(engine), coord(engine), i});
    std::vector<TsmTetrahedron> tets = Build(points);
    ASSERT_FALSE(tets.empty());
    for (const TsmTetrahedron& t : tets) EXPECT_GT(TetrahedronVolume(points, t), 1e-12) << "round " << round;
    for (int sample = 0; sample < 20; ++sample) {
      double x[3] = {0, 0, 0}, sum = 0;
      for (const TsmDelaunayVertex& p : points) {
        // The eighth power spreads the weights from about 4e-11 to 1, so a few points dominate and
        // samples reach towards the hull's edges instead of gathering near the mean. Every weight
        // stays positive, which together with the division by the sum keeps x inside the hull.
        double w = std::pow(weight(engine), 8);
        x[0] += w * p.x;
        x[1] += w * p.y;
        x[2] += w * p.z;
        sum += w;
      }
      for (double& c : x) c /= sum;
      // Zero would mean a gap between the tetrahedra, and two an overlap.
      EXPECT_EQ(Holders(points, tets, x), 1) << "round " << round;
    }
  }
}

TEST(DelaunayTree, SameInputSameOutputTwice) {
  std::vector<TsmDelaunayVertex> points = RandomPoints(2000, 5, 100.0);
  // Each Build starts from its own tree. The lists are compared position by position, so the order
  // of tetrahedra and of their vertices must repeat as well as the content.
  std::vector<TsmTetrahedron> first = Build(points), second = Build(points);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(first[i].vertex[k], second[i].vertex[k]);
}

}  // namespace
