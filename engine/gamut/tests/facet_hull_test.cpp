// Facet triangulations and hulls in several dimensions, their walk and the
// nearest hull point.
#include "engine/gamut/facet_hull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/convex_weights.h"

namespace {

// Builds simplex hulls over small point sets in two to five dimensions and checks them against
// geometry worked out here. A point set is made first and outlives the hull built over it; the
// hull's facet list is then walked to find the open sides that form the boundary, or the closed
// sides that belong to a simplex. Queries for the nearest point are compared with the point itself
// when it lies inside and with a search over the boundary facets when it lies outside. The last
// test covers the error returns.
icColorSpaceSignature SpaceOf(int dimension) {
  // The array starts at two dimensions, so the argument must be 2 to 5; any other value would
  // index outside it.
  const icColorSpaceSignature spaces[] = {kQsaSig2Color, kQsaSig3Color, kQsaSig4Color, kQsaSig5Color};
  return spaces[dimension - 2];
}

QsaMeasDataPtr MakeSet(int dimension, const std::vector<std::vector<double>>& points) {
  QsaMeasDataPtr set(QsaMeasDataNew(SpaceOf(dimension), static_cast<int>(points.size()), 0));
  for (size_t i = 0; i < points.size(); ++i) {
    // Channels past the point's own coordinates stay zero. A point may hold at most
    // kQsaColorValues coordinates, since the copy has no bound of its own.
    double v[kQsaColorValues] = {};
    std::copy(points[i].begin(), points[i].end(), v);
    QsaMeasDataSetPatch(set.get(), static_cast<int>(i), v);
  }
  return set;
}

// A few inner points first (so that they are hull vertices for a while),
// then the corners of the cube [0, 100]^d.
std::vector<std::vector<double>> CubeWithInnerPoints(int d, int inner) {
  std::vector<std::vector<double>> points;
  // The fixed seed gives the same inner points on each run, and the range 20 to 80 keeps them
  // strictly inside the cube.
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> value(20.0, 80.0);
  for (int i = 0; i < inner; ++i) {
    points.emplace_back(d);
    for (double& x : points.back()) x = value(engine);
  }
  // Bit k of the corner number picks coordinate k: in three dimensions corner 5 (binary 101)
  // becomes (100, 0, 100). The corners follow the inner points, so their indexes start at inner.
  for (int corner = 0; corner < (1 << d); ++corner) {
    points.emplace_back(d);
    for (int k = 0; k < d; ++k) points.back()[k] = corner & (1 << k) ? 100.0 : 0.0;
  }
  return points;
}

// Owns one hull and frees it at the end of the scope, also when a failed ASSERT leaves the test
// early. It must not be copied, or two destructors would free the same hull.
struct HullPtr {
  QsaFacetHull* hull = nullptr;
  ~HullPtr() { QsaFacetHullFree(hull); }
};

// Follows the next links through the whole list, which also holds facets with a simplex on both
// sides. A visitor that wants only the boundary has to check the side vertices itself.
template <typename Visit>
void ForEachFacet(const QsaFacetHull* hull, Visit visit) {
  for (const QsaHullFacet* f = hull->facets; f; f = f->next) visit(*f);
}

// Zero on the facet's plane and positive on the side its normal points to, which the tests treat
// as the upper side.
double SignedDistance(const QsaFacetHull* hull, const QsaHullFacet& f, const double* p) {
  return QsaVectorDot(hull->dimension, f.normal, p) - f.offset;
}

class CubeHull : public ::testing::TestWithParam<int> {};

TEST_P(CubeHull, OpenFacetsFaceOutwardAndHoldOnlyCorners) {
  const int d = GetParam(), inner = 4;
  QsaMeasDataPtr set = MakeSet(d, CubeWithInnerPoints(d, inner));
  HullPtr h;
  ASSERT_EQ(QsaFacetHullBuild(set.get(), &h.hull, 0.1, kQsaHullConvex), kQsaOk);
  int open = 0;
  ForEachFacet(h.hull, [&](const QsaHullFacet& f) {
    for (int side : {kQsaHullUpper, kQsaHullLower}) {
      // A negative vertex marks a side with no simplex behind it, so that side must face away from
      // the whole set.
      if (f.side[side].vertex >= 0) continue;
      ++open;
      for (int i = 0; i < set->count; ++i) {
        // Rows lie channels values apart in the flat array, so point i starts at i * channels.
        const double s = SignedDistance(h.hull, f, set->values + i * set->channels);
        // Seen from an open upper side no point may have a positive distance, from an open lower
        // side none a negative one; flipping the sign lets one limit serve both.
        EXPECT_LE(side == kQsaHullUpper ? s : -s, 1e-9) << "point " << i << " beyond an open side";
      }
      for (int k = 0; k < d; ++k) EXPECT_GE(f.vertex[k], inner) << "inner point on the hull";
    }
  });
  // Without an open side the checks above would never run and the test would pass having shown
  // nothing.
  EXPECT_GT(open, 0);
}

TEST_P(CubeHull, PointsInsideAreTheirOwnNearestPoints) {
  const int d = GetParam();
  QsaMeasDataPtr set = MakeSet(d, CubeWithInnerPoints(d, 4));
  HullPtr h;
  ASSERT_EQ(QsaFacetHullBuild(set.get(), &h.hull, 0.1, kQsaHullConvex), kQsaOk);
  for (double x : {50.0, 3.0, 97.0, 20.0}) {
    std::vector<double> p(d, x);
    // Moves the first coordinate off the diagonal yet keeps it within the cube: x = 50 gives 75, 3
    // gives 98.5, 97 gives 51.5 and 20 gives 90.
    p[0] = 100 - x / 2;
    double nearest[kQsaHullMaxDimension], weights[kQsaHullMaxDimension + 1], residual = -1;
    int16_t indexes[kQsaHullMaxDimension + 1];
    int count = 0;
    ASSERT_EQ(QsaFacetHullNearestPoint(h.hull, p.data(), &count, indexes, weights, 0.1, &residual, nearest), kQsaOk);
    // A point inside is expressed by the corners of a full simplex, which are d + 1; hence the
    // arrays have one place more than the largest dimension.
    EXPECT_EQ(count, d + 1);
    EXPECT_NEAR(residual, 0.0, 1e-9);
    for (int k = 0; k < d; ++k) EXPECT_NEAR(nearest[k], p[k], 1e-9);
  }
}

// Runs both cube tests once for each dimension that SpaceOf can serve.
INSTANTIATE_TEST_SUITE_P(Dimensions, CubeHull, ::testing::Values(2, 3, 4, 5));

// The nearest point of a (d-1)-simplex: convex weights of its corners.
double NearestOnFacet(const QsaFacetHull* hull, const QsaHullFacet& f, const double* p) {
  const int d = hull->dimension;
  // Each row will hold a facet corner minus p. That moves p to the origin, so the shortest convex
  // combination of the rows has the squared distance from p to the facet as its squared length.
  double vectors[kQsaHullMaxDimension * kQsaHullMaxDimension], weights[kQsaHullMaxDimension], squared = 0;
  for (int j = 0; j < d; ++j)
    QsaVectorSub(d, hull->points->values + f.vertex[j] * hull->points->channels, p, vectors + j * d);
  // EXPECT is used because ASSERT needs a function returning void, and this one returns a value.
  EXPECT_EQ(QsaConvexWeights(d, d, vectors, weights, 1e-12, &squared, true), kQsaOk);
  return squared;
}

// Outside a cross-polytope (|x|_1 <= 100) the nearest point lies on the
// facet of the point's own orthant; the brute-force answer is the nearest
// point over all hull facets.
TEST(FacetHull, NearestPointOutsideMatchesTheNearestOverAllFacets) {
  for (int d : {2, 3, 4, 5}) {
    // Both points lie well inside: their coordinate sums in absolute value are at most 5 * 8 = 40,
    // against 100 at the surface.
    std::vector<std::vector<double>> points = {std::vector<double>(d, 5.0), std::vector<double>(d, -8.0)};
    for (int k = 0; k < 2 * d; ++k) {
      points.emplace_back(d, 0.0);
      // Each axis gets two tips, the even k positive and the odd negative: k = 3 puts -100 on axis
      // 1.
      points.back()[k / 2] = k % 2 ? -100.0 : 100.0;
    }
    QsaMeasDataPtr set = MakeSet(d, points);
    HullPtr h;
    ASSERT_EQ(QsaFacetHullBuild(set.get(), &h.hull, 0.1, kQsaHullConvex), kQsaOk) << d;
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> value(-150.0, 150.0);
    for (int probe = 0; probe < 20; ++probe) {
      std::vector<double> p(d);
      double norm1 = 0;
      for (double& x : p) norm1 += std::fabs(x = value(engine));
      // Inside the body the hull query gives zero while the facet search would give the distance
      // to the surface, so such probes are skipped. The margin of 10 also keeps the expected
      // squared distance above 10 * 10 / 5 = 20, large enough for a relative tolerance.
      if (norm1 <= 110) continue;
      double expected = 1e300, residual = -1, nearest[kQsaHullMaxDimension];
      ForEachFacet(h.hull, [&](const QsaHullFacet& f) {
        // Only facets with an open side bound the body; an inner facet could not hold the nearest
        // point for a probe outside.
        if (f.side[kQsaHullUpper].vertex < 0 || f.side[kQsaHullLower].vertex < 0)
          expected = std::min(expected, NearestOnFacet(h.hull, f, p.data()));
      });
      ASSERT_EQ(QsaFacetHullNearestPoint(h.hull, p.data(), nullptr, nullptr, nullptr, 1e-9, &residual, nearest),
                kQsaOk);
      EXPECT_NEAR(residual, expected, 1e-3 * expected) << "dimension " << d << ", probe " << probe;
      // Ties the two outputs together: the residual is the squared distance to the returned point,
      // not the plain distance.
      EXPECT_NEAR(QsaVectorDistanceSq(d, nearest, p.data()), residual, 1e-6 * (1 + residual));
    }
  }
}

bool OnHull(const QsaFacetHull* hull, int16_t point) {
  bool on = false;
  ForEachFacet(hull, [&](const QsaHullFacet& f) {
    // A facet closed on both sides lies within the hull, so its corners alone do not put a point
    // on the boundary.
    if (f.side[kQsaHullUpper].vertex >= 0 && f.side[kQsaHullLower].vertex >= 0) return;
    on = on || std::find(f.vertex, f.vertex + hull->dimension, point) != f.vertex + hull->dimension;
  });
  return on;
}

// Over the corner tetrahedron of [0, 100]^3, point 4 lies 0.05 beyond its
// slanted face and point 5 0.5 beyond the face x = 0: a point joins the
// hull only when it lies farther beyond it than the tolerance.
TEST(FacetHull, HullModeLeavesOutPointsWithinTheTolerance) {
  // The slanted face is x + y + z = 100, and a point (b, b, b) lies (3b - 100) / sqrt(3) beyond
  // it. With this b that is (0.15 / sqrt(3)) / sqrt(3) = 0.05.
  const double beyond = 100.0 / 3 + 0.05 / std::sqrt(3.0);
  QsaMeasDataPtr set =
      MakeSet(3, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {beyond, beyond, beyond}, {-0.5, 20, 20}});
  const struct {
    double tolerance;
    int16_t point;
    bool onHull;
  } cases[] = {{0.1, 4, false}, {0.1, 5, true}, {0.01, 4, true}, {0.01, 5, true}, {1.0, 5, false}};
  for (const auto& c : cases) {
    HullPtr h;
    ASSERT_EQ(QsaFacetHullBuild(set.get(), &h.hull, c.tolerance, kQsaHullConvex), kQsaOk);
    EXPECT_EQ(OnHull(h.hull, c.point), c.onHull) << "point " << c.point << ", tolerance " << c.tolerance;
  }
}

// Checks the Delaunay rule directly, by measuring every point against the stored centre and
// squared radius of each closed side.
TEST(FacetHull, DelaunayModeLeavesEveryCircumsphereEmpty) {
  for (int d : {2, 3}) {
    std::mt19937 engine(11);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    std::vector<std::vector<double>> points(14, std::vector<double>(d));
    for (auto& p : points)
      for (double& x : p) x = value(engine);
    QsaMeasDataPtr set = MakeSet(d, points);
    HullPtr h;
    ASSERT_EQ(QsaFacetHullBuild(set.get(), &h.hull, 0.1, kQsaHullDelaunay), kQsaOk) << d;
    int closed = 0;
    ForEachFacet(h.hull, [&](const QsaHullFacet& f) {
      for (const QsaHullSide& side : f.side) {
        if (side.vertex < 0) continue;
        ++closed;
        // A simplex's own corners lie on its sphere, so the limit is lowered by a tiny relative
        // amount to allow for rounding there.
        for (int i = 0; i < set->count; ++i)
          EXPECT_GE(QsaVectorDistanceSq(d, set->values + i * set->channels, side.centre), side.radius2 * (1 - 1e-9))
              << "point " << i << " inside a circumsphere, dimension " << d;
      }
    });
    EXPECT_GT(closed, 0);
    // Every point of the set is found inside: its own nearest point.
    for (int i = 0; i < set->count; ++i) {
      double nearest[kQsaHullMaxDimension], residual = -1;
      const double* p = set->values + i * set->channels;
      ASSERT_EQ(QsaFacetHullNearestPoint(h.hull, p, nullptr, nullptr, nullptr, 1e-6, &residual, nearest), kQsaOk);
      EXPECT_NEAR(residual, 0.0, 1e-9);
      EXPECT_NEAR(QsaVectorDistanceSq(d, nearest, p), 0.0, 1e-9);
    }
  }
}

TEST(FacetHull, FailuresLeaveNoHull) {
  // Starts as a pointer that is not null, so the null check below proves that the failing call
  // cleared it. The value is never followed.
  QsaFacetHull* hull = reinterpret_cast<QsaFacetHull*>(&hull);
  EXPECT_EQ(QsaFacetHullBuild(nullptr, &hull, 0.1, kQsaHullConvex), kQsaBadArgument);
  EXPECT_EQ(hull, nullptr);
  // Every point on the plane z = x + y: no volume to start from.
  QsaMeasDataPtr flat = MakeSet(3, {{0, 0, 0}, {10, 0, 10}, {0, 10, 10}, {10, 10, 20}, {5, 2, 7}});
  for (int16_t mode : {kQsaHullDelaunay, kQsaHullFirstSimplex, kQsaHullConvex}) {
    // Set again for each mode, because the previous failure has already left null in it.
    hull = reinterpret_cast<QsaFacetHull*>(&hull);
    EXPECT_EQ(QsaFacetHullBuild(flat.get(), &hull, 0.1, mode), kQsaStringMissing) << mode;
    EXPECT_EQ(hull, nullptr);
  }
  const double p[3] = {1, 2, 3};
  QsaHullFacet* facet = nullptr;
  int vertex = 0;
  EXPECT_EQ(QsaFacetHullWalk(nullptr, p, &facet, &vertex), kQsaBadArgument);
}

}  // namespace
