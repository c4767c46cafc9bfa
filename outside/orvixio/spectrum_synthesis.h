#pragma once
// Spectra that a simulated instrument reports for a colour it knows only
// as tristimulus values: smooth reflectances for printed patches and the
// emission of a display's three primaries.  Each spectrum gives back
// exactly the tristimulus values it was made for under the colour
// library's conversions, so a caller that computes colours from spectra
// sees the same colour as one that asks for tristimulus values.
#include "framework/core/status.h"

// Reflectance factors (36 bands, 380..730 nm) whose D50 / 2-degree XYZ
// (white Y = 100, QsaSpectrumToXYZ) is xyz.
QsaStatus OrvixIOReflectanceSpectrum(const double xyz[3], double spectrum[36]);

// An emission spectrum whose absolute XYZ (QsaSpectrumToXYZScaled) is xyz
// in cd/m2: a mixture of blue, green and red bands peaking at 450, 540 and
// 610 nm, as a display's light.
QsaStatus OrvixIOEmissionSpectrum(const double xyz[3], double spectrum[36]);
