// The illuminant and observer tables, and the cache of the weight factors
// for the illumination and observer of the last condition set.
#pragma once

#include <cstdint>
#include <vector>

#include "metrics/ochra/illumination.h"
#include "metrics/ochra/standard_filter.h"
#include "metrics/utilities/smart_pointer.h"

namespace Norvane {
namespace Ochra {

class KvMeasureConditions;

namespace Internals {

class Weightfactors;

class OchraFilter {
 public:
  OchraFilter();
  ~OchraFilter();
  OchraFilter(const OchraFilter&) = delete;
  OchraFilter& operator=(const OchraFilter&) = delete;

  // A copy of the illuminant's CIE table; "Unsupported Illumination type"
  // for illuminations without one (Dxx, Userdefined, Emission, Undefined,
  // and F numbers outside 1 to 12).
  static StandardFilter GetIlluFilter(const KvIllumination& illumination);
  // A copy of one colour-matching function (0 x-bar, 1 y-bar, 2 z-bar); an
  // empty filter for any other component.
  static StandardFilter GetObserverFilter(ObserverType observer, std::uint16_t component);

  // Keeps the weight factors while illumination, observer and user-defined
  // spectrum stay the same; otherwise recomputes them.  A failure leaves
  // the previous state in place.
  void SetMeasuringConditions(const KvMeasureConditions& conditions);
  float GetFilterSum(std::uint16_t axis) const;
  const std::vector<float>& operator[](std::uint16_t axis) const;

  // The current weight factors, for callers that check reuse.
  const Weightfactors* GetWeightfactors() const;

 private:
  Utilities::Tools::SmartPointer<Weightfactors> weightfactors;
  Utilities::Tools::SmartPointer<KvMeasureConditions> conditions;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
