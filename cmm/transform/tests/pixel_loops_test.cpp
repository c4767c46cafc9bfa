// The pixel loops of real transforms (matrix-shaper pairs, RGB and grey
// to Lab at 16 bits, and table transforms of three and four channels)
// give the same pixels at every level of vector instructions the
// processor offers, with and without extra channels, converting into
// another buffer or in place, and keep the progress calls of the table
// loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "cmm/transform/simd_level.h"
#include "cmm/transform/tests/system_profiles.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

// A transform between two profile files (null for the CIELAB space).
struct FileTransform {
  QsaProfileRec* profiles[2] = {};
  QsaTransform* transform = nullptr;
  int in = 0, out = 0;  // channels

  FileTransform(const char* from, const char* to, bool sixteen) {
    uint32_t spaces[2] = {kQsaSigLab, kQsaSigLab};
    const char* paths[2] = {from, to};
    int16_t count = 0;
    for (int k = 0; k < 2; ++k) {
      if (!paths[k]) continue;
      QsaProfileLocation location{};
      std::snprintf(location.path, sizeof location.path, "%s", paths[k]);
      if (QsaICCOpenProfile(&profiles[count], &location) != 0) return;
      spaces[k] = QsaICCGetColorSpace(profiles[count++]);
    }
    const int16_t intents[2] = {0, 0};
    if (QsaICCCreateTransform(spaces[0], spaces[1], count, profiles, intents, sixteen ? kQsaFormatSixteenBit : 0,
                              &transform) != 0)
      transform = nullptr;
    in = QsaColorSpaceChannels(spaces[0]);
    out = QsaColorSpaceChannels(spaces[1]);
  }
  ~FileTransform() {
    QsaICCDisposeTransform(transform);
    for (QsaProfileRec* p : profiles)
      if (p) QsaICCFreeProfile(p);
  }
};

struct LevelLimit {
  explicit LevelLimit(QsaSimdLevel level) { QsaLimitPixelSimdLevel(level); }
  ~LevelLimit() { QsaLimitPixelSimdLevel(kQsaSimdAvx2); }
};

QsaSimdLevel BestLevel() {
  QsaLimitPixelSimdLevel(kQsaSimdAvx2);
  return QsaPixelSimdLevel();
}

// count random pixels with extra values after each, the same every time;
// runs of equal pixels and the channel extremes included.
std::vector<uint16_t> Pixels(int count, int channels, int extra, bool sixteen) {
  std::mt19937 random(5);
  std::vector<uint16_t> v(size_t(count) * size_t(channels + extra));
  for (uint16_t& x : v) x = uint16_t(random() & (sixteen ? 0xFFFF : 0xFF));
  const uint16_t top = sixteen ? 0xFFFF : 0xFF;
  for (int c = 0; c < channels; ++c) v[size_t(c)] = top, v[size_t(channels + extra + c)] = 0;
  for (int p = 20; p < 30; ++p)
    std::memcpy(&v[size_t(p * (channels + extra))], &v[size_t(19 * (channels + extra))], size_t(channels) * 2);
  return v;
}

// The destination bytes of one run at the current level, converted into
// another buffer or over the source (for pairs whose pixels do not grow).
std::vector<uint8_t> Convert(const FileTransform& t, const std::vector<uint16_t>& pixels, int count, int extra,
                             bool sixteen, bool inPlace = false) {
  const size_t bytes = sixteen ? 2 : 1;
  std::vector<uint8_t> source(pixels.size() * bytes), destination(size_t(count) * size_t(t.out + extra) * bytes, 0xA5);
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (sixteen) std::memcpy(&source[2 * i], &pixels[i], 2);
    else source[i] = uint8_t(pixels[i]);
  }
  if (inPlace) {
    EXPECT_EQ(QsaICCApplyTransform(t.transform, count, source.data(), source.data(), int16_t(extra), int16_t(extra),
                                   nullptr),
              0);
    std::copy(source.begin(), source.begin() + std::ptrdiff_t(destination.size()), destination.begin());
    return destination;
  }
  EXPECT_EQ(QsaICCApplyTransform(t.transform, count, source.data(), destination.data(), int16_t(extra),
                                 int16_t(extra), nullptr),
            0);
  return destination;
}

// matrixShaper: at 8 bits, at 16 bits.
struct LoopPair {
  const char *from, *to;
  bool matrixShaper[2];
};

const LoopPair kPairs[] = {{kSrgb, kAdobe, {true, true}},      {kAdobe, kSrgb, {true, true}},
                           {kSrgb, kCmyk, {false, false}},     {kCmyk, kSrgb, {false, false}},
                           {nullptr, kCmyk, {false, false}},   {kCmyk, kCmyk, {false, false}},
                           {nullptr, kSrgb, {true, true}},     {kSrgb, nullptr, {true, true}},
                           {kLinearRgb, nullptr, {true, true}}, {kGrey, nullptr, {false, true}}};

}  // namespace

TEST(PixelLoops, EveryVectorLevelGivesThePixelsOfPlainCode) {
  const QsaSimdLevel best = BestLevel();
  for (const LoopPair& pair : kPairs) {
    for (bool sixteen : {false, true}) {
      FileTransform t(pair.from, pair.to, sixteen);
      if (!t.transform) GTEST_SKIP() << "Debian's profiles are not installed";
      EXPECT_EQ(t.transform->shaper != nullptr, pair.matrixShaper[sixteen]) << (pair.from ? pair.from : "Lab");
      for (int extra : {0, 1}) {
        SCOPED_TRACE(testing::Message() << (pair.from ? pair.from : "Lab") << " -> " << (pair.to ? pair.to : "Lab")
                                        << (sixteen ? " 16-bit" : " 8-bit") << ", extra " << extra);
        const int count = 4099;
        const std::vector<uint16_t> pixels = Pixels(count, t.in, extra, sixteen);
        std::vector<uint8_t> plain;
        {
          LevelLimit limit(kQsaSimdScalar);
          plain = Convert(t, pixels, count, extra, sixteen);
        }
        for (int level = kQsaSimdSse2; level <= best; ++level) {
          LevelLimit limit{QsaSimdLevel(level)};
          EXPECT_EQ(Convert(t, pixels, count, extra, sixteen), plain) << "level " << level;
          if (t.out <= t.in && extra == 0)
            EXPECT_EQ(Convert(t, pixels, count, extra, sixteen, true), plain) << "in place, level " << level;
        }
        const size_t bytes = sixteen ? 2 : 1, step = size_t(t.out + extra) * bytes;
        for (int p = 0; p < count && extra; ++p)
          ASSERT_EQ(plain[size_t(p) * step + size_t(t.out) * bytes], 0xA5) << "the extra of pixel " << p;
      }
    }
  }
}

namespace {

std::vector<int32_t> gProgressIndexes;
QsaStatus gAnswer = kQsaOk;
int16_t Note(int32_t index, int32_t count) {
  gProgressIndexes.push_back(index);
  EXPECT_EQ(count, 3000);
  return index == 1024 ? gAnswer : QsaStatus(kQsaOk);
}

}  // namespace

// Matrix-shaper pairs keep the progress calls of the table loops: after
// pixels 0, 1024 and 2048 of 3000, the first non-zero answer the status,
// every pixel converted.
TEST(PixelLoops, MatrixShaperReportsProgressAsTheTableLoops) {
  FileTransform t(kSrgb, kAdobe, false);
  if (!t.transform) GTEST_SKIP() << "Debian's profiles are not installed";
  ASSERT_NE(t.transform->shaper, nullptr);
  std::vector<uint8_t> in(3000 * 3, 255), out(in.size(), 0);
  gProgressIndexes.clear();
  gAnswer = kQsaCancelled;
  EXPECT_EQ(QsaICCApplyTransform(t.transform, 3000, in.data(), out.data(), 0, 0, Note), kQsaCancelled);
  EXPECT_EQ(gProgressIndexes, (std::vector<int32_t>{0, 1024, 2048}));
  EXPECT_EQ(out[2999 * 3 + 2], 255);
  gAnswer = kQsaOk;
  EXPECT_EQ(QsaICCApplyTransform(t.transform, 3000, in.data(), out.data(), 0, 0, Note), 0);
}
