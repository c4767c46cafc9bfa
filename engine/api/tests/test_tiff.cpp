/*
 * Builds a little-endian TIFF in one byte vector: header, pixels, bits-per-sample array, padding,
 * then the directory. MakeTestTiff works out the offsets first, so the order of the writes must
 * match them. The switches in TestTiff change directory entries only; the data blocks stay in
 * place.
 */
#include "engine/api/tests/test_tiff.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
};

}  // namespace

std::vector<uint8_t> MakeTestTiff(const TestTiff& tiff) {
  uint32_t stripSize = uint32_t(tiff.pixels.size());
  std::vector<Entry> entries = {{256, 4, 1, tiff.width}, {257, 4, 1, tiff.height}};
  // Bits per sample: the values follow the pixels when they take more than
  // two shorts.
  uint32_t pixelsAt = 8, bitsAt = pixelsAt + stripSize;
  if (tiff.withBitsPerSample)
    entries.push_back({258, 3, tiff.samples, tiff.samples <= 2 ? uint32_t(tiff.bits | tiff.bits << 16) : bitsAt});
  entries.push_back({259, 3, 1, tiff.compression});
  entries.push_back({262, 3, 1, tiff.photometric});
  entries.push_back({273, 4, 1, pixelsAt});
  entries.push_back({277, 3, 1, tiff.samples});
  entries.push_back({278, 4, 1, tiff.height});
  if (tiff.withStripByteCounts) entries.push_back({279, 4, 1, uint32_t(int32_t(stripSize) + tiff.stripByteCountDelta)});

  std::vector<uint8_t> out = {'I', 'I'};
  Put16(out, 42);
  uint32_t directoryAt = bitsAt + 2u * tiff.samples;
  // A TIFF directory starts at an even offset: 3 pixel bytes and 3 samples give 8 + 3 + 6 = 17,
  // rounded up to 18 with one zero as padding.
  directoryAt += directoryAt & 1;
  Put32(out, directoryAt);
  out.insert(out.end(), tiff.pixels.begin(), tiff.pixels.end());
  for (uint16_t i = 0; i < tiff.samples; ++i) Put16(out, tiff.bits);
  while (out.size() < directoryAt) out.push_back(0);
  Put16(out, uint32_t(entries.size()));
  for (const Entry& e : entries) {
    Put16(out, e.tag);
    Put16(out, e.type);
    Put32(out, e.count);
    // A lone short keeps only the low half: one 8-bit sample, packed above as 0x00080008, goes out
    // as 8.
    if (e.type == 3 && e.count == 1)
      Put32(out, e.value & 0xFFFF);
    else
      Put32(out, e.value);
  }
  Put32(out, 0);
  return out;
}
