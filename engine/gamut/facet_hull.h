#pragma once
// A triangulation of a point set in up to ten dimensions, held as the
// facets ((d-1)-simplices) between its d-simplices.  A facet side without
// a d-simplex is open: the open facets form the convex hull.  Built in
// Delaunay mode or in hull mode (points within a tolerance of the hull are
// left out), and searched by a walk from facet to facet for the simplex or
// hull facet nearest to a point.
#include <cstdint>

#include "colorlib/measure/meas_data.h"

constexpr int kQsaHullMaxDimension = 10;
constexpr int kQsaHullSpareFacets = 30;

enum QsaHullMode : int16_t {
  kQsaHullDelaunay = 0,
  kQsaHullFirstSimplex = 1,  // hull insertion over the first simplex found
  kQsaHullConvex = 2,
};

struct QsaHullFacet;

// One side of a facet: the vertex closing its d-simplex (-1 when open),
// the simplex's circumsphere (for an open side the facet's own), and per
// vertex position the facet of that simplex that leaves that vertex out.
struct QsaHullSide {
  int16_t vertex;
  double centre[kQsaHullMaxDimension];
  double radius2;
  QsaHullFacet* neighbour[kQsaHullMaxDimension];
};

enum QsaHullSideIndex { kQsaHullUpper = 0, kQsaHullLower = 1 };

struct QsaHullFacet {
  int16_t vertex[kQsaHullMaxDimension];  // ascending point indexes
  double normal[kQsaHullMaxDimension];   // unit normal
  double offset;                         // normal . first vertex
  QsaHullSide side[2];                   // upper (positive side of the normal), lower
  QsaHullFacet* next;
};

struct QsaFacetHull {
  const QsaMeasData* points;  // borrowed; its patch values are the coordinates
  int16_t dimension;
  double tolerance;           // visibility tolerance of the hull insertion
  QsaHullFacet* facets;
  int32_t facetCount;
  QsaHullFacet* current;      // where the last walk ended
  QsaHullFacet* spare[kQsaHullSpareFacets];
  int spareCount;
};

// 20003 for a null set or out pointer or a dimension above ten, 20004 when
// no initial simplex can be chosen (the set spans no volume), 21002 without
// memory; on failure *hull is null.
QsaStatus QsaFacetHullBuild(const QsaMeasData* points, QsaFacetHull** hull, double tolerance, int16_t mode);
void QsaFacetHullFree(QsaFacetHull* hull);

// Walks from the facet where the last walk ended to the facet of the
// simplex holding the point, or, outside, to the hull facet the point lies
// farthest beyond.  side receives the side reached, vertex its closing
// vertex (-1 when open); both optional.  20003 for a null hull.
QsaStatus QsaFacetHullWalk(QsaFacetHull* hull, const double* point, QsaHullFacet** facet, int* vertex,
                           int* side = nullptr);

// The nearest point of the d-simplex the walk reaches: its count of
// corners, their indexes and convex weights, the squared distance and the
// point (the point itself inside the hull).  Every output is optional.
QsaStatus QsaFacetHullNearestPoint(QsaFacetHull* hull, const double* point, int* count, int16_t* indexes,
                                   double* weights, double fitTolerance, double* residual, double* nearest);
