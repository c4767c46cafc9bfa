#pragma once
// Delaunay tetrahedralisation of points in three dimensions, built point by
// point with its insertion history (a directed graph of simplices): every
// simplex that an insertion destroys keeps the simplices that replaced it,
// so the next point finds its conflicts by descending from the root.
// Vertices at infinity in four directions close the tetrahedralisation
// towards the outside, so no bounding box is needed.
//
// Every structure owns its object pools and its visit stamp: nothing of
// one tetrahedralisation carries over into the next one.
#include <cstdint>
#include <unordered_map>
#include <vector>

struct TsmDelaunayVertex {
  double x, y, z;
  int32_t index;  // the caller's point number
};

// A live finite tetrahedron: the caller's indexes of its four vertices.
struct TsmTetrahedron {
  int32_t vertex[4];
};

class TsmDelaunayTree {
 public:
  TsmDelaunayTree();
  // True when the point was inserted; false when it conflicts with no
  // simplex or coincides with a vertex of the simplex found.
  bool Insert(const TsmDelaunayVertex& vertex);
  // Live tetrahedra without infinite vertices, in depth-first order of the
  // history (children before the node itself).
  std::vector<TsmTetrahedron> Output() const;

 private:
  struct Node {
    int32_t vertex[4];     // internal vertex numbers, infinite ones last
    int32_t neighbour[4];  // across the face opposite vertex i; -1 none
    int32_t child[4];      // replacing simplices; -1 empty
    int32_t moreChildren;  // further children (those of a live neighbour); -1
    double record[4];      // c, w: sphere |p|^2 + w.p + c, plane w.p + c
    uint32_t stamp;
    int8_t infinite;       // 0..3, 4 root, 5 sentinel
    int8_t sphere;         // test kind
    int8_t result;         // last conflict result: 0 no, 1 yes, 2 boundary
    int8_t killed;
  };
  struct ChildLink {
    int32_t node, next;
  };
  struct Boundary {
    int32_t killed, face, live;
  };

  int8_t Conflict(Node& node, const double* p) const;
  int32_t Locate(const double* p);
  bool IsVertexOf(const Node& node, const double* p) const;
  void CollectCavity(int32_t start, const double* p, std::vector<Boundary>* boundary);
  int32_t MakeSimplex(const Boundary& face, int32_t point);
  void SetPlane(Node& node, int32_t replaced) const;
  void SetSphere(Node& node) const;
  void AddChild(int32_t parent, int32_t child);
  void AddStepChild(int32_t parent, int32_t child);
  void LinkNewSimplices(const std::vector<int32_t>& created);
  const double* Coord(int32_t v) const { return points_[v].c; }
  bool IsInfinite(int32_t v) const { return v < 4; }

  struct Point {
    double c[3];
    int32_t index;
  };
  std::vector<Point> points_;
  std::vector<Node> nodes_;
  std::vector<ChildLink> childLinks_;
  // Work lists of one insertion, kept to spare their allocations.
  std::vector<int32_t> stack_;
  std::vector<Boundary> boundary_;
  std::vector<int32_t> created_;
  std::unordered_map<uint64_t, std::pair<int32_t, int>> openEdges_;
  uint32_t stamp_ = 0;
};
