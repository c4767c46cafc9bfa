/*
 * Builds a Delaunay tetrahedralisation point by point and keeps replaced simplices as a search
 * graph. Insert locates a live simplex in conflict with the point, collects the connected cavity
 * of such simplices, joins the point to each face of its boundary and links the new simplices to
 * each other. Killed nodes stay and lead to their replacements. Neighbour f of a node lies across
 * the face opposite vertex f. Output walks the same graph for the live, finite tetrahedra.
 */
#include "engine/gamut/delaunay_tree.h"

#include <algorithm>
#include <cmath>

namespace {

// Values this close to zero count as on the sphere or plane, which is not a conflict.
constexpr double kBoundary = 1e-6;
// Other nodes store their number of infinite vertices, 0 to 3, in the same field, so both marks
// must stay above 3.
constexpr int8_t kRootMark = 4;
constexpr int8_t kSentinelMark = 5;

void Sub(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Node 0 conflicts with every point and nodes 1 to 4 with none, so the first cavity is the root
// alone, with a live neighbour behind each of its four faces.
TsmDelaunayTree::TsmDelaunayTree() {
  // Root vertices at infinity, then the extra vertex at the origin.
  const double directions[4][3] = {{1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, 1, 1}};
  for (const auto& d : directions) points_.push_back({{d[0], d[1], d[2]}, 0});
  points_.push_back({{0, 0, 0}, 0});
  Node root{};
  for (int i = 0; i < 4; ++i) {
    root.vertex[i] = i;
    root.neighbour[i] = 1 + i;
    root.child[i] = -1;
  }
  root.moreChildren = -1;
  root.infinite = kRootMark;
  nodes_.push_back(root);
  // Sentinel i: the origin and the root vertices other than i.
  for (int i = 0; i < 4; ++i) {
    Node sentinel{};
    sentinel.vertex[0] = 4;
    sentinel.neighbour[0] = 0;
    for (int k = 1, v = 0; v < 4; ++v) {
      if (v == i) continue;
      sentinel.vertex[k] = v;
      // Opposite root vertex v lies the face shared with the sentinel that lacks v, which is node
      // 1 + v.
      sentinel.neighbour[k] = 1 + v;
      ++k;
    }
    for (int& c : sentinel.child) c = -1;
    sentinel.moreChildren = -1;
    sentinel.infinite = kSentinelMark;
    nodes_.push_back(sentinel);
  }
}

// Returns 1 for a conflict, 0 for none and 2 for a point on the boundary. For a sphere the value
// is the squared distance to the centre minus the squared radius, so negative means inside: the
// unit sphere at the origin gives -0.75 for (0.5, 0, 0). For a plane positive means beyond it.
int8_t TsmDelaunayTree::Conflict(Node& node, const double* p) const {
  if (node.infinite == kRootMark) return 1;
  if (node.infinite == kSentinelMark) return 0;
  const double* w = node.record + 1;
  double v = Dot(w, p) + node.record[0];
  if (node.sphere) v += Dot(p, p);
  // The infinite constant of a flat simplex ends here as no conflict.
  if (!std::isfinite(v) || std::fabs(v) < kBoundary) return std::isfinite(v) ? 2 : 0;
  return node.sphere ? (v < 0 ? 1 : 0) : (v > 0 ? 1 : 0);
}

// Goes down from the root through killed nodes in conflict with p and returns the first live one,
// or -1. Branches without conflict are dropped, which saves testing the whole graph.
int32_t TsmDelaunayTree::Locate(const double* p) {
  ++stamp_;
  stack_.assign(1, 0);
  int32_t children[4];
  while (!stack_.empty()) {
    Node& node = nodes_[stack_.back()];
    int32_t id = stack_.back();
    stack_.pop_back();
    // A node can be reached through several parents; the stamp has it tested once per search.
    if (node.stamp == stamp_) continue;
    node.stamp = stamp_;
    node.result = Conflict(node, p);
    if (node.result != 1) continue;
    if (!node.killed) return id;
    int count = 0;
    for (int32_t l = node.moreChildren; l >= 0; l = childLinks_[l].next) stack_.push_back(childLinks_[l].node);
    for (int32_t c : node.child)
      if (c >= 0) children[count++] = c;
    while (count > 0) stack_.push_back(children[--count]);
  }
  return -1;
}

bool TsmDelaunayTree::IsVertexOf(const Node& node, const double* p) const {
  for (int32_t v : node.vertex) {
    // Infinite vertices hold directions, not positions, so a match with one would mean nothing.
    const double* q = Coord(v);
    if (!IsInfinite(v) && q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) return true;
  }
  return false;
}

void TsmDelaunayTree::CollectCavity(int32_t start, const double* p, std::vector<Boundary>* boundary) {
  // Nodes already seen by Locate have to be visited again to be killed, so a new stamp is needed.
  ++stamp_;
  nodes_[start].stamp = stamp_;
  nodes_[start].killed = 1;
  stack_.assign(1, start);
  while (!stack_.empty()) {
    int32_t k = stack_.back();
    stack_.pop_back();
    for (int f = 0; f < 4; ++f) {
      int32_t n = nodes_[k].neighbour[f];
      if (n < 0) continue;
      Node& nb = nodes_[n];
      if (nb.stamp != stamp_) {
        nb.stamp = stamp_;
        nb.result = Conflict(nb, p);
        if (nb.result == 1 && !nb.killed) {
          nb.killed = 1;
          stack_.push_back(n);
          continue;
        }
      }
      // One live neighbour may border several killed simplices and then yields a face for each.
      // Its result stays stored for MakeSimplex.
      if (!nb.killed) boundary->push_back({k, f, n});
    }
  }
}

// Finds the centre as the point equally far from all four vertices, by Cramer's rule relative to
// a. For (0,0,0), (2,0,0), (0,2,0) and (0,0,2), r is 2 each and det is 8, so the centre is
// (1,1,1), w is -2 in each axis and the constant is 0.
void TsmDelaunayTree::SetSphere(Node& node) const {
  const double* a = Coord(node.vertex[0]);
  double e[3][3], r[3];
  for (int i = 0; i < 3; ++i) {
    Sub(Coord(node.vertex[i + 1]), a, e[i]);
    r[i] = 0.5 * Dot(e[i], e[i]);
  }
  double c12[3], c20[3], c01[3];
  Cross(e[1], e[2], c12);
  Cross(e[2], e[0], c20);
  Cross(e[0], e[1], c01);
  double det = Dot(e[0], c12);
  node.sphere = 1;
  if (det == 0) {  // flat: a sphere that nothing enters
    node.record[0] = HUGE_VAL;
    node.record[1] = node.record[2] = node.record[3] = 0;
    return;
  }
  double* w = node.record + 1;
  for (int i = 0; i < 3; ++i) w[i] = -2.0 * (a[i] + (r[0] * c12[i] + r[1] * c20[i] + r[2] * c01[i]) / det);
  node.record[0] = -(Dot(a, a) + Dot(w, a));
}

// A simplex with infinite vertices has a half-space in place of a sphere. The plane runs through
// its finite vertices and parallel to differences of the infinite directions, which relies on
// finite vertices coming first.
void TsmDelaunayTree::SetPlane(Node& node, int32_t replaced) const {
  const double* P = Coord(node.vertex[0]);
  const double* v1 = Coord(node.vertex[1]);
  const double* v2 = Coord(node.vertex[2]);
  const double* v3 = Coord(node.vertex[3]);
  double d1[3], d2[3], n[3];
  if (node.infinite == 1) {
    Sub(v1, P, d1);
    Sub(v2, P, d2);
  } else if (node.infinite == 2) {
    Sub(v1, P, d1);
    Sub(v3, v2, d2);
  } else {
    Sub(v2, v1, d1);
    Sub(v3, v1, d2);
  }
  Cross(d1, d2, n);
  // The normal must point outwards: towards the infinite direction v3, or away from the finite
  // vertex that was replaced.
  bool flip = IsInfinite(replaced) ? Dot(n, v3) < 0 : Dot(n, Coord(replaced)) - Dot(n, P) > 0;
  if (flip)
    for (double& x : n) x = -x;
  node.sphere = 0;
  for (int i = 0; i < 3; ++i) node.record[i + 1] = n[i];
  node.record[0] = -Dot(n, P);
}

void TsmDelaunayTree::AddChild(int32_t parent, int32_t child) {
  for (int32_t& slot : nodes_[parent].child)
    if (slot < 0) {
      slot = child;
      return;
    }
  AddStepChild(parent, child);
}

void TsmDelaunayTree::AddStepChild(int32_t parent, int32_t child) {
  // New links go to the front of the parent's list; -1 ends it.
  childLinks_.push_back({child, nodes_[parent].moreChildren});
  nodes_[parent].moreChildren = static_cast<int32_t>(childLinks_.size() - 1);
}

int32_t TsmDelaunayTree::MakeSimplex(const Boundary& face, int32_t point) {
  Node s{};
  const Node& killed = nodes_[face.killed];
  // The new point comes first and the rest keep their order, so finite vertices stay ahead of
  // infinite ones, as SetPlane needs.
  s.vertex[0] = point;
  for (int j = 0, k = 1; j < 4; ++j)
    if (j != face.face) {
      s.vertex[k++] = killed.vertex[j];
      s.infinite = static_cast<int8_t>(s.infinite + (IsInfinite(killed.vertex[j]) ? 1 : 0));
    }
  for (int i = 0; i < 4; ++i) s.neighbour[i] = s.child[i] = -1;
  s.moreChildren = -1;
  s.neighbour[0] = face.live;
  const Node& live = nodes_[face.live];
  // A point on the neighbour's sphere or plane gives the new simplex the same one. Copying it
  // avoids a slightly different one from rounding.
  if (live.result == 2 && live.infinite < kRootMark) {
    s.sphere = live.sphere;
    std::copy(live.record, live.record + 4, s.record);
  } else if (s.infinite == 0) {
    SetSphere(s);
  } else {
    SetPlane(s, killed.vertex[face.face]);
  }
  int32_t id = static_cast<int32_t>(nodes_.size());
  // This may move the node storage, so killed and live must not be used below; nodes are reached
  // by index again.
  nodes_.push_back(s);
  for (int32_t& n : nodes_[face.live].neighbour)
    if (n == face.killed) n = id;
  // A point in the new simplex's sphere lies in the sphere of the killed
  // simplex or of the live neighbour: both lead to it.
  AddChild(face.killed, id);
  // Locate follows this link only once the live neighbour has itself been killed.
  AddStepChild(face.live, id);
  return id;
}

void TsmDelaunayTree::LinkNewSimplices(const std::vector<int32_t>& created) {
  // Two new simplices that share an edge of the cavity's boundary share
  // the face through that edge and the new point.
  std::unordered_map<uint64_t, std::pair<int32_t, int>>& open = openEdges_;
  open.clear();
  for (int32_t id : created) {
    // Face 0 already has the live neighbour; the other three contain the new point.
    for (int j = 1; j < 4; ++j) {
      int32_t a = -1, b = -1;
      for (int k = 1; k < 4; ++k)
        if (k != j) (a < 0 ? a : b) = nodes_[id].vertex[k];
      // The smaller index goes in the upper half, so edge 3-7 and edge 7-3 give the same key.
      uint64_t key = (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
      auto found = open.find(key);
      if (found == open.end()) {
        open.emplace(key, std::make_pair(id, j));
        continue;
      }
      nodes_[id].neighbour[j] = found->second.first;
      nodes_[found->second.first].neighbour[found->second.second] = id;
      open.erase(found);
    }
  }
}

bool TsmDelaunayTree::Insert(const TsmDelaunayVertex& vertex) {
  const double p[3] = {vertex.x, vertex.y, vertex.z};
  int32_t answer = Locate(p);
  // Returns before a point is stored or a simplex killed, so a duplicate or a point without
  // conflict leaves the tetrahedra unchanged.
  if (answer < 0 || IsVertexOf(nodes_[answer], p)) return false;
  points_.push_back({{p[0], p[1], p[2]}, vertex.index});
  int32_t point = static_cast<int32_t>(points_.size() - 1);
  boundary_.clear();
  CollectCavity(answer, p, &boundary_);
  created_.clear();
  for (const Boundary& face : boundary_) created_.push_back(MakeSimplex(face, point));
  LinkNewSimplices(created_);
  return true;
}

// Follows only the child slots. A killed simplex has four faces and four slots, so each
// replacement sits in a slot of the one it replaced and is reached from the root.
std::vector<TsmTetrahedron> TsmDelaunayTree::Output() const {
  std::vector<TsmTetrahedron> out;
  std::vector<char> seen(nodes_.size(), 0);
  std::vector<std::pair<int32_t, int>> walk = {{0, 0}};
  seen[0] = 1;
  while (!walk.empty()) {
    auto& [id, slot] = walk.back();
    const Node& node = nodes_[id];
    if (slot < 4) {
      // The slot advances before the push below, which may move the walk's entries and invalidate
      // id and slot.
      int32_t c = node.child[slot++];
      if (c >= 0 && !seen[c]) {
        seen[c] = 1;
        walk.push_back({c, 0});
      }
      continue;
    }
    if (!node.killed && node.infinite == 0) {
      TsmTetrahedron t;
      // Translates internal point numbers, which start with the five built-in points, back to the
      // caller's indices.
      for (int i = 0; i < 4; ++i) t.vertex[i] = points_[node.vertex[i]].index;
      out.push_back(t);
    }
    walk.pop_back();
  }
  return out;
}
