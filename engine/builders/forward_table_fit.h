#pragma once
// The nodes of a colorimetric device-to-PCS table brought to the chart.
// Each node holds the printer model's colour of its own device values, but
// the model meets every measured patch exactly while the grid, far coarser
// than the chart, interpolates between its nodes: near a patch the table
// can miss its measurement by a few tenths of a delta E, and a neutral
// printed through the table then comes out tinted by as much.  Here the
// nodes move by a correction that is smooth across the grid, chosen by
// least squares so that the table, interpolated as colour engines read it,
// gives the patches their measured colours; far from every patch the
// correction fades out and the nodes keep the model's colours.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

struct TsmForwardTable {
  uint16_t* table;  // grid^channels nodes of three words
  int grid;
  icColorSpaceSignature device, pcs;
  const QsaChannelCurveRec* deviceCurves;  // device values to grid positions, may be null
  const QsaChannelCurveRec* pcsCurves;     // PCS colours to table values, may be null
};

// Tables of three or four device channels; others are left as they are.
// 21002 without memory, a conversion's status when a patch cannot be read.
QsaStatus TsmFitForwardNodes(const TsmForwardTable& t, const QsaMeasData* device, const QsaMeasData* colours);
