#pragma once
// The layout of a version 4 lookup tag ('mAB ', 'mBA '): its channel
// counts, where its curve sets start, its matrix and the grid of its
// colour lookup table, read from the tag's data in host order.  The
// lookup-table step model and the lookup tag class both read tags through it.
#include <cstdint>

#include "framework/core/status.h"

inline constexpr int kQsaLutABMaxGrid = 16;

struct QsaLutABLayout {
  int32_t inputChannels, outputChannels;
  // Tag offsets (from the start of the tag, its 8-byte type header
  // included) of the B, M and A curve sets; 0 for a set that is absent.
  uint32_t bCurves, mCurves, aCurves;
  int32_t hasMatrix;
  uint32_t matrix[12];  // s15Fixed16 words: 3 x 3 row by row, then the offsets
  int32_t hasCLUT;
  int32_t gridPoints[kQsaLutABMaxGrid];  // the first inputChannels (at most 16) counts
  int32_t precision;                      // bytes per stored table entry, as the tag says
  uint32_t clutEntries;                   // tag offset of the first table entry
};

// Reads the layout from the tag's type-specific data (the tag without its
// type header: size bytes at body).  5015 when the header, the matrix or
// the table's 20-byte header do not lie inside it; channel counts, grid
// counts, precision and the table's entries are left for the caller to
// judge.
QsaStatus QsaLutABReadLayout(const uint8_t* body, uint64_t size, QsaLutABLayout* layout);
