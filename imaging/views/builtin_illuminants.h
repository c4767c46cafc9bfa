#pragma once
// The light sources the illuminant chooser always offers, as 36-band
// spectra from 380 to 730 nm in 10 nm steps, and the flat spectrum that
// stands for emission (display) measurements.
#include <cstdint>

constexpr int kQsaIlluminantBands = 36;
constexpr int kQsaBuiltinIlluminantCount = 8;

struct QsaBuiltinIlluminant {
  const char *name;
  const double *spectrum;
};

// In list order: "D50" first.
extern const QsaBuiltinIlluminant kQsaBuiltinIlluminants[kQsaBuiltinIlluminantCount];
// The emission entry shows the flat spectrum QsaIlluminantESpectrum.
constexpr char kQsaEmissionName[] = "Emission";
