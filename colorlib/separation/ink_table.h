#pragma once
// The built-in inks and light sources of the multicolour ink model.
#include "colorlib/spaces/spectral_tables.h"

struct QsaBuiltinInk {
  const char* name;
  double spectrum[kQsaSpectrumBands];  // reflectance 0..1
};

// "Cyan", "Magenta", "Yellow", "Black", the six "Hexachrome ..." inks,
// "Red", "Green", "Blue" and the paper "ShinyWhite", in this order.
inline constexpr int kQsaBuiltinInkCount = 14;
extern const QsaBuiltinInk QsaBuiltinInks[kQsaBuiltinInkCount];
extern const double QsaLightTL84Spectrum[kQsaSpectrumBands];

// The ink of that name; the first entry for a name that is not in the table.
const QsaBuiltinInk& QsaFindBuiltinInk(const char* name);
