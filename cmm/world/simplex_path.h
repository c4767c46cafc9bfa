#pragma once
// The path by which a colour table is interpolated within a cell of three
// inputs, as colour engines read such tables: from the cell's low corner
// along the inputs in the order of falling fractions (inputs with equal
// fractions in their own order), each corner weighted by the fall of the
// fraction from one step to the next.
#include <utility>

// f: the three inputs' fractions within the cell; step: how far the index
// moves along each. visit(offset, weight) is called for the four corners
// in path order, offset counted from the low corner.
template <class Index, class Visit>
[[gnu::always_inline]] inline void QsaWalkSimplex(const double* f, const Index* step, Visit visit) {
  int order[3] = {0, 1, 2};
  if (f[order[1]] > f[order[0]]) std::swap(order[0], order[1]);
  if (f[order[2]] > f[order[1]]) std::swap(order[1], order[2]);
  if (f[order[1]] > f[order[0]]) std::swap(order[0], order[1]);
  Index at = 0;
  double previous = 1;
#pragma GCC unroll 4
  for (int s = 0; s <= 3; ++s) {
    const double fraction = s < 3 ? f[order[s]] : 0;
    visit(at, previous - fraction);
    if (s < 3) at += step[order[s]];
    previous = fraction;
  }
}
