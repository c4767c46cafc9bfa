#pragma once
// Grey-axis refinement of a finished PCS-to-device table: for 256
// lightness levels the table's device values for the neutral colour are
// checked through the profile's own device-to-PCS table of the same
// intent, corrected where the result is tinted, and the corrections are
// blended into the nodes near the neutral axis.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "engine/api/tsm_session.h"

// What a refinement works on: the table (g^3 nodes of the device space's
// channels), its grid, the intent (0 perceptual, 1 colorimetric) and the
// table's curves (either may be null).
struct TsmGreyTable {
  uint16_t* table;
  int grid;
  int intent;
  const QsaChannelCurveRec* pcsCurves;
  const QsaChannelCurveRec* deviceCurves;
};

// Does nothing for more than four device channels.  On failure the table
// is left exactly as it was and the status is returned: 4 when the
// profile's colour world cannot be made, 5 when it cannot evaluate a
// colour, 21002 when the work arrays cannot be had.
QsaStatus TsmRefineGreyAxis(TsmSession* session, const TsmGreyTable& grey);

// The reduced-chart variant: away from the neutral axis (40 units of a*,
// b* in 0..255 units) and the yellow sector (|a| < 20, b > 60) the table
// is smoothed in four passes.  Only when the device curves carry the
// reduced-chart flag and the device has at most four channels.
QsaStatus TsmRefineGreyAxisReduced(TsmSession* session, const TsmGreyTable& grey);
