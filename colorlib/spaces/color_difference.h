#pragma once
// Colour differences between two colours given in a tristimulus space, and
// moving a colour from one white to another by scaling in XYZ.
#include "colorlib/spaces/color_space_codes.h"

// Euclidean distance after converting both colours to comparisonSpace
// (ΔE*ab for 'Lab ').  Conversion failures are not reported: the distance
// is then taken between the values the converter left.
double QsaColorDistance(icColorSpaceSignature space, const double* colour1, const double* colour2,
                        icColorSpaceSignature comparisonSpace);
// CIE94 with kL = kC = kH = 1, symmetric: the chroma weights use the
// geometric mean of the two chromas.
double QsaColorDeltaE94Squared(icColorSpaceSignature space, const double* colour1, const double* colour2);
double QsaColorDeltaE94(icColorSpaceSignature space, const double* colour1, const double* colour2);
// Scales X, Y, Z by destinationWhite / sourceWhite (both XYZ) and converts
// back to space; stops with the partial result when the colour has no XYZ.
void QsaColorAdaptByWhites(icColorSpaceSignature space, const double* sourceWhite, const double* colour,
                           const double* destinationWhite, double* out);
