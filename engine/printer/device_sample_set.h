#pragma once
// The CMY sample set that a printer's output data are prepared from: the
// cube corners, three near-white tints, a regular grid, optional small
// cubes along the grey axis and optional lattices that reach into the hue
// regions of extra inks.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

// Default grid steps per channel.
constexpr int16_t kQsaSampleGridSteps = 8;

// Patches a sample set of n grid steps (n <= 0 counts as 8) and that many
// lattices can hold: 54n + (n + 1)^3 + lattices n(n + 1)(n + 2)/6 + 3.
int32_t QsaSampleSetCapacity(int16_t n, int16_t latticeCount);

// A new engine set in 'CMY ' (the caller frees it).  A candidate joins
// only when it lies farther than 1 (squared) from every sample already
// there.  Lattice g reaches towards channel latticeChannels[g] (g itself
// without a list).  21002 when the set cannot be made; 20003 without out.
QsaStatus QsaBuildDeviceSampleSet(QsaMeasData** out, int16_t latticeCount, const int16_t* latticeChannels,
                                  int16_t n, bool neutralCubes);
