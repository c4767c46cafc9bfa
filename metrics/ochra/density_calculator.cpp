#include "metrics/ochra/density_calculator.h"

#include "metrics/ochra/base_calculator.h"
#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

void DensityCalculator::InitializeDensityCalibration() {
  NORVANE_BEGIN("Norvane::Ochra::Internals::DensityCalculator::InitializeDensityCalibration")
  for (int i = 0; i < DensityCalibrationRows; ++i) {
    for (int j = 0; j < DensityCalibrationColumns; ++j) ResetDensityCalibrationEntry(i, j);
  }
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
