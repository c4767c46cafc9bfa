#pragma once
// Optical brightener detection on a paper-white reflectance spectrum.
#include <cstdint>

// 1 when the 36 values (380..730 nm) show a brightener, else 0.
int16_t TsmSpectrumShowsBrightener(const double* s);
