#pragma once
// Builds big-endian byte images of tags and profiles for the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "colorlib/icc/icc_signature.h"

struct BeBytes {
  std::vector<uint8_t> bytes;
  BeBytes& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  BeBytes& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  BeBytes& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  BeBytes& sig(const char (&s)[5]) { return u32(QsaSig(s)); }
  BeBytes& text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  BeBytes& append(const BeBytes& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  BeBytes& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // Any run of distinct bytes, so that a missed or doubled swap shows.
  BeBytes& fill(size_t n) {
    for (size_t i = 0; i < n; ++i) u8(uint8_t(i * 7 + 3));
    return *this;
  }
  BeBytes& head(const char (&type)[5]) { return sig(type).u32(0); }
  uint32_t size() const { return uint32_t(bytes.size()); }
};
