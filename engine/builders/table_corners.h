#pragma once
// The nodes and weights by which a colour table of three or four inputs is
// interpolated at a point, as the colour engines read such tables: linear
// along a fourth (first) input, and within each three-input slice
// tetrahedral, from the cell's first corner along the axes in the order of
// falling fractions.
#include <algorithm>
#include <cmath>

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
  int order[3] = {first, first + 1, first + 2};
  std::stable_sort(order, order + 3, [&](int a, int b) { return f[a] > f[b]; });
  TsmTableCorners c{0, {}, {}};
  const int slices = inputs == 4 ? 2 : 1;
  for (int slice = 0; slice < slices; ++slice) {
    const double share = inputs == 4 ? (slice ? f[0] : 1 - f[0]) : 1.0;
    long at = base + (slice ? stride[0] : 0);
    double previous = 1;
    for (int step = 0; step <= 3; ++step) {
      const double fraction = step < 3 ? f[order[step]] : 0;
      c.node[c.count] = at;
      c.weight[c.count++] = share * (previous - fraction);
      if (step < 3) at += stride[order[step]];
      previous = fraction;
    }
  }
  return c;
}
