#pragma once
// Conversions between luminance-and-chromaticity measurements (Y, x, y)
// and other colour quantities, on plain double triples.
#include <cstdint>

// X = x Y / y, Y, Z = (1 - x - y) Y / y; false (xyz unchanged) when y is 0
// or a value is not finite.
bool YxyToXYZ(const double* yxy, double* xyz);
// Linear display RGB from XYZ, each positive component raised to 0.45 and
// any other 0; no upper clamp.
void XYZToDisplayRGB(const double* xyz, double* rgb);
// The CIE daylight locus for 4000 <= kelvin < 25000: 0 and x, y; -1
// outside (x, y untouched).
int16_t CalcDaylightChromaticity(double kelvin, double* x, double* y);
