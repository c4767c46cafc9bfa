#pragma once
// The colour tables of a printer profile: the forward fill (device grid to
// the connection space), the inverse fill (connection-space grid to device
// values, optionally weighted and smoothed) and the gamut fill (one
// gamut-distance channel per connection-space node).  Tables hold 16-bit
// words in ICC lookup order, the last input channel varying fastest.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "engine/api/tsm_handle.h"

// A node callback: values in inputSpace to a colour (ten values) in
// outputSpace.  The inverse fill reads out[9] as the node's kind (-2 or -3
// mark colours the model had to bring into the gamut).
using TsmPrinterNode = QsaStatus (*)(icColorSpaceSignature inputSpace, const double* in,
                                     icColorSpaceSignature outputSpace, double* out, void* context);
// Stores one value for node index (e.g. the model's last residual).
using TsmNodeValueStore = QsaStatus (*)(void* context, double* values, int32_t index);

// Where a fill reports: v = ((1 - m) start + m end) x 65535 through the
// handle's progress entry (none when the handle or its entry is null).
struct TsmFillProgress {
  const TsmHandle* handle;
  double start, end;
};

// The node callback and its context of one fill.
struct TsmFillNode {
  TsmPrinterNode callback;
  void* context;
};

// The connection-space colour of node (u, v, w) of an inverse table of g
// points a side, taken back through the inverse of pcsCurves (when given).
QsaStatus TsmInverseNodeColour(int g, int u, int v, int w, icColorSpaceSignature pcs,
                               const QsaChannelCurveRec* pcsCurves, double* value);

// Device node values step = channel 0's maximum / (g - 1), through the
// inverse of deviceCurves, the callback, then pcsCurves.  20703 for a
// null table, 20002 when stopped, the callback's status.
QsaStatus TsmFillForwardTable(uint16_t* table, int g, icColorSpaceSignature deviceSpace, icColorSpaceSignature pcs,
                              const TsmFillNode& node, const QsaChannelCurveRec* pcsCurves,
                              const QsaChannelCurveRec* deviceCurves, const TsmFillProgress& progress);

// The inverse fill's node values and smoothing.
struct TsmInverseExtras {
  TsmNodeValueStore store;  // may be null
  double* values;           // may be null
  bool smooth;
};

// Lab (or XYZ) grid through the inverse of pcsCurves, the callback, then
// deviceCurves (left out when their flag word is not 0).  With smoothing the nodes the model marked are weighted and
// the table smoothed afterwards (the third channel of CMYK kept).  21002 when
// the weights cannot be allocated.
QsaStatus TsmFillInverseTable(uint16_t* table, int g, icColorSpaceSignature pcs, icColorSpaceSignature deviceSpace,
                              const TsmFillNode& node, const QsaChannelCurveRec* pcsCurves,
                              const QsaChannelCurveRec* deviceCurves, const TsmFillProgress& progress,
                              const TsmInverseExtras& extras);
// Without node values and smoothing.
QsaStatus TsmFillInverseTablePlain(uint16_t* table, int g, icColorSpaceSignature pcs,
                                   icColorSpaceSignature deviceSpace, const TsmFillNode& node,
                                   const QsaChannelCurveRec* pcsCurves, const QsaChannelCurveRec* deviceCurves,
                                   const TsmFillProgress& progress);
// One word per node: the callback's distance (into 'GRAY') scaled 0..255
// onto 0..65535.  g < 1 does nothing.
QsaStatus TsmFillGamutTable(uint16_t* table, int g, icColorSpaceSignature pcs, const TsmFillNode& node,
                            const QsaChannelCurveRec* pcsCurves, const TsmFillProgress& progress);

// A table to smooth: dims dimensions of g points, channels words per node.
struct TsmSmoothingDescriptor {
  uint16_t* table;
  const double* weights;  // one per node
  int16_t dims, channels, grid;
  double maxima[10];
};

// 30 rounds of weighted neighbour averaging over an inverse table.
QsaStatus TsmSmoothInverseTable(uint16_t* table, int g, icColorSpaceSignature deviceSpace, const double* weights);
// passes rounds; the first two visit every node, later ones only nodes of
// weight > 0; channels whose mask entry is 0 are left alone.  Returns 0.
QsaStatus TsmSmoothTableMasked(const TsmSmoothingDescriptor& descriptor, int passes, const int16_t* mask);
