// Four densities of one spectrum, indexed by the density filter mode:
// 0 visual (Black), 1 cyan, 2 magenta, 3 yellow.
#pragma once

#include "metrics/ochra/illumination.h"
#include "metrics/ochra/measure_conditions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

class KvDensity {
 public:
  // Modes 0..3 give their density, Auto the density of the filter the
  // calculator would choose, Max (and any other mode) 0.
  float operator[](DensityFilterMode mode) const;
  float& At(int mode) { return values[mode]; }
  float At(int mode) const { return values[mode]; }
  KvMeasureConditions& GetMeasureConditions() { return conditions; }
  const KvMeasureConditions& GetMeasureConditions() const { return conditions; }

 private:
  float values[4] = {};
  KvMeasureConditions conditions;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
