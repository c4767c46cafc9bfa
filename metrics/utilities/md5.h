// The MD5 message digest (RFC 1321) of a byte buffer, as hexadecimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvane {
namespace Utilities {
namespace Tools {

class MD5 {
 public:
  // The digest of the buffer as 32 hexadecimal digits.
  std::string GetStringDigest(const void* data, std::size_t count, bool upperCase);

 private:
  struct Context {
    std::uint32_t state[4];
    std::uint32_t bitCount[2];  // low word first
    std::uint8_t buffer[64];
  };

  void CalcInternalDigest(const void* data, std::size_t count);
  static void MD5Init(Context& context);
  static void MD5Update(Context& context, const std::uint8_t* input, std::size_t length);
  static void MD5Final(std::uint8_t digest[16], Context& context);
  static void MD5Transform(std::uint32_t state[4], const std::uint8_t block[64]);
  std::string ConvertDigest(bool upperCase) const;

  std::uint8_t digest[16] = {};
};

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
