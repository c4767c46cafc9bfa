// Feeds arbitrary blocks to the EDID parser and the model-name rule.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "monitorcontrol/ddc/edid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t block[kEdidBlockSize] = {};
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  EdidInfo info{};
  if (ParseEdid(block, &info) == kEdidParsed) {
    char name[64];
    EdidModelName(info, name, sizeof name);
  }
  return 0;
}
