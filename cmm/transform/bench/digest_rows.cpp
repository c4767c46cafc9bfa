// Digest rows of cmm_transform_bench: a hash of what our transform makes
// of the ordered image and of 1 Mpixel of random pixels, per case and
// intent, so that two builds can be compared for the same output bytes
// (a change meant to speed up the set-up leaves them alone).
#include <cstdio>
#include <random>
#include <vector>

#include "cmm/transform/bench/bench_cases.h"
#include "cmm/transform/color_transform.h"
#include "cmm/transform/tests/lcms_pair.h"

namespace {

constexpr uint32_t kDigestBlock = 1u << 16;
constexpr uint32_t kDigestRandomPixels = 1u << 20;

// FNV-1a over bytes.
void HashBytes(const uint8_t* bytes, size_t n, uint64_t* h) {
  for (size_t i = 0; i < n; ++i) *h = (*h ^ bytes[i]) * 0x100000001b3ull;
}

// Pixel i of the image (ordered, or random from the generator) as codes.
void FillDigestBlock(uint32_t first, uint32_t n, int channels, int bytes, bool ordered, std::mt19937* random,
               std::vector<uint8_t>* pixels) {
  pixels->resize(size_t(n) * channels * bytes);
  for (uint32_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c) {
      uint32_t v = QsaOrderedValue(first + i, c, channels) * (bytes == 2 ? 257 : 1);
      if (!ordered) v = (*random)() & (bytes == 2 ? 0xFFFF : 0xFF);
      uint8_t* at = pixels->data() + (size_t(i) * channels + c) * bytes;
      at[0] = uint8_t(v);
      if (bytes == 2) at[1] = uint8_t(v >> 8);  // little-endian words
    }
}

bool DigestCase(const QsaBenchCase& c, int16_t intent, uint64_t* h) {
  QsaLcmsPair p(c.from, c.to);
  if (!p.ok) return false;
  QsaTransform* t = nullptr;
  const int16_t intents[2] = {intent, intent};
  if (QsaICCCreateTransform(p.spaces[0], p.spaces[1], p.count, p.ours, intents,
                            c.bytes == 2 ? kQsaFormatSixteenBit : 0, &t) != 0)
    return false;
  const int in = QsaBenchChannels(p.spaces[0]), out = QsaBenchChannels(p.spaces[1]);
  std::vector<uint8_t> source, result;
  std::mt19937 random(2024);
  bool ok = true;
  for (bool ordered : {true, false})
    for (uint32_t first = 0; ok && first < (ordered ? kQsaOrderedPixels : kDigestRandomPixels); first += kDigestBlock) {
      FillDigestBlock(first, kDigestBlock, in, c.bytes, ordered, &random, &source);
      result.assign(size_t(kDigestBlock) * out * c.bytes, 0);
      ok = QsaICCApplyTransform(t, kDigestBlock, source.data(), result.data(), 0, 0, nullptr) == 0;
      HashBytes(result.data(), result.size(), h);
    }
  QsaICCDisposeTransform(t);
  return ok;
}

}  // namespace

void QsaPrintDigestRows(const QsaBenchOptions& o) {
  std::printf("\nDigest of our output (FNV-1a of the ordered image and 1 Mpixel of random pixels):\n\n");
  for (const QsaBenchCase& c : kQsaBenchCases)
    if (QsaBenchSelected(o, c))
      for (int16_t intent : {0, 1, 3}) {
        uint64_t h = 0xcbf29ce484222325ull;
        if (DigestCase(c, intent, &h)) std::printf("%-32s intent %d  %016llx\n", c.name, intent, (unsigned long long)h);
        else std::printf("%-32s intent %d  no transform\n", c.name, intent);
      }
}
