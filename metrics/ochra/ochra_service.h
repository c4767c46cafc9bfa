// The public entry for conversions between colour spaces and for colour
// differences of colour vectors.
#pragma once

#include <string>

#include "metrics/ochra/color_vector.h"

namespace Norvane {
namespace Ochra {

class OchraService {
 public:
  // The vector in the target colour space; OchraException for a pair
  // without a conversion.
  KvColorVector GetVector(const KvColorVector& vector, const std::string& target) const;
  // The difference by the formula of the first vector's conditions; a
  // parameter of 0 takes the formula's default.
  float GetDeltaE(const KvColorVector& first, const KvColorVector& second, float p1 = 0, float p2 = 0,
                  float p3 = 0) const;
};

}  // namespace Ochra
}  // namespace Norvane
