// The spectral filters of the density standards: per standard a visual
// filter (Black mode; its weights sum to 100) and the red, green and blue
// filters behind the cyan, magenta and yellow densities (each summing to
// 1), 36 weights at 380, 390, ..., 730 nm.
#pragma once

#include "metrics/ochra/illumination.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

constexpr int DensityFilterCount = 4;
constexpr int DensityFilterBands = 36;
using DensityFilterRows = float[DensityFilterCount][DensityFilterBands];

// The four rows of a built-in standard (DIN .. SPI) in filter-mode order;
// every weight the standard does not list is 0.  Anything else gives zeros.
void FillStandardFilterRows(DensityStandardType standard, DensityFilterRows& rows);
// The rows of the User standard; zero until a host fills them.
DensityFilterRows& UserDensityFilterRows();

class Filter {
 public:
  Filter() = default;
  // Copies the 36 weights.
  explicit Filter(const float* weights);

  float GetWeight(int band) const { return weights[band]; }
  // Sum over the bands of weight x value.
  double Apply(const float* values) const;

 private:
  float weights[DensityFilterBands] = {};
};

class DensityFilter {
 public:
  // Rebuilds the four filters when standard differs from the current one.
  void SetDensityStandard(DensityStandardType standard);
  DensityStandardType GetDensityStandard() const { return current; }
  const Filter& GetFilter(int mode) const { return filters[mode]; }

  // The instance that serves the density calculator.
  static DensityFilter& Shared();

 private:
  Filter filters[DensityFilterCount];
  DensityStandardType current = DensityStandardUndefined;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
