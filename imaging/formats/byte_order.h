#pragma once
// 16- and 32-bit numbers stored in either byte order: TIFF files name
// theirs, BMP files are little-endian.  The big-endian side is the colour
// library's profile byte access.
#include <cstddef>
#include <cstdint>

#include "colorlib/icc/icc_signature.h"  // QsaLoadBE16, QsaLoadBE32, QsaStoreBE16

inline uint16_t QsaLoadLE16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t QsaLoadLE32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void QsaStoreLE16(uint8_t *p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

inline uint16_t QsaLoad16(const uint8_t *p, bool littleEndian) {
  return littleEndian ? QsaLoadLE16(p) : QsaLoadBE16(p);
}
inline uint32_t QsaLoad32(const uint8_t *p, bool littleEndian) {
  return littleEndian ? QsaLoadLE32(p) : QsaLoadBE32(p);
}
// Reverses the order of the bits in each byte, as a TIFF file whose
// FillOrder is 2 (the lowest bit first) stores them.
inline void QsaReverseBits(uint8_t *bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    bytes[i] = uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
  }
}

inline void QsaStore16(uint8_t *p, uint16_t v, bool littleEndian) {
  if (littleEndian) {
    QsaStoreLE16(p, v);
  } else {
    QsaStoreBE16(p, v);
  }
}
