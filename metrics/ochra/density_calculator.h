// The density calculator's calibration set-up: every factor 1, every
// offset 0.  Run once per process when the condition registry is built.
#pragma once

namespace Norvane {
namespace Ochra {
namespace Internals {

class DensityCalculator {
 public:
  static void InitializeDensityCalibration();
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
