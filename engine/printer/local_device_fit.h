#pragma once
// Device values of a colour from an affine fit over the measured patches
// around it: the smooth inverse of a printer's measurements that the
// gamut mappings and the colour solver use where plain neighbour
// interpolation would be too rough.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

// Fits, per device channel, an affine function of the colour over the
// (weighted) patches of cieSet nearest to it and evaluates it at the
// colour; the search radius grows until enough patches are in reach and
// the result lies within 10% of the channel ranges.  The result is clamped
// into the channel ranges; withinTolerance = 1 when the squared amounts
// clamped sum below channels x tolerance.  Patches whose flag is negative
// are left out.  20101 when the set holds fewer than channels + 1
// patches, 21002 without work memory.
QsaStatus QsaFitLocalDeviceValues(QsaMeasData* cieSet, QsaMeasData* deviceSet, const double* colour,
                                  double* deviceOut, double tolerance, int32_t* withinTolerance);
