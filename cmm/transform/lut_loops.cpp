// The pixel loops of a table transform: per pixel the input tables, a
// simplex interpolation in the grid (n + 1 nodes for n input channels) and
// the output tables, in integer arithmetic.  The pairs (3, 3), (3, 4),
// (4, 3), (4, 4) and (4, 6) get loops fixed at compile time that reuse
// the previous result for runs of equal pixels, read the tables in the
// forms of the transform's plan, order the fractions without branches and
// sum the weighted nodes with SSE2 where the processor has it, or take
// eight pixels at a time with AVX2 (lut_loops_avx2.cpp); every other pair
// goes through the general loop.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cmm/transform/lut_loop_tables.h"
#include "cmm/transform/pixel_runs.h"
#include "cmm/transform/simd_level.h"

namespace {

using Steps = QsaPixelSteps;

// ---- The general loop ----

// The 16-bit value of channel c holding raw.
template <typename T>
uint32_t ChannelWord(const QsaLutTransform* lut, int c, uint32_t raw) {
  if (lut->hasInputTables) return lut->inputTables[size_t(c) * lut->inputTableLength + raw];
  return sizeof(T) == 1 ? raw * 257 : raw;
}

template <typename T>
T OutputValue(const QsaLutTransform* lut, int o, uint32_t r) {
  if (lut->hasOutputTables) return static_cast<const T*>(lut->outputTables)[size_t(o) * 65536 + r];
  return sizeof(T) == 1 ? T(r >> 8) : T(r);
}

QsaLutAxis Locate(const QsaLutTransform* lut, int c, uint32_t v) {
  const uint32_t one = uint32_t(lut->fractionMask) + 1;
  return {lut->nodeOffsets[c][v >> lut->cellShift], v == 0xFFFF ? one : (v & lut->fractionMask)};
}

// Grid words (after the input tables) of n channels through the grid:
// the out interpolated words before the output tables.
void InterpolateWords(const QsaLutTransform* lut, const uint32_t* words, uint32_t* result, int n, int out) {
  uint32_t fraction[kQsaLutMaxInputChannels] = {};
  int order[kQsaLutMaxInputChannels] = {};
  uint32_t base = 0;
  const uint32_t one = uint32_t(lut->fractionMask) + 1;
  for (int c = 0; c < n; ++c) {
    const QsaLutAxis axis = Locate(lut, c, words[c]);
    base += axis.offset;
    fraction[c] = axis.fraction;
    // Largest fraction first; an equal fraction keeps the lower channel first.
    int at = c;
    while (at > 0 && fraction[order[at - 1]] < fraction[c]) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = c;
  }
  const uint16_t* node = lut->grid + base;
  uint32_t weight = one - fraction[order[0]];
  for (int o = 0; o < out; ++o) result[o] = weight * node[o];
  for (int k = 1; k <= n; ++k) {
    node += lut->nodeOffsets[order[k - 1]][1];
    weight = k < n ? fraction[order[k - 1]] - fraction[order[k]] : fraction[order[n - 1]];
    for (int o = 0; o < out; ++o) result[o] += weight * node[o];
  }
  for (int o = 0; o < out; ++o) result[o] >>= lut->cellShift;
}

// One pixel through the grid; n and out are the channel counts.
template <typename T>
void InterpolatePixel(const QsaLutTransform* lut, const T* source, T* destination, int n, int out) {
  uint32_t words[kQsaLutMaxInputChannels], result[kQsaLutMaxInputChannels];
  for (int c = 0; c < n; ++c) words[c] = ChannelWord<T>(lut, c, source[c]);
  InterpolateWords(lut, words, result, n, out);
  for (int o = 0; o < out; ++o) destination[o] = OutputValue<T>(lut, o, result[o]);
}

template <typename T>
void GeneralLoop(const QsaLutTransform* lut, const T* source, T* destination, int32_t n, Steps step) {
  T in[kQsaLutMaxInputChannels];
  T out[kQsaLutMaxInputChannels];
  const size_t inBytes = sizeof(T) * size_t(lut->inputChannels), outBytes = sizeof(T) * size_t(lut->outputChannels);
  for (int32_t i = 0; i < n; ++i, source += step.in, destination += step.out) {
    std::memcpy(in, source, inBytes);  // the source may be the destination
    InterpolatePixel(lut, in, out, lut->inputChannels, lut->outputChannels);
    std::memcpy(destination, out, outBytes);
  }
}

// ---- The fixed loops ----

// The simplex of one pixel: its first node, the steps to the next nodes
// and the n + 1 weights.
template <int N>
struct Simplex {
  uint32_t base;
  uint32_t step[N];
  uint32_t weight[N + 1];
};

// Puts the larger key first, without a branch (random pixels would
// mispredict it half the time).
[[gnu::always_inline]] inline void Exchange(uint32_t& a, uint32_t& b) {
  const uint32_t swap = (a ^ b) & (0u - uint32_t(a < b));
  a ^= swap;
  b ^= swap;
}

// Fractions largest first, an equal fraction keeping the lower channel
// first: each key is the fraction above the channel's rank from the top.
template <int N>
[[gnu::always_inline]] inline Simplex<N> Order(const QsaLutLoopTables& t, const QsaLutAxis (&axis)[N]) {
  uint32_t key[N];
  Simplex<N> s;
  s.base = 0;
  for (int c = 0; c < N; ++c) {
    key[c] = (axis[c].fraction << 2) | uint32_t(3 - c);
    s.base += axis[c].offset;
  }
  for (const QsaKeyExchange& e : QsaSortNetwork<N>()) Exchange(key[e.first], key[e.second]);
  uint32_t previous = t.one;
  for (int k = 0; k < N; ++k) {
    const uint32_t f = key[k] >> 2;
    s.weight[k] = previous - f;
    s.step[k] = t.strides[3 - (key[k] & 3)];
    previous = f;
  }
  s.weight[N] = previous;
  return s;
}

// The weighted sum of the simplex's nodes, shifted down: plain C++.
template <int N, int Out>
[[gnu::always_inline]] inline void CombinePlain(const QsaLutLoopTables& t, const Simplex<N>& s, uint32_t (&r)[Out]) {
  const uint16_t* node = t.grid + s.base;
  uint32_t acc[Out];
  for (int o = 0; o < Out; ++o) acc[o] = s.weight[0] * node[o];
  for (int k = 1; k <= N; ++k) {
    node += s.step[k - 1];
    for (int o = 0; o < Out; ++o) acc[o] += s.weight[k] * node[o];
  }
  for (int o = 0; o < Out; ++o) r[o] = acc[o] >> t.shift;
}

#if defined(__SSE2__)

// The same sum with SSE2: nodes as signed words around 32768, two nodes
// and their weights a multiply-add, so each weight must fit 15 bits
// (cells of at most 2^14 units: grids of 5 points or more).
struct WordPairs {
  __m128i bias = _mm_set1_epi16(short(0x8000));

  // Four words of each of two nodes, channel by channel.
  __m128i Of(const uint16_t* a, const uint16_t* b) const {
    const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b));
    return _mm_xor_si128(_mm_unpacklo_epi16(x, y), bias);
  }
};

inline __m128i Weights(uint32_t a, uint32_t b) { return _mm_set1_epi32(int32_t(a | (b << 16))); }

// The sums of channels at .. at + 3, shifted down, in the lanes.
template <int N, int Out>
[[gnu::always_inline]] inline __m128i SumsSse2(const QsaLutLoopTables& t, const Simplex<N>& s, int at) {
  const WordPairs pairs;
  const uint16_t* n0 = t.grid + s.base + at;
  const uint16_t* n1 = n0 + s.step[0];
  const uint16_t* n2 = n1 + s.step[1];
  const uint16_t* n3 = n2 + s.step[2];
  __m128i acc = _mm_add_epi32(_mm_madd_epi16(pairs.Of(n0, n1), Weights(s.weight[0], s.weight[1])),
                              _mm_madd_epi16(pairs.Of(n2, n3), Weights(s.weight[2], s.weight[3])));
  if constexpr (N == 4) {
    const uint16_t* n4 = n3 + s.step[3];
    acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs.Of(n4, n4), Weights(s.weight[4], 0)));
  }
  // The nodes' offset of 32768 comes back as 32768 times the weights' sum.
  const __m128i back = _mm_set1_epi32(int32_t(32768u << t.shift));
  return _mm_srl_epi32(_mm_add_epi32(acc, back), _mm_cvtsi32_si128(int(t.shift)));
}

template <int N, int Out>
[[gnu::always_inline]] inline void CombineSse2(const QsaLutLoopTables& t, const Simplex<N>& s, uint32_t (&r)[Out]) {
  static_assert(Out <= 8, "two sets of four channels at most");
  alignas(16) uint32_t sums[8];
  for (int at = 0; at < Out; at += 4)
    _mm_store_si128(reinterpret_cast<__m128i*>(sums + at), SumsSse2<N, Out>(t, s, at));
  for (int o = 0; o < Out; ++o) r[o] = sums[o];
}

// Up to four 16-bit results through their knots at once: the knot pair
// of each lane weighted 16 - f and f by a multiply-add, which rounds as
// QsaKnotValue does.
template <int Out>
[[gnu::always_inline]] inline void KnotOutputsSse2(const QsaLutLoopTables& t, __m128i r, uint16_t* out) {
  alignas(16) uint32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_srli_epi32(r, kQsaKnotShift));
  uint32_t pair[4] = {};
  for (int o = 0; o < Out; ++o) std::memcpy(&pair[o], t.outputKnots + size_t(o) * (kQsaKnots + 1) + at[o], 4);
  const __m128i knots = _mm_xor_si128(_mm_setr_epi32(int(pair[0]), int(pair[1]), int(pair[2]), int(pair[3])),
                                      _mm_set1_epi16(short(0x8000)));
  const __m128i f = _mm_and_si128(r, _mm_set1_epi32(15));
  const __m128i w = _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(16), f), _mm_slli_epi32(f, 16));
  const __m128i back = _mm_set1_epi32(32768 * 16 + 8);
  alignas(16) uint32_t values[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(values),
                  _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(knots, w), back), kQsaKnotShift));
  for (int o = 0; o < Out; ++o) out[o] = uint16_t(values[o]);
}

#endif

// kAvx2: eight pixels at a time, the rest as kSse2.
enum Combiner { kPlain, kSse2, kAvx2 };

template <typename T, int N, int Out, Combiner C>
struct FixedPixel {
  const QsaLutLoopTables& t;

  [[gnu::always_inline]] void operator()(const T* in, T* out) const {
    QsaLutAxis axis[N];
    for (int c = 0; c < N; ++c) axis[c] = t.Axis(c, in[c]);
    const Simplex<N> s = Order<N>(t, axis);
    uint32_t r[Out];
#if defined(__SSE2__)
    if constexpr (C != kPlain && sizeof(T) == 2 && Out <= 4) {
      if (t.outputForm == kQsaTableKnots) return KnotOutputsSse2<Out>(t, SumsSse2<N, Out>(t, s, 0), out);
    }
    if constexpr (C != kPlain) CombineSse2<N, Out>(t, s, r);
    else CombinePlain<N, Out>(t, s, r);
#else
    CombinePlain<N, Out>(t, s, r);
#endif
    for (int o = 0; o < Out; ++o) out[o] = t.Output(o, r[o], out);
  }
};

// Runs of equal pixels take the previous result (in the loop of single
// pixels).
template <typename T, int N, int Out, Combiner C>
void FixedLoop(const QsaLutTransform* lut, const T* source, T* destination, int32_t n, Steps step) {
  const QsaLutLoopTables tables(lut);
  const FixedPixel<T, N, Out, C> pixel{tables};
  int32_t i = 0;
  if constexpr (C == kAvx2) {
    i = QsaLutAvx2LoopFor<T>(N, Out)(tables, source, destination, n, step);
    source += size_t(i) * size_t(step.in);
    destination += size_t(i) * size_t(step.out);
  }
  T previousIn[N] = {}, previousOut[Out] = {};
  bool have = false;
  for (; i < n; ++i, source += step.in, destination += step.out) {
    if (!have || std::memcmp(previousIn, source, sizeof previousIn) != 0) {
      std::memcpy(previousIn, source, sizeof previousIn);
      pixel(previousIn, previousOut);
      have = true;
    }
    std::memcpy(destination, previousOut, sizeof previousOut);
  }
}

template <typename T>
using Loop = void (*)(const QsaLutTransform*, const T*, T*, int32_t, Steps);

template <typename T, int N, int Out>
Loop<T> FixedFor(const QsaLutTransform* lut) {
  // Weights of cells wider than 2^14 units do not fit the multiply-add.
  const QsaSimdLevel level = lut->cellShift <= 14 ? QsaPixelSimdLevel() : kQsaSimdScalar;
  if (level >= kQsaSimdAvx2 && QsaLutAvx2Reads(QsaLutLoopTables(lut)) && QsaLutAvx2LoopFor<T>(N, Out))
    return FixedLoop<T, N, Out, kAvx2>;
  if (level >= kQsaSimdSse2) return FixedLoop<T, N, Out, kSse2>;
  return FixedLoop<T, N, Out, kPlain>;
}

template <typename T>
Loop<T> SelectLoop(const QsaLutTransform* lut) {
  if (!lut->plan) return GeneralLoop<T>;
  switch (lut->inputChannels * 10 + lut->outputChannels) {
    case 33: return FixedFor<T, 3, 3>(lut);
    case 34: return FixedFor<T, 3, 4>(lut);
    case 43: return FixedFor<T, 4, 3>(lut);
    case 44: return FixedFor<T, 4, 4>(lut);
    case 46: return FixedFor<T, 4, 6>(lut);
    default: return GeneralLoop<T>;
  }
}

}  // namespace

void QsaLutInterpolate(const QsaLutTransform* lut, const uint8_t* pixel, uint16_t* words) {
  uint32_t in[kQsaLutMaxInputChannels], result[kQsaLutMaxInputChannels];
  for (int c = 0; c < lut->inputChannels; ++c) in[c] = ChannelWord<uint8_t>(lut, c, pixel[c]);
  InterpolateWords(lut, in, result, lut->inputChannels, lut->outputChannels);
  for (int o = 0; o < lut->outputChannels; ++o) words[o] = uint16_t(result[o]);
}

QsaStatus QsaLutApply(const QsaLutTransform* lut, int32_t count, const void* source, void* destination,
                      int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress) {
  if (!lut) return kQsaNullRecord;
  if (count <= 0) return kQsaOk;
  if (!source || !destination || sourceExtra < 0 || destinationExtra < 0) return kQsaBadArgument;
  const Steps step{lut->inputChannels + sourceExtra, lut->outputChannels + destinationExtra};
  if (lut->bytesPerChannel == 1)
    return QsaRunPixelLoop<uint8_t>(lut, SelectLoop<uint8_t>(lut), count, source, destination, step, progress);
  return QsaRunPixelLoop<uint16_t>(lut, SelectLoop<uint16_t>(lut), count, source, destination, step, progress);
}
