/*
 * Holds 36 band values with their conditions and maps between wavelengths and indexes. The mapping
 * reads the range and the point count from the conditions' text entries on each call, so a change
 * made through GetMeasureConditions shows up at once, while the storage stays at 36 values.
 */
#include "metrics/ochra/spectrum.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "metrics/ochra/vocabulary.h"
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
    // The self-assignment test also spares std::copy a source and target that are the same range,
    // which it does not permit.
    valid = other.valid;
    std::copy(other.values, other.values + Size, values);
    conditions = other.conditions;
  }
  return *this;
  NORVANE_END
}

// Values are compared exactly, so a NaN in any band makes a spectrum unequal even to its own copy.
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

namespace {

struct Range {
  double minimum, maximum;
  std::size_t count;
};

// A wavelength of the conditions, read with a decimal point whatever the
// process locale; std::invalid_argument when it is no number.
double Wavelength(const std::string& text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so trailing text is accepted: "380 nm"
  // reads as 380.
  if (result.ec != std::errc() || result.ptr == text.data()) throw std::invalid_argument("wavelength: " + text);
  return value;
}

Range SpectrumRange(const KvMeasureConditions& conditions) {
  return {Wavelength(conditions.GetMeasureCondition(KeyWavelengthSpectrumMin)),
          Wavelength(conditions.GetMeasureCondition(KeyWavelengthSpectrumMax)),
          static_cast<std::size_t>(std::stoul(conditions.GetMeasureCondition(KeyNumberOfDataPointsSpectrum)))};
}

}  // namespace

std::size_t KvSpectrum::GetArrayIndex(float wavelength) const {
  NORVANE_BEGIN("Norvane::Ochra::KvSpectrum::GetArrayIndex")
  const Range r = SpectrumRange(conditions);
  // With 380 to 730 nm and 36 points the step is 350 / 35 = 10, so 555 nm gives 17.5 and then
  // index 17.
  const double index = (wavelength - r.minimum) / ((r.maximum - r.minimum) / (r.count - 1));
  // Written as a negation so that a NaN also gives 0. A result of 0 can thus mean the first band
  // or no band at all.
  if (!(index >= 0.0) || index >= static_cast<double>(r.count)) return 0;
  return static_cast<std::size_t>(index);
  NORVANE_END
}

float KvSpectrum::GetWaveLength(std::size_t index) const {
  NORVANE_BEGIN("Norvane::Ochra::KvSpectrum::GetWaveLength")
  const Range r = SpectrumRange(conditions);
  if (index >= r.count) return 0.0f;
  return static_cast<float>(r.minimum + (r.maximum - r.minimum) * static_cast<double>(index) / (r.count - 1));
  NORVANE_END
}

}  // namespace Ochra
}  // namespace Norvane
