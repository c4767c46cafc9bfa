// Converts between the vocabulary texts of the measure conditions and their
// enumerations, rejecting texts outside the vocabulary with OchraException
// and an F number outside 1 to 12 or a malformed or out-of-range daylight
// temperature with InvalidArgumentException.
#pragma once

#include <string>

#include "metrics/ochra/illumination.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

class MeasureConditionTranslator {
 public:
  WhiteBaseType GetWhiteBase(const std::string& text) const;
  ObserverType GetObserver(const std::string& text) const;
  KvIllumination GetIllumination(const std::string& text) const;
  DensityStandardType GetDensityStandard(const std::string& text) const;
  DensityFilterMode GetDensityFilterMode(const std::string& text) const;
  PhysicalFilterType GetPhysicalFilter(const std::string& text) const;
  // The text validators return their argument when it is permitted.
  std::string GetRelativeOrAbsoluteVector(const std::string& text) const;
  std::string GetColorSpace(const std::string& text) const;
  std::string GetDeltaEFormula(const std::string& text) const;

  std::string ToString(WhiteBaseType value) const;
  std::string ToString(ObserverType value) const;
  std::string ToString(const KvIllumination& value) const;
  std::string ToString(DensityStandardType value) const;
  std::string ToString(DensityFilterMode value) const;
  std::string ToString(PhysicalFilterType value) const;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
