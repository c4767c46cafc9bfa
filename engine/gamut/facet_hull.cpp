#include "engine/gamut/facet_hull.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/circumcentre.h"
#include "engine/numerics/convex_weights.h"
#include "engine/numerics/singular_value_decomposition.h"

namespace {

constexpr double kFar = 3.4e38;
constexpr int kMaxVertices = kQsaHullMaxDimension + 1;

using Vertices = std::vector<int16_t>;

const double* Coord(const QsaFacetHull* h, int i) {
  return h->points->values + static_cast<size_t>(i) * h->points->channels;
}

double SignedDistance(const QsaFacetHull* h, const QsaHullFacet* f, const double* p) {
  return QsaVectorDot(h->dimension, f->normal, p) - f->offset;
}

// Circumcentre and squared radius of the points with the given indexes.
QsaStatus Circumsphere(const QsaFacetHull* h, const int16_t* indexes, int k, double* centre, double* radius2) {
  const int d = h->dimension;
  double points[kMaxVertices * kQsaHullMaxDimension];
  for (int j = 0; j < k; ++j) QsaVectorCopy(d, Coord(h, indexes[j]), points + j * d);
  const QsaStatus status = QsaCircumcentre(d, k, points, centre);
  if (status == kQsaOk) *radius2 = QsaVectorDistanceSq(d, centre, points);
  return status;
}

// The unit normal of the facet: the null space of the differences of its
// vertices to the first one.
QsaStatus SetPlane(const QsaFacetHull* h, QsaHullFacet* f) {
  const int d = h->dimension;
  double a[kQsaHullMaxDimension * kQsaHullMaxDimension] = {}, w[kQsaHullMaxDimension],
         v[kQsaHullMaxDimension * kQsaHullMaxDimension];
  const double* first = Coord(h, f->vertex[0]);
  for (int i = 1; i < d; ++i) QsaVectorSub(d, Coord(h, f->vertex[i]), first, a + (i - 1) * d);
  const QsaStatus status = QsaSvdDecompose(d, d, a, w, v);
  if (status != kQsaOk) return status;
  const int smallest = static_cast<int>(std::min_element(w, w + d) - w);
  for (int i = 0; i < d; ++i) f->normal[i] = v[i * d + smallest];
  QsaVectorNormalize(d, f->normal, f->normal);
  f->offset = QsaVectorDot(d, f->normal, first);
  return kQsaOk;
}

void ClearSide(QsaHullSide* side) {
  side->vertex = -1;
  side->radius2 = kFar;
  std::fill(std::begin(side->centre), std::end(side->centre), 0.0);
  std::fill(std::begin(side->neighbour), std::end(side->neighbour), nullptr);
}

// A facet over the sorted vertices, from the spare records when there is one.
QsaStatus NewFacet(QsaFacetHull* h, const int16_t* vertices, QsaHullFacet** out) {
  QsaHullFacet* f = h->spareCount > 0 ? h->spare[--h->spareCount] : new (std::nothrow) QsaHullFacet;
  *out = f;
  if (!f) return kQsaOutOfMemory;
  std::copy(vertices, vertices + h->dimension, f->vertex);
  ClearSide(&f->side[kQsaHullUpper]);
  ClearSide(&f->side[kQsaHullLower]);
  f->next = nullptr;
  return SetPlane(h, f);
}

// Clears the links of the side and those of its neighbours back to f, so
// that no facet keeps a link to a facet that does not link back.
void DetachSide(QsaFacetHull* h, QsaHullFacet* f, QsaHullSide* side) {
  for (int k = 0; k < h->dimension; ++k) {
    QsaHullFacet* n = side->neighbour[k];
    side->neighbour[k] = nullptr;
    if (!n) continue;
    for (QsaHullSide& back : n->side)
      std::replace(back.neighbour, back.neighbour + h->dimension, f, static_cast<QsaHullFacet*>(nullptr));
  }
}

// Takes the facet out of its neighbours' links and keeps it for reuse.
void RemoveFacet(QsaFacetHull* h, QsaHullFacet* f) {
  for (QsaHullSide& side : f->side) DetachSide(h, f, &side);
  if (h->spareCount < kQsaHullSpareFacets) {
    h->spare[h->spareCount++] = f;
  } else {
    delete f;
  }
}

void DeleteList(QsaHullFacet* f) {
  while (f) {
    QsaHullFacet* next = f->next;
    delete f;
    f = next;
  }
}

int PositionOf(const QsaFacetHull* h, const QsaHullFacet* f, int16_t vertex) {
  const int16_t* end = f->vertex + h->dimension;
  const int16_t* at = std::find(f->vertex, end, vertex);
  return at == end ? -1 : static_cast<int>(at - f->vertex);
}

// The position in a of its vertex that b lacks (-1 when there is none).
int PositionMissingFrom(const QsaFacetHull* h, const QsaHullFacet* a, const QsaHullFacet* b) {
  for (int k = 0; k < h->dimension; ++k)
    if (PositionOf(h, b, a->vertex[k]) < 0) return k;
  return -1;
}

// The side of a that the vertex of b missing from a lies on gets that
// vertex, b as its neighbour and the simplex's circumsphere.
void LinkOneWay(QsaFacetHull* h, QsaHullFacet* a, QsaHullFacet* b, const double* centre, double radius2) {
  const int position = PositionMissingFrom(h, a, b), other = PositionMissingFrom(h, b, a);
  if (position < 0 || other < 0) return;
  const int16_t vertex = b->vertex[other];
  QsaHullSide& side = a->side[SignedDistance(h, a, Coord(h, vertex)) > 0 ? kQsaHullUpper : kQsaHullLower];
  if (side.vertex != vertex) DetachSide(h, a, &side);
  side.vertex = vertex;
  side.neighbour[position] = b;
  std::copy(centre, centre + h->dimension, side.centre);
  side.radius2 = radius2;
}

void LinkSimplex(QsaFacetHull* h, QsaHullFacet* const* facets, int count, const double* centre, double radius2) {
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j)
      if (i != j) LinkOneWay(h, facets[i], facets[j], centre, radius2);
}

// The squared circumradius of the chosen points and a candidate, or a
// negative value when the candidate adds no dimension to them.
double CandidateRadius2(const QsaFacetHull* h, int16_t* chosen, int count, int16_t candidate) {
  const int d = h->dimension;
  double points[kMaxVertices * kQsaHullMaxDimension], projection[kQsaHullMaxDimension], centre[kQsaHullMaxDimension];
  for (int j = 0; j < count; ++j) QsaVectorCopy(d, Coord(h, chosen[j]), points + j * d);
  if (QsaProjectToAffineHull(d, count, points, Coord(h, candidate), projection) != kQsaOk ||
      QsaVectorDistance(d, projection, Coord(h, candidate)) <= kQsaNumericTiny)
    return -1;
  chosen[count] = candidate;
  double radius2 = -1;
  if (Circumsphere(h, chosen, count + 1, centre, &radius2) != kQsaOk || !std::isfinite(radius2)) return -1;
  return radius2;
}

// The point that extends the chosen ones by one dimension in the mode's
// way; -1 when none qualifies.
int16_t PickCandidate(const QsaFacetHull* h, int16_t* chosen, int count, int16_t mode, double* taken) {
  int16_t best = -1;
  double bestValue = 0;
  // A candidate that adds no dimension has no circumsphere and never
  // counts; of the others a hull start may also keep the radius (a right
  // angle over the diameter taken before, as at the corners of a box).
  const bool delaunay = mode == kQsaHullDelaunay;
  const double floor = count == 1 ? 0 : *taken + (delaunay ? kQsaNumericTiny : -kQsaNumericTiny * (1 + *taken));
  for (int16_t c = 0; c < h->points->count; ++c) {
    if (std::find(chosen, chosen + count, c) != chosen + count) continue;
    const double value = CandidateRadius2(h, chosen, count, c);
    if (value < 0) continue;
    if (mode == kQsaHullFirstSimplex) {
      *taken = value;
      return c;
    }
    if (!(value > floor)) continue;
    if (best < 0 || (delaunay ? value < bestValue : value > bestValue)) {
      best = c;
      bestValue = value;
    }
  }
  if (best >= 0) *taken = bestValue;
  return best;
}

QsaStatus ChooseInitialSimplex(const QsaFacetHull* h, int16_t mode, int16_t* chosen) {
  chosen[0] = 0;
  double taken = 0;
  for (int i = 1; i <= h->dimension; ++i) {
    chosen[i] = PickCandidate(h, chosen, i, mode, &taken);
    if (chosen[i] < 0) return kQsaStringMissing;
  }
  return kQsaOk;
}

QsaStatus MakeInitialFacets(QsaFacetHull* h, const int16_t* chosen) {
  const int d = h->dimension;
  QsaHullFacet* facets[kMaxVertices];
  double centre[kQsaHullMaxDimension], radius2 = 0;
  QsaStatus status = Circumsphere(h, chosen, d + 1, centre, &radius2);
  for (int omit = 0; omit <= d && status == kQsaOk; ++omit) {
    int16_t vertices[kQsaHullMaxDimension];
    std::copy(chosen, chosen + omit, vertices);
    std::copy(chosen + omit + 1, chosen + d + 1, vertices + omit);
    std::sort(vertices, vertices + d);
    status = NewFacet(h, vertices, &facets[omit]);
    if (facets[omit]) {
      facets[omit]->next = h->facets;
      h->facets = facets[omit];
    }
  }
  if (status == kQsaOk) LinkSimplex(h, facets, d + 1, centre, radius2);
  return status;
}

QsaHullFacet* FindFacet(const QsaFacetHull* h, QsaHullFacet* list, const int16_t* vertices) {
  for (QsaHullFacet* f = list; f; f = f->next)
    if (std::equal(vertices, vertices + h->dimension, f->vertex)) return f;
  return nullptr;
}

// The d-simplex of facet f and point p: its other facets come from those
// made in this insertion (fresh) or are made now.
QsaStatus AddSimplex(QsaFacetHull* h, QsaHullFacet* f, int16_t p, QsaHullFacet** fresh) {
  const int d = h->dimension;
  int16_t corners[kMaxVertices];
  std::copy(f->vertex, f->vertex + d, corners);
  corners[d] = p;
  double centre[kQsaHullMaxDimension], radius2 = 0;
  QsaStatus status = Circumsphere(h, corners, d + 1, centre, &radius2);
  QsaHullFacet* simplex[kMaxVertices] = {f};
  for (int i = 0; i < d && status == kQsaOk; ++i) {
    int16_t vertices[kQsaHullMaxDimension];
    std::copy(f->vertex, f->vertex + d, vertices);
    vertices[i] = p;
    std::sort(vertices, vertices + d);
    simplex[i + 1] = FindFacet(h, *fresh, vertices);
    if (simplex[i + 1]) continue;
    status = NewFacet(h, vertices, &simplex[i + 1]);
    if (simplex[i + 1]) {
      simplex[i + 1]->next = *fresh;
      *fresh = simplex[i + 1];
    }
  }
  if (status == kQsaOk) LinkSimplex(h, simplex, d + 1, centre, radius2);
  return status;
}

void PrependFresh(QsaFacetHull* h, QsaHullFacet* fresh) {
  if (!fresh) return;
  QsaHullFacet* last = fresh;
  while (last->next) last = last->next;
  last->next = h->facets;
  h->facets = fresh;
}

bool InConflict(const QsaFacetHull* h, const QsaHullFacet* f, int side, const double* p, double s) {
  const QsaHullSide& x = f->side[side];
  if (x.vertex < 0) return (side == kQsaHullUpper ? s : -s) > kQsaNumericTiny;
  return QsaVectorDistanceSq(h->dimension, p, x.centre) < x.radius2;
}

QsaStatus InsertDelaunay(QsaFacetHull* h, int16_t point) {
  const double* p = Coord(h, point);
  QsaHullFacet* fresh = nullptr;
  QsaStatus status = kQsaOk;
  for (QsaHullFacet** link = &h->facets; *link && status == kQsaOk;) {
    QsaHullFacet* f = *link;
    const double s = SignedDistance(h, f, p);
    const bool upper = InConflict(h, f, kQsaHullUpper, p, s), lower = InConflict(h, f, kQsaHullLower, p, s);
    if ((upper && lower) || ((upper || lower) && std::fabs(s) < kQsaNumericTiny)) {
      *link = f->next;
      RemoveFacet(h, f);
      continue;
    }
    if (upper || lower) status = AddSimplex(h, f, point, &fresh);
    link = &f->next;
  }
  PrependFresh(h, fresh);
  return status;
}

double BeyondOpenSide(const QsaFacetHull* h, const QsaHullFacet* f, const double* p) {
  const double s = SignedDistance(h, f, p);
  if (f->side[kQsaHullUpper].vertex < 0 && s > 0) return s;
  if (f->side[kQsaHullLower].vertex < 0 && s < 0) return -s;
  return 0;
}

// A point more than the tolerance beyond some open facet joins the hull:
// every open facet it lies beyond gets a simplex with it, so that the
// hull stays convex (cones over the far facets alone would leave dents
// that later simplices overlap).  Points within the tolerance are left out.
QsaStatus InsertIntoHull(QsaFacetHull* h, int16_t point) {
  const double* p = Coord(h, point);
  bool seen = false;
  for (const QsaHullFacet* f = h->facets; f && !seen; f = f->next) seen = BeyondOpenSide(h, f, p) > h->tolerance;
  if (!seen) return kQsaOk;
  QsaHullFacet* fresh = nullptr;
  QsaStatus status = kQsaOk;
  for (QsaHullFacet* f = h->facets; f && status == kQsaOk; f = f->next)
    if (BeyondOpenSide(h, f, p) > kQsaNumericTiny) status = AddSimplex(h, f, point, &fresh);
  PrependFresh(h, fresh);
  return status;
}

// Open sides get the facet's own circumsphere; open facets that share a
// ridge become neighbours on their open sides.
QsaStatus Finish(QsaFacetHull* h) {
  const int d = h->dimension;
  std::map<Vertices, std::pair<QsaHullFacet*, int>> ridges;
  h->facetCount = 0;
  for (QsaHullFacet* f = h->facets; f; f = f->next) {
    ++h->facetCount;
    for (QsaHullSide& side : f->side) {
      if (side.vertex >= 0) continue;
      const QsaStatus status = Circumsphere(h, f->vertex, d, side.centre, &side.radius2);
      if (status != kQsaOk) return status;
    }
    const int open = f->side[kQsaHullUpper].vertex < 0 ? kQsaHullUpper : kQsaHullLower;
    if (f->side[open].vertex >= 0) continue;
    for (int k = 0; k < d; ++k) {
      Vertices ridge(f->vertex, f->vertex + d);
      ridge.erase(ridge.begin() + k);
      auto found = ridges.find(ridge);
      if (found == ridges.end()) {
        ridges.emplace(std::move(ridge), std::make_pair(f, k));
        continue;
      }
      QsaHullFacet* g = found->second.first;
      f->side[open].neighbour[k] = g;
      g->side[g->side[kQsaHullUpper].vertex < 0 ? kQsaHullUpper : kQsaHullLower].neighbour[found->second.second] = f;
      ridges.erase(found);
    }
  }
  return kQsaOk;
}

QsaStatus BuildFacets(QsaFacetHull* h, int16_t mode) {
  int16_t chosen[kMaxVertices];
  QsaStatus status = ChooseInitialSimplex(h, mode, chosen);
  if (status == kQsaOk) status = MakeInitialFacets(h, chosen);
  for (int16_t i = 1; i < h->points->count && status == kQsaOk; ++i) {
    if (std::find(chosen, chosen + h->dimension + 1, i) != chosen + h->dimension + 1) continue;
    status = mode == kQsaHullDelaunay ? InsertDelaunay(h, i) : InsertIntoHull(h, i);
  }
  if (status == kQsaOk) status = Finish(h);
  return status;
}

// How far p lies beyond the facet's open side, and its squared distance
// to that side's centre.
void OpenMeasure(const QsaFacetHull* h, const QsaHullFacet* f, const double* p, double* beyond, double* distance2,
                 int* side) {
  const double s = SignedDistance(h, f, p);
  *beyond = -kFar;
  *distance2 = kFar;
  *side = kQsaHullUpper;
  for (int x : {kQsaHullUpper, kQsaHullLower}) {
    const double b = x == kQsaHullUpper ? s : -s;
    if (f->side[x].vertex >= 0 || b <= *beyond) continue;
    *beyond = b;
    *distance2 = QsaVectorDistanceSq(h->dimension, p, f->side[x].centre);
    *side = x;
  }
}

bool Better(double beyond, double distance2, double thanBeyond, double thanDistance2) {
  return beyond > thanBeyond + kQsaNumericTiny || (std::fabs(beyond - thanBeyond) <= kQsaNumericTiny && distance2 < thanDistance2 - kQsaNumericTiny);
}

// Along the open facets to the one p lies farthest beyond.
QsaHullFacet* WalkOutside(const QsaFacetHull* h, QsaHullFacet* f, const double* p, int* side, long steps) {
  double beyond, distance2;
  OpenMeasure(h, f, p, &beyond, &distance2, side);
  while (steps-- > 0) {
    QsaHullFacet* best = nullptr;
    double bestBeyond = beyond, bestDistance2 = distance2;
    int bestSide = *side;
    for (QsaHullFacet* n : f->side[*side].neighbour) {
      if (!n) continue;
      double b, g;
      int x;
      OpenMeasure(h, n, p, &b, &g, &x);
      if (!Better(b, g, bestBeyond, bestDistance2)) continue;
      best = n;
      bestBeyond = b;
      bestDistance2 = g;
      bestSide = x;
    }
    if (!best) break;
    f = best;
    beyond = bestBeyond;
    distance2 = bestDistance2;
    *side = bestSide;
  }
  return f;
}

int SideOf(const QsaHullFacet* f, double s) {
  if (s > kQsaNumericTiny) return kQsaHullUpper;
  if (s < -kQsaNumericTiny) return kQsaHullLower;
  return f->side[kQsaHullUpper].vertex < 0 ? kQsaHullLower : kQsaHullUpper;
}

// Within the simplex on the facet's side: the facet of it nearest to p
// from inside, or the one p lies beyond farthest; null when that is f.
QsaHullFacet* NextInside(const QsaFacetHull* h, const QsaHullFacet* f, int side, const double* p, double s) {
  QsaHullFacet* next = nullptr;
  double m = std::fabs(s);
  for (int k = 0; k < h->dimension; ++k) {
    QsaHullFacet* n = f->side[side].neighbour[k];
    if (!n) continue;
    double t;
    if (n->side[kQsaHullUpper].vertex == f->vertex[k]) {
      t = SignedDistance(h, n, p);
    } else if (n->side[kQsaHullLower].vertex == f->vertex[k]) {
      t = -SignedDistance(h, n, p);
    } else {
      continue;
    }
    if (m > t + kQsaNumericTiny) {
      m = t;
      next = n;
    }
  }
  return next;
}

}  // namespace

QsaStatus QsaFacetHullBuild(const QsaMeasData* points, QsaFacetHull** hull, double tolerance, int16_t mode) {
  if (!hull) return kQsaBadArgument;
  *hull = nullptr;
  if (!points || points->channels < 1 || points->channels > kQsaHullMaxDimension) return kQsaBadArgument;
  auto* h = new (std::nothrow) QsaFacetHull{};
  if (!h) return kQsaOutOfMemory;
  h->points = points;
  h->dimension = points->channels;
  h->tolerance = tolerance;
  const QsaStatus status = BuildFacets(h, mode);
  if (status != kQsaOk) {
    QsaFacetHullFree(h);
    return status;
  }
  *hull = h;
  return kQsaOk;
}

void QsaFacetHullFree(QsaFacetHull* hull) {
  if (!hull) return;
  DeleteList(hull->facets);
  for (int i = 0; i < hull->spareCount; ++i) delete hull->spare[i];
  delete hull;
}

QsaStatus QsaFacetHullWalk(QsaFacetHull* hull, const double* point, QsaHullFacet** facet, int* vertex, int* side) {
  if (!hull || !point || !hull->facets) return kQsaBadArgument;
  QsaHullFacet* f = hull->current ? hull->current : hull->facets;
  // A walk crosses every simplex at most once in a well-formed
  // triangulation; the bound only guards against rounding loops.
  long steps = 0;
  int x = kQsaHullUpper;
  for (long limit = 4L * hull->facetCount + 16; steps < limit; ++steps) {
    const double s = SignedDistance(hull, f, point);
    x = SideOf(f, s);
    if (f->side[x].vertex < 0) {
      f = WalkOutside(hull, f, point, &x, limit - steps);
      break;
    }
    QsaHullFacet* next = NextInside(hull, f, x, point, s);
    if (!next) break;
    f = next;
  }
  hull->current = f;
  if (facet) *facet = f;
  if (vertex) *vertex = f->side[x].vertex;
  if (side) *side = x;
  return kQsaOk;
}

QsaStatus QsaFacetHullNearestPoint(QsaFacetHull* hull, const double* point, int* count, int16_t* indexes,
                                   double* weights, double fitTolerance, double* residual, double* nearest) {
  QsaHullFacet* f = nullptr;
  int vertex = -1, side = kQsaHullUpper;
  QsaStatus status = QsaFacetHullWalk(hull, point, &f, &vertex, &side);
  if (status != kQsaOk) return status;
  const int d = hull->dimension;
  int16_t corners[kMaxVertices];
  int m = 0;
  const int16_t other = f->side[1 - side].vertex;
  if (vertex < 0 && other >= 0) corners[m++] = other;
  for (int k = 0; k < d; ++k) corners[m++] = f->vertex[k];
  if (vertex >= 0) corners[m++] = static_cast<int16_t>(vertex);
  double vectors[kMaxVertices * kQsaHullMaxDimension], w[kMaxVertices], squared = 0;
  for (int j = 0; j < m; ++j) QsaVectorSub(d, Coord(hull, corners[j]), point, vectors + j * d);
  status = QsaConvexWeights(d, m, vectors, w, fitTolerance, &squared, true);
  if (status != kQsaOk) return status;
  if (count) *count = m;
  if (indexes) std::copy(corners, corners + m, indexes);
  if (weights) std::copy(w, w + m, weights);
  if (residual) *residual = squared;
  if (nearest) {
    QsaVectorFill(d, nearest, 0.0);
    for (int j = 0; j < m; ++j) QsaVectorLinComb(d, 1.0, nearest, w[j], Coord(hull, corners[j]), nearest);
  }
  return kQsaOk;
}
