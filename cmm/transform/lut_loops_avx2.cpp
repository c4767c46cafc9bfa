// The fixed loops of table transforms eight pixels at a time with AVX2,
// chosen at run time: each pixel in one 32-bit lane, the tables read by
// gathers, the same integer operations as the plain loop (so the same
// pixels).  The functions carry the AVX2 target themselves; the file is
// compiled for the baseline processor.
#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

#include "cmm/transform/lut_loop_tables.h"

#if defined(__x86_64__) || defined(_M_X64)

namespace {

using V = __m256i;
constexpr int kLanes = 8;

[[gnu::target("avx2"), gnu::always_inline]] inline V Splat(uint32_t x) { return _mm256_set1_epi32(int32_t(x)); }

// Word pairs of a table of 16-bit values at the lanes' word indices.
[[gnu::target("avx2"), gnu::always_inline]] inline V WordPairs(const uint16_t* table, V index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 2);
}

[[gnu::target("avx2"), gnu::always_inline]] inline V Low(V pairs) { return _mm256_and_si256(pairs, Splat(0xFFFF)); }
[[gnu::target("avx2"), gnu::always_inline]] inline V High(V pairs) { return _mm256_srli_epi32(pairs, 16); }

// The value of word v in knot form (QsaKnotValue), lane by lane.
[[gnu::target("avx2"), gnu::always_inline]] inline V KnotValues(const uint16_t* knots, V v) {
  const V pairs = WordPairs(knots, _mm256_srli_epi32(v, kQsaKnotShift));
  const V a = Low(pairs), b = High(pairs), f = _mm256_and_si256(v, Splat(15));
  const V step = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(b, a), f), Splat(8)),
                                   kQsaKnotShift);
  return _mm256_add_epi32(a, step);
}

// The eight pixels' values of one channel.
template <typename T>
[[gnu::target("avx2"), gnu::always_inline]] inline V Channel(const T* source, int c, int step) {
  alignas(16) int32_t v[kLanes];
  for (int p = 0; p < kLanes; ++p) v[p] = source[p * step + c];
  return _mm256_loadu_si256(reinterpret_cast<const V*>(v));
}

struct Axes {
  V offset, fraction;
};

[[gnu::target("avx2"), gnu::always_inline]] inline Axes Locate(const QsaLutLoopTables& t, int c, V v, uint8_t*) {
  const auto* axes = reinterpret_cast<const int*>(t.byteAxes + c * 256);
  return {_mm256_i32gather_epi32(axes, v, 8), _mm256_i32gather_epi32(axes + 1, v, 8)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline Axes Locate(const QsaLutLoopTables& t, int c, V v, uint16_t*) {
  const V w = t.inputForm == kQsaTableKnots ? KnotValues(t.inputKnots + c * (kQsaKnots + 1), v) : v;
  const V cell = _mm256_srl_epi32(w, _mm_cvtsi32_si128(int(t.shift)));
  const auto* offsets = reinterpret_cast<const int*>(t.nodeOffsets + c * kQsaLutMaxGridPoints);
  // The top word lies a whole cell past the last node but one.
  const V top = _mm256_cmpeq_epi32(w, Splat(0xFFFF));
  return {_mm256_i32gather_epi32(offsets, cell, 4), _mm256_sub_epi32(_mm256_and_si256(w, Splat(t.mask)), top)};
}

// The simplices of eight pixels: first nodes, steps and weights.
template <int N>
struct Simplices {
  V base;
  V step[N];
  V weight[N + 1];
};

[[gnu::target("avx2"), gnu::always_inline]] inline void Exchange(V& a, V& b) {
  const V high = _mm256_max_epu32(a, b);
  b = _mm256_min_epu32(a, b);
  a = high;
}

// Keys as in the plain loop: the fraction above the channel's rank from
// the top, sorted largest first by the same network.
template <int N>
[[gnu::target("avx2"), gnu::always_inline]] inline Simplices<N> Order(const QsaLutLoopTables& t, const Axes (&axis)[N]) {
  V key[N];
  Simplices<N> s;
  s.base = _mm256_setzero_si256();
  for (int c = 0; c < N; ++c) {
    key[c] = _mm256_or_si256(_mm256_slli_epi32(axis[c].fraction, 2), Splat(uint32_t(3 - c)));
    s.base = _mm256_add_epi32(s.base, axis[c].offset);
  }
  for (const QsaKeyExchange& e : QsaSortNetwork<N>()) Exchange(key[e.first], key[e.second]);
  // strides[3 - rank] for every lane from one register.
  const V strides = _mm256_setr_epi32(int(t.strides[3]), int(t.strides[2]), int(t.strides[1]), int(t.strides[0]), 0,
                                      0, 0, 0);
  V previous = Splat(t.one);
  for (int k = 0; k < N; ++k) {
    const V f = _mm256_srli_epi32(key[k], 2);
    s.weight[k] = _mm256_sub_epi32(previous, f);
    s.step[k] = _mm256_permutevar8x32_epi32(strides, _mm256_and_si256(key[k], Splat(3)));
    previous = f;
  }
  s.weight[N] = previous;
  return s;
}

// The weighted sums of the simplices' nodes, shifted down, channel by
// channel; channels are read in pairs (an odd last one as the high word
// of the pair before it).
template <int N, int Out>
[[gnu::target("avx2"), gnu::always_inline]] inline void Combine(const QsaLutLoopTables& t, const Simplices<N>& s,
                                                                V (&r)[Out]) {
  V acc[Out];
  for (int o = 0; o < Out; ++o) acc[o] = _mm256_setzero_si256();
  V node = s.base;
  for (int k = 0; k <= N; ++k) {
    if (k > 0) node = _mm256_add_epi32(node, s.step[k - 1]);
    for (int o = 0; o < Out; o += 2) {
      const int at = o + 1 < Out ? o : o - 1;
      const V pairs = WordPairs(t.grid, _mm256_add_epi32(node, Splat(uint32_t(at))));
      if (at == o) acc[o] = _mm256_add_epi32(acc[o], _mm256_mullo_epi32(s.weight[k], Low(pairs)));
      acc[o + (at == o)] = _mm256_add_epi32(acc[o + (at == o)], _mm256_mullo_epi32(s.weight[k], High(pairs)));
    }
  }
  const __m128i shift = _mm_cvtsi32_si128(int(t.shift));
  for (int o = 0; o < Out; ++o) r[o] = _mm256_srl_epi32(acc[o], shift);
}

[[gnu::target("avx2"), gnu::always_inline]] inline V Outputs(const QsaLutLoopTables& t, int o, V r, uint8_t*) {
  if (t.outputForm == kQsaTableNearest)  // QsaNearestCode
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(r, Splat(65281)), Splat(8388608)), 24);
  if (t.outputForm != kQsaTableCodes) return _mm256_srli_epi32(r, 8);
  const auto* codes = reinterpret_cast<const int*>(t.outputCodes + o * (65536 >> kQsaCodeBucketShift));
  return _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_i32gather_epi32(codes, _mm256_srli_epi32(r, kQsaCodeBucketShift), 4), r), 16);
}

[[gnu::target("avx2"), gnu::always_inline]] inline V Outputs(const QsaLutLoopTables& t, int o, V r, uint16_t*) {
  return t.outputForm == kQsaTableKnots ? KnotValues(t.outputKnots + o * (kQsaKnots + 1), r) : r;
}

template <typename T, int N, int Out>
[[gnu::target("avx2")]] void EightPixels(const QsaLutLoopTables& t, const T* source, T* destination,
                                         QsaPixelSteps step) {
  Axes axis[N];
  for (int c = 0; c < N; ++c) axis[c] = Locate(t, c, Channel(source, c, step.in), static_cast<T*>(nullptr));
  V r[Out];
  Combine<N, Out>(t, Order<N>(t, axis), r);
  alignas(16) int32_t values[Out][kLanes];
  for (int o = 0; o < Out; ++o)
    _mm256_storeu_si256(reinterpret_cast<V*>(values[o]), Outputs(t, o, r[o], static_cast<T*>(nullptr)));
  for (int p = 0; p < kLanes; ++p)
    for (int o = 0; o < Out; ++o) destination[p * step.out + o] = T(values[o][p]);
}

template <typename T, int N, int Out>
int32_t Pixels(const QsaLutLoopTables& t, const T* source, T* destination, int32_t n, QsaPixelSteps step) {
  int32_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    EightPixels<T, N, Out>(t, source + size_t(i) * size_t(step.in), destination + size_t(i) * size_t(step.out), step);
  return i;
}

}  // namespace

template <typename T>
QsaLutAvx2Loop<T> QsaLutAvx2LoopFor(int inputs, int outputs) {
  switch (inputs * 10 + outputs) {
    case 33: return Pixels<T, 3, 3>;
    case 34: return Pixels<T, 3, 4>;
    case 43: return Pixels<T, 4, 3>;
    case 44: return Pixels<T, 4, 4>;
    default: return nullptr;
  }
}

#else

template <typename T>
QsaLutAvx2Loop<T> QsaLutAvx2LoopFor(int, int) {
  return nullptr;
}

#endif

template QsaLutAvx2Loop<uint8_t> QsaLutAvx2LoopFor<uint8_t>(int, int);
template QsaLutAvx2Loop<uint16_t> QsaLutAvx2LoopFor<uint16_t>(int, int);
