/*
 * Converts bytes to hexadecimal text and back, two digits per byte with the high half first.
 * Decoding builds its result in a local string, so bad input throws without handing out a partial
 * one, and empty input gives empty output in both directions.
 */
#include "metrics/utilities/hex_string.h"

#include <string>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Utilities {
namespace Tools {

namespace {
const char kLowerDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit in either case; -1 for any other character.
int DigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}
}  // namespace

std::string HexStringHelper::ToHexString(const std::string& bytes) {
  NORVANE_BEGIN("Norvane::Utilities::Tools::HexStringHelper::ToHexString")
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // A plain char may be negative, and shifting it would then index outside the digit table. Byte
    // 0xAF gives "a", then "f".
    const unsigned char byte = static_cast<unsigned char>(c);
    hex += kLowerDigits[byte >> 4];
    hex += kLowerDigits[byte & 0x0F];
  }
  return hex;
  NORVANE_END
}

std::string HexStringHelper::StringFromHexString(const std::string& hex) {
  NORVANE_BEGIN("Norvane::Utilities::Tools::HexStringHelper::StringFromHexString")
  if (hex.size() % 2 != 0)
    NORVANE_THROW(Exceptions::RuntimeException, "Hex String contains odd number of digits!");
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // The even length tested above keeps hex[i + 1] in range. "4A" gives 4 << 4 | 10 = 74, the
  // letter "J".
  for (std::string::size_type i = 0; i < hex.size(); i += 2) {
    const int high = DigitValue(hex[i]), low = DigitValue(hex[i + 1]);
    if (high < 0 || low < 0)
      NORVANE_THROW(Exceptions::InvalidArgumentException,
                    "Hex String contains a character that is not a hexadecimal digit: '" + hex.substr(i, 2) + "'");
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
  NORVANE_END
}

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
