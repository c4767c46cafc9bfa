// Up to four colour coordinates with the measure conditions that say what
// they mean (colour space, absolute or delta, illumination, observer ...).
#pragma once

#include <cstdint>

#include "metrics/ochra/measure_conditions.h"

namespace Norvane {
namespace Ochra {

class KvColorVector {
 public:
  KvColorVector() = default;
  KvColorVector(float v0, float v1, float v2, const KvMeasureConditions& conditions);
  KvColorVector(const KvColorVector& other);
  KvColorVector& operator=(const KvColorVector& other);
  ~KvColorVector() = default;

  float& operator[](std::uint16_t index) { return values[index]; }
  float operator[](std::uint16_t index) const { return values[index]; }
  KvColorVector& operator-=(const KvColorVector& other);
  // Euclidean length over all four values.
  double GetLength() const;

  KvMeasureConditions& GetMeasureConditions() { return conditions; }
  const KvMeasureConditions& GetMeasureConditions() const { return conditions; }
  void SetMeasureConditions(const KvMeasureConditions& value);
  // The second set, with the physical filter of the first.
  void SetMeasureConditions(const KvMeasureConditions& first, const KvMeasureConditions& second);

 private:
  float values[4] = {};
  KvMeasureConditions conditions;
};

namespace Internals {

// A colour vector holding Lab values.
class KvLab : public KvColorVector {
 public:
  KvLab() = default;
  KvLab(const KvColorVector& other);  // NOLINT: converts like the vector it is
  KvLab& operator=(const KvColorVector& other);
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
