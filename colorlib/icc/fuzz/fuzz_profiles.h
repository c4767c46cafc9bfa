#pragma once
// What the ICC fuzz targets share: a check that stops the run with a
// finding, and a profile written into memory.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "colorlib/icc/profile_file.h"

// A broken promise: abort, so that the fuzzer keeps the input.
inline void Require(bool holds) {
  if (!holds) std::abort();
}

// The profile written into a memory block of capacity bytes, cut to the
// written size; empty when writing fails.
inline std::vector<uint8_t> WriteToMemory(QsaProfileRec* p, size_t capacity) {
  std::vector<uint8_t> out(capacity);
  QsaProfileLocation destination{};
  QsaInitMemoryLocation(out.data(), uint32_t(out.size()), &destination);
  if (QsaICCWriteProfile(p, &destination) != kQsaOk) return {};
  out.resize(p->profileSize);
  return out;
}

// Room for a profile read from size bytes once written: the header, a
// full table and the padding of every tag (empty ones take 4 bytes).
inline size_t WrittenCapacity(size_t size) { return size + 132 + 16 * kQsaMaxTags; }
