// The pixel loops of matrix-shaper transforms, in plain C++ and with SSE2
// (one pixel's three channels in one vector).  Both do the same
// single-precision operations in the same order, so they give the same
// pixels.  Lab destinations look the CIE lightness function up in one
// table by octaves, shared by every transform.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cmm/transform/four_pixels.h"
#include "cmm/transform/lut_plan.h"
#include "cmm/transform/matrix_shaper_tables.h"
#include "cmm/transform/pixel_runs.h"
#include "cmm/transform/simd_level.h"

namespace {

// The low bits of a word bucket and their fraction of it.
constexpr uint32_t kWordMask = (1u << kQsaWordShift) - 1;
constexpr float kWordFraction = 1.0f / float(1u << kQsaWordShift);

using Steps = QsaPixelSteps;

// The CIE lightness function f(t) of Lab: the cube root above the
// threshold, a line below it (the constants of the chain's own
// conversion).  From kLabLowest (below the threshold) to 2 a table of it
// by octaves (kLabShift: 512 buckets an octave, interpolated to a few
// units of the last place); below, the line itself.
constexpr double kLabThreshold = 0.008856;
constexpr float kLabSlope = 7.787f;
constexpr float kLabOffset = 16.0f / 116.0f;
constexpr float kLabLowest = 1.0f / 128, kLabHighest = 2.0f;
constexpr int kLabShift = 14;
constexpr uint32_t kLabMask = (1u << kLabShift) - 1;
constexpr float kLabFraction = 1.0f / float(1u << kLabShift);
// Lab words of d = (fy, fx - fy, fy - fz): d times the scale plus the
// offset (and 0.5 to round), within 0..65535.
constexpr float kLabScale[3] = {float(116 * 655.35), 500 * 257.0f, 200 * 257.0f};
constexpr float kLabBias[3] = {float(0.5 - 16 * 655.35), 0.5f + 128 * 257.0f, 0.5f + 128 * 257.0f};

// Lab words of 16-bit sources into d = (fy, fx - fy, fz - fy): the words
// times the scale plus the bias (L 0..100 over the words, a and b
// -128..127 in steps of 1/257).  The inverse lightness function g(f): the
// cube from kLabCubeFrom on, a line below it (the chain's constants).
constexpr float kFromLabScale[3] = {float(100.0 / 65535 / 116), float(0.002 / 257), float(-0.005 / 257)};
constexpr float kFromLabBias[3] = {float(16.0 / 116), float(-128 * 0.002), float(128 * 0.005)};
constexpr float kLabCubeFrom = float(6.0 / 29), kLabLineSlope = float(3 * (6.0 / 29) * (6.0 / 29));

// The cube root of t in 1/128 .. 2 by Newton's iteration from 1, which
// gives every entry of the table below as the library's cube root does.
constexpr double CubeRoot(double t) {
  double y = 1;
  for (int i = 0; i < 100; ++i) {
    const double next = y - (y * y * y - t) / (3 * y * y);
    if (next == y) break;
    y = next;
  }
  return y;
}

// f at the start of every bucket from kLabLowest to kLabHighest, and once
// more, made by the compiler (bucket key k starts at the single-precision
// value of bit pattern k << kLabShift).
constexpr uint32_t kLabFBase = (127u - 7) << (23 - kLabShift);  // the key of kLabLowest, 2^-7
constexpr uint32_t kLabFLast = (127u + 1) << (23 - kLabShift);  // the key of kLabHighest, 2
constexpr uint32_t kLabFEntries = kLabFLast - kLabFBase + 2;

struct LabFTable {
  uint32_t base = kLabFBase;
  std::array<float, kLabFEntries> f{};
};

constexpr double BucketStart(uint32_t key) {
  const uint32_t mantissaBits = 23 - kLabShift;
  double t = 1 + double(key & ((1u << mantissaBits) - 1)) / double(1u << mantissaBits);
  for (int e = int(key >> mantissaBits) - 127; e < 0; ++e) t *= 0.5;
  for (int e = int(key >> mantissaBits) - 127; e > 0; --e) t *= 2;
  return t;
}

constexpr LabFTable MakeLabFTable() {
  LabFTable table;
  for (uint32_t k = 0; k < kLabFEntries; ++k) {
    const double t = BucketStart(kLabFBase + k);
    table.f[k] = float(t > kLabThreshold ? CubeRoot(t) : kLabSlope * t + kLabOffset);
  }
  return table;
}

constexpr LabFTable kSharedLabFTable = MakeLabFTable();

const LabFTable& SharedLabFTable() { return kSharedLabFTable; }

// Within the table's octaves; a light that is no number (from a matrix of
// a profile's unbounded colorants) takes the lowest.
float Clamped(float x, const QsaOctaveTable& t) { return x >= t.lowest ? std::min(x, 1.0f) : t.lowest; }

uint8_t Code(const QsaMatrixShaper& s, int o, float x) {
  const uint32_t bits = QsaFloatBits(Clamped(x, s.octaves[o]));
  return uint8_t((s.codes[o][(bits >> s.octaves[o].shift) - s.octaves[o].base] + bits) >> 16);
}

uint16_t Word(const QsaMatrixShaper& s, int o, float x) {
  const uint32_t bits = QsaFloatBits(Clamped(x, s.octaves[o])) + s.octaves[o].nudge;
  const float* w = s.words[o] + 2 * ((bits >> kQsaWordShift) - s.octaves[o].base);
  const float y = w[0] + (w[1] - w[0]) * (float(bits & kWordMask) * kWordFraction);
  return uint16_t(int(y + 0.5f));
}

// The linear light of word v of input channel c.
float Linear(const QsaMatrixShaper& s, int c, uint16_t v) { return s.light[c]->At(v); }

// x = offset + the columns times the linear light, in this order.
void Mix(const QsaMatrixShaper& s, const float* linear, float* x) {
  for (int o = 0; o < 3; ++o) {
    x[o] = s.offset[o] + s.columns[0][o] * linear[0];
    x[o] = x[o] + s.columns[1][o] * linear[1];
    x[o] = x[o] + s.columns[2][o] * linear[2];
  }
}

float LabF(const LabFTable& table, float t) {
  if (!(t >= kLabLowest)) return t * kLabSlope + kLabOffset;
  const uint32_t bits = QsaFloatBits(std::min(t, kLabHighest));
  const float* w = table.f.data() + ((bits >> kLabShift) - table.base);
  return w[0] + (w[1] - w[0]) * (float(bits & kLabMask) * kLabFraction);
}

void LabWords(const LabFTable& table, const float* x, uint16_t* out) {
  const float fx = LabF(table, x[0]), fy = LabF(table, x[1]), fz = LabF(table, x[2]);
  const float d[3] = {fy, fx - fy, fy - fz};
  for (int o = 0; o < 3; ++o)
    out[o] = uint16_t(int(std::min(std::max(d[o] * kLabScale[o] + kLabBias[o], 0.0f), 65535.0f)));
}

float LabG(float f) { return f >= kLabCubeFrom ? f * f * f : (f - kLabOffset) * kLabLineSlope; }

// X, Y and Z over the white's of Lab words.
void FromLab(const uint16_t* in, float* g) {
  float d[3];
  for (int o = 0; o < 3; ++o) d[o] = float(in[o]) * kFromLabScale[o] + kFromLabBias[o];
  const float f[3] = {d[0] + d[1], d[0], d[0] + d[2]};
  for (int c = 0; c < 3; ++c) g[c] = LabG(f[c]);
}

void EightBitScalar(const QsaMatrixShaper& s, const uint8_t* in, uint8_t* out, int32_t n, Steps step) {
  for (int32_t i = 0; i < n; ++i, in += step.in, out += step.out) {
    const float* a = &s.shares[size_t(in[0]) * 4];
    const float* b = &s.shares[size_t(256 + in[1]) * 4];
    const float* c = &s.shares[size_t(512 + in[2]) * 4];
    float x[3];
    for (int o = 0; o < 3; ++o) x[o] = (a[o] + b[o]) + c[o];
    for (int o = 0; o < 3; ++o) out[o] = Code(s, o, x[o]);
  }
}

void SixteenBitScalar(const QsaMatrixShaper& s, const uint16_t* in, uint16_t* out, int32_t n, Steps step) {
  for (int32_t i = 0; i < n; ++i, in += step.in, out += step.out) {
    const float linear[3] = {Linear(s, 0, in[0]), Linear(s, 1, in[1]), Linear(s, 2, in[2])};
    float x[3];
    Mix(s, linear, x);
    for (int o = 0; o < 3; ++o) out[o] = Word(s, o, x[o]);
  }
}

void SixteenBitFromLabScalar(const QsaMatrixShaper& s, const uint16_t* in, uint16_t* out, int32_t n, Steps step) {
  for (int32_t i = 0; i < n; ++i, in += step.in, out += step.out) {
    float g[3], x[3];
    FromLab(in, g);
    Mix(s, g, x);
    for (int o = 0; o < 3; ++o) out[o] = Word(s, o, x[o]);
  }
}

// Inputs 3, or 1 (grey: its linear light on every lane, the columns of
// the other two nought); Once: each word's light worked out alone.
template <int Inputs, bool Once = false>
void SixteenBitLabScalar(const QsaMatrixShaper& s, const uint16_t* in, uint16_t* out, int32_t n, Steps step) {
  const LabFTable& table = SharedLabFTable();
  const auto light = [&](int c, uint16_t w) { return Once ? s.light[c]->Once(w) : s.light[c]->At(w); };
  for (int32_t i = 0; i < n; ++i, in += step.in, out += step.out) {
    float linear[3];
    for (int c = 0; c < 3; ++c) linear[c] = Inputs == 3 ? light(c, in[c]) : light(0, in[0]);
    float x[3];
    Mix(s, linear, x);
    LabWords(table, x, out);
  }
}

#if defined(__SSE2__)

// The per-lane clamp and octave constants of the three output channels
// (the channels share a code shift).
struct Lanes {
  __m128 lowest, one;
  __m128i base, nudge, shift;
  explicit Lanes(const QsaMatrixShaper& s)
      : lowest(_mm_setr_ps(s.octaves[0].lowest, s.octaves[1].lowest, s.octaves[2].lowest, 1.0f)),
        one(_mm_set1_ps(1.0f)),
        base(_mm_setr_epi32(int(s.octaves[0].base), int(s.octaves[1].base), int(s.octaves[2].base), 0)),
        nudge(_mm_setr_epi32(int(s.octaves[0].nudge), int(s.octaves[1].nudge), int(s.octaves[2].nudge), 0)),
        shift(_mm_cvtsi32_si128(s.octaves[0].shift)) {}
  __m128i ClampedBits(__m128 x) const { return _mm_castps_si128(_mm_min_ps(_mm_max_ps(x, lowest), one)); }
};

// The code of lane 0 (key) and its bit pattern (bits) packed as
// key | bits << 32.
uint8_t CodeOf(const uint32_t* codes, uint64_t keyAndBits) {
  return uint8_t((codes[uint32_t(keyAndBits)] + uint32_t(keyAndBits >> 32)) >> 16);
}

// What the 8-bit SSE2 loop keeps in registers.
struct EightBitSse2Pixel {
  Lanes lanes;
  const float* shares;
  const uint32_t *codes0, *codes1, *codes2;
  explicit EightBitSse2Pixel(const QsaMatrixShaper& s)
      : lanes(s), shares(s.shares.data()), codes0(s.codes[0]), codes1(s.codes[1]), codes2(s.codes[2]) {}

  void operator()(const uint8_t* in, uint8_t* out) const {
    const __m128 a = _mm_loadu_ps(shares + size_t(in[0]) * 4);
    const __m128 b = _mm_loadu_ps(shares + size_t(256 + in[1]) * 4);
    const __m128 c = _mm_loadu_ps(shares + size_t(512 + in[2]) * 4);
    const __m128i bits = lanes.ClampedBits(_mm_add_ps(_mm_add_ps(a, b), c));
    const __m128i key = _mm_sub_epi32(_mm_srl_epi32(bits, lanes.shift), lanes.base);
    const __m128i low = _mm_unpacklo_epi32(key, bits), high = _mm_unpackhi_epi32(key, bits);
    const auto first = uint64_t(_mm_cvtsi128_si64(low)), second = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(low, low)));
    const auto third = uint64_t(_mm_cvtsi128_si64(high));
    out[0] = CodeOf(codes0, first);
    out[1] = CodeOf(codes1, second);
    out[2] = CodeOf(codes2, third);
  }
};

// Packed pixels (no extras) step by constants, four pixels a round.
template <typename Pixel, typename T>
void PixelLoop(const Pixel& pixel, const T* in, T* out, int32_t n, Steps step) {
  int32_t i = 0;
  if (step.in == 3 && step.out == 3) {
    for (; i + 4 <= n; i += 4, in += 12, out += 12) {
      pixel(in, out);
      pixel(in + 3, out + 3);
      pixel(in + 6, out + 6);
      pixel(in + 9, out + 9);
    }
  }
  for (; i < n; ++i, in += step.in, out += step.out) pixel(in, out);
}

void EightBitSse2(const QsaMatrixShaper& s, const uint8_t* in, uint8_t* out, int32_t n, Steps step) {
  PixelLoop(EightBitSse2Pixel(s), in, out, n, step);
}

// The values at t[i] and t[i + 1] of three tables, lane by lane.
__m128 Pair(const float* t) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t))); }

void Pairs(const float* t0, const float* t1, const float* t2, __m128* lo, __m128* hi) {
  const __m128 p0 = Pair(t0), p1 = Pair(t1), p2 = Pair(t2);
  const __m128 u = _mm_unpacklo_ps(p0, p1);  // t0[i], t1[i], t0[i+1], t1[i+1]
  *lo = _mm_shuffle_ps(u, p2, _MM_SHUFFLE(1, 0, 1, 0));
  *hi = _mm_shuffle_ps(u, p2, _MM_SHUFFLE(1, 1, 3, 2));
}

__m128 LinearSse2(const QsaMatrixShaper& s, const uint16_t* in) {
  return _mm_setr_ps(s.light[0]->At(in[0]), s.light[1]->At(in[1]), s.light[2]->At(in[2]), 0.0f);
}

// The matrix of 16-bit pixels in registers (Mix lane by lane).
struct MatrixSse2 {
  __m128 column0, column1, column2, offset;
  explicit MatrixSse2(const QsaMatrixShaper& s)
      : column0(_mm_loadu_ps(s.columns[0])), column1(_mm_loadu_ps(s.columns[1])), column2(_mm_loadu_ps(s.columns[2])),
        offset(_mm_loadu_ps(s.offset)) {}
  __m128 Mixed(__m128 linear) const {
    __m128 x = _mm_add_ps(offset, _mm_mul_ps(column0, _mm_shuffle_ps(linear, linear, 0x00)));
    x = _mm_add_ps(x, _mm_mul_ps(column1, _mm_shuffle_ps(linear, linear, 0x55)));
    return _mm_add_ps(x, _mm_mul_ps(column2, _mm_shuffle_ps(linear, linear, 0xAA)));
  }
};

// What the 16-bit SSE2 loop keeps in registers.
struct SixteenBitSse2Pixel {
  const QsaMatrixShaper& s;
  Lanes lanes;
  MatrixSse2 matrix;
  explicit SixteenBitSse2Pixel(const QsaMatrixShaper& shaper) : s(shaper), lanes(shaper), matrix(shaper) {}

  void operator()(const uint16_t* in, uint16_t* out) const { Words(matrix.Mixed(LinearSse2(s, in)), out); }

  // The words of linear light x, lane by lane (Word).
  void Words(__m128 x, uint16_t* out) const {
    const __m128i bits = _mm_add_epi32(lanes.ClampedBits(x), lanes.nudge);
    alignas(16) uint32_t key[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(key),
                    _mm_slli_epi32(_mm_sub_epi32(_mm_srli_epi32(bits, kQsaWordShift), lanes.base), 1));
    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, _mm_set1_epi32(int(kWordMask)))), _mm_set1_ps(kWordFraction));
    __m128 lo, hi;
    Pairs(s.words[0] + key[0], s.words[1] + key[1], s.words[2] + key[2], &lo, &hi);
    const __m128 y = _mm_add_ps(_mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), f)), _mm_set1_ps(0.5f));
    alignas(16) int32_t words[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), _mm_cvttps_epi32(y));
    for (int o = 0; o < 3; ++o) out[o] = uint16_t(words[o]);
  }
};

// Four 16-bit pixels at once, channel by channel in the lanes: the same
// single-precision operations as one pixel, whose channels share the
// lanes, so the same pixels (and four pixels' tables read at once).
struct SixteenBitQuad {
  const QsaMatrixShaper& s;
  __m128 columns[3][3], offset[3], lowest[3];
  __m128i base[3], nudge[3];

  explicit SixteenBitQuad(const QsaMatrixShaper& shaper) : s(shaper) {
    for (int o = 0; o < 3; ++o) {
      for (int c = 0; c < 3; ++c) columns[c][o] = _mm_set1_ps(s.columns[c][o]);
      offset[o] = _mm_set1_ps(s.offset[o]);
      lowest[o] = _mm_set1_ps(s.octaves[o].lowest);
      base[o] = _mm_set1_epi32(int32_t(s.octaves[o].base));
      nudge[o] = _mm_set1_epi32(int32_t(s.octaves[o].nudge));
    }
  }

  // The values at t[i] and t[i + 1] of the lanes' tables.
  static void Pairs(const float* const (&t)[4], __m128* lo, __m128* hi) {
    const __m128 a = _mm_unpacklo_ps(Pair(t[0]), Pair(t[1]));  // t0[i], t1[i], t0[i+1], t1[i+1]
    const __m128 b = _mm_unpacklo_ps(Pair(t[2]), Pair(t[3]));
    *lo = _mm_movelh_ps(a, b);
    *hi = _mm_movehl_ps(b, a);
  }

  // Linear light of channel c of the four pixels (Linear).
  __m128 Linear(int c, const uint16_t* in, int step) const {
    const QsaLightTable& light = *s.light[c];
    return _mm_setr_ps(light.At(in[c]), light.At(in[step + c]), light.At(in[2 * step + c]), light.At(in[3 * step + c]));
  }

  // Output channel o of the matrix (Mix).
  __m128 Mixed(int o, const __m128 (&linear)[3]) const {
    __m128 x = _mm_add_ps(offset[o], _mm_mul_ps(columns[0][o], linear[0]));
    x = _mm_add_ps(x, _mm_mul_ps(columns[1][o], linear[1]));
    return _mm_add_ps(x, _mm_mul_ps(columns[2][o], linear[2]));
  }

  // The words of output channel o (Word).
  __m128i Words(int o, __m128 x) const {
    const __m128i bits =
        _mm_add_epi32(_mm_castps_si128(_mm_min_ps(_mm_max_ps(x, lowest[o]), _mm_set1_ps(1.0f))), nudge[o]);
    alignas(16) int32_t key[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(key),
                    _mm_slli_epi32(_mm_sub_epi32(_mm_srli_epi32(bits, kQsaWordShift), base[o]), 1));
    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, _mm_set1_epi32(int(kWordMask)))), _mm_set1_ps(kWordFraction));
    const float* table = s.words[o];
    __m128 lo, hi;
    Pairs({table + key[0], table + key[1], table + key[2], table + key[3]}, &lo, &hi);
    const __m128 y = _mm_add_ps(_mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), f)), _mm_set1_ps(0.5f));
    return _mm_cvttps_epi32(y);
  }

  // Every input is read before an output is written: the pixels may be
  // converted in place.
  void operator()(const uint16_t* in, uint16_t* out, Steps step) const {
    const __m128 linear[3] = {Linear(0, in, step.in), Linear(1, in, step.in), Linear(2, in, step.in)};
    const __m128i w[3] = {Words(0, Mixed(0, linear)), Words(1, Mixed(1, linear)), Words(2, Mixed(2, linear))};
    QsaStoreFourWords(w, out, step.out);
  }
};

// Four pixels a round with quad, the rest one by one with pixel.
template <typename Quad, typename Pixel>
void QuadLoop(const Quad& quad, const Pixel& pixel, const uint16_t* in, uint16_t* out, int32_t n, Steps step) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4, in += 4 * step.in, out += 4 * step.out) quad(in, out, step);
  for (; i < n; ++i, in += step.in, out += step.out) pixel(in, out);
}

void SixteenBitSse2(const QsaMatrixShaper& s, const uint16_t* in, uint16_t* out, int32_t n, Steps step) {
  QuadLoop(SixteenBitQuad(s), SixteenBitSse2Pixel(s), in, out, n, step);
}

// What the 16-bit loop from Lab keeps in registers (FromLab lane by lane,
// then as SixteenBitSse2Pixel).
struct SixteenBitFromLabSse2Pixel {
  SixteenBitSse2Pixel words;
  __m128 scale = _mm_setr_ps(kFromLabScale[0], kFromLabScale[1], kFromLabScale[2], 0);
  __m128 bias = _mm_setr_ps(kFromLabBias[0], kFromLabBias[1], kFromLabBias[2], 0);
  __m128 outer = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
  __m128 cubeFrom = _mm_set1_ps(kLabCubeFrom), offset = _mm_set1_ps(kLabOffset), slope = _mm_set1_ps(kLabLineSlope);
  explicit SixteenBitFromLabSse2Pixel(const QsaMatrixShaper& shaper) : words(shaper) {}

  void operator()(const uint16_t* in, uint16_t* out) const {
    const __m128 d = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(in[0], in[1], in[2], 0)), scale), bias);
    // (fy, fy, fy) plus (fx - fy, 0, fz - fy).
    const __m128 f = _mm_add_ps(_mm_shuffle_ps(d, d, 0x00),
                                _mm_and_ps(_mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 2, 0, 1)), outer));
    const __m128 cube = _mm_mul_ps(_mm_mul_ps(f, f), f), line = _mm_mul_ps(_mm_sub_ps(f, offset), slope);
    const __m128 high = _mm_cmpge_ps(f, cubeFrom);
    const __m128 g = _mm_or_ps(_mm_and_ps(high, cube), _mm_andnot_ps(high, line));
    words.Words(words.matrix.Mixed(g), out);
  }
};

// Four pixels from Lab at once (SixteenBitFromLabSse2Pixel in the lanes
// of SixteenBitQuad).
struct SixteenBitFromLabQuad {
  SixteenBitQuad words;
  explicit SixteenBitFromLabQuad(const QsaMatrixShaper& shaper) : words(shaper) {}

  // X, Y and Z over the white's (FromLab).
  static __m128 G(__m128 f) {
    const __m128 cube = _mm_mul_ps(_mm_mul_ps(f, f), f);
    const __m128 line = _mm_mul_ps(_mm_sub_ps(f, _mm_set1_ps(kLabOffset)), _mm_set1_ps(kLabLineSlope));
    const __m128 high = _mm_cmpge_ps(f, _mm_set1_ps(kLabCubeFrom));
    return _mm_or_ps(_mm_and_ps(high, cube), _mm_andnot_ps(high, line));
  }

  void operator()(const uint16_t* in, uint16_t* out, Steps step) const {
    __m128i v[3];
    QsaWordsOfFour(in, step.in, v);
    __m128 d[3];
    for (int c = 0; c < 3; ++c)
      d[c] = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(v[c]), _mm_set1_ps(kFromLabScale[c])), _mm_set1_ps(kFromLabBias[c]));
    // (fy + (fx - fy), fy + 0, fy + (fz - fy)).
    const __m128 g[3] = {G(_mm_add_ps(d[0], d[1])), G(_mm_add_ps(d[0], _mm_setzero_ps())), G(_mm_add_ps(d[0], d[2]))};
    const __m128i w[3] = {words.Words(0, words.Mixed(0, g)), words.Words(1, words.Mixed(1, g)),
                          words.Words(2, words.Mixed(2, g))};
    QsaStoreFourWords(w, out, step.out);
  }
};

void SixteenBitFromLabSse2(const QsaMatrixShaper& s, const uint16_t* in, uint16_t* out, int32_t n, Steps step) {
  QuadLoop(SixteenBitFromLabQuad(s), SixteenBitFromLabSse2Pixel(s), in, out, n, step);
}

// LabF lane by lane.
struct LabFSse2 {
  const LabFTable& table = SharedLabFTable();
  __m128 lowest = _mm_set1_ps(kLabLowest), highest = _mm_set1_ps(kLabHighest);
  __m128 slope = _mm_set1_ps(kLabSlope), offset = _mm_set1_ps(kLabOffset), fraction = _mm_set1_ps(kLabFraction);
  __m128i base = _mm_set1_epi32(int32_t(table.base)), mask = _mm_set1_epi32(int32_t(kLabMask));

  __m128 operator()(__m128 t) const {
    const __m128 inside = _mm_cmpge_ps(t, lowest);
    const __m128i bits = _mm_castps_si128(_mm_min_ps(_mm_max_ps(t, lowest), highest));
    alignas(16) int32_t key[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(key), _mm_sub_epi32(_mm_srli_epi32(bits, kLabShift), base));
    const float* f = table.f.data();
    __m128 lo, hi;
    Pairs(f + key[0], f + key[1], f + key[2], &lo, &hi);
    const __m128 within = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, mask)), fraction);
    const __m128 looked = _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), within));
    const __m128 line = _mm_add_ps(_mm_mul_ps(t, slope), offset);
    return _mm_or_ps(_mm_and_ps(inside, looked), _mm_andnot_ps(inside, line));
  }
};

// What the 16-bit Lab loop keeps in registers (Inputs as in
// SixteenBitLabScalar).
template <int Inputs>
struct SixteenBitLabSse2Pixel {
  const QsaMatrixShaper& s;
  MatrixSse2 matrix;
  LabFSse2 f;
  __m128 middle = _mm_castsi128_ps(_mm_setr_epi32(0, -1, -1, 0));
  __m128 scale = _mm_setr_ps(kLabScale[0], kLabScale[1], kLabScale[2], 0);
  __m128 bias = _mm_setr_ps(kLabBias[0], kLabBias[1], kLabBias[2], 0);
  __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(65535.0f);
  explicit SixteenBitLabSse2Pixel(const QsaMatrixShaper& shaper) : s(shaper), matrix(shaper) {}

  void operator()(const uint16_t* in, uint16_t* out) const {
    const __m128 linear = Inputs == 3 ? _mm_setr_ps(s.light[0]->At(in[0]), s.light[1]->At(in[1]), s.light[2]->At(in[2]), 0.0f)
                                      : _mm_set1_ps(s.light[0]->At(in[0]));
    const __m128 fxyz = f(matrix.Mixed(linear));
    // (fy, fx, fy) less (0, fy, fz).
    const __m128 d = _mm_sub_ps(_mm_shuffle_ps(fxyz, fxyz, _MM_SHUFFLE(3, 1, 0, 1)), _mm_and_ps(fxyz, middle));
    const __m128 w = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(d, scale), bias), zero), top);
    alignas(16) int32_t words[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), _mm_cvttps_epi32(w));
    for (int o = 0; o < 3; ++o) out[o] = uint16_t(words[o]);
  }
};

// Four pixels to Lab at once (SixteenBitLabSse2Pixel in the lanes of
// SixteenBitQuad).
template <int Inputs>
struct SixteenBitLabQuad {
  SixteenBitQuad matrix;
  LabFSse2 f;
  explicit SixteenBitLabQuad(const QsaMatrixShaper& shaper) : matrix(shaper) {}

  // LabF lane by lane, four keys at a time.
  __m128 LabF(__m128 t) const {
    const __m128 inside = _mm_cmpge_ps(t, f.lowest);
    const __m128i bits = _mm_castps_si128(_mm_min_ps(_mm_max_ps(t, f.lowest), f.highest));
    alignas(16) int32_t key[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(key), _mm_sub_epi32(_mm_srli_epi32(bits, kLabShift), f.base));
    const float* table = f.table.f.data();
    __m128 lo, hi;
    SixteenBitQuad::Pairs({table + key[0], table + key[1], table + key[2], table + key[3]}, &lo, &hi);
    const __m128 within = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, f.mask)), f.fraction);
    const __m128 looked = _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), within));
    const __m128 line = _mm_add_ps(_mm_mul_ps(t, f.slope), f.offset);
    return _mm_or_ps(_mm_and_ps(inside, looked), _mm_andnot_ps(inside, line));
  }

  void operator()(const uint16_t* in, uint16_t* out, Steps step) const {
    __m128 linear[3];
    for (int c = 0; c < 3; ++c) linear[c] = Inputs == 3 || c == 0 ? matrix.Linear(c, in, step.in) : linear[0];
    const __m128 fx = LabF(matrix.Mixed(0, linear)), fy = LabF(matrix.Mixed(1, linear)),
                 fz = LabF(matrix.Mixed(2, linear));
    // (fy, fx, fy) less (0, fy, fz).
    const __m128 d[3] = {_mm_sub_ps(fy, _mm_setzero_ps()), _mm_sub_ps(fx, fy), _mm_sub_ps(fy, fz)};
    __m128i w[3];
    for (int o = 0; o < 3; ++o)
      w[o] = _mm_cvttps_epi32(_mm_min_ps(
          _mm_max_ps(_mm_add_ps(_mm_mul_ps(d[o], _mm_set1_ps(kLabScale[o])), _mm_set1_ps(kLabBias[o])), _mm_setzero_ps()),
          _mm_set1_ps(65535.0f)));
    QsaStoreFourWords(w, out, step.out);
  }
};

template <int Inputs>
void SixteenBitLabSse2(const QsaMatrixShaper& s, const uint16_t* in, uint16_t* out, int32_t n, Steps step) {
  QuadLoop(SixteenBitLabQuad<Inputs>(s), SixteenBitLabSse2Pixel<Inputs>(s), in, out, n, step);
}

#endif

template <typename T>
using ShaperLoop = void (*)(const QsaMatrixShaper&, const T*, T*, int32_t, Steps);

// 8-bit pixels of the Lab ways and of a widened shaper through their
// 16-bit loop, a few hundred at a time: each byte b in the word 257 b (as
// the 8-bit encodings of RGB and Lab read it), each word out the nearest
// code.
template <ShaperLoop<uint16_t> Loop>
void Widened(const QsaMatrixShaper& s, const uint8_t* in, uint8_t* out, int32_t n, Steps step) {
  constexpr int32_t kChunk = 256;
  uint16_t words[kChunk * 3], results[kChunk * 3];
  const int channels = s.inputChannels;
  for (int32_t first = 0; first < n; first += kChunk) {
    const int32_t m = std::min(kChunk, n - first);
    const uint8_t* from = in + size_t(first) * size_t(step.in);
    for (int32_t k = 0; k < m; ++k)
      for (int c = 0; c < channels; ++c) words[k * channels + c] = uint16_t(from[size_t(k * step.in + c)] * 257);
    Loop(s, words, results, m, Steps{channels, 3});
    uint8_t* to = out + size_t(first) * size_t(step.out);
    for (int32_t k = 0; k < m; ++k)
      for (int c = 0; c < 3; ++c) to[size_t(k * step.out + c)] = QsaNearestCode(results[k * 3 + c]);
  }
}

template <typename T>
ShaperLoop<T> ChooseShaperLoop(ShaperLoop<T> scalar, ShaperLoop<T> sse2) {
  return QsaPixelSimdLevel() >= kQsaSimdSse2 ? sse2 : scalar;
}

#if !defined(__SSE2__)
// Without SSE2 the vector loops are the plain ones.
constexpr ShaperLoop<uint8_t> EightBitSse2 = EightBitScalar;
constexpr ShaperLoop<uint16_t> SixteenBitSse2 = SixteenBitScalar;
constexpr ShaperLoop<uint16_t> SixteenBitFromLabSse2 = SixteenBitFromLabScalar;
template <int Inputs>
constexpr ShaperLoop<uint16_t> SixteenBitLabSse2 = SixteenBitLabScalar<Inputs>;
#endif

ShaperLoop<uint16_t> SixteenBitLoop(const QsaMatrixShaper& s) {
  if (s.fromLab) return ChooseShaperLoop<uint16_t>(SixteenBitFromLabScalar, SixteenBitFromLabSse2);
  if (!s.lab) return ChooseShaperLoop<uint16_t>(SixteenBitScalar, SixteenBitSse2);
  if (s.inputChannels == 1) return ChooseShaperLoop<uint16_t>(SixteenBitLabScalar<1>, SixteenBitLabSse2<1>);
  return ChooseShaperLoop<uint16_t>(SixteenBitLabScalar<3>, SixteenBitLabSse2<3>);
}

ShaperLoop<uint8_t> EightBitLoop(const QsaMatrixShaper& s) {
  if (s.fromLab)
    return ChooseShaperLoop<uint8_t>(Widened<SixteenBitFromLabScalar>, Widened<SixteenBitFromLabSse2>);
  if (s.widened) return ChooseShaperLoop<uint8_t>(Widened<SixteenBitScalar>, Widened<SixteenBitSse2>);
  if (!s.lab) return ChooseShaperLoop<uint8_t>(EightBitScalar, EightBitSse2);
  if (s.inputChannels == 1)
    return ChooseShaperLoop<uint8_t>(Widened<SixteenBitLabScalar<1>>, Widened<SixteenBitLabSse2<1>>);
  return ChooseShaperLoop<uint8_t>(Widened<SixteenBitLabScalar<3>>, Widened<SixteenBitLabSse2<3>>);
}

}  // namespace

QsaStatus QsaMatrixShaperApply(const QsaMatrixShaper* shaper, int32_t count, const void* source, void* destination,
                               int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress) {
  if (!shaper) return kQsaNullRecord;
  if (count <= 0) return kQsaOk;
  if (!source || !destination || sourceExtra < 0 || destinationExtra < 0) return kQsaBadArgument;
  const Steps step{shaper->inputChannels + sourceExtra, 3 + destinationExtra};
  const ShaperLoop<uint8_t> eight = EightBitLoop(*shaper);
  const ShaperLoop<uint16_t> sixteen = SixteenBitLoop(*shaper);
  if (shaper->bytes == 1) return QsaRunPixelLoop<uint8_t>(*shaper, eight, count, source, destination, step, progress);
  return QsaRunPixelLoop<uint16_t>(*shaper, sixteen, count, source, destination, step, progress);
}

void QsaMatrixShaperWords(const QsaMatrixShaper* shaper, int32_t count, const uint16_t* in, uint16_t* out) {
  SixteenBitLoop(*shaper)(*shaper, in, out, count, Steps{shaper->inputChannels, 3});
}

void QsaMatrixShaperLabWords(const QsaMatrixShaper* shaper, const uint16_t* words, int32_t count, uint16_t* lab) {
  const Steps step{shaper->inputChannels, 3};
  if (shaper->inputChannels == 1) SixteenBitLabScalar<1, true>(*shaper, words, lab, count, step);
  else SixteenBitLabScalar<3, true>(*shaper, words, lab, count, step);
}

bool QsaMatrixShaperOutputCodes(const QsaMatrixShaper* shaper, QsaLutTransform* lut) {
  if (!shaper || shaper->bytes != 1 || !lut || lut->bytesPerChannel != 1 || lut->outputChannels != 3) return false;
  QsaLutFreePlan(lut);
  auto* codes = static_cast<uint8_t*>(lut->outputTables);
  for (int o = 0; o < 3; ++o)
    for (uint32_t w = 0; w < 65536; ++w) {
      const float x = float(w) / 65535.0f;
      codes[size_t(o) * 65536 + w] = shaper->widened ? QsaNearestCode(Word(*shaper, o, x)) : Code(*shaper, o, x);
    }
  lut->hasOutputTables = 1;
  return true;
}
