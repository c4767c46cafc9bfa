#pragma once
// The profile pairs of cmm_transform_bench, its ordered image and its
// clock, shared by the pixel, set-up and exactness rows.
#include <cstdint>
#include <ctime>
#include <string>

#include "cmm/transform/tests/system_profiles.h"
#include "colorlib/spaces/color_space_codes.h"

inline constexpr const char* kBenchLab = nullptr;  // the CIELAB space itself

struct QsaBenchCase {
  const char* name;
  const char* from;
  const char* to;
  int bytes;
};

inline constexpr QsaBenchCase kQsaBenchCases[] = {
    {"RGB->RGB 8-bit (matrix-shaper)", kSrgb, kAdobe, 1},
    {"RGB->RGB 16-bit (matrix-shaper)", kSrgb, kAdobe, 2},
    {"RGB->RGB 8-bit (wide gamut)", kRec2020, kSrgb, 1},
    {"RGB->RGB 16-bit (wide gamut)", kRec2020, kSrgb, 2},
    {"RGB->CMYK 8-bit", kSrgb, kCmyk, 1},
    {"RGB->CMYK 16-bit", kSrgb, kCmyk, 2},
    {"CMYK->RGB 8-bit", kCmyk, kSrgb, 1},
    {"CMYK->RGB 16-bit", kCmyk, kSrgb, 2},
    {"Lab->CMYK 8-bit", kBenchLab, kCmyk, 1},
    {"Lab->CMYK 16-bit", kBenchLab, kCmyk, 2},
    {"Lab->RGB 16-bit (matrix-shaper)", kBenchLab, kSrgb, 2},
    {"CMYK->CMYK 8-bit", kCmyk, kPressCmyk, 1},
    {"CMYK->CMYK 16-bit", kCmyk, kPressCmyk, 2},
    {"RGB->Lab 16-bit", kSrgb, kBenchLab, 2},
    {"RGB->Lab 16-bit (linear curves)", kLinearRgb, kBenchLab, 2},
};

// The number of pixels of the ordered image: every value of three
// channels, or 64 levels of four.
inline constexpr uint32_t kQsaOrderedPixels = 1u << 24;

// The 8-bit value of channel c of pixel i of the ordered image.
inline uint32_t QsaOrderedValue(uint32_t i, int c, int channels) {
  if (channels == 3) return (i >> (8 * (2 - c))) & 255;
  return (((i >> (6 * (3 - c))) & 63) * 255 + 31) / 63;
}

inline int QsaBenchChannels(uint32_t space) { return space == kQsaSigCMYK ? 4 : 3; }

// The calling thread's processor time in seconds: what other programs on
// a busy machine do not stretch.
inline double QsaThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct QsaBenchOptions {
  int runs = 5;
  int threads = 0;  // all
  int simd = -1;    // the processor's own choice
  std::string only;
  std::string part;  // "pixels", "setup", "exact" or "digest"; empty: the first three
};

inline bool QsaBenchSelected(const QsaBenchOptions& o, const QsaBenchCase& c) {
  return o.only.empty() || std::string(c.name).find(o.only) != std::string::npos;
}

// The set-up rows (setup_rows.cpp), the exactness rows
// (exactness_rows.cpp) and the digest rows (digest_rows.cpp) of the
// selected cases.
void QsaPrintSetUpRows(const QsaBenchOptions& o);
// One set-up sample of the set-up rows in this process (arguments
// --setup-sample ENGINE FROM TO BYTES INTENT): prints its milliseconds;
// the process's exit status.
int QsaSetUpSample(int argc, char** argv);
void QsaPrintExactnessRows(const QsaBenchOptions& o);
void QsaPrintDigestRows(const QsaBenchOptions& o);
