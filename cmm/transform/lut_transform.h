#pragma once
// Table transforms: optional per-channel input tables, a grid of 16-bit
// output values and optional per-channel output tables, filled once from a
// colour world and then used by the pixel loops (simplex interpolation in
// integer arithmetic).
#include <cstddef>
#include <cstdint>

#include "cmm/transform/transform_options.h"
#include "cmm/world/color_world.h"

inline constexpr int kQsaLutMaxInputChannels = 16;
inline constexpr int kQsaLutMaxGridPoints = 65;

struct QsaLutPlan;

struct QsaLutTransform {
  uint32_t inputTableLength;   // 256 for 1 byte per channel, 65536 for 2
  uint32_t outputTableLength;  // 65536
  uint32_t gridPoints;         // 2^k + 1
  uint32_t bytesPerChannel;    // 1 or 2, source and destination alike
  int32_t inputChannels;
  int32_t outputChannels;
  uint16_t* inputTables;   // channel after channel
  void* outputTables;      // uint8 or uint16 entries by bytesPerChannel
  uint16_t* grid;          // channel 0 varies slowest
  uint16_t cellShift;      // 16 - k
  uint16_t fractionMask;   // 2^(16-k) - 1
  uint32_t hasInputTables;
  uint32_t hasOutputTables;
  uint32_t nodeOffsets[kQsaLutMaxInputChannels][kQsaLutMaxGridPoints];
  // The forms of the tables the pixel loops read, prepared after a build
  // (null before it, or after a fill: the loops then read the tables).
  QsaLutPlan* plan;
};

// The 8-bit code nearest to a 16-bit word (word / 257, rounded).
inline uint8_t QsaNearestCode(uint32_t word) { return uint8_t((word * 65281u + 8388608u) >> 24); }

// The number of grid nodes: gridPoints to the power of the input channels.
inline size_t QsaLutTransformNodeCount(const QsaLutTransform* lut) {
  size_t n = 1;
  for (int32_t c = 0; c < lut->inputChannels; ++c) n *= lut->gridPoints;
  return n;
}

// Called after pixel i (a multiple of 1024) with (i, count); a non-zero
// answer becomes the loop's status.
using QsaLutProgressProc = int16_t (*)(int32_t index, int32_t count);
// The pixel procedures that fill the tables (see QsaICCSingleMatchProc).
using QsaLutStageProc = QsaStatus (*)(const void* source, void* destination, const QsaColorWorld* world,
                                      int16_t sourceBytes, int16_t destinationBytes);
using QsaLutGridProc = QsaStatus (*)(const void* source, void* destination, const QsaColorWorld* world,
                                     int16_t bytesPerChannel);

// 20003 for more than 16 input channels, output channels outside 1..16 or
// grid points that are not 2^k + 1 (3 .. 65); 21002 and *out = null when
// memory runs out.
QsaStatus QsaLutTransformNew(int16_t inputChannels, int16_t outputChannels, uint16_t bytesPerChannel,
                             uint16_t gridPoints, QsaLutTransform** out);
QsaStatus QsaLutTransformFree(QsaLutTransform* lut);  // 2001 for null
uint32_t QsaLutTransformDepth(const QsaLutTransform* lut);  // 0 for null

QsaStatus QsaLutBuild(QsaLutTransform* lut, QsaLutStageProc input, QsaLutGridProc grid, QsaLutStageProc output,
                      const QsaColorWorld* world);
// Input tables, grid, output tables in this order; the first failure ends
// the build.  A set buildLinkLut asks for the device-link grid build.  A
// build that succeeds prepares the plan of the pixel loops, which may hold
// a 16-bit table as knots at every 16th word interpolated between them
// (and rewrites the table to that form) where that form lies within a
// few units of it.
QsaStatus QsaLutBuildFromOptions(QsaLutTransform* lut, QsaTransformOptions options, QsaLutStageProc input,
                                 QsaLutGridProc grid, QsaLutStageProc output, const QsaColorWorld* world);
// The world's own stage procedures leave out the tables of a stage that
// passes every word (QsaICCStagePassesWords): the pixels read their words
// (the 8-bit output tables of such a stage are kept: the nearest codes).
QsaStatus QsaLutFillInputTables(QsaLutTransform* lut, QsaLutStageProc input, const QsaColorWorld* world);
QsaStatus QsaLutFillGrid(QsaLutTransform* lut, QsaLutGridProc grid, const QsaColorWorld* world);
// The procedure gives words; 8-bit tables hold the nearest codes.
QsaStatus QsaLutFillOutputTables(QsaLutTransform* lut, QsaLutStageProc output, const QsaColorWorld* world);

// One 8-bit pixel through the input tables and the grid: the grid's
// interpolated words, before the output tables.
void QsaLutInterpolate(const QsaLutTransform* lut, const uint8_t* pixel, uint16_t* words);

// count pixels; extras are channel values carried past unread and
// unwritten.  The status is the first non-zero progress answer (the run
// is still finished), 0 without one; 2001 for a null transform.
QsaStatus QsaLutApply(const QsaLutTransform* lut, int32_t count, const void* source, void* destination,
                      int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress);
