#pragma once
// The reference gamut of the CIECAM02 mapping: six primaries (red, yellow,
// green, cyan, blue, magenta) as J, M, h in 'JMh2', either the built-in
// ones or those of a profile or measurement file.
#include "colorlib/measure/meas_data.h"

struct TsmReferencePrimary {
  double J, M, h, halfWidth;
};

// The built-in primaries with the hue half widths they keep.
extern const TsmReferencePrimary kTsmDefaultReferencePrimaries[6];
// Half width of primaries loaded from a file.
constexpr double kTsmLoadedPrimaryHalfWidth = 0.01;

// Loads the six primaries of path into a new 'JMh2' set: the RGB or CMYK
// primaries evaluated through the profile, else a measurement file of
// exactly six 'Lab ' patches.  The path must name a readable regular file:
// 20003 for a null, empty or overlong path, 20204 for one that is missing,
// not a regular file or unreadable, 20703 when the file is neither a usable
// profile nor a six-patch measurement file.  *out is null on failure.
QsaStatus TsmLoadReferenceGamut(const char* path, QsaMeasData** out);
