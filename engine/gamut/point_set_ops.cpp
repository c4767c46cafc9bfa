/*
 * Outlines, sorts and thins sets of colour patches in place and finds the point of a convex hull
 * nearest to a colour. The first three jobs reorder the caller's set, so patch indices held from
 * before the call no longer fit. The hull search works differently: a structure is built once from
 * its own copy of the set, answers queries, and is released by its own function. A query without
 * that structure works from the set itself, first by convex weights and, when these fail, by
 * inverting the printer model.
 */
#include "engine/gamut/point_set_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/api/engine_data_set.h"
#include "engine/numerics/convex_weights.h"
#include "engine/printer/printer_model.h"

namespace {

// The product is formed in size_t so that a large set cannot overflow int.
double* Patch(QsaMeasData* set, int i) { return set->values + static_cast<size_t>(i) * set->channels; }
const double* Patch(const QsaMeasData* set, int i) { return set->values + static_cast<size_t>(i) * set->channels; }

// Counter-clockwise angle in degrees from the positive x direction, made
// of a monotone stand-in for the arctangent.
double PseudoAngle(const double* a, const double* b, int cx, int cy) {
  // Dividing by |dx| + |dy| keeps directions in order without trigonometry, and order is what the
  // outline compares: (3, 1) gives 0.25 * 90 = 22.5, (1, 1) gives 45, (-1, 1) gives (2 - 0.5) * 90
  // = 135 and (1, -1) gives (4 - 0.5) * 90 = 315. Coinciding points give 0.
  double dx = b[cx] - a[cx], dy = b[cy] - a[cy];
  double sum = std::fabs(dx) + std::fabs(dy);
  double r = sum == 0 ? 0 : dy / sum;
  if (dx < 0) return (2 - r) * 90;
  if (dy < 0) return (4 + r) * 90;
  return r * 90;
}

void SwapPatches(QsaMeasData* set, int i, int j) { TsmExchangePatches(i, j, set, nullptr); }

int LowestPatch(const QsaMeasData* set, int cx, int cy) {
  int best = 0;
  for (int i = 1; i < set->count; ++i) {
    const double *p = Patch(set, i), *b = Patch(set, best);
    // A tie in height goes to the larger x, so the rest of the lowest row lies to the left at 180
    // degrees and nothing but duplicates of the start lies at 0, an angle the walk skips.
    if (p[cy] < b[cy] || (p[cy] == b[cy] && p[cx] > b[cx])) best = i;
  }
  return best;
}

// The next outline point after patch k among k+1 .. mark.
int NextOnOutline(const QsaMeasData* set, int k, int mark, double previous, int cx, int cy, double* angle) {
  // The closing copy is the answer when no candidate turns further than the previous edge; a walk
  // whose last edge points along 0 degrees ends this way.
  int chosen = mark;
  double best = 360, bestDistance = -1;
  const double* from = Patch(set, k);
  for (int i = k + 1; i <= mark; ++i) {
    const double* p = Patch(set, i);
    double a = PseudoAngle(from, p, cx, cy);
    double d = (p[cx] - from[cx]) * (p[cx] - from[cx]) + (p[cy] - from[cy]) * (p[cy] - from[cy]);
    // Angles must rise strictly along a counter-clockwise walk. This also drops duplicates of the
    // current patch, whose angle is 0.
    if (a <= previous || a >= 360) continue;
    if (a < best || (a == best && d > bestDistance)) {
      best = a;
      bestDistance = d;
      chosen = i;
    }
  }
  *angle = best;
  return chosen;
}

}  // namespace

// Patches 0 to k are the outline so far, those after them the candidates, and a copy of the start
// at index mark is the goal. With (2,0), (2,2), (0,2), (0,0) and (1,1) the walk starts at (2,0),
// takes the angles 90, 180 and 270, and finds nothing beyond 270 at (0,0), so four patches stay.
QsaStatus QsaPlaneOutline(QsaMeasData* set, int channelX, int channelY) {
  if (!set || set->count < 1) return kQsaBadArgument;
  if (channelX < 0 || channelY < 0 || channelX >= set->channels || channelY >= set->channels) return kQsaMissingData;
  int n = set->count;
  QsaStatus status = QsaMeasDataGrow(set, 1);
  if (status != kQsaOk) return status;
  QsaMeasDataSetCount(set, n + 1);
  const int mark = n;
  SwapPatches(set, 0, LowestPatch(set, channelX, channelY));
  std::copy(Patch(set, 0), Patch(set, 0) + set->channels, Patch(set, mark));
  double previous = 0;
  for (int k = 0; k < mark; ++k) {
    double angle = 0;
    int next = NextOnOutline(set, k, mark, previous, channelX, channelY, &angle);
    // Reaching the copy closes the outline; cutting the count to k + 1 drops the copy together
    // with the patches not chosen. Below this line next is less than mark, so the swap cannot move
    // the copy.
    if (next == mark) return QsaMeasDataSetCount(set, k + 1);
    SwapPatches(set, k + 1, next);
    previous = angle;
  }
  return kQsaInvalidSplineRange;
}

QsaStatus QsaSortDataSet(QsaMeasData* set, int channel, bool quick) {
  if (channel < 0 || channel >= kQsaColorValues) return kQsaMissingData;
  if (!set) return kQsaOk;
  int32_t c = channel;
  if (quick) {
    QsaQuickSort(0, set->count - 1, TsmComparePatches, TsmExchangePatches, set, &c);
  } else {
    // Neighbours change places only when strictly out of order, which keeps equal patches in their
    // order; the time grows with the square of the count.
    for (int end = set->count - 1; end > 0; --end)
      for (int i = 0; i < end; ++i)
        if (TsmComparePatches(i, i + 1, set, &c) > 0) TsmExchangePatches(i, i + 1, set, &c);
  }
  // The corner indices refer to places before the sort, so they are cleared before the corners are
  // looked up again.
  for (int16_t& corner : set->corners) corner = -1;
  QsaMeasDataFindCornerPatches(set);
  return kQsaOk;
}

TsmGamutSearch* TsmGamutSearchBuild(const QsaMeasData* set) {
  if (!set || set->channels != 3) return nullptr;
  auto* search = new (std::nothrow) TsmGamutSearch;
  if (!search) return nullptr;
  // Facet vertices index this copy, so queries do not depend on what the caller later does with
  // its set.
  search->points.reset(QsaMeasDataDuplicate(set));
  if (!search->points || QsaFacetHullBuild(search->points.get(), &search->hull, 0.1, kQsaHullConvex) != kQsaOk) {
    delete search;
    return nullptr;
  }
  // A negative vertex on either side marks a facet of the outer surface. The collected pointers
  // belong to the hull and end with it.
  for (const QsaHullFacet* f = search->hull->facets; f; f = f->next)
    if (f->side[kQsaHullUpper].vertex < 0 || f->side[kQsaHullLower].vertex < 0) search->surface.push_back(f);
  return search;
}

void TsmGamutSearchFree(TsmGamutSearch* search) {
  // The hull is a plain pointer that deleting the structure would not release; it goes first,
  // while the points it was built over still exist.
  if (search) QsaFacetHullFree(search->hull);
  delete search;
}

namespace {

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Tests the corners, then the edges, then the interior, each test relying on the earlier ones
// having failed. For the triangle (0,0,0), (1,0,0), (0,1,0) and p = (0.25, 0.25, 1), va is 0.5 and
// vb and vc are 0.25, so s = t = 0.25 and the result is (0.25, 0.25, 0).
void ClosestOnTriangle(const double* p, const double* a, const double* b, const double* c, double* out) {
  double ab[3], ac[3], ap[3];
  for (int i = 0; i < 3; ++i) {
    ab[i] = b[i] - a[i];
    ac[i] = c[i] - a[i];
    ap[i] = p[i] - a[i];
  }
  double d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
  auto set = [&](double s, double t) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + s * ab[i] + t * ac[i];
  };
  if (d1 <= 0 && d2 <= 0) return set(0, 0);
  double bp[3], cp[3];
  for (int i = 0; i < 3; ++i) {
    bp[i] = p[i] - b[i];
    cp[i] = p[i] - c[i];
  }
  double d3 = Dot3(ab, bp), d4 = Dot3(ac, bp), d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
  if (d3 >= 0 && d4 <= d3) return set(1, 0);
  if (d6 >= 0 && d5 <= d6) return set(0, 1);
  double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
  // d1 - d3 is the squared length of ab, so the quotient is the share along that edge: p = (0.5,
  // -1, 0) with the triangle above gives 0.5 / (0.5 + 0.5) = 0.5.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return set(d1 / (d1 - d3), 0);
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return set(0, d2 / (d2 - d6));
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return set(1 - w, w);
  }
  double denom = 1 / (va + vb + vc);
  set(vb * denom, vc * denom);
}

// How far p lies beyond the facet's open side.
double BeyondSurface(const QsaHullFacet& f, const double* p) {
  const double s = Dot3(f.normal, p) - f.offset;
  return f.side[kQsaHullUpper].vertex < 0 ? s : -s;
}

// The nearest point of the hull facets the colour lies beyond; a colour
// beyond none of them is inside and its own nearest point.  (Searching the
// facets it lies beyond finds the exact nearest point, where the hull's
// own nearest-point walk may stop on a facet near it.)
void NearestOnHull(const TsmGamutSearch& search, const double* colour, double* point) {
  const QsaMeasData* set = search.points.get();
  double best = HUGE_VAL;
  for (const QsaHullFacet* face : search.surface) {
    // The margin counts a colour lying on the surface, up to rounding, as not beyond it.
    if (BeyondSurface(*face, colour) <= 1e-9) continue;
    double q[3];
    ClosestOnTriangle(colour, Patch(set, face->vertex[0]), Patch(set, face->vertex[1]), Patch(set, face->vertex[2]),
                      q);
    const double d = QsaVectorDistanceSq(3, q, colour);
    if (d < best) {
      best = d;
      std::copy(q, q + 3, point);
    }
  }
  if (best == HUGE_VAL) std::copy(colour, colour + 3, point);
}

constexpr int kMostWeightedPatches = 50;

// Moves the origin to the colour: the convex combination of the differences that comes closest to
// zero, added back to the colour, is the nearest point. Patches at 40 and 60 with the colour at 50
// give differences -10 and 10, which cancel at weights of 0.5. Three values are read from each
// patch, so the set needs at least three channels.
QsaStatus NearestByWeights(const double* colour, const QsaMeasData* set, double* point) {
  if (!set || set->count < 1) return kQsaBadArgument;
  // This status does not reach the outside: the caller answers any failure here with the model
  // inversion.
  if (set->count > kMostWeightedPatches) return kQsaBadSize;
  const int m = set->count;
  std::vector<double> differences(static_cast<size_t>(m) * 3), weights(m);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < 3; ++i) differences[3 * j + i] = Patch(set, j)[i] - colour[i];
  QsaStatus status = QsaConvexWeights(3, m, differences.data(), weights.data(), 0.1, nullptr, true);
  if (status != kQsaOk) return status;
  double combination[3];
  status = QsaCombineVectors(3, m, differences.data(), weights.data(), combination, nullptr);
  for (int i = 0; i < 3; ++i) point[i] = colour[i] + combination[i];
  return status;
}

using PatchValues = std::array<double, kQsaColorValues>;

// One thinning pass; removed receives the patches left out.
QsaStatus ThinningPass(QsaMeasData* set, double tolerance, std::vector<PatchValues>* removed) {
  // Walking down allows deleting and appending within the loop: both disturb only places from i
  // upwards, so each patch is tried once.
  for (int i = set->count - 1; i >= 0 && set->count > 1; --i) {
    PatchValues values{};
    double residual = 0;
    QsaStatus status = QsaMeasDataGetPatch(set, i, values.data());
    if (status == kQsaOk) status = QsaMeasDataDeletePatch(set, i);
    if (status != kQsaOk) return status;
    // The patch must be out of the set while it is judged, or it would simply reproduce itself.
    status = QsaHullResidual(set, values.data(), &residual);
    if (status != kQsaOk || residual > tolerance) {
      // The patch goes back even when the inversion failed, and that failure remains the status
      // returned.
      const QsaStatus back = QsaMeasDataAppendPatch(set, values.data());
      if (status == kQsaOk) status = back;
    } else {
      removed->push_back(values);
    }
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// Each removal was judged against the set of its moment; later removals
// wear the hull further.  Patches removed so far that the set no longer
// rebuilds within the tolerance are put back.  readded counts them.  (A
// patch put back can change which neighbours another sees, so callers
// repeat this until nothing comes back.)
QsaStatus RestoreWornPatches(QsaMeasData* set, double tolerance, std::vector<PatchValues>* removed, int* readded) {
  // The last entry fills the gap left by a patch put back, so k stays where it is and the moved
  // entry is judged next.
  for (size_t k = 0; k < removed->size();) {
    double residual = 0;
    QsaStatus status = QsaHullResidual(set, (*removed)[k].data(), &residual);
    if (status == kQsaOk && residual > tolerance) {
      status = QsaMeasDataAppendPatch(set, (*removed)[k].data());
      (*removed)[k] = removed->back();
      removed->pop_back();
      ++*readded;
    } else {
      ++k;
    }
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaThinPointSet(QsaMeasData* set) {
  if (!set) return kQsaBadArgument;
  std::vector<PatchValues> removed;
  // At most seven passes, from 0.01 to 0.64. Patches removed in earlier passes stay in the list
  // and are judged again at the looser tolerance.
  for (double tolerance = 0.01; tolerance < 1.0; tolerance *= 2) {
    const size_t before = removed.size();
    int readded = 0;
    QsaStatus status = ThinningPass(set, tolerance, &removed);
    const int removedNow = static_cast<int>(removed.size() - before);
    // Starting at -1 forces a first sweep. A further one follows only if the last shortened the
    // list, so the loop ends, and its final sweep has judged every patch left out against the set
    // as it then stands.
    for (int sweep = -1; status == kQsaOk && sweep != 0;) {
      sweep = 0;
      status = RestoreWornPatches(set, tolerance, &removed, &sweep);
      readded += sweep;
    }
    // Patches put back may stem from earlier passes, so the counts are compared: 5 removed and 5
    // put back is no gain and ends the thinning.
    if (status != kQsaOk || removedNow <= readded) return status;
  }
  return kQsaOk;
}

QsaStatus QsaGamutNearestPoint(const TsmGamutSearch* search, const double* colour, const QsaMeasData* set,
                               double* point, double* squaredDistance) {
  if (!colour || !point) return kQsaBadArgument;
  // Both arrays must hold kQsaColorValues entries. The hull search then replaces the first three,
  // and the others pass through from the colour.
  std::copy(colour, colour + kQsaColorValues, point);
  QsaStatus status = kQsaOk;
  if (search) {
    NearestOnHull(*search, colour, point);
  } else {
    // The set is needed only on this path; with a search structure it may be null.
    if (!set || set->count < 1) return kQsaBadArgument;
    if (NearestByWeights(colour, set, point) != kQsaOk)
      status = QsaInvertDeviceModel(set, set, colour, nullptr, point, nullptr);
  }
  if (status != kQsaOk) return status;
  if (squaredDistance) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (point[i] - colour[i]) * (point[i] - colour[i]);
    *squaredDistance = d;
  }
  return kQsaOk;
}
