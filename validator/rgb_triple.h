#pragma once
// A displayed colour: three bytes R, G, B.
#include <cstdint>

struct RGBTriple {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool operator==(const RGBTriple& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const RGBTriple& other) const { return !(*this == other); }
};
