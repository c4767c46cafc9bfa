#pragma once
// Weighted neighbour averaging of 16-bit lookup grids and curves.
#include <cstdint>

#include "framework/core/status.h"

struct QsaLutSmoothSet {
  uint16_t* grid;         // nodes in grid order (first input slowest), outputChannels values each
  const double* weights;  // one per node; 0 keeps the node
  int16_t inputChannels, outputChannels, gridPoints;
  const double* limits;   // largest value per output channel
};

// passes rounds over every node: a node of weight e moves towards the mean
// of its neighbours along every dimension in which it is inside the grid,
// by e.  Values changed earlier in a round are used later in it.  20003 for
// a set that is not a grid (no grid, fewer than 2 points, more than 10
// inputs or channels).
QsaStatus QsaICCSmoothLutGrid(QsaLutSmoothSet* set, int16_t passes);
// One channel of count values, every point but the ends and the peak of
// the middle window smoothed; 21002 when memory is short.
QsaStatus QsaICCSmoothCurve16(uint16_t* curve, int16_t count, int16_t passes);
