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
#include "engine/builders/device_colour_solver.h"
#include "engine/builders/grey_axis_refinement.h"

// The table's nodes (3 or 4 device channels, as the solver has them)
// fitted through the solver's world and kept within its limits.  5 when
// the world cannot evaluate a colour (the table then unchanged), 21002
// without memory.
QsaStatus TsmFitInverseNodes(const TsmGreyTable& table, icColorSpaceSignature device, icColorSpaceSignature pcs,
                             const TsmDeviceSolver& solver);
