#pragma once
// The nodes and weights by which a colour table of three or four inputs is
// interpolated at a point, as the colour engines read such tables: linear
// along a fourth (first) input, and within each three-input slice along the
// engines' simplex path.
#include <algorithm>
#include <cmath>

#include "cmm/world/simplex_path.h"

struct TsmTableCorners {
  int count;
  long node[8];
  double weight[8];
};

// p: the point in grid units, inputs channels (3 or 4), first input the
// most significant in the node index.
inline TsmTableCorners TsmInterpolationCorners(int g, int inputs, const double* p) {
  long stride[4] = {}, base = 0;
  double f[4];
  for (int d = inputs - 1, s = 1; d >= 0; --d, s *= g) stride[d] = s;
  for (int d = 0; d < inputs; ++d) {
    const int cell = std::clamp(int(std::floor(p[d])), 0, g - 2);
    f[d] = std::clamp(p[d] - cell, 0.0, 1.0);
    base += cell * stride[d];
  }
  const int first = inputs - 3;
  TsmTableCorners c{0, {}, {}};
  const int slices = inputs == 4 ? 2 : 1;
  for (int slice = 0; slice < slices; ++slice) {
    const double share = inputs == 4 ? (slice ? f[0] : 1 - f[0]) : 1.0;
    const long origin = base + (slice ? stride[0] : 0);
    QsaWalkSimplex(f + first, stride + first, [&](long offset, double weight) {
      c.node[c.count] = origin + offset;
      c.weight[c.count++] = share * weight;
    });
  }
  return c;
}
