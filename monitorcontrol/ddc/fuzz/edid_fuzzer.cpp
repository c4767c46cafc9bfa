// Feeds arbitrary blocks to the EDID parser and the model-name rule.  The
// first byte chooses whether the block is sealed first (the fixed header
// written and the checksum made to hold), so that the fields behind the
// checks are reached too; a block that does not hold together never parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "monitorcontrol/ddc/edid.h"
#include "monitorcontrol/ddc/tests/edid_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t block[kEdidBlockSize] = {};
  std::memcpy(block, data + 1, size - 1 < sizeof block ? size - 1 : sizeof block);
  if (data[0] & 1) SealEdid(block);
  EdidInfo info{};
  const int status = ParseEdid(block, &info);
  if ((status == kEdidBadHeader || status == kEdidBadChecksum) == EdidBlockIntact(block)) std::abort();
  if (status == kEdidParsed) {
    char name[64];
    EdidModelName(info, name, sizeof name);
  }
  return 0;
}
