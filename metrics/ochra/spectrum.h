// A spectrum of 36 values from 380 to 730 nm in 10 nm steps, with the
// measure conditions it was measured under.
#pragma once

#include <cstddef>
#include <vector>

#include "metrics/ochra/measure_conditions.h"

namespace Norvane {
namespace Ochra {

class KvSpectrum {
 public:
  static constexpr std::size_t Size = 36;

  KvSpectrum();
  // The first 36 values of the sequence, which must hold at least 36.
  KvSpectrum(const std::vector<float>& sequence, const KvMeasureConditions& conditions);
  KvSpectrum(const KvSpectrum& other);
  KvSpectrum& operator=(const KvSpectrum& other);

  bool operator==(const KvSpectrum& other) const;
  float& operator[](std::size_t index) { return values[index]; }
  float operator[](std::size_t index) const { return values[index]; }
  std::size_t GetSize() const { return Size; }
  KvMeasureConditions& GetMeasureConditions() { return conditions; }
  const KvMeasureConditions& GetMeasureConditions() const { return conditions; }
  KvMeasureConditions GetPhysMeasCond() const;
  // Index of a wavelength (truncated; 0 outside the spectrum) and the
  // wavelength of an index (0 beyond the last), by the range and count of
  // the conditions.
  std::size_t GetArrayIndex(float wavelength) const;
  float GetWaveLength(std::size_t index) const;

 private:
  bool valid = true;
  KvMeasureConditions conditions;
  float values[Size] = {};
};

}  // namespace Ochra
}  // namespace Norvane
