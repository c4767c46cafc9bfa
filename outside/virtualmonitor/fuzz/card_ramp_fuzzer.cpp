// The shared card file is read by every program of a run: any text either
// gives a whole ramp that writes back to text reading the same, or leaves
// the ramp untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/virtualmonitor/virtual_card_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  uint16_t ramp[768], before[768], again[768];
  for (int i = 0; i < 768; ++i) ramp[i] = before[i] = uint16_t(i * 37);
  if (!ParseCardRampText(text, ramp)) {
    if (std::memcmp(ramp, before, sizeof ramp) != 0) std::abort();
    return 0;
  }
  if (!ParseCardRampText(CardRampText(ramp), again) || std::memcmp(ramp, again, sizeof ramp) != 0) std::abort();
  return 0;
}
