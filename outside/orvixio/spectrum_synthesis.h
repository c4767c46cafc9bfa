#pragma once
// The spectrum that a simulated display colorimeter reports for a light
// it knows only as tristimulus values: the emission of a display's three
// primaries.  It gives back exactly the tristimulus values it was made
// for under the colour library's conversions, so a caller that computes
// colours from spectra sees the same colour as one that asks for
// tristimulus values.
#include "framework/core/status.h"

// An emission spectrum whose absolute XYZ (QsaSpectrumToXYZScaled) is xyz
// in cd/m2: a mixture of blue, green and red bands peaking at 450, 540 and
// 610 nm, as a display's light.
QsaStatus OrvixIOEmissionSpectrum(const double xyz[3], double spectrum[36]);
