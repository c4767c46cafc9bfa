// Feeds arbitrary bytes to the set-up of 16-bit transforms as a profile,
// in the direction and at the intent and quality an options byte in front
// of the profile chooses: from the profile to Lab or to XYZ, from Lab to
// it, or through it both ways (device to device); then a few pixels
// through the transform.  The set-up must refuse what the profile does not
// hold, and the pixels must be the same at every level of vector
// instructions, converted as a run or one by one (the tables of 16-bit
// light are filled as pixels reach them), their extra values untouched.
// Options byte: bits 0-2 the quality (1-3, 5 or 6: grids of 3 to 17
// points, never the 33 of quality 4 or of the default, so that many inputs
// run a second), bits 3-5 the intent (0-4, else 1028), bits 6-7 the
// direction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "cmm/transform/simd_level.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

constexpr int kPixels = 13;

// The pixels of a run: every channel at 0 and at 65535, then words from
// the profile's bytes; one extra value after each.
std::vector<uint16_t> Pixels(int channels, const uint8_t* data, size_t size) {
  std::vector<uint16_t> pixels(size_t(kPixels) * size_t(channels + 1), 0xA5A5);
  for (int p = 0; p < kPixels; ++p)
    for (int c = 0; c < channels; ++c)
      pixels[size_t(p) * size_t(channels + 1) + size_t(c)] =
          p < 2 ? uint16_t(p * 65535) : uint16_t(data[(p * 7 + c * 3) % size] * 257 + data[(p + c) % size]);
  return pixels;
}

// The run through the transform at the current level, as a whole or one
// pixel at a time; the destination's extra values start as 0x5A5A.
std::vector<uint16_t> Convert(const QsaTransform* t, const std::vector<uint16_t>& pixels, int in, int out,
                              bool oneByOne) {
  std::vector<uint16_t> result(size_t(kPixels) * size_t(out + 1), 0x5A5A);
  for (int p = 0; p < (oneByOne ? kPixels : 1); ++p)
    QsaICCApplyTransform(t, oneByOne ? 1 : kPixels, &pixels[size_t(p) * size_t(in + 1)],
                         &result[size_t(p) * size_t(out + 1)], 1, 1, nullptr);
  return result;
}

void ConvertPixels(const QsaTransform* t, const uint8_t* data, size_t size) {
  const int in = QsaColorSpaceChannels(QsaICCGetTransformInputSpace(t));
  const int out = QsaColorSpaceChannels(QsaICCGetTransformOutputSpace(t));
  if (in < 1 || in > 15 || out < 1 || out > 15) std::abort();
  const std::vector<uint16_t> pixels = Pixels(in, data, size);
  QsaLimitPixelSimdLevel(kQsaSimdScalar);
  const std::vector<uint16_t> plain = Convert(t, pixels, in, out, false);
  for (int p = 0; p < kPixels; ++p)
    if (plain[size_t(p) * size_t(out + 1) + size_t(out)] != 0x5A5A) std::abort();  // the extra
  if (Convert(t, pixels, in, out, true) != plain) std::abort();
  for (int level = kQsaSimdSse2; level <= kQsaSimdAvx2; ++level) {
    QsaLimitPixelSimdLevel(QsaSimdLevel(level));
    if (QsaPixelSimdLevel() != level) break;
    if (Convert(t, pixels, in, out, false) != plain) std::abort();
  }
  QsaLimitPixelSimdLevel(kQsaSimdAvx2);
  const double colour[1][10] = {{50, 20, -30, 40}};
  double result[1][10];
  QsaICCTransformColors(t, colour, result, 1);
}

void SetUp(QsaProfileRec* p, uint32_t in, uint32_t out, int count, int16_t intent, uint32_t format,
           const uint8_t* data, size_t size) {
  QsaProfileRec* profiles[2] = {p, p};
  const int16_t intents[2] = {intent, intent};
  QsaTransform* t = nullptr;
  if (QsaICCCreateTransform(in, out, int16_t(count), profiles, intents, format, &t) != kQsaOk) {
    if (t) std::abort();
    return;
  }
  ConvertPixels(t, data, size);
  QsaICCDisposeTransform(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || size < 129) return 0;
  const uint8_t options = data[0];
  std::vector<uint8_t> input(data + 1, data + size);
  QsaProfileLocation location{};
  QsaInitMemoryLocation(input.data(), uint32_t(input.size()), &location);
  QsaProfileRec* p = nullptr;
  if (QsaICCOpenProfile(&p, &location) != kQsaOk) return 0;
  const int16_t kIntents[8] = {0, 1, 2, 3, 4, 1028, 1028, 1028};
  const int16_t intent = kIntents[(options >> 3) & 7];
  const uint32_t kQualities[8] = {1, 2, 3, 5, 6, 1, 5, 6};
  const uint32_t format = QsaICCSetFormatField(kQsaFormatSixteenBit, 3, kQualities[options & 7]);
  const uint8_t* bytes = input.data();
  switch (options >> 6) {
    case 0: SetUp(p, 0, kQsaSigLab, 1, intent, format, bytes, input.size()); break;
    case 1: SetUp(p, 0, kQsaSigXYZ, 1, intent, format, bytes, input.size()); break;
    case 2: SetUp(p, kQsaSigLab, 0, 1, intent, format, bytes, input.size()); break;
    default: SetUp(p, 0, 0, 2, intent, format, bytes, input.size());
  }
  QsaICCFreeProfile(p);
  return 0;
}
