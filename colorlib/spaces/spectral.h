#pragma once
// Spectral colorimetry: spectra to XYZ and colours under an illuminant and
// an observer, black-body and daylight spectra, correlated colour
// temperature, spectral and filter densities.  A spectrum is 36 doubles for
// 380..730 nm; reflectances are factors, emissions relative powers.
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/spectral_tables.h"

// Reflectance to XYZ with Y = 100 for a perfect reflector.  A null
// illuminant means D50, a null observer the 2-degree observer; white, when
// given, receives the XYZ of the illuminant.  An illuminant without any
// weighted luminance gives 20703.
QsaStatus QsaSpectrumToXYZ(const double* reflectance, const double* illuminant,
                           const QsaObserverTable* observer, double* xyz, double* white);
QsaStatus QsaSpectrumToColor(const double* reflectance, const double* illuminant,
                             const QsaObserverTable* observer, icColorSpaceSignature space, double* out);
// Emission spectrum to XYZ normalised to Y = 100; 20703 (with the raw sums
// in the outputs) when a weighted sum is below 1.
QsaStatus QsaSpectrumToXYZUnweighted(const double* spectrum, const QsaObserverTable* observer, double* x,
                                     double* y, double* z);
// Absolute tristimulus values of an emission spectrum.
QsaStatus QsaSpectrumToXYZScaled(const double* spectrum, const QsaObserverTable* observer, double* xyz);
QsaStatus QsaSpectrumToColorScaled(const double* spectrum, const QsaObserverTable* observer,
                                   icColorSpaceSignature space, double* out);

QsaStatus QsaSpectrumCopy(const double* source, double* destination);
// 1 when no band differs by more than tolerance; 0 otherwise or for null.
int QsaSpectrumEqual(const double* a, const double* b, double tolerance);

// Black body normalised to 100 at 560 nm; 20703 for kelvin <= 0.
QsaStatus QsaPlanckSpectrum(double* spectrum, double kelvin);
// Black body below 4000 K, CIE daylight from 4000 K on.
QsaStatus QsaIlluminantSpectrum(double* spectrum, double kelvin);
QsaStatus QsaDaylightWhitePoint(double* xyz, double kelvin);
// Correlated colour temperature in kelvin (1000 .. 24900 in steps of 100).
int QsaColorTemperature(QsaColorRec colour);

QsaStatus QsaSpectrumToSpectralDensity(const double* reflectance, double* density);
QsaStatus QsaSpectralDensityToSpectrum(const double* density, double* reflectance);
// Filter-weighted means of the spectral density; null filters mean the default set.
QsaStatus QsaSpectrumToDensities(const double* reflectance, const QsaDensityFilterSet* filters,
                                 double* densities);
// Four densities for 'dens', otherwise the colour in space under the defaults.
void QsaSpectrumToColorOrDensity(const double* reflectance, icColorSpaceSignature space, double* out);

// A reflectance estimate of a colour given in a tristimulus space.
QsaStatus QsaColorToSpectrum(icColorSpaceSignature space, const double* colour, double* reflectance);
QsaStatus QsaColorToDensities(icColorSpaceSignature space, const double* colour,
                              const QsaDensityFilterSet* filters, double* densities);
QsaStatus QsaDensitiesToSpectralDensity(double d1, double d2, double d3, double d4, double* density);
void QsaDensitiesToColor(double d1, double d2, double d3, double d4, icColorSpaceSignature space,
                         double* out);
