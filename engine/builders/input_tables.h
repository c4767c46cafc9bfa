#pragma once
// Filling the colour tables of three-channel devices: the forward table
// over a device grid and the inverse table over a grid of the connection
// space, 16-bit values in table order (last channel fastest).
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "engine/api/tsm_handle.h"

// A node routine: three input values to three output values.
using TsmTableNode = QsaStatus (*)(void* context, const double* in, double* out);

// Where a table's progress goes: the handle's progress entry, reported as
// a fraction of [start, end].
struct TsmTableProgress {
  const TsmHandle* handle;
  double start, end;
};

enum : int { kTsmForceBlack = 1, kTsmForceWhite = 2 };

// Device grid of g^3 nodes placed evenly in the domain of the input
// curves (each node's RGB value found through their inverse; none: the
// node is the RGB value).  The node routine gives XYZ (white Y = 100),
// stored in the output space; forced nodes get Lab (0, 0, 0) and
// (100, 0, 0).  20002 when the progress entry asks to stop.
QsaStatus TsmFillForwardTable(uint16_t* table, int g, const QsaChannelCurveRec* inputCurves,
                              icColorSpaceSignature output, TsmTableNode node, void* context, int forced,
                              const TsmTableProgress& progress);

// Grid of g^3 nodes over the channel ranges of pcs; the node routine
// gives RGB (0..255), followed by the post-curves when given.  Forced
// black gives RGB 0, forced white 255.
QsaStatus TsmFillInverseTable(uint16_t* table, int g, icColorSpaceSignature pcs, TsmTableNode node, void* context,
                              const QsaChannelCurveRec* postCurves, int forced, const TsmTableProgress& progress);
