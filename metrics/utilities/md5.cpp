/*
 * Computes MD5 digests in one call over a whole buffer. MD5Words sets up a local Context, feeds
 * the data through Update and lets Final add padding and length; Transform mixes each full 64-byte
 * block into the four state words. The packing chosen at the start applies to both the blocks and
 * the appended length. The MD5 class uses the standard packing, stores the 16 result bytes in the
 * object and turns them into text, so each call replaces the previous digest.
 */
#include "metrics/utilities/md5.h"

#include <cctype>
#include <cstring>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/hex_string.h"

namespace Norvane {
namespace Utilities {
namespace Tools {

namespace {

// Shift amounts of the four rounds.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The sine table of RFC 1321: floor(abs(sin(i + 1)) * 2^32).
const std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Needs n from 1 to 31, as a shift by 32 is undefined; the shift table holds 4 to 23.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The running digest. The buffer holds input that doesn't yet fill a block, and its fill level
// isn't stored but follows from the bit count modulo 64 bytes.
struct Context {
  MD5WordPacking packing;
  std::uint32_t state[4];
  std::uint32_t bitCount[2];  // low word first
  std::uint8_t buffer[64];
};

// Byte b (0..3) of a word holds bits 8 * Shift(b) and up.
int ByteShift(MD5WordPacking packing, int b) {
  // The bytes 01 02 03 04 form 0x04030201 with the least significant byte first, and 0x01020304
  // the other way.
  return 8 * (packing == MD5WordPacking::LeastSignificantFirst ? b : 3 - b);
}

void EncodeWords(std::uint8_t* output, const std::uint32_t* input, std::size_t words, MD5WordPacking packing) {
  for (std::size_t i = 0; i < words; ++i) {
    for (int b = 0; b < 4; ++b) output[i * 4 + b] = static_cast<std::uint8_t>(input[i] >> ByteShift(packing, b));
  }
}

void DecodeWords(std::uint32_t* output, const std::uint8_t* input, std::size_t words, MD5WordPacking packing) {
  for (std::size_t i = 0; i < words; ++i) {
    output[i] = 0;
    // Building words by shifts gives the same result on machines of either byte order. The cast
    // comes first so that a high byte isn't shifted into the sign bit of an int.
    for (int b = 0; b < 4; ++b) output[i] |= static_cast<std::uint32_t>(input[i * 4 + b]) << ByteShift(packing, b);
  }
}

void Init(Context& context, MD5WordPacking packing) {
  context.packing = packing;
  context.state[0] = 0x67452301;
  context.state[1] = 0xefcdab89;
  context.state[2] = 0x98badcfe;
  context.state[3] = 0x10325476;
  context.bitCount[0] = context.bitCount[1] = 0;
  std::memset(context.buffer, 0, sizeof context.buffer);
}

void Transform(std::uint32_t state[4], const std::uint8_t block[64], MD5WordPacking packing) {
  std::uint32_t x[16];
  DecodeWords(x, block, 16, packing);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    std::uint32_t f;
    int k;
    // Each round has its own mixing function and its own order of reading the 16 words. Round 1
    // starts with (5 * 16 + 1) % 16 = 1, then 6; round 2 starts with (3 * 32 + 5) % 16 = 5.
    switch (round) {
      case 0: f = (b & c) | (~b & d); k = i; break;
      case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
    }
    const std::uint32_t rotated = RotateLeft(a + f + kSine[i] + x[k], kShift[round][i % 4]);
    // The four words change roles each step. The order matters: b must be copied to c before it
    // takes its new value.
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void Update(Context& context, const std::uint8_t* input, std::size_t length) {
  // Bits to bytes, modulo 64: the number of bytes waiting in the buffer.
  std::size_t index = (context.bitCount[0] >> 3) & 0x3F;
  const std::uint64_t bits = static_cast<std::uint64_t>(length) << 3;
  const std::uint32_t low = context.bitCount[0];
  context.bitCount[0] += static_cast<std::uint32_t>(bits);
  // An unsigned sum smaller than the old value has wrapped, so one is carried into the high word.
  if (context.bitCount[0] < low) ++context.bitCount[1];
  context.bitCount[1] += static_cast<std::uint32_t>(bits >> 32);

  const std::size_t partLength = 64 - index;
  std::size_t i = 0;
  // Completes the waiting block first, then digests whole blocks straight from the input. With 60
  // bytes waiting and 100 arriving, 4 fill the buffer, 64 are digested directly and 32 are kept.
  if (length >= partLength) {
    std::memcpy(&context.buffer[index], input, partLength);
    Transform(context.state, context.buffer, context.packing);
    for (i = partLength; i + 63 < length; i += 64) Transform(context.state, &input[i], context.packing);
    index = 0;
  }
  // Skipped when nothing is left, so an empty message never touches its data pointer.
  if (length > i) std::memcpy(&context.buffer[index], &input[i], length - i);
}

// Pads the message and appends its length; the state then holds the result.
void Final(Context& context) {
  static const std::uint8_t padding[64] = {0x80};
  std::uint8_t bits[8];
  // The length must be encoded before padding, because Update adds the padding to the count.
  EncodeWords(bits, context.bitCount, 2, context.packing);
  const std::size_t index = (context.bitCount[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. With 3 bytes waiting it adds
  // 53; with 56 it adds 64 and runs into another block. At least one byte, the 0x80 mark, is
  // added.
  const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
  Update(context, padding, padLength);
  Update(context, bits, 8);
}

}  // namespace

void MD5Words(const void* data, std::size_t count, MD5WordPacking packing, std::uint32_t words[4]) {
  Context context;
  Init(context, packing);
  Update(context, static_cast<const std::uint8_t*>(data), count);
  Final(context);
  std::memcpy(words, context.state, sizeof context.state);
}

std::string MD5::GetStringDigest(const void* data, std::size_t count, bool upperCase) {
  NORVANE_BEGIN("Norvane::Utilities::Tools::MD5::GetStringDigest")
  CalcInternalDigest(data, count);
  return ConvertDigest(upperCase);
  NORVANE_END
}

void MD5::CalcInternalDigest(const void* data, std::size_t count) {
  NORVANE_BEGIN("Norvane::Utilities::Tools::MD5::CalcInternalDigest")
  std::uint32_t words[4];
  MD5Words(data, count, MD5WordPacking::LeastSignificantFirst, words);
  EncodeWords(digest, words, 4, MD5WordPacking::LeastSignificantFirst);
  NORVANE_END
}

std::string MD5::ConvertDigest(bool upperCase) const {
  // The explicit size is needed because a digest may contain zero bytes.
  std::string text =
      HexStringHelper::ToHexString(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
  if (upperCase) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
