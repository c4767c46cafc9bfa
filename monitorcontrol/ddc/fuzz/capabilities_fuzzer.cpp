// Feeds arbitrary capability strings (zero-terminated or not) to the
// capability parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "monitorcontrol/ddc/mccs_capabilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 32767) return 0;
  // An exact-size copy, so that a read past the text is caught.
  std::unique_ptr<char[]> text(new char[size]);
  std::memcpy(text.get(), data, size);
  static MccsCapabilities caps;
  ParseCapabilities(text.get(), static_cast<int16_t>(size), &caps);
  return 0;
}
