/*
 * Turns a cloud of points into a gamut solid made of Delaunay tetrahedra and answers geometric
 * questions about it. Build creates the tetrahedra, links them across shared faces, measures the
 * edges, optionally carves away long or flat ones from outside, and collects the remaining surface
 * with its visible points; these steps depend on one another in that order. Carving clears a flag
 * and keeps the tetrahedron, so indexes and links stay valid. Locate walks from tetrahedron to
 * tetrahedron, and Intersect tests the surface triangles. Both remember where they ended, and
 * Candidates starts from that state, so it belongs after one of them.
 */
#include "engine/gamut/tetra_hull.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <map>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/delaunay_tree.h"

namespace {

constexpr double kEps = 1e-6;

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Sub(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double Distance2(const double* a, const double* b) {
  double d[3];
  Sub(a, b, d);
  return Dot(d, d);
}

// The face of a tetrahedron opposite vertex i and its reference vertex.
constexpr int kFaceVertices[4][3] = {{1, 2, 3}, {2, 3, 0}, {3, 0, 1}, {0, 1, 2}};

}  // namespace

// Prepares a triangle for repeated plane and containment tests. The normal has unit length and
// points to the side of the reference point, so the signed distance Dot(normal, x) - offset is
// positive on that side.
TsmHullTriangle TsmMakeHullTriangle(const double* v0, const double* v1, const double* v2, const double* reference,
                                    const int32_t* indexes) {
  TsmHullTriangle f{};
  std::copy(v0, v0 + 3, f.v0);
  Sub(v1, v0, f.e1);
  Sub(v2, v0, f.e2);
  Cross(f.e1, f.e2, f.normal);
  // Length of the cross product, which is twice the area. The floor keeps the division below
  // finite when the corners lie on one line.
  f.area2 = std::max(std::sqrt(Dot(f.normal, f.normal)), kEps);
  for (double& x : f.normal) x /= f.area2;
  f.offset = Dot(f.normal, v0);
  if (Dot(f.normal, reference) - f.offset < 0) {
    // Normal and offset change sign together; turning just one would describe a different plane.
    for (double& x : f.normal) x = -x;
    f.offset = -f.offset;
  }
  const double a = Dot(f.e1, f.e1), b = Dot(f.e2, f.e2), c = Dot(f.e1, f.e2);
  const double gram = a * b - c * c;
  // A degenerate face keeps finite dual vectors.
  const double k = std::fabs(gram) < 1e-17 ? 0 : 1 / gram;
  // The dual vectors p and q give Dot(p, e1) = 1 and Dot(p, e2) = 0, and the reverse for q. A
  // point v0 + s * e1 + u * e2 thus yields s and u by two dot products.
  for (int i = 0; i < 3; ++i) {
    f.p[i] = k * (b * f.e1[i] - c * f.e2[i]);
    f.q[i] = k * (a * f.e2[i] - c * f.e1[i]);
    f.vertex[i] = indexes[i];
  }
  f.longestEdge2 = std::max({a, b, Distance2(v2, v1)});
  return f;
}

// Returns 0 for a miss, 1 for a hit in the interior, 2 on an edge and 3 at a corner. The line
// through p0 and p1 is tested without end points, so callers that need the segment must check t,
// which is 0 at p0 and 1 at p1. A parallel line leaves t and hit unwritten; a hit on the plane
// beside the triangle still writes them.
int TsmSegmentTriangleTest(const double* p0, const double* p1, const TsmHullTriangle& face, double* t, double* hit) {
  double d[3], toV0[3], x[3], rel[3];
  Sub(p1, p0, d);
  const double b = Dot(face.normal, d);
  if (std::fabs(b) < kEps) return 0;
  Sub(face.v0, p0, toV0);
  const double param = Dot(face.normal, toV0) / b;
  for (int i = 0; i < 3; ++i) x[i] = p0[i] + param * d[i];
  if (t) *t = param;
  if (hit) std::copy(x, x + 3, hit);
  Sub(x, face.v0, rel);
  const double s = Dot(face.p, rel), u = Dot(face.q, rel);
  if (s < -kEps || u < -kEps || s + u > 1.000001) return 0;
  // Each weight at its limit adds one: s = 0.2, u = 0.2 gives 1, s = 0.5, u = 0 gives 2, and the
  // corner s = 1, u = 0 gives 3, as both u and the sum are at their limit.
  return 1 + (s < kEps) + (u < kEps) + (s + u > 0.999999);
}

// Drops the geometry and returns the carving settings and the search state to their starting
// values.
void TsmTetraHull::Reset() {
  tetrahedra_.clear();
  allBoundary_.clear();
  boundary_.clear();
  vertices_.clear();
  visiblePoints_.clear();
  visibleIndexes_.clear();
  useCount_.clear();
  interior_.clear();
  // Both edge limits are squared lengths, 20 and 8 units, because edges are compared squared
  // throughout.
  sideLimit2_ = 400;
  carvingEdge2_ = 64;
  qualityLimit_ = 0.1;
  carving_ = true;
  lastTetrahedron_ = lastFace_ = lastVisited_ = nextStart_ = -1;
  locationResult_ = 2;
}

void TsmTetraHull::SetReferencePoint(const double* p) { std::copy(p, p + 3, reference_); }

// Derives faces, shape measures and flags from the four vertex indexes, which must already be set.
// The neighbours are left as they are.
void TsmTetraHull::SetGeometry(TsmHullTetrahedron* t) const {
  double sum = 0;
  for (int i = 0; i < 4; ++i) std::copy(Point(t->vertex[i]), Point(t->vertex[i]) + 3, t->v[i]);
  for (int i = 0; i < 4; ++i) {
    const int* fv = kFaceVertices[i];
    const int32_t idx[3] = {t->vertex[fv[0]], t->vertex[fv[1]], t->vertex[fv[2]]};
    // The vertex opposite each face serves as the reference, so the four normals point into the
    // tetrahedron.
    t->face[i] = TsmMakeHullTriangle(t->v[fv[0]], t->v[fv[1]], t->v[fv[2]], t->v[i], idx);
    sum += t->face[i].area2;
  }
  // Shares of the whole surface that add up to 1. The floor on area2 keeps the sum above zero even
  // for a collapsed tetrahedron.
  for (int i = 0; i < 4; ++i) t->areaFraction[i] = t->face[i].area2 / sum;
  for (int k = 0; k < 3; ++k) t->centroid[k] = (t->v[0][k] + t->v[1][k] + t->v[2][k] + t->v[3][k]) / 4;
  double e1[3], e2[3], e3[3], c[3];
  Sub(t->v[1], t->v[0], e1);
  Sub(t->v[2], t->v[0], e2);
  Sub(t->v[3], t->v[0], e3);
  Cross(e2, e3, c);
  const double T = Dot(e1, c);
  // Sets volume (T is six times the signed volume) against the mean face area to the power 1.5, so
  // size cancels out and just the shape counts. A flat tetrahedron gives 0, a regular one about
  // 0.62.
  t->quality = std::fabs(T / 8) / std::max(std::pow(sum / 4, 1.5) / (4 * std::sqrt(2.0)), 1e-6);
  t->longestEdge2 = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) t->longestEdge2 = std::max(t->longestEdge2, Distance2(t->v[i], t->v[j]));
  t->active = 1;
  t->marked = 0;
}

// Pairs up faces by their vertex indexes. The first tetrahedron with a face leaves it in the open
// map; the second finds it, links both ways and removes it. Faces still open at the end keep
// neighbour -1 and form the outer hull.
void TsmTetraHull::LinkNeighbours() {
  std::map<std::array<int32_t, 3>, std::pair<int32_t, int>> open;
  for (int32_t k = 0; k < static_cast<int32_t>(tetrahedra_.size()); ++k) {
    TsmHullTetrahedron& t = tetrahedra_[k];
    for (int i = 0; i < 4; ++i) {
      std::array<int32_t, 3> key = {t.face[i].vertex[0], t.face[i].vertex[1], t.face[i].vertex[2]};
      // Two tetrahedra list the same face in different orders, so the key is sorted to make them
      // match.
      std::sort(key.begin(), key.end());
      auto found = open.find(key);
      if (found == open.end()) {
        open.emplace(key, std::make_pair(k, i));
        continue;
      }
      t.neighbour[i] = found->second.first;
      tetrahedra_[found->second.first].neighbour[found->second.second] = k;
      open.erase(found);
    }
  }
}

// Adds to counts that Build has set to zero. A vertex stays interior unless it lies on an unlinked
// face, so this has to follow LinkNeighbours.
void TsmTetraHull::CountUses() {
  for (const TsmHullTetrahedron& t : tetrahedra_)
    for (int32_t v : t.vertex) ++useCount_[v];
  std::fill(interior_.begin(), interior_.end(), 1);
  for (const TsmHullTetrahedron& t : tetrahedra_)
    for (int i = 0; i < 4; ++i) {
      if (t.neighbour[i] >= 0) continue;
      allBoundary_.push_back(t.face[i]);
      for (int32_t v : t.face[i].vertex) interior_[v] = 0;
    }
}

// Derives the length limit for carving from the spacing of the points. An edge is entered once for
// each tetrahedron that has it, so shared edges weigh more in the percentile.
void TsmTetraHull::EdgeStatistics() {
  std::vector<double> edges, shortest(useCount_.size(), 1e40);
  edges.reserve(tetrahedra_.size() * 6);
  for (const TsmHullTetrahedron& t : tetrahedra_)
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        double e = Distance2(t.v[i], t.v[j]);
        edges.push_back(e);
        shortest[t.vertex[i]] = std::min(shortest[t.vertex[i]], e);
        shortest[t.vertex[j]] = std::min(shortest[t.vertex[j]], e);
      }
  // The largest of the nearest-neighbour distances, squared. A point used by no tetrahedron keeps
  // 1e40 here, and the next line then falls back to 100.
  double largest = *std::max_element(shortest.begin(), shortest.end());
  nearestNeighbour2_ = (largest > 1e4 ? 100 : largest) * 0.9999;
  if (!edges.empty()) {
    // 0.85 of the size is below the size, so the position is valid for a non-empty list: 6 edges
    // give index 5, the longest.
    auto at = edges.begin() + static_cast<size_t>(0.85 * static_cast<double>(edges.size()));
    std::nth_element(edges.begin(), at, edges.end());
    edge85_ = *at;
  }
  // 6.25 is 2.5 squared, so edges up to 2.5 times the 85th percentile length are within the limit.
  // The maximum means that statistics can raise the limit and never lower it.
  sideLimit2_ = std::max({sideLimit2_, nearestNeighbour2_, 6.25 * edge85_});
}

// A face is on the outside if nothing lies behind it or if what lay behind it has been carved
// away.
bool TsmTetraHull::OutsideFace(const TsmHullTetrahedron& t, int f) const {
  return t.neighbour[f] < 0 || !tetrahedra_[t.neighbour[f]].active;
}

// Decides whether a tetrahedron may go, either for an outside face with an overlong edge or for
// being flat with a large outside face. Being long or flat is not enough without such a face, so
// carving works inwards from the surface.
bool TsmTetraHull::CarvingTest(const TsmHullTetrahedron& t) const {
  if (t.longestEdge2 > sideLimit2_)
    for (int f = 0; f < 4; ++f)
      if (OutsideFace(t, f) && t.face[f].longestEdge2 > sideLimit2_) return true;
  if (t.longestEdge2 <= carvingEdge2_) return false;
  const double q = std::clamp(t.quality, 0.0, 1.0);
  if (q >= qualityLimit_) return false;
  double g = faceAreaLimit_;
  // Flatter shapes meet a stricter limit: at q = 0.02 it is 0.4 of faceAreaLimit_, though not
  // below 0.15. At q = 0.05 the factor reaches 1, so there is no jump.
  if (q < 0.05) g = std::max(g * q * 20, 0.15);
  for (int f = 0; f < 4; ++f)
    if (OutsideFace(t, f) && t.areaFraction[f] > g) return true;
  return false;
}

void TsmTetraHull::Carve() {
  qualityLimit_ = std::clamp(qualityLimit_, 0.0, 1.0);
  for (TsmHullTetrahedron& t : tetrahedra_) t.marked = 0;
  // Removing a layer exposes the faces behind it, so the test is repeated until a pass finds
  // nothing, or 15 times at most.
  for (int pass = 0; pass < 15; ++pass) {
    bool any = false;
    for (TsmHullTetrahedron& t : tetrahedra_) {
      if (!t.active || t.marked) continue;
      int activeNeighbours = 0, shared = 0;
      for (int f = 0; f < 4; ++f) activeNeighbours += !OutsideFace(t, f);
      for (int32_t v : t.vertex) shared += useCount_[v] > 1;
      // Spares tetrahedra enclosed by active neighbours and those whose four vertices are used
      // nowhere else, whose removal would take all four points out of the solid.
      if (activeNeighbours == 4 || shared == 0 || !CarvingTest(t)) continue;
      // Marked now and switched off after the loop, so the outside faces stay the same during a
      // pass and one layer goes at a time.
      t.marked = 1;
      any = true;
      for (int32_t v : t.vertex) {
        --useCount_[v];
        // The vertices of a removed tetrahedron now touch the carved surface.
        interior_[v] = 0;
      }
    }
    for (TsmHullTetrahedron& t : tetrahedra_)
      if (t.marked) t.active = 0;
    if (!any) break;
  }
}

// Gathers the surface first and looks for visible vertices second, because IsVisible tests against
// the complete boundary_.
void TsmTetraHull::CollectBoundary() {
  for (const TsmHullTetrahedron& t : tetrahedra_) {
    if (!t.active) continue;
    for (int f = 0; f < 4; ++f)
      if (OutsideFace(t, f)) boundary_.push_back(t.face[f]);
  }
  std::vector<uint8_t> taken(useCount_.size(), 0);
  for (const TsmHullTriangle& face : boundary_)
    for (int32_t v : face.vertex) {
      if (taken[v] || !IsVisible(Point(v), v)) continue;
      taken[v] = 1;
      visibleIndexes_.push_back(v);
      // Three coordinates per entry of visibleIndexes_, in the same order.
      visiblePoints_.insert(visiblePoints_.end(), Point(v), Point(v) + 3);
    }
}

// Refuses a null pointer or an empty cloud before touching the old hull. A cloud that yields no
// tetrahedra still returns kQsaOk, with an empty surface.
QsaStatus TsmTetraHull::Build(const double* points, int count) {
  if (!points || count < 1) return kQsaBadArgument;
  tetrahedra_.clear();
  allBoundary_.clear();
  boundary_.clear();
  visiblePoints_.clear();
  visibleIndexes_.clear();
  // The points are copied, so the caller's array need not outlive the call.
  vertices_.assign(points, points + 3 * static_cast<size_t>(count));
  useCount_.assign(count, 0);
  interior_.assign(count, 1);
  TsmDelaunayTree tree;
  // The index travels with the point, so the vertices that come out of the tree refer straight to
  // the input order.
  for (int i = 0; i < count; ++i) tree.Insert({points[3 * i], points[3 * i + 1], points[3 * i + 2], i});
  for (const TsmTetrahedron& found : tree.Output()) {
    TsmHullTetrahedron t{};
    std::copy(found.vertex, found.vertex + 4, t.vertex);
    std::fill(t.neighbour, t.neighbour + 4, -1);
    SetGeometry(&t);
    tetrahedra_.push_back(t);
  }
  LinkNeighbours();
  CountUses();
  if (!tetrahedra_.empty()) EdgeStatistics();
  if (carving_) Carve();
  CollectBoundary();
  return kQsaOk;
}

// A start requested for one walk comes first, then the last tetrahedron found, then 0. The range
// check guards against a request left from a larger hull.
int32_t TsmTetraHull::NextLocateStart() const {
  const int32_t count = static_cast<int32_t>(tetrahedra_.size());
  if (nextStart_ >= 0 && nextStart_ < count) return nextStart_;
  return lastTetrahedron_ >= 0 ? lastTetrahedron_ : 0;
}

// Follows the line from the centroid of the current tetrahedron to the point, stepping through the
// face it leaves by. Returns the tetrahedron that holds the point, or -1 when the walk leaves the
// hull or takes 100 steps. Carved tetrahedra keep their links, so the walk passes through them.
int32_t TsmTetraHull::Locate(const double* point, int32_t start) {
  const int32_t count = static_cast<int32_t>(tetrahedra_.size());
  int32_t at = start >= 0 && start < count ? start : NextLocateStart();
  nextStart_ = -1;
  locationResult_ = 2;
  if (count == 0) return -1;
  for (int step = 0; step < 100; ++step) {
    lastVisited_ = at;
    const TsmHullTetrahedron& t = tetrahedra_[at];
    int32_t next = -2;
    for (int f = 0; f < 4 && next == -2; ++f) {
      double param = 0;
      if (TsmSegmentTriangleTest(t.centroid, point, t.face[f], &param, nullptr) == 0) continue;
      // A crossing at 0.4 means that the point lies beyond this face, so the walk moves on. At
      // 0.9999 or more the point is reached before the face or on it, and the search stops here.
      if (param > 0 && param < 0.9999) next = t.neighbour[f];
      else if (param >= 0.9999 || param <= -0.9999) break;
    }
    if (next == -1) return -1;
    // -2 means that no face had to be crossed, as opposed to -1 for a face with nothing behind it.
    if (next == -2) {
      lastTetrahedron_ = at;
      // 1 reports a point in a carved tetrahedron: inside the convex hull but outside the solid.
      // The index is returned all the same.
      locationResult_ = t.active ? 0 : 1;
      return at;
    }
    at = next;
  }
  return -1;
}

// Tests the line from a to b against the surface. A hit between the two ends the search with found
// set; otherwise the hit nearest to a, if there is one, is returned with found false. The result
// is the hit kind of TsmSegmentTriangleTest, or 0.
int TsmTetraHull::Intersect(const double* a, const double* b, double* hit, bool* found) {
  int result = 0;
  double best = HUGE_VAL, ab[3];
  Sub(a, b, ab);
  const double ab2 = std::max(Dot(ab, ab), 1e-6);
  *found = false;
  for (size_t i = 0; i < boundary_.size(); ++i) {
    double x[3], param = 0, xb[3];
    int r = TsmSegmentTriangleTest(a, b, boundary_[i], &param, x);
    if (r == 0 || Distance2(x, a) >= best) continue;
    best = Distance2(x, a);
    result = r;
    // Kept for Candidates, which starts from this face when the last location was not inside the
    // solid.
    lastFace_ = static_cast<int32_t>(i);
    if (hit) std::copy(x, x + 3, hit);
    Sub(x, b, xb);
    // Position along the segment, 1 at a and 0 at b. From (50, 0, 0) to (50, 100, 0) a hit at 30
    // gives 7000 / 10000 = 0.7.
    const double f = Dot(ab, xb) / ab2;
    if (f >= 0 && f <= 1.000001) {
      *found = true;
      break;
    }
  }
  return result;
}

// Looks along the first axis for faces that the line through the point meets. For a hull vertex
// its own faces are skipped and a touch on any other counts; for a free point (ownIndex below 0)
// just hits in a face's interior count, not edges or corners.
bool TsmTetraHull::IsVisible(const double* point, int32_t ownIndex) const {
  const double along[3] = {point[0] + 1, point[1], point[2]};
  for (const TsmHullTriangle& face : boundary_) {
    if (ownIndex >= 0 && (face.vertex[0] == ownIndex || face.vertex[1] == ownIndex || face.vertex[2] == ownIndex))
      continue;
    int r = TsmSegmentTriangleTest(point, along, face, nullptr, nullptr);
    if (ownIndex >= 0 ? r != 0 : r == 1) return false;
  }
  return true;
}

// Chooses the hull points around x to interpolate from, dropping those hidden behind a nearer one.
// The corners of the last tetrahedron or face found come first and are kept without a test.
std::vector<int32_t> TsmTetraHull::Candidates(const double* x) const {
  const int32_t count = static_cast<int32_t>(useCount_.size());
  std::vector<int32_t> order;
  if (locationResult_ == 0 && lastTetrahedron_ >= 0)
    order.assign(tetrahedra_[lastTetrahedron_].vertex, tetrahedra_[lastTetrahedron_].vertex + 4);
  else if (lastFace_ >= 0)
    order.assign(boundary_[lastFace_].vertex, boundary_[lastFace_].vertex + 3);
  const size_t seeds = order.size();
  for (int32_t i = 0; i < count; ++i)
    if (std::find(order.begin(), order.begin() + seeds, i) == order.begin() + seeds) order.push_back(i);
  std::vector<int32_t> accepted;
  for (size_t k = 0; k < order.size(); ++k) {
    double d[3];
    Sub(x, Point(order[k]), d);
    const double a = Dot(d, d);
    // x lies on this point, so it is the sole answer and a distance of zero never reaches the
    // caller.
    if (a < kQsaNumericTiny) return {order[k]};
    if (k < seeds) {
      accepted.push_back(order[k]);
      continue;
    }
    bool rejected = false;
    for (size_t j = seeds; j < accepted.size(); ++j) {
      double dj[3];
      Sub(x, Point(accepted[j]), dj);
      const double aj = Dot(dj, dj), c = Dot(d, dj);
      bool remove = false;
      // A point is hidden when it lies beyond the plane through the other one, square to the line
      // from x. With x at 0, an accepted point at 1 and a new one at 3 on the same axis, a = 9, aj
      // = 1 and c = 3; c exceeds aj, so the new one is rejected. With the two swapped, the
      // accepted one is removed.
      if (std::fabs(c - a) < kQsaNumericTiny)
        (a >= aj ? rejected : remove) = true;
      else if (c + kQsaNumericTiny > aj)
        rejected = true;
      else if (a < c + kQsaNumericTiny)
        remove = true;
      if (remove) {
        accepted[j] = accepted.back();
        accepted.pop_back();
      }
    }
    // Keeps the list to at most 128 points however large the hull is.
    if (!rejected && static_cast<int32_t>(accepted.size()) < count && accepted.size() < 128)
      accepted.push_back(order[k]);
  }
  return accepted;
}
