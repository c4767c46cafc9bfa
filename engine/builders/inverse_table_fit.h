#pragma once
// Node values of a colorimetric PCS-to-device table fitted to the colours
// between its nodes.  A node holds the device values of its own colour, but
// a colour inside a cell is printed with the interpolation of the cell's
// nodes, and where the device values bend across the cell (the darks, the
// start of black, the edge of the gamut) that interpolation misses by
// several delta E on a coarse grid.  Here the printable colours of a finer
// lattice are solved through the profile's own device-to-PCS table, and
// the node values are chosen by least squares so that the table's
// tetrahedral interpolation prints them best, each device error weighed by
// the colour change it makes (neutrals weighed more); nodes without a
// printable colour around them keep their values.
#include "engine/api/tsm_session.h"
#include "engine/builders/grey_axis_refinement.h"
#include "engine/builders/inverse_table_refinement.h"

// Three- and four-channel devices only (others: 0, table unchanged).  4
// when the profile's colour world cannot be made, 5 when it cannot
// evaluate a colour (the table then unchanged), 21002 without memory.
QsaStatus TsmFitInverseTable(TsmSession* session, const TsmGreyTable& table, const TsmInkLimits& limits);
