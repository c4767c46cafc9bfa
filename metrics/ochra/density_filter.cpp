/*
 * Keeps the four weighting filters of one density standard at a time and applies them as weighted
 * sums. Choosing a standard copies its rows into the filters, and repeating the same choice costs
 * nothing. The shared instance therefore stays on whatever standard was set last.
 */
#include "metrics/ochra/density_filter.h"

#include <algorithm>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

Filter::Filter(const float* values) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Filter::Filter")
  std::copy(values, values + DensityFilterBands, weights);
  NORVANE_END
}

double Filter::Apply(const float* values) const {
  double s = 0.0;
  for (int b = 0; b < DensityFilterBands; ++b) s += static_cast<double>(weights[b]) * values[b];
  return s;
}

DensityFilterRows& UserDensityFilterRows() {
  static DensityFilterRows rows = {};
  return rows;
}

void DensityFilter::SetDensityStandard(DensityStandardType standard) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityFilter::SetDensityStandard")
  if (standard == current) return;
  DensityFilterRows standardRows;
  // The local rows stay unset for the User standard, which is read from its own table below.
  if (standard != DensityUser) FillStandardFilterRows(standard, standardRows);
  const DensityFilterRows& rows = standard == DensityUser ? UserDensityFilterRows() : standardRows;
  // The filters copy the weights, so User rows have to be filled before that standard is selected.
  for (int f = 0; f < DensityFilterCount; ++f) filters[f] = Filter(rows[f]);
  current = standard;
  NORVANE_END
}

DensityFilter& DensityFilter::Shared() {
  static DensityFilter filter;
  return filter;
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
