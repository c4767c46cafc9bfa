/*
 * Caches one set of weight factors and rebuilds it only when the measuring conditions call for
 * another. SetMeasuringConditions has to run first: until then the sum reads as 0 and the index
 * operator dereferences a null smart pointer, which throws. The two pointers are filled together,
 * so either both are set or neither is.
 */
#include "metrics/ochra/ochra_filter.h"

#include "metrics/ochra/measure_conditions.h"
#include "metrics/ochra/spectrum.h"
#include "metrics/ochra/weight_factors.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

OchraFilter::OchraFilter() = default;
OchraFilter::~OchraFilter() = default;

void OchraFilter::SetMeasuringConditions(const KvMeasureConditions& next) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraFilter::SetMeasuringConditions")
  if (!weightfactors.IsNull() && !conditions.IsNull()) {
    const KvMeasureConditions& stored = *conditions;
    const bool same = stored.GetIllumination() == next.GetIllumination() &&
                      stored.GetObserver() == next.GetObserver() &&
                      stored.GetUserdefinedIlluminationPointer().SharesWith(next.GetUserdefinedIlluminationPointer());
    if (!same) weightfactors = Utilities::Tools::SmartPointer<Weightfactors>(new Weightfactors(next));
    *conditions = next;
    return;
  }
  // The new factors go into a local first, so if either constructor throws, both members keep
  // their old values.
  Utilities::Tools::SmartPointer<Weightfactors> built(new Weightfactors(next));
  conditions = Utilities::Tools::SmartPointer<KvMeasureConditions>(new KvMeasureConditions(next));
  weightfactors = built;
  NORVANE_END
}

float OchraFilter::GetFilterSum(std::uint16_t axis) const {
  return weightfactors.IsNull() ? 0.0f : weightfactors->GetFilterSum(axis);
}

const std::vector<float>& OchraFilter::operator[](std::uint16_t axis) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraFilter::operator`[]'")
  return (*weightfactors)[axis];
  NORVANE_END
}

const Weightfactors* OchraFilter::GetWeightfactors() const {
  // The filter keeps ownership, so the pointer should not be held across a rebuild.
  return weightfactors.IsNull() ? nullptr : &*weightfactors;
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
