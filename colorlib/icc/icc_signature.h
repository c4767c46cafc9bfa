#pragma once
// Four-character codes of the ICC format as 32-bit values in host order
// ('desc' is 0x64657363), and the big-endian byte access used wherever
// profile bytes are read or written.
#include <cstdint>

constexpr uint32_t QsaSig(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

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
