#pragma once
// Small baseline TIFF images made in memory for the rescan tests: one
// strip, little-endian, every sample of the given width.
#include <cstdint>
#include <vector>

struct TestTiff {
  uint32_t width = 0, height = 0;
  uint16_t photometric = 2, samples = 3, bits = 8, compression = 1;
  std::vector<uint8_t> pixels;  // width x height x samples bytes
  int32_t stripByteCountDelta = 0;  // added to the true strip size
  bool withBitsPerSample = true;
  bool withStripByteCounts = true;
};

std::vector<uint8_t> MakeTestTiff(const TestTiff& tiff);
