#pragma once
// Display primaries made to add up to the white, and a display gamma
// estimated from the response at black, white and one middle level.
#include "framework/core/status.h"

// Clamps each primary (XYZ, in place) to 0..200 per component, then scales
// them component by component so that red + green + blue = white.  A
// component that is 0 in all three stays 0 (there is nothing to scale).
// Always 0.
QsaStatus QsaScalePrimariesToWhite(const double* white, double* red, double* green, double* blue);

// gamma with (ym - y0) / (y1 - y0) = ((xm - x0) / (x1 - x0))^gamma, held to
// 1.2e-6..4; 2.2 when xm is not above x0, 4.0 when ym is not above y0.
double QsaGammaFromThreePoints(double x0, double x1, double xm, double y0, double y1, double ym);
