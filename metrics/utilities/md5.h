// The MD5 message digest (RFC 1321) of a byte buffer, as hexadecimal text,
// and its four state words under either packing of bytes into words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvane {
namespace Utilities {
namespace Tools {

// How each 64-byte block is read as sixteen 32-bit words and how the
// message length in bits is appended (low word, then high word): RFC 1321
// takes the first byte of a word as its least significant one; the
// program's own digest (profile stamps, update addresses) takes it as the
// most significant one.
enum class MD5WordPacking { LeastSignificantFirst, MostSignificantFirst };

// The state words A, B, C, D after digesting the buffer.
void MD5Words(const void* data, std::size_t count, MD5WordPacking packing, std::uint32_t words[4]);

class MD5 {
 public:
  // The digest of the buffer as 32 hexadecimal digits.
  std::string GetStringDigest(const void* data, std::size_t count, bool upperCase);

 private:
  void CalcInternalDigest(const void* data, std::size_t count);
  std::string ConvertDigest(bool upperCase) const;

  std::uint8_t digest[16] = {};
};

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
