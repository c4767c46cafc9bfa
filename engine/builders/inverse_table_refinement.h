#pragma once
// Refinement of a filled colorimetric PCS-to-device table against the
// profile's own device-to-PCS table of the same intent.  The fill finds
// each node's device values by interpolating between prepared samples,
// which leaves errors of a few delta E where the samples are sparse and
// cannot reach colours beyond their hull (the darkest ones above all).
// Here every node's device values are moved, within the ink limits, until
// the device-to-PCS table gives the node's colour, or the nearest colour
// it can give: first the colour inks with black as the fill chose it, then
// black too where the colour inks alone do not reach.
#include "engine/api/tsm_session.h"
#include "engine/builders/grey_axis_refinement.h"

// The limits the refined device values keep: each channel's largest value
// and the largest sum.
struct TsmInkLimits {
  double maxima[4];
  double total;
};

// The limits of the session's printer: those of the handle's separation
// for CMYK (every colour ink up to 100, black up to the separation's
// black, the sum up to its total), the full range of each channel
// otherwise.
TsmInkLimits TsmPrinterInkLimits(const TsmSession* session);

// Three- and four-channel devices only (others: 0, table unchanged).  4
// when the profile's colour world cannot be made, 5 when it cannot
// evaluate a colour (the table then partly refined).
QsaStatus TsmRefineInverseTable(TsmSession* session, const TsmGreyTable& table, const TsmInkLimits& limits);
