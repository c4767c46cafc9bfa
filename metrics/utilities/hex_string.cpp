#include "metrics/utilities/hex_string.h"

#include <sstream>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Utilities {
namespace Tools {

namespace {
const char kLowerDigits[] = "0123456789abcdef";
}  // namespace

std::string HexStringHelper::ToHexString(const std::string& bytes) {
  NORVANE_BEGIN("Norvane::Utilities::Tools::HexStringHelper::ToHexString")
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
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
  for (std::string::size_type i = 0; i < hex.size(); i += 2) {
    std::istringstream pair(hex.substr(i, 2));
    unsigned int value = 0;
    pair >> std::hex >> value;
    bytes += static_cast<char>(value & 0xFF);
  }
  return bytes;
  NORVANE_END
}

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
