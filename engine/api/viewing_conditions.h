#pragma once
// The built-in viewing conditions: names and illuminant spectra at 380,
// 390, ..., 730 nm, relative with 100 at 560 nm for the CIE illuminants.
#include <cstdint>

#include "engine/api/tsmcore.h"

struct TsmViewingCondition {
  const char* name;
  TsmIlluminantSpectrum spectrum;
};

// 1 "D65", 2 "A", 3 "C", 4 "CWF", 5 "TL84", any other value "D50".
TsmViewingCondition TsmStandardViewingCondition(int16_t standard);
