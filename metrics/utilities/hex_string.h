// Conversion between byte texts and hexadecimal texts.
#pragma once

#include <string>

namespace Norvane {
namespace Utilities {
namespace Tools {

class HexStringHelper {
 public:
  // Each byte as two lowercase hexadecimal digits.
  static std::string ToHexString(const std::string& bytes);
  // The bytes of a hexadecimal text (digits in either case); an odd number
  // of digits throws RuntimeException "Hex String contains odd number of
  // digits!", any other character InvalidArgumentException.
  static std::string StringFromHexString(const std::string& hex);
};

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
