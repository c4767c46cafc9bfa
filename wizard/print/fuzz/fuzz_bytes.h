#pragma once
// A fuzzer's input read byte by byte; 0 once it is used up.
#include <cstddef>
#include <cstdint>

struct FuzzBytes {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
};
