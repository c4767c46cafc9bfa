#pragma once
// Whether a colour can be an object colour at all (inside the spectrum
// locus, not lighter than the D50 white), clipping into that region, and
// the black and white scalings in XYZ (Y = 100).
#include "colorlib/spaces/color_convert.h"

// Pull t moves the chromaticities towards the D50 white (t = 1: only the
// white clamp and the Lab difference decide); strict limits XYZ to the
// white itself and also tests the complement to the white.
bool QsaIsPlausibleColor(icColorSpaceSignature space, const double* colour, double t, bool strict);
// A plausible colour by chroma and lightness compression (the last
// compression that was plausible); 0 for null pointers.
QsaStatus QsaMakePlausible(icColorSpaceSignature space, const double* colour, double* out);
// A plausible colour by chroma bisection towards a target lightness;
// status of the conversions.
QsaStatus QsaClipLabToGamut(icColorSpaceSignature space, double t, bool strict, bool lightness,
                            const double* colour, double* out);
QsaStatus QsaClipLabToGamutStrict(icColorSpaceSignature space, const double* colour, double* out, double t);
QsaStatus QsaClipLabToGamutLenient(icColorSpaceSignature space, const double* colour, double* out, double t);
// In place; the reference colour is in the same space.
QsaStatus QsaSubtractBlackPoint(icColorSpaceSignature space, double* colour, const double* black);
QsaStatus QsaScaleWhiteToD50(icColorSpaceSignature space, double* colour, const double* white);
QsaStatus QsaScaleD50ToWhite(icColorSpaceSignature space, double* colour, const double* white);
