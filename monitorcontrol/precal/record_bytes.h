#pragma once
// Little-endian fields of the binary records that reach files: each field
// is stored and loaded at its own offset, whatever the host's layout.
#include <cstdint>
#include <cstring>

inline void StoreLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLe64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLeDouble(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  StoreLe64(p, bits);
}
inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline uint64_t LoadLe64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline double LoadLeDouble(const uint8_t* p) {
  const uint64_t bits = LoadLe64(p);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
inline void StoreLeDoubles(uint8_t* p, const double* v, int count) {
  for (int i = 0; i < count; ++i) StoreLeDouble(p + 8 * i, v[i]);
}
inline void LoadLeDoubles(const uint8_t* p, double* v, int count) {
  for (int i = 0; i < count; ++i) v[i] = LoadLeDouble(p + 8 * i);
}
// A zero-terminated text in a field of size bytes: cut to size - 1, the
// rest of the field zero.
inline void StoreText(uint8_t* p, const char* text, int size) {
  std::memset(p, 0, size);
  const size_t n = strnlen(text, size - 1);
  std::memcpy(p, text, n);
}
inline void LoadText(const uint8_t* p, char* text, int size) {
  std::memcpy(text, p, size);
  text[size - 1] = 0;
}
