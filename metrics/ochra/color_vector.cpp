/*
 * Implements copying, subtraction and length for colour coordinates that travel with their measure
 * conditions. Copies take values and conditions together, while subtraction changes the values
 * alone. KvLab adds no data and passes its conversions from a plain vector to the base assignment.
 */
#include "metrics/ochra/color_vector.h"

#include <cmath>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {

// The fourth value is set to 0, so a three-coordinate colour gets its length from its three
// coordinates alone.
KvColorVector::KvColorVector(float v0, float v1, float v2, const KvMeasureConditions& conditions)
    : values{v0, v1, v2, 0.0f}, conditions(conditions) {}

KvColorVector::KvColorVector(const KvColorVector& other) : conditions(other.conditions) {
  for (int i = 0; i < 4; ++i) values[i] = other.values[i];
}

KvColorVector& KvColorVector::operator=(const KvColorVector& other) {
  NORVANE_BEGIN("Norvane::Ochra::KvColorVector::operator`='")
  if (this != &other) {
    conditions = other.conditions;
    for (int i = 0; i < 4; ++i) values[i] = other.values[i];
  }
  return *this;
  NORVANE_END
}

// The conditions stay those of the left side, so a caller that wants the result marked as a
// difference has to set them.
KvColorVector& KvColorVector::operator-=(const KvColorVector& other) {
  for (int i = 0; i < 4; ++i) values[i] -= other.values[i];
  return *this;
}

double KvColorVector::GetLength() const {
  long double sum = 0;
  for (const float v : values) sum += static_cast<long double>(v) * v;
  return static_cast<double>(std::sqrt(sum));
}

void KvColorVector::SetMeasureConditions(const KvMeasureConditions& value) {
  NORVANE_BEGIN("Norvane::Ochra::KvColorVector::SetMeasureConditions")
  conditions = value;
  NORVANE_END
}

void KvColorVector::SetMeasureConditions(const KvMeasureConditions& first, const KvMeasureConditions& second) {
  NORVANE_BEGIN("Norvane::Ochra::KvColorVector::SetMeasureConditions")
  conditions = second;
  // This must follow the assignment, which would otherwise overwrite the filter taken from first.
  conditions.CopyPhysicalFilter(first);
  NORVANE_END
}

namespace Internals {

// Takes over the conditions as they are; nothing here checks or converts the colour space.
KvLab::KvLab(const KvColorVector& other) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::KvLab::KvLab")
  KvColorVector::operator=(other);
  NORVANE_END
}

KvLab& KvLab::operator=(const KvColorVector& other) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::KvLab::operator`='")
  KvColorVector::operator=(other);
  return *this;
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
