/*
 * Looks up one density by filter mode, asking the density calculator to choose the filter when the
 * mode is Auto.
 */
#include "metrics/ochra/density.h"

#include "metrics/ochra/density_calculator.h"
#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

float KvDensity::operator[](DensityFilterMode mode) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::KvDensity::operator`[]'")
  if (mode == FilterAuto) mode = DensityCalculator::GetDensityFilter(*this);
  // The range test keeps Max (4) and Undefined (-1) from indexing the array.
  return mode >= FilterBlack && mode <= FilterYellow ? values[mode] : 0.0f;
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
