#pragma once
// Four 16-bit pixels of three channels, channel by channel in the lanes of
// SSE2 vectors, and back: the pixel loops that take four pixels at a time.
#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

// The three channels of the four pixels from in, step values apart (the
// words widened to the lanes).
inline void QsaWordsOfFour(const uint16_t* in, int step, __m128i (&v)[3]) {
  if (step != 3) {
    for (int c = 0; c < 3; ++c) v[c] = _mm_setr_epi32(in[c], in[step + c], in[2 * step + c], in[3 * step + c]);
    return;
  }
  // Packed: words 0-3, 4-7 and 8-11 widened, then gathered by shuffles.
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), zero = _mm_setzero_si128();
  const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 8));
  const __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi16(x, zero)), b = _mm_castsi128_ps(_mm_unpackhi_epi16(x, zero));
  const __m128 c = _mm_castsi128_ps(_mm_unpacklo_epi16(y, zero));
  const auto take = [](__m128 u, __m128 w) { return _mm_castps_si128(_mm_shuffle_ps(u, w, _MM_SHUFFLE(2, 0, 2, 0))); };
  v[0] = take(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 0, 0)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)));
  v[1] = take(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)));
  v[2] = take(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)));
}

// Words (0 to 65535) of the three channels of the four pixels into out,
// step values apart.
inline void QsaStoreFourWords(const __m128i (&w)[3], uint16_t* out, int step) {
  if (step != 3) {
    for (int o = 0; o < 3; ++o) {
      alignas(16) int32_t words[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(words), w[o]);
      for (int k = 0; k < 4; ++k) out[k * step + o] = uint16_t(words[k]);
    }
    return;
  }
  // Packed: the words in pixel order, narrowed (around 32768, which the
  // signed narrowing keeps).
  const __m128 r = _mm_castsi128_ps(w[0]), g = _mm_castsi128_ps(w[1]), b = _mm_castsi128_ps(w[2]);
  const auto take = [](__m128 u, __m128 v) { return _mm_castps_si128(_mm_shuffle_ps(u, v, _MM_SHUFFLE(2, 0, 2, 0))); };
  const __m128i half = _mm_set1_epi32(32768), flip = _mm_set1_epi16(short(0x8000));
  const __m128i v0 = _mm_sub_epi32(take(_mm_shuffle_ps(r, g, 0), _mm_shuffle_ps(b, r, _MM_SHUFFLE(1, 1, 0, 0))), half);
  const __m128i v1 = _mm_sub_epi32(take(_mm_shuffle_ps(g, b, 0x55), _mm_shuffle_ps(r, g, 0xAA)), half);
  const __m128i v2 = _mm_sub_epi32(take(_mm_shuffle_ps(b, r, _MM_SHUFFLE(3, 3, 2, 2)), _mm_shuffle_ps(g, b, 0xFF)), half);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(_mm_packs_epi32(v0, v1), flip));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8), _mm_xor_si128(_mm_packs_epi32(v2, v2), flip));
}

#endif
