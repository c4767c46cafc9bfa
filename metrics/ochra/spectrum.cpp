#include "metrics/ochra/spectrum.h"

#include <algorithm>
#include <stdexcept>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {

KvSpectrum::KvSpectrum() = default;

KvSpectrum::KvSpectrum(const std::vector<float>& sequence, const KvMeasureConditions& conditions)
    : conditions(conditions) {
  NORVANE_BEGIN("Norvane::Ochra::KvSpectrum::KvSpectrum")
  if (sequence.size() < Size) throw std::length_error("spectrum needs 36 values");
  std::copy(sequence.begin(), sequence.begin() + Size, values);
  NORVANE_END
}

KvSpectrum::KvSpectrum(const KvSpectrum& other) : valid(other.valid), conditions(other.conditions) {
  std::copy(other.values, other.values + Size, values);
}

KvSpectrum& KvSpectrum::operator=(const KvSpectrum& other) {
  NORVANE_BEGIN("Norvane::Ochra::KvSpectrum::operator`='")
  if (this != &other) {
    valid = other.valid;
    std::copy(other.values, other.values + Size, values);
    conditions = other.conditions;
  }
  return *this;
  NORVANE_END
}

bool KvSpectrum::operator==(const KvSpectrum& other) const {
  NORVANE_BEGIN("Norvane::Ochra::KvSpectrum::operator`=='")
  return std::equal(values, values + Size, other.values) && valid == other.valid &&
         conditions == other.conditions;
  NORVANE_END
}

KvMeasureConditions KvSpectrum::GetPhysMeasCond() const {
  NORVANE_BEGIN("Norvane::Ochra::KvSpectrum::GetPhysMeasCond")
  return conditions;
  NORVANE_END
}

}  // namespace Ochra
}  // namespace Norvane
