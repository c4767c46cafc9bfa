#pragma once
// Operations of the gamut mappings on colour data sets: the convex outline
// of a set in the plane of two channels, sorting by a channel, and the
// nearest point of a set's convex hull in three channels.
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "engine/gamut/delaunay_tree.h"

// Reduces the set to its convex outline over channels x and y (gift
// wrapping), counter-clockwise from the lowest point (the rightmost of equal
// lowest ones); of points at one angle the farthest is taken.  20101 when
// the outline does not close, 20003 for a null set.
QsaStatus QsaPlaneOutline(QsaMeasData* set, int channelX, int channelY);
// Sorts the patches ascending by a channel (quick sort, or a stable sort
// when quick is false) and finds the corner patches again; 20703 for a
// channel outside 0 to 9 (set unchanged).
QsaStatus QsaSortDataSet(QsaMeasData* set, int channel, bool quick);

// The convex hull of a set's first three channels, for nearest-point
// questions.
struct TsmGamutSearch {
  std::vector<double> points;  // three values per point
  std::vector<TsmHullFace> faces;
};
// Null when the set spans no volume (fewer than four points off a plane).
TsmGamutSearch* TsmGamutSearchBuild(const QsaMeasData* set);
void TsmGamutSearchFree(TsmGamutSearch* search);
// The hull point nearest to colour (the colour itself inside) and the
// squared distance over three channels.  Without a search structure the
// convex-combination weights of the set's patches give it.
QsaStatus QsaGamutNearestPoint(const TsmGamutSearch* search, const double* colour, const QsaMeasData* set,
                               double* point, double* squaredDistance);
