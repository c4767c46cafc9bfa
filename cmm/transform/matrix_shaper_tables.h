#pragma once
// The tables of a matrix-shaper transform, shared by its build and its
// pixel loops.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cmm/transform/light_tables.h"
#include "cmm/transform/matrix_shaper.h"

// Linear light x (clamped to [lowest, 1]) is looked up by the top bits of
// its single-precision bit pattern plus nudge: key = (bits + nudge >>
// shift) - base picks a bucket of 2^(23 - shift)-th of an octave, the low
// bits place x inside it (a nudge moves the buckets' edges).
struct QsaOctaveTable {
  float lowest;   // a power of two: every x below it gives the value at it
  uint32_t base;  // the key of lowest
  int shift;
  uint32_t nudge;
};

// 8-bit destinations: per bucket (code << 16) + 0x10000 - t - start, where
// t is the low bits from which the code is one higher (no t: 0x10000)
// and start the bucket's first bit pattern, so that the code of x is
// (entry + bits) >> 16 in 32-bit arithmetic.  The buckets are 256 an
// octave, or finer (down to 4096) where a curve's codes lie closer; all
// three channels alike.
inline constexpr int kQsaCodeShift = 15;
inline constexpr int kQsaFinestCodeShift = 11;
// 16-bit destinations: per bucket the words at its start and at its end
// (as light rises to it), interpolated by the low 15 bits (256 buckets an
// octave: the kink of a curve's linear foot lies within a few words); a
// curve's flat run between foot and top, where the words jump from its
// first to its last, lies on a bucket's edge.
inline constexpr int kQsaWordShift = 15;

struct QsaMatrixShaper {
  // Per channel value, source and destination alike (8-bit pixels of the
  // Lab ways go through their 16-bit loops and tables as words).
  int bytes;
  int inputChannels;  // 3, or 1 from a grey profile
  // 16-bit sources other than Lab: per input channel the linear light at
  // every word (channels with equal curves share one table).  16-bit Lab
  // destinations: the matrix below
  // gives X, Y and Z over the D50 white's, and the CIE lightness function
  // of them the Lab words (no octave tables).
  bool lab;
  // 16-bit Lab sources: the words' inverse CIE lightness function gives X,
  // Y and Z over the D50 white's, the matrix below linear light (the
  // white in its columns), and the octave tables the words (no curves).
  bool fromLab;
  // 8-bit RGB sources into a destination whose codes no code table holds
  // (a curve with a flat run inside): through the 16-bit tables below, as
  // the Lab ways' 8-bit pixels go.
  bool widened;
  std::unique_ptr<QsaLightTable> lightStore[3];
  const QsaLightTable* light[3];
  // 8-bit sources: per channel and byte value the channel's share of the
  // three linear outputs (the offset in channel 0's), 4 floats each.
  std::vector<float> shares;
  // 16-bit sources: the matrix by columns (4 floats each, the last 0) and
  // the offset.
  float columns[3][4];
  float offset[4];
  // Per output channel its octave table: codes (8-bit) or words (16-bit);
  // channels with equal tables share one.
  QsaOctaveTable octaves[3];
  std::vector<uint32_t> codeStore[3];
  std::vector<float> wordStore[3];
  const uint32_t* codes[3];
  const float* words[3];
};

// count packed pixels of 16-bit words through the shaper's 16-bit loop,
// whatever the depth of its own pixels (no extras, no progress).
void QsaMatrixShaperWords(const QsaMatrixShaper* shaper, int32_t count, const uint16_t* in, uint16_t* out);

// The bit pattern of a single-precision value, and the value of one.
inline uint32_t QsaFloatBits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline float QsaFloatFromBits(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
