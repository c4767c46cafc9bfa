// Densitometry of reflectance spectra: density vectors under the density
// standards, the filter of a colour, spectral and maximum densities, and
// dot areas by Murray-Davies.  Densities of reflectance 0 or below are
// 9.99.  Relative to paper means against the paper white of the density
// service; without one such calculations fail (false).
#pragma once

#include "metrics/ochra/density.h"
#include "metrics/ochra/illumination.h"
#include "metrics/ochra/spectrum.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

class DensityCalculator {
 public:
  // The calibration set-up: every factor 1, every offset 0.  Run once per
  // process when the condition registry is built.
  static void InitializeDensityCalibration();

  // Density per filter of the standard (+2 on the visual one, whose weights
  // sum to 100), minus the paper's when relativeToPaper.
  static bool GetDensityVector(const KvSpectrum& spectrum, DensityStandardType standard, bool relativeToPaper,
                               KvDensity& output);
  // Cyan, magenta and yellow densities from largest to smallest.
  static void SortColorDensities(const KvDensity& density, float sorted[3]);
  // The mode of the largest density, or Black for a neutral or very light
  // colour.
  static DensityFilterMode GetDensityFilter(const KvDensity& density);
  // -log10 of every value (9.99 for values <= 0).
  static bool GetDensitySpectrum(const KvSpectrum& spectrum, bool relativeToPaper, float output[36]);
  // The largest spectral density between 410 and 700 nm and its wavelength;
  // of equal ones the one nearest 550 nm.
  static bool GetMaxDensity(const KvSpectrum& spectrum, bool relativeToPaper, float& density, float& wavelength);
  // Dot area (0..1) of sample between paper and solid under the standard,
  // by the density of the mode (Max: the spectral density where the solid
  // is densest; Auto: the filter the solid chooses).
  static bool GetDotArea(const KvSpectrum& solid, const KvSpectrum& sample, DensityStandardType standard,
                         DensityFilterMode mode, float& fraction);
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
