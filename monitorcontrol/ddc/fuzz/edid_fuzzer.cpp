// Feeds arbitrary blocks to the EDID parser and the model-name rule.  The
// first byte chooses whether the block is sealed first (the fixed header
// written and the checksum made to hold), so that the fields behind the
// checks are reached too; a block that does not hold together never parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "monitorcontrol/ddc/edid.h"

namespace {

void Seal(uint8_t* block) {
  static const uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::memcpy(block, kHeader, sizeof kHeader);
  uint8_t sum = 0;
  for (int i = 0; i + 1 < kEdidBlockSize; ++i) sum = static_cast<uint8_t>(sum + block[i]);
  block[kEdidBlockSize - 1] = static_cast<uint8_t>(0x100 - sum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t block[kEdidBlockSize] = {};
  std::memcpy(block, data + 1, size - 1 < sizeof block ? size - 1 : sizeof block);
  if (data[0] & 1) Seal(block);
  EdidInfo info{};
  const int status = ParseEdid(block, &info);
  if ((status == kEdidBadHeader || status == kEdidBadChecksum) == EdidBlockIntact(block)) std::abort();
  if (status == kEdidParsed) {
    char name[64];
    EdidModelName(info, name, sizeof name);
  }
  return 0;
}
