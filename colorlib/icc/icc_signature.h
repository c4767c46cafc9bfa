#pragma once
// Four-character codes of the ICC format are 32-bit values in host order
// (QsaFourCC("desc") is 0x64657363).  Here: the value that means "not
// set", the big-endian byte access used wherever profile bytes are read or
// written, and the host-order access to tag data as a profile keeps it in
// memory.
#include <cstdint>
#include <cstring>

#include "colorlib/spaces/color_space_codes.h"  // QsaFourCC

// The value that means "not set" for every signature of the colour library.
constexpr uint32_t kQsaSigNotSet = 0x7FFFFFFF;

inline uint32_t QsaLoadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint16_t QsaLoadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline void QsaStoreBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline void QsaStoreBE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

// Host-order fields at any alignment (tag data of a profile in memory).
inline uint32_t QsaLoadHost32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t QsaLoadHost16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void QsaStoreHost32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void QsaStoreHost16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
