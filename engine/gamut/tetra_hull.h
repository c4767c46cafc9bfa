#pragma once
// The tetrahedral gamut hull: the Delaunay tetrahedra of a device's colour
// points with the tetrahedra that bridge concave regions carved away.  Its
// boundary faces are what colours are tested against, moved to and
// intersected with.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/status.h"

// A triangle V0, V1, V2 with an opposite reference point R: unit normal n
// with n . R - d > 0, d = n . V0, and the dual vectors P, Q of the edges
// E1 = V1 - V0, E2 = V2 - V0 (P . E1 = 1, P . E2 = 0, Q . E1 = 0, Q . E2 = 1).
struct TsmHullTriangle {
  double normal[3];
  double offset;
  double area2;  // twice the area, at least 1e-6
  double v0[3], e1[3], e2[3], p[3], q[3];
  int32_t vertex[3];
  double longestEdge2;
};

struct TsmHullTetrahedron {
  int32_t vertex[4];
  uint8_t active, marked;
  int32_t neighbour[4];  // across the face opposite vertex i; -1 none
  double v[4][3];
  TsmHullTriangle face[4];
  double longestEdge2;
  double areaFraction[4];
  double centroid[3];
  double quality;
};

TsmHullTriangle TsmMakeHullTriangle(const double* v0, const double* v1, const double* v2, const double* reference,
                                    const int32_t* indexes);
// 0 when the line P0-P1 misses the triangle (or runs parallel to it); 1
// inside, 2 on an edge, 3 at a corner.  t and hit receive the crossing
// P0 + t (P1 - P0).
int TsmSegmentTriangleTest(const double* p0, const double* p1, const TsmHullTriangle& face, double* t, double* hit);

class TsmTetraHull {
 public:
  TsmTetraHull() { Reset(); }
  void Reset();
  void SetCarving(bool enabled) { carving_ = enabled; }
  void SetSideLimit(double side) { sideLimit2_ = side * side; }
  void SetVolumeQualityLimit(double limit) { qualityLimit_ = limit; }
  void SetFaceAreaLimit(double limit) { faceAreaLimit_ = limit; }
  void SetReferencePoint(const double* p);
  // Points three doubles each; 20003 for a count below 1.
  QsaStatus Build(const double* points, int count);
  // The tetrahedron holding the point (-1 when none); locationResult 0 in
  // an active one, 1 in a carved one, 2 not found.  Without a start the
  // walk begins where NextLocateStart says.
  int32_t Locate(const double* point, int32_t start);
  // The next Locate without a start begins at the tetrahedron where the
  // previous walk ended, found or not (once).
  void StartNextLocateAtLastVisited() { nextStart_ = lastVisited_; }
  // Where a Locate without a start begins: the tetrahedron asked for by
  // StartNextLocateAtLastVisited, else the last one found, else the first.
  int32_t NextLocateStart() const;
  // The boundary face that the line A-B meets nearest to A; returns the
  // test result (0 none) and sets found when the hit lies between A and B.
  int Intersect(const double* a, const double* b, double* hit, bool* found);
  bool IsVisible(const double* point, int32_t ownIndex) const;
  // Points for local interpolation round a point.
  std::vector<int32_t> Candidates(const double* point) const;

  const std::vector<TsmHullTetrahedron>& Tetrahedra() const { return tetrahedra_; }
  const std::vector<TsmHullTriangle>& BoundaryFaces() const { return boundary_; }
  const std::vector<TsmHullTriangle>& AllBoundaryFaces() const { return allBoundary_; }
  const std::vector<int32_t>& VisiblePoints() const { return visibleIndexes_; }
  int LocationResult() const { return locationResult_; }
  double SideLimit2() const { return sideLimit2_; }

 private:
  void SetGeometry(TsmHullTetrahedron* t) const;
  void LinkNeighbours();
  void CountUses();
  void EdgeStatistics();
  bool CarvingTest(const TsmHullTetrahedron& t) const;
  bool OutsideFace(const TsmHullTetrahedron& t, int f) const;
  void Carve();
  void CollectBoundary();
  const double* Point(int32_t i) const { return &vertices_[3 * static_cast<size_t>(i)]; }

  std::vector<TsmHullTetrahedron> tetrahedra_;
  std::vector<TsmHullTriangle> allBoundary_, boundary_;
  std::vector<double> vertices_, visiblePoints_;
  std::vector<int32_t> visibleIndexes_, useCount_;
  std::vector<uint8_t> interior_;
  double nearestNeighbour2_ = 0, edge85_ = 0;
  double sideLimit2_ = 400, carvingEdge2_ = 64, qualityLimit_ = 0.1, faceAreaLimit_ = 1.0;
  bool carving_ = true;
  double reference_[3] = {0, 0, 0};
  int32_t lastTetrahedron_ = -1, lastFace_ = -1, lastVisited_ = -1, nextStart_ = -1;
  int locationResult_ = 2;
};
