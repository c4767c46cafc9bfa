/*
 * Converts between values and byte sequences in both orders, byte by byte, so the result depends
 * neither on the host's byte order nor on the pointer's alignment. The Le templates take the width
 * from the value's type and go through an unsigned integer of that size.
 */
#pragma once
// Byte order of the instrument's values (most significant byte first) and of
// the block's images (least significant byte first).
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t VxsBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t VxsBe32(const uint8_t* p) {
  // The casts come before the shifts because a byte promoted to int would overflow at 24 bits from
  // 0x80 up.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline float VxsBeFloat(const uint8_t* p) {
  uint32_t bits = VxsBe32(p);
  float value;
  // Copies the bit pattern without converting it: 3F 80 00 00 gives 1.0.
  memcpy(&value, &bits, sizeof value);
  return value;
}
inline void VxsPutBe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void VxsPutBe32(uint8_t* p, uint32_t v) {
  VxsPutBe16(p, uint16_t(v >> 16));
  VxsPutBe16(p + 2, uint16_t(v));
}

// Sizes other than 1, 2, 4 and 8 have no definition, so such a type fails to compile.
template <size_t N>
struct VxsUintOfSize;
template <>
struct VxsUintOfSize<1> {
  using type = uint8_t;
};
template <>
struct VxsUintOfSize<2> {
  using type = uint16_t;
};
template <>
struct VxsUintOfSize<4> {
  using type = uint32_t;
};
template <>
struct VxsUintOfSize<8> {
  using type = uint64_t;
};

// Stores any integer or floating value least significant byte first.
template <class T>
void VxsPutLe(uint8_t* p, T value) {
  typename VxsUintOfSize<sizeof(T)>::type bits;
  memcpy(&bits, &value, sizeof bits);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = uint8_t(uint64_t(bits) >> (8 * i));
}
template <class T>
T VxsLe(const uint8_t* p) {
  uint64_t wide = 0;
  for (size_t i = 0; i < sizeof(T); ++i) wide |= uint64_t(p[i]) << (8 * i);
  typename VxsUintOfSize<sizeof(T)>::type bits = decltype(bits)(wide);
  T value;
  memcpy(&value, &bits, sizeof value);
  return value;
}
