#pragma once
// EDID blocks made by hand for tests: the fixed header and a checksum that
// holds, as every block a monitor sends has them.
#include <cstdint>
#include <cstring>

#include "monitorcontrol/ddc/edid.h"

// Writes the fixed header into block and makes its 128 bytes add up to 0.
inline void SealEdid(uint8_t* block) {
  static const uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::memcpy(block, kHeader, sizeof kHeader);
  uint8_t sum = 0;
  for (int i = 0; i + 1 < kEdidBlockSize; ++i) sum = static_cast<uint8_t>(sum + block[i]);
  block[kEdidBlockSize - 1] = static_cast<uint8_t>(0x100 - sum);
}
