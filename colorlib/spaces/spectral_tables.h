#pragma once
// The built-in spectral tables: 36 bands, 380, 390, ..., 730 nm.

inline constexpr int kQsaSpectrumBands = 36;
inline constexpr int kQsaFirstBandNm = 380;  // the first band's wavelength
inline constexpr int kQsaBandStepNm = 10;    // from one band to the next

// Three weighting functions x, y, z of an observer.
struct QsaObserverTable {
  const double* x;
  const double* y;
  const double* z;
};

// Four density filters in the order red, green, blue, visual, each summing to 1.
struct QsaDensityFilterSet {
  const double* filter[4];
};

// Daylight coefficients M1 and M2 by correlated colour temperature (kelvin,
// ascending).
inline constexpr int kQsaDaylightRows = 61;
struct QsaDaylightTable {
  double kelvin[kQsaDaylightRows];
  double m1[kQsaDaylightRows];
  double m2[kQsaDaylightRows];
};

extern const QsaObserverTable QsaObserver2Deg;
extern const QsaObserverTable QsaObserver10Deg;
extern const double QsaIlluminantD50Spectrum[kQsaSpectrumBands];
extern const double QsaIlluminantESpectrum[kQsaSpectrumBands];
extern const QsaDensityFilterSet QsaDensityFiltersDefault;
// BX, BY, BZ: reflectance estimate 0.01·(X·BX + Y·BY + Z·BZ).
extern const double QsaSpectrumBasisXYZ[3][kQsaSpectrumBands];
// T1 .. T4: spectral density d1·T1 + d2·T2 + d3·T3 + d4·T4.
extern const double QsaDensityBasis[4][kQsaSpectrumBands];
// S0, S1, S2 of CIE daylight.
extern const double QsaDaylightComponents[3][kQsaSpectrumBands];
extern const QsaDaylightTable QsaDaylightCoefficients;
