/*
 * Turns reflectance spectra into densities and dot areas. Filter densities go through the shared
 * DensityFilter, which is switched to the requested standard before each use, whereas spectral
 * densities take the logarithm of each band directly. Relative to paper, the filter route
 * subtracts the paper's densities and the spectral route divides the reflectances first.
 * GetDotArea builds on both routes and feeds a solid and a sample density into the Murray-Davies
 * formula.
 */
#include "metrics/ochra/density_calculator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "metrics/ochra/base_calculator.h"
#include "metrics/ochra/density_filter.h"
#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

namespace {

constexpr float kNoDensity = 9.99f;
// With weights summing to 100, a reflectance of 1 in each band weighs 100 and gives -log10(100) =
// -2; adding 2 brings that back to 0.
constexpr float kVisualOffset = 2.0f;  // the visual weights sum to 100
constexpr float kLightest = 0.01f;
constexpr float kNeutralRatio = 0.7f;
constexpr float kMaxSearchFirst = 410.0f;
constexpr float kMaxSearchLast = 700.0f;
// Smallest solid absorption that is still divided by; it corresponds to a solid density of about
// 0.0044.
constexpr double kSmallestSolid = 0.01;

// The test also comes out false for NaN, which therefore gives 9.99 as well. A weighted value of
// 0.1 gives density 1.
float Density(double weighted) { return weighted > 0.0 ? static_cast<float>(-std::log10(weighted)) : kNoDensity; }

// out must have room for as many values as the spectrum holds.
void Values(const KvSpectrum& spectrum, float* out) {
  for (std::size_t i = 0; i < spectrum.GetSize(); ++i) out[i] = spectrum[i];
}

// Densities of the standard's four filters, not relative to paper.
void AbsoluteDensities(const KvSpectrum& spectrum, DensityStandardType standard, KvDensity& output) {
  DensityFilter& filter = DensityFilter::Shared();
  // An earlier call may have left another standard in the shared filter, so this has to precede
  // GetFilter.
  filter.SetDensityStandard(standard);
  float values[DensityFilterBands];
  Values(spectrum, values);
  for (int f = 0; f < DensityFilterCount; ++f) output.At(f) = Density(filter.GetFilter(f).Apply(values));
  output.At(FilterBlack) += kVisualOffset;
  output.GetMeasureConditions() = spectrum.GetMeasureConditions();
}

// Murray-Davies with the solid's density ds and the sample's dt.
float MurrayDavies(float ds, float dt) {
  // Absorption of the solid. For ds = 1.0 and dt = 0.3 the result is (1 - 0.501) / (1 - 0.1),
  // about 0.55. The quotient is not clamped, so a sample denser than the solid gives more than 1.
  const double d = 1.0 - std::pow(10.0, -ds);
  return std::fabs(d) >= kSmallestSolid ? static_cast<float>((1.0 - std::pow(10.0, -dt)) / d) : 0.0f;
}

// Divides by the paper white when asked; false (spectrum unchanged) when
// there is no usable one, so that no band is divided by 0.
bool RelateToPaper(KvSpectrum& spectrum, bool relativeToPaper) {
  if (!relativeToPaper) return true;
  return BaseCalculator::IsPaperWhiteValid(spectrum.GetPhysMeasCond()) && BaseCalculator::GetSpecBasedToPapWhite(spectrum);
}

}  // namespace

void DensityCalculator::InitializeDensityCalibration() {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::InitializeDensityCalibration")
  for (int i = 0; i < DensityCalibrationRows; ++i) {
    for (int j = 0; j < DensityCalibrationColumns; ++j) ResetDensityCalibrationEntry(i, j);
  }
  NORVANE_END
}

bool DensityCalculator::GetDensityVector(const KvSpectrum& spectrum, DensityStandardType standard,
                                         bool relativeToPaper, KvDensity& output) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::GetDensityVector")
  AbsoluteDensities(spectrum, standard, output);
  // output already holds the absolute densities here, and they stay in it when the paper white
  // turns out to be unusable and the result is false.
  if (!relativeToPaper) return true;
  const KvMeasureConditions conditions = spectrum.GetPhysMeasCond();
  KvSpectrum paper;
  if (!BaseCalculator::IsPaperWhiteValid(conditions) || !BaseCalculator::GetPaperWhite()->GetSpectrum(conditions, paper)) {
    return false;
  }
  KvDensity paperDensity;
  AbsoluteDensities(paper, standard, paperDensity);
  // Subtracting densities equals dividing the weighted reflectances before the logarithm. Both
  // visual densities carry the offset of 2, so it cancels.
  for (int f = 0; f < DensityFilterCount; ++f) output.At(f) -= paperDensity.At(f);
  return true;
  NORVANE_END
}

// The result no longer tells which filter a value came from; GetDensityFilter finds the mode
// separately and uses this order for its neutrality test.
void DensityCalculator::SortColorDensities(const KvDensity& density, float sorted[3]) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::SortColorDensities")
  for (int i = 0; i < 3; ++i) sorted[i] = density.At(FilterCyan + i);
  std::sort(sorted, sorted + 3, std::greater<float>());
  NORVANE_END
}

// Cyan 1.4, magenta 0.3 and yellow 0.2 with a visual density of 0.5 give the ratio 0.2 / 1.4 =
// 0.14 and the mode Cyan. Values of 1.0, 0.9 and 0.8 give 0.8, which is above 0.7, so the colour
// counts as neutral and Black is returned.
DensityFilterMode DensityCalculator::GetDensityFilter(const KvDensity& density) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::GetDensityFilter")
  int largest = FilterBlack;
  float value = -100.0f;
  for (int mode = FilterBlack; mode <= FilterYellow; ++mode) {
    // The strict comparison leaves a tie with the lower mode, so Black wins over an equal cyan
    // density.
    if (density.At(mode) > value) {
      value = density.At(mode);
      largest = mode;
    }
  }
  float sorted[3];
  SortColorDensities(density, sorted);
  // When the largest colour density is close to 0 the ratio would be meaningless; 1 stands in for
  // it and leads to Black.
  const float ratio = std::fabs(sorted[0]) >= kLightest ? sorted[2] / sorted[0] : 1.0f;
  if (value < kLightest || ratio > kNeutralRatio) return FilterBlack;
  return static_cast<DensityFilterMode>(largest);
  NORVANE_END
}

bool DensityCalculator::GetDensitySpectrum(const KvSpectrum& spectrum, bool relativeToPaper, float output[36]) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::GetDensitySpectrum")
  KvSpectrum copy(spectrum);
  // The division works in place, hence the copy. If it fails, the output is still filled from the
  // undivided spectrum and only the return value tells the difference.
  const bool ok = RelateToPaper(copy, relativeToPaper);
  for (std::size_t i = 0; i < copy.GetSize(); ++i) output[i] = Density(copy[i]);
  return ok;
  NORVANE_END
}

bool DensityCalculator::GetMaxDensity(const KvSpectrum& spectrum, bool relativeToPaper, float& density,
                                      float& wavelength) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::GetMaxDensity")
  KvSpectrum copy(spectrum);
  const bool ok = RelateToPaper(copy, relativeToPaper);
  const std::size_t first = copy.GetArrayIndex(kMaxSearchFirst);
  const std::size_t last = copy.GetArrayIndex(kMaxSearchLast);
  // For 36 bands from 380 nm in steps of 10 nm this is 36 / 2 - 1 = 17, the band at 550 nm. It is
  // signed because the distances taken from it can be negative.
  const long middle = static_cast<long>(copy.GetSize() / 2) - 1;
  std::size_t best = first;
  for (std::size_t i = first + 1; i <= last; ++i) {
    const bool nearer = std::labs(static_cast<long>(i) - middle) < std::labs(static_cast<long>(best) - middle);
    // The lowest reflectance has the highest density, so a single logarithm after the loop is
    // enough. Two equal bands equally far from the middle leave the earlier one in place.
    if (copy[i] < copy[best] || (copy[i] == copy[best] && nearer)) best = i;
  }
  density = Density(copy[best]);
  wavelength = copy.GetWaveLength(best);
  return ok;
  NORVANE_END
}

bool DensityCalculator::GetDotArea(const KvSpectrum& solid, const KvSpectrum& sample, DensityStandardType standard,
                                   DensityFilterMode mode, float& fraction) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::GetDotArea")
  if (mode == FilterMax) {
    float spectral[36], ds = 0.0f, wavelength = 0.0f;
    if (!GetDensitySpectrum(sample, true, spectral) || !GetMaxDensity(solid, true, ds, wavelength)) return false;
    // The wavelength is turned into an index on the sample's own grid, so both densities belong to
    // the same wavelength. The standard plays no part in this branch.
    fraction = MurrayDavies(ds, spectral[sample.GetArrayIndex(wavelength)]);
    return true;
  }
  KvDensity solidDensity, sampleDensity;
  if (!GetDensityVector(solid, standard, true, solidDensity) ||
      !GetDensityVector(sample, standard, true, sampleDensity)) {
    return false;
  }
  // The solid decides, because a light tint could fall under the limit for very light colours and
  // be read as Black.
  if (mode == FilterAuto) mode = GetDensityFilter(solidDensity);
  // Tested after Auto has been resolved, so that only modes that index a density get through.
  if (mode < FilterBlack || mode > FilterYellow) return false;
  fraction = MurrayDavies(solidDensity.At(mode), sampleDensity.At(mode));
  return true;
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
