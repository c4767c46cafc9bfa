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
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cmm/transform/four_pixels.h"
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
  const uint32_t high = a < b ? b : a, low = a < b ? a : b;
  a = high;
  b = low;
}

// value and stride become f and stride when when is set, without a branch
// (random pixels would mispredict it half the time).
[[gnu::always_inline]] inline void Take(bool when, uint32_t f, uint32_t stride, uint32_t& value, uint32_t& at) {
  value = when ? f : value;
  at = when ? stride : at;
}

// Three fractions: the largest and the smallest with their strides
// (channels of equal fractions meet nodes of weight 0, so which of them
// comes first changes no sum), the middle one from the sum, the last node
// always the far corner of the cell.
[[gnu::always_inline]] inline Simplex<3> OrderThree(const QsaLutLoopTables& t, const QsaLutAxis (&axis)[3]) {
  const uint32_t f0 = axis[0].fraction, f1 = axis[1].fraction, f2 = axis[2].fraction;
  const uint32_t s0 = t.strides[0], s1 = t.strides[1], s2 = t.strides[2];
  uint32_t high = f0, highStride = s0, low = f2, lowStride = s2;
  Take(f1 > high, f1, s1, high, highStride);
  Take(f2 > high, f2, s2, high, highStride);
  Take(f1 < low, f1, s1, low, lowStride);
  Take(f0 < low, f0, s0, low, lowStride);
  const uint32_t middle = f0 + f1 + f2 - high - low;
  Simplex<3> s;
  s.base = axis[0].offset + axis[1].offset + axis[2].offset;
  s.step[0] = highStride;
  s.step[1] = s0 + s1 + s2 - lowStride - highStride;
  s.step[2] = lowStride;
  s.weight[0] = t.one - high;
  s.weight[1] = high - middle;
  s.weight[2] = middle - low;
  s.weight[3] = low;
  return s;
}

// Fractions largest first, an equal fraction keeping the lower channel
// first: each key is the fraction above the channel's rank from the top.
template <int N>
[[gnu::always_inline]] inline Simplex<N> Order(const QsaLutLoopTables& t, const QsaLutAxis (&axis)[N]) {
  if constexpr (N == 3) return OrderThree(t, axis);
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

// The 16-bit outputs of four pixels at once through their knots
// (KnotOutputsSse2 channel by channel, the pixels in the lanes), stored
// step values apart.
template <int Out>
[[gnu::always_inline]] inline void KnotOutputsOfFour(const QsaLutLoopTables& t, const __m128i (&sums)[4],
                                                     uint16_t* out, int step) {
  // Channels into the lanes' places: channel[o] holds channel o of the pixels.
  const __m128i a = _mm_unpacklo_epi32(sums[0], sums[1]), b = _mm_unpacklo_epi32(sums[2], sums[3]);
  const __m128i c = _mm_unpackhi_epi32(sums[0], sums[1]), d = _mm_unpackhi_epi32(sums[2], sums[3]);
  const __m128i channel[4] = {_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b), _mm_unpacklo_epi64(c, d),
                              _mm_unpackhi_epi64(c, d)};
  const __m128i back = _mm_set1_epi32(32768 * 16 + 8), bias = _mm_set1_epi16(short(0x8000));
  for (int o = 0; o < Out; ++o) {
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_srli_epi32(channel[o], kQsaKnotShift));
    const uint16_t* knots = t.outputKnots + size_t(o) * (kQsaKnots + 1);
    uint32_t pair[4];
    for (int j = 0; j < 4; ++j) std::memcpy(&pair[j], knots + at[j], 4);
    const __m128i k = _mm_xor_si128(_mm_setr_epi32(int(pair[0]), int(pair[1]), int(pair[2]), int(pair[3])), bias);
    const __m128i f = _mm_and_si128(channel[o], _mm_set1_epi32(15));
    const __m128i w = _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(16), f), _mm_slli_epi32(f, 16));
    alignas(16) uint32_t values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values),
                    _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(k, w), back), kQsaKnotShift));
    for (int j = 0; j < 4; ++j) out[j * step + o] = uint16_t(values[j]);
  }
}

// The simplices of four pixels of three channels at once, OrderThree lane
// by lane: each pixel's four nodes from the grid's start and its weights
// in pairs (0 and 1, 2 and 3) as the multiply-add takes them.
struct FourSimplices {
  alignas(16) uint32_t node[4][4];  // node k of the pixel in lane j at node[k][j]
  alignas(16) uint32_t pair[2][4];
};

// Where Select is set, b, else a.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), mask));
}

// The axes of channel c of four pixels' words w straight into the grid
// (Axis lane by lane): cell times the stride (both within 16 bits, so one
// multiply-add), the top word a whole cell past the last node but one.
[[gnu::always_inline]] inline void WordAxes(const QsaLutLoopTables& t, __m128i w, int c, __m128i* offset,
                                            __m128i* fraction) {
  *offset = _mm_madd_epi16(_mm_srl_epi32(w, _mm_cvtsi32_si128(int(t.shift))), _mm_set1_epi32(int32_t(t.strides[c])));
  *fraction = _mm_sub_epi32(_mm_and_si128(w, _mm_set1_epi32(int32_t(t.mask))), _mm_cmpeq_epi32(w, _mm_set1_epi32(0xFFFF)));
}

// The axes of channel c of four pixels through the tables (Axis lane by
// lane): their cells' offsets and fractions.
template <typename T, int InForm>
[[gnu::always_inline]] inline void AxesOfFour(const QsaLutLoopTables& t, const T* in, int step, int c, __m128i* offset,
                                              __m128i* fraction) {
  alignas(16) uint32_t offsets[4], fractions[4];
  for (int j = 0; j < 4; ++j) {
    const QsaLutAxis axis = t.Axis<InForm>(c, in[j * step + c]);
    offsets[j] = axis.offset;
    fractions[j] = axis.fraction;
  }
  *offset = _mm_load_si128(reinterpret_cast<const __m128i*>(offsets));
  *fraction = _mm_load_si128(reinterpret_cast<const __m128i*>(fractions));
}

template <typename T, int InForm>
[[gnu::always_inline]] inline void LocateFour(const QsaLutLoopTables& t, const T* in, int step, FourSimplices* s) {
  __m128i o0, o1, o2, f0, f1, f2;
  if constexpr (sizeof(T) == 2 && InForm == kQsaTableNone) {
    __m128i w[3];
    QsaWordsOfFour(in, step, w);
    WordAxes(t, w[0], 0, &o0, &f0);
    WordAxes(t, w[1], 1, &o1, &f1);
    WordAxes(t, w[2], 2, &o2, &f2);
  } else {
    AxesOfFour<T, InForm>(t, in, step, 0, &o0, &f0);
    AxesOfFour<T, InForm>(t, in, step, 1, &o1, &f1);
    AxesOfFour<T, InForm>(t, in, step, 2, &o2, &f2);
  }
  const __m128i s0 = _mm_set1_epi32(int32_t(t.strides[0])), s1 = _mm_set1_epi32(int32_t(t.strides[1]));
  const __m128i s2 = _mm_set1_epi32(int32_t(t.strides[2]));
  // Fractions fit 15 bits: signed comparisons hold.
  __m128i high = f0, highStride = s0, low = f2, lowStride = s2;
  __m128i m = _mm_cmpgt_epi32(f1, high);
  high = Select(m, high, f1), highStride = Select(m, highStride, s1);
  m = _mm_cmpgt_epi32(f2, high);
  high = Select(m, high, f2), highStride = Select(m, highStride, s2);
  m = _mm_cmpgt_epi32(low, f1);
  low = Select(m, low, f1), lowStride = Select(m, lowStride, s1);
  m = _mm_cmpgt_epi32(low, f0);
  low = Select(m, low, f0), lowStride = Select(m, lowStride, s0);
  const __m128i middle = _mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(f0, f1), f2), high), low);
  const __m128i base = _mm_add_epi32(_mm_add_epi32(o0, o1), o2);
  const __m128i far = _mm_add_epi32(base, _mm_add_epi32(_mm_add_epi32(s0, s1), s2));
  const auto store = [](uint32_t* to, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(to), v); };
  store(s->node[0], base);
  store(s->node[1], _mm_add_epi32(base, highStride));
  store(s->node[2], _mm_sub_epi32(far, lowStride));
  store(s->node[3], far);
  const __m128i w0 = _mm_sub_epi32(_mm_set1_epi32(int32_t(t.one)), high), w1 = _mm_sub_epi32(high, middle);
  const __m128i w2 = _mm_sub_epi32(middle, low);
  store(s->pair[0], _mm_or_si128(w0, _mm_slli_epi32(w1, 16)));
  store(s->pair[1], _mm_or_si128(w2, _mm_slli_epi32(low, 16)));
}

// The sums of the four channels of the pixel in lane j, shifted down (as
// SumsSse2).
[[gnu::always_inline]] inline __m128i SumsOfFour(const QsaLutLoopTables& t, const FourSimplices& s, int j) {
  const WordPairs pairs;
  const uint16_t* g = t.grid;
  __m128i acc = _mm_add_epi32(
      _mm_madd_epi16(pairs.Of(g + s.node[0][j], g + s.node[1][j]), _mm_set1_epi32(int32_t(s.pair[0][j]))),
      _mm_madd_epi16(pairs.Of(g + s.node[2][j], g + s.node[3][j]), _mm_set1_epi32(int32_t(s.pair[1][j]))));
  const __m128i back = _mm_set1_epi32(int32_t(32768u << t.shift));
  return _mm_srl_epi32(_mm_add_epi32(acc, back), _mm_cvtsi32_si128(int(t.shift)));
}

#endif

// kAvx2: eight pixels at a time, the rest as kSse2.
enum Combiner { kPlain, kSse2, kAvx2 };

// Form and InForm: the output and input tables' forms (kQsaAnyTableForm:
// the transform's own).
template <typename T, int N, int Out, Combiner C, int Form, int InForm>
struct FixedPixel {
  const QsaLutLoopTables& t;

  // Every channel of in is read before out is written.
  [[gnu::always_inline]] void operator()(const T* in, T* out) const {
    QsaLutAxis axis[N];
    for (int c = 0; c < N; ++c) axis[c] = t.Axis<InForm>(c, in[c]);
    const Simplex<N> s = Order<N>(t, axis);
    uint32_t r[Out];
#if defined(__SSE2__)
    if constexpr (C != kPlain && sizeof(T) == 2 && Out <= 4 && (Form == kQsaTableKnots || Form == kQsaAnyTableForm)) {
      if (t.outputForm == kQsaTableKnots) return KnotOutputsSse2<Out>(t, SumsSse2<N, Out>(t, s, 0), out);
    }
    if constexpr (C != kPlain) CombineSse2<N, Out>(t, s, r);
    else CombinePlain<N, Out>(t, s, r);
#else
    CombinePlain<N, Out>(t, s, r);
#endif
    for (int o = 0; o < Out; ++o) out[o] = t.Output<Form>(o, r[o], out);
  }

#if defined(__SSE2__)
  // The pixel of up to four channel sums in the lanes.
  [[gnu::always_inline]] void Finish(__m128i sums, T* out) const {
    if constexpr (sizeof(T) == 2 && (Form == kQsaTableKnots || Form == kQsaAnyTableForm)) {
      if (t.outputForm == kQsaTableKnots) return KnotOutputsSse2<Out>(t, sums, out);
    }
    alignas(16) uint32_t r[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(r), sums);
    for (int o = 0; o < Out; ++o) out[o] = t.Output<Form>(o, r[o], out);
  }
#endif
};

// Pixels go eight at a time: eight packed ones of one colour (a run of
// equal pixels) are converted once.
template <typename T, int N, int Out, Combiner C, int Form = kQsaAnyTableForm, int InForm = kQsaAnyTableForm>
void FixedLoop(const QsaLutTransform* lut, const T* source, T* destination, int32_t n, Steps step) {
  const QsaLutLoopTables tables(lut);
  const FixedPixel<T, N, Out, C, Form, InForm> pixel{tables};
  int32_t i = 0;
  if constexpr (C == kAvx2) {
    i = QsaLutAvx2LoopFor<T>(N, Out)(tables, source, destination, n, step);
    source += size_t(i) * size_t(step.in);
    destination += size_t(i) * size_t(step.out);
  }
  constexpr int32_t kRun = 8;
  const bool packed = step.in == N;
  while (i < n) {
    T out[Out];
    if (packed && i + kRun <= n && std::memcmp(source + N, source, sizeof(T) * N * (kRun - 1)) == 0) {
      pixel(source, out);
      for (int32_t k = 0; k < kRun; ++k, destination += step.out) std::memcpy(destination, out, sizeof out);
      source += kRun * N;
      i += kRun;
      continue;
    }
    const int32_t end = std::min(n, i + kRun);
#if defined(__SSE2__)
    // Three channels four pixels at a time (multiply-adds of up to four
    // channels, strides that fit the comparisons).
    if constexpr (N == 3 && Out <= 4 && C == kSse2) {
      for (; i + 4 <= end; i += 4) {
        FourSimplices four;
        LocateFour<T, InForm>(tables, source, step.in, &four);
        if constexpr (sizeof(T) == 2 && Form == kQsaTableKnots) {
          const __m128i sums[4] = {SumsOfFour(tables, four, 0), SumsOfFour(tables, four, 1),
                                   SumsOfFour(tables, four, 2), SumsOfFour(tables, four, 3)};
          KnotOutputsOfFour<Out>(tables, sums, destination, step.out);
          source += 4 * step.in;
          destination += 4 * step.out;
          continue;
        }
        for (int j = 0; j < 4; ++j, source += step.in, destination += step.out) {
          pixel.Finish(SumsOfFour(tables, four, j), out);
          std::memcpy(destination, out, sizeof out);
        }
      }
    }
#endif
    for (; i < end; ++i, source += step.in, destination += step.out) {
      pixel(source, out);
      std::memcpy(destination, out, sizeof out);
    }
  }
}

template <typename T>
using Loop = void (*)(const QsaLutTransform*, const T*, T*, int32_t, Steps);

// The 16-bit SSE2 loop with the input form fixed at compile time too.
template <int N, int Out, int Form>
Loop<uint16_t> Sse2InFor(QsaTableForm in) {
  switch (in) {
    case kQsaTableKnots: return FixedLoop<uint16_t, N, Out, kSse2, Form, kQsaTableKnots>;
    case kQsaTableFull: return FixedLoop<uint16_t, N, Out, kSse2, Form, kQsaTableFull>;
    default: return FixedLoop<uint16_t, N, Out, kSse2, Form, kQsaTableNone>;
  }
}

// The SSE2 loop with the output form (and the 16-bit input form) fixed at
// compile time.
template <typename T, int N, int Out>
Loop<T> Sse2For(QsaTableForm form, QsaTableForm in) {
  if constexpr (sizeof(T) == 1) {
    switch (form) {
      case kQsaTableCodes: return FixedLoop<T, N, Out, kSse2, kQsaTableCodes>;
      case kQsaTableFull: return FixedLoop<T, N, Out, kSse2, kQsaTableFull>;
      case kQsaTableNearest: return FixedLoop<T, N, Out, kSse2, kQsaTableNearest>;
      default: return FixedLoop<T, N, Out, kSse2, kQsaTableNone>;
    }
  } else {
    switch (form) {
      case kQsaTableKnots: return Sse2InFor<N, Out, kQsaTableKnots>(in);
      case kQsaTableFull: return Sse2InFor<N, Out, kQsaTableFull>(in);
      default: return Sse2InFor<N, Out, kQsaTableNone>(in);
    }
  }
}

template <typename T, int N, int Out>
Loop<T> FixedFor(const QsaLutTransform* lut) {
  // Weights of cells wider than 2^14 units do not fit the multiply-add.
  const QsaSimdLevel level = lut->cellShift <= 14 ? QsaPixelSimdLevel() : kQsaSimdScalar;
  if (level >= kQsaSimdAvx2 && QsaLutAvx2Reads(QsaLutLoopTables(lut)) && QsaLutAvx2LoopFor<T>(N, Out))
    return FixedLoop<T, N, Out, kAvx2>;
  if (level >= kQsaSimdSse2) return Sse2For<T, N, Out>(lut->plan->outputForm, lut->plan->inputForm);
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
