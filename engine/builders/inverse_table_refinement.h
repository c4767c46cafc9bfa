#pragma once
// Refinement of a filled colorimetric PCS-to-device table against the
// profile's own device-to-PCS table of the same intent.  The fill finds
// each node's device values by interpolating between prepared samples,
// which leaves errors of a few delta E where the samples are sparse and
// cannot reach colours beyond their hull (the darkest ones above all).
// Here every node's device values are moved, within the ink limits, until
// the device-to-PCS table gives the node's colour, or the nearest colour
// it can give: first the colour inks with black as the fill chose it, then
// black too where the colour inks alone do not reach.  Then the nodes are
// fitted to the colours between them (inverse_table_fit.h).
#include "engine/api/tsm_session.h"
#include "engine/builders/device_colour_solver.h"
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

// The solver of the refinement on a colour world of the profile: the
// colour inks (the first three channels) move, within the limits.
TsmDeviceSolver TsmColourInkSolver(const QsaColorWorld* world, int n, const TsmInkLimits& limits);

// Device values (in place, from the given start) for one colour: the
// colour inks first, black with them where they alone leave more than a
// fifth of a delta E; a colour out of reach goes to the nearest by delta E
// 2000's weights.  error receives the weighted squared error left.
QsaStatus TsmSolveInverseColour(TsmDeviceSolver solver, const double* lab, double* device, double* error);

// The same with the solver's own weights: the colour inks alone first,
// black with them where they leave more than a fifth of a delta E.
QsaStatus TsmSolveColourInksThenBlack(TsmDeviceSolver solver, const double* lab, double* device, double* error);

// A node's device values (device units: the table's words back through
// its device curves when their flag word is 0), and written back.
QsaStatus TsmReadInverseNode(const TsmGreyTable& table, icColorSpaceSignature device, long index, double* values);
QsaStatus TsmWriteInverseNode(const TsmGreyTable& table, icColorSpaceSignature device, long index, double* values);

// Three- and four-channel devices only (others: 0, table unchanged).  4
// when the profile's colour world cannot be made, 5 when it cannot
// evaluate a colour (the table then partly refined).
QsaStatus TsmRefineInverseTable(TsmSession* session, const TsmGreyTable& table, const TsmInkLimits& limits);
