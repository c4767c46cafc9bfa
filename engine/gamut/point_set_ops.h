#pragma once
// Operations of the gamut mappings on colour data sets: the convex outline
// of a set in the plane of two channels, sorting by a channel, thinning a
// set to the points that matter for its gamut, and the nearest point of a
// set's convex hull in three channels.
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "engine/gamut/facet_hull.h"

// Reduces the set to its convex outline over channels x and y (gift
// wrapping), counter-clockwise from the lowest point (the rightmost of equal
// lowest ones); of points at one angle the farthest is taken.  20101 when
// the outline does not close, 20003 for a null set.
QsaStatus QsaPlaneOutline(QsaMeasData* set, int channelX, int channelY);
// Sorts the patches ascending by a channel (quick sort, or a stable sort
// when quick is false) and finds the corner patches again; 20703 for a
// channel outside 0 to 9 (set unchanged).
QsaStatus QsaSortDataSet(QsaMeasData* set, int channel, bool quick);

// Removes the patches that the others reproduce: in passes from the last
// patch to the first, each patch is taken out and put back at the end only
// when the printer model's inversion over the remaining patches misses it
// by more than the tolerance (squared; 0.01, doubled after every pass up to
// 0.64).  Stops after a pass that removed nothing.  The last patch of a set
// always stays.  Patches put back lose their names.  The status of the
// first failing read or inversion (the patch is then back in the set).
QsaStatus QsaThinPointSet(QsaMeasData* set);

// The convex hull of a three-channel set (points within 0.1 of the hull
// of the others left out), for nearest-point questions.
struct TsmGamutSearch {
  QsaMeasDataPtr points;  // the hull's own copy of the set
  QsaFacetHull* hull = nullptr;
  std::vector<const QsaHullFacet*> surface;  // the facets with an open side
};
// Null for a set of other than three channels or one that spans no volume
// (fewer than four points off a plane).
TsmGamutSearch* TsmGamutSearchBuild(const QsaMeasData* set);
void TsmGamutSearchFree(TsmGamutSearch* search);
// The hull point nearest to colour (the colour itself inside) and the
// squared distance over three channels.  Without a search structure the
// convex-combination weights of the set's patches give it (up to 50
// patches), else the printer model's inversion over the set.
QsaStatus QsaGamutNearestPoint(const TsmGamutSearch* search, const double* colour, const QsaMeasData* set,
                               double* point, double* squaredDistance);
