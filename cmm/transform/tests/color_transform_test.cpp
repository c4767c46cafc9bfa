/*
 * Checks transforms from their creation to their pixels, in part by converting the same colours a
 * second way (the colour world, another transform, the stage procedures) and in part against fixed
 * numbers. Tests that read installed profiles skip when one cannot be opened; without those
 * profiles only the format and grid rules, the null and failure answers and the hand-built link
 * are tested. Where a world is compared with a transform, both have to come from the same
 * profiles, spaces and intents, or the differences say nothing about the tables.
 */
#include "cmm/transform/color_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "cmm/world/tests/hand_profiles.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

// Gives null for a profile that cannot be opened, which the tests take as a reason to skip. An
// opened profile belongs to the caller, who frees it with QsaICCFreeProfile.
QsaProfileRec* OpenDebianProfile(const char* path) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != 0) return nullptr;
  return profile;
}

// Owns the two profiles of a conversion, in the order of the chain. The destructor also runs when
// only one of them opened, so a test may skip right after Ok() fails.
struct SrgbTo {
  QsaProfileRec* profiles[2] = {};
  explicit SrgbTo(const char* destination) {
    profiles[0] = OpenDebianProfile("/usr/share/color/icc/sRGB.icc");
    profiles[1] = OpenDebianProfile(destination);
  }
  ~SrgbTo() {
    for (QsaProfileRec* p : profiles) QsaICCFreeProfile(p);
  }
  bool Ok() const { return profiles[0] && profiles[1]; }
};

}  // namespace

// The row that starts from 0xFFFFFFFF shows that a field is cleared before it is set and its
// neighbours are kept: writing 0 to field 3 drops only bits 4 to 6, which gives 0xFFFFFF8F. Field
// 5 leaves the format as it was.
TEST(ColorTransform, SetFormatFieldPlacesEachField) {
  struct Case {
    uint32_t format, field, value, expect;
  } cases[] = {
      {0, 2, 1, 0x8},       {0, 3, 6, 0x60},     {0, 0, 2, 0x3},         {0, 1, 2, 0x180},
      {0, 4, 3, 0xC00},     {0x1234, 5, 7, 0x1234}, {0xFFFFFFFF, 3, 0, 0xFFFFFF8F}, {0, 1, 0x107, 0},
      {0x8, 2, 0, 0},       {0x7, 0, 0, 0x1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QsaICCSetFormatField(c.format, c.field, c.value), c.expect)
        << std::hex << c.format << " field " << c.field << " value " << c.value;
}

// A grid has points to the power of channels nodes, hence fewer points for more channels at
// quality 7: 33^3 = 35937, 17^4 = 83521, 9^6 = 531441. The quality numbers are not in order of
// fineness: CMYK gets 33 points at 4, 9 at 6 and 17 at 7.
TEST(ColorTransform, GridPointsByQualityAndSpace) {
  const uint32_t rgb = kQsaSigRGB, cmyk = kQsaSigCMYK, gray = kQsaSigGray;
  EXPECT_EQ(QsaICCGridPointsForQuality(7, rgb), 33);
  EXPECT_EQ(QsaICCGridPointsForQuality(7, cmyk), 17);
  EXPECT_EQ(QsaICCGridPointsForQuality(6, cmyk), 9);
  EXPECT_EQ(QsaICCGridPointsForQuality(5, gray), 9);
  EXPECT_EQ(QsaICCGridPointsForQuality(7, QsaFourCC("6CLR")), 9);
  EXPECT_EQ(QsaICCGridPointsForQuality(6, QsaFourCC("6CLR")), 5);
  EXPECT_EQ(QsaICCGridPointsForQuality(0, rgb), 3);
  EXPECT_EQ(QsaICCGridPointsForQuality(4, cmyk), 33);
  EXPECT_EQ(QsaICCGridPointsForQuality(9, rgb), 9);
}

// The answers to null differ by call: the space queries give 0x7fffffff, disposal succeeds, the
// conversions report kQsaNullRecord, but the set-up query reports kQsaBadArgument.
TEST(ColorTransform, NullHandles) {
  EXPECT_EQ(QsaICCGetTransformInputSpace(nullptr), 0x7fffffffu);
  EXPECT_EQ(QsaICCGetTransformOutputSpace(nullptr), 0x7fffffffu);
  EXPECT_EQ(QsaICCGetTransformLut(nullptr), nullptr);
  EXPECT_EQ(QsaICCDisposeTransform(nullptr), 0);
  uint8_t px[4] = {};
  EXPECT_EQ(QsaICCApplyTransform(nullptr, 1, px, px, 0, 0, nullptr), kQsaNullRecord);
  EXPECT_EQ(QsaICCTransformColors(nullptr, nullptr, nullptr, 0), kQsaNullRecord);
  EXPECT_EQ(QsaICCBuildTransform(0, nullptr, nullptr), kQsaNullRecord);
  QsaTransformSetup setup{};
  EXPECT_EQ(QsaICCGetTransformSetup(nullptr, &setup), kQsaBadArgument);
}

// Pixels through the table transform agree with the chain evaluated
// colour by colour, for both depths and both kinds of destination.
TEST(ColorTransform, TablesAgreeWithTheChain) {
  const char* destinations[] = {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
                                "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"};
  for (const char* path : destinations) {
    SrgbTo profiles(path);
    if (!profiles.Ok()) GTEST_SKIP() << "Debian's profiles are not installed";
    const uint32_t out = QsaICCGetColorSpace(profiles.profiles[1]);
    // 0x60 is value 6 in field 3, as SetFormatFieldPlacesEachField has it; the 16-bit transform is
    // expected to have 17 grid points where format 0 gives 33.
    for (uint32_t format : {0u, kQsaFormatSixteenBit | 0x60}) {
      SCOPED_TRACE(testing::Message() << path << " format " << format);
      QsaTransform* t = nullptr;
      const int16_t intents[2] = {0, 0};
      ASSERT_EQ(QsaICCCreateTransform(kQsaSigRGB, out, 2, profiles.profiles, intents, format, &t), 0);
      QsaTransformSetup setup{};
      ASSERT_EQ(QsaICCGetTransformSetup(QsaICCGetTransformLut(t), &setup), 0);
      const bool wide = format != 0;
      EXPECT_EQ(setup.gridPoints, wide ? 17 : 33);
      EXPECT_EQ(setup.bytesPerChannel, wide ? 2 : 1);
      EXPECT_EQ(setup.inputTableLength, wide ? 0 : 256);
      EXPECT_EQ(setup.hasInputTables, 1u);
      EXPECT_EQ(QsaICCGetTransformOutputSpace(t), out);
      // The reference: a world over the same profiles and intents, which converts a colour without
      // any grid.
      QsaColorWorld* world = QsaICCNewColorWorld();
      ASSERT_EQ(QsaICCInitColorWorld(world, kQsaSigRGB, out, 2, profiles.profiles, intents), 0);
      double worst = 0, sum = 0;
      int n = 0;
      for (int k = 0; k < 200; ++k) {
        // The factors are odd, so within 200 steps no channel repeats a value; k = 3 gives 111, 17
        // and 39. Whole numbers also mean that the 8-bit transform loses nothing on the way in.
        const double rgb[1][10] = {{double(k * 37 % 256), double(k * 91 % 256), double(k * 13 % 256)}};
        double viaTable[1][10] = {}, direct[10] = {};
        ASSERT_EQ(QsaICCTransformColors(t, rgb, viaTable, 1), 0);
        ASSERT_EQ(QsaICCWorldConvertColor(world, rgb[0], direct), 0);
        const double range = out == kQsaSigCMYK ? 100 : 255;
        for (int c = 0; c < QsaColorSpaceChannels(out); ++c)
{
          // CMYK values run to 100 and RGB values to 255, so both are brought to 8-bit steps: 2
          // percent of ink counts as 5.1.
          const double d = std::fabs(viaTable[0][c] - direct[c]) * 255 / range;
          worst = std::fmax(worst, d);
          sum += d;
          ++n;
        }
      }
      // In 8-bit steps of the output channels.  The matrix-shaper curves
      // live in the grid, so the cells next to a zero channel are the worst.
      EXPECT_LT(sum / n, 0.6);
      EXPECT_LT(worst, 16.0);
      QsaICCDisposeColorWorld(world);
      QsaICCDisposeTransform(t);
    }
  }
}

// 16-bit pixels of a matrix or grey profile go to Lab the matrix way, not
// through the table: the transform keeps the smallest table, whose nodes
// are the transform's own pixels there, and samples no chain for more.
TEST(ColorTransform, MatrixWayToLabKeepsTheSmallestTableOfItsOwnPixels) {
  for (const char* path : {"/usr/share/color/icc/sRGB.icc", "/usr/share/color/icc/ghostscript/sgray.icc"}) {
    QsaProfileRec* profile = OpenDebianProfile(path);
    if (!profile) GTEST_SKIP() << "Debian's profiles are not installed";
    QsaTransform* t = nullptr;
    const int16_t intent = 1;
    ASSERT_EQ(QsaICCCreateTransform(0, kQsaSigLab, 1, &profile, &intent, kQsaFormatSixteenBit, &t), 0) << path;
    QsaTransformSetup setup{};
    ASSERT_EQ(QsaICCGetTransformSetup(QsaICCGetTransformLut(t), &setup), 0);
    EXPECT_EQ(setup.gridPoints, 3) << path;
    EXPECT_EQ(setup.bytesPerChannel, 2) << path;
    EXPECT_EQ(setup.hasInputTables + setup.hasOutputTables, 0u) << path;
    // 3 points a channel make 3 nodes for grey and 3^3 = 27 for RGB.
    const int channels = setup.inputChannels, nodes = channels == 1 ? 3 : 27;
    for (int k = 0; k < nodes; ++k) {
      uint16_t words[3] = {}, out[3] = {};
      // Reads k as base 3 digits, the last channel's digit lowest, which is the order of the nodes
      // in the grid. Digit 2 gives 65536 - 1, since 65536 does not fit a word: k = 5 has the
      // digits 0, 1, 2 and gives 0, 32768 and 65535.
      for (int c = channels, rest = k; c-- > 0; rest /= 3) words[c] = uint16_t(rest % 3 * 32768 - (rest % 3 == 2));
      ASSERT_EQ(QsaICCApplyTransform(t, 1, words, out, 0, 0, nullptr), 0);
      for (int o = 0; o < 3; ++o) EXPECT_EQ(setup.grid[3 * k + o], out[o]) << path << " node " << k;
    }
    QsaICCDisposeTransform(t);
    QsaICCFreeProfile(profile);
  }
}

// The light of a 16-bit grey or RGB pixel towards Lab is worked out for
// a word when a pixel first reaches it: pixels of one transform converted
// on several threads at once give what one run gives on a transform of
// its own.
TEST(ColorTransform, MatrixWayToLabGivesTheSameWordsOnEveryThread) {
  for (const char* path : {"/usr/share/color/icc/sRGB.icc", "/usr/share/color/icc/ghostscript/sgray.icc"}) {
    SCOPED_TRACE(path);
    QsaProfileRec* profile = OpenDebianProfile(path);
    if (!profile) GTEST_SKIP() << "Debian's profiles are not installed";
    const int channels = QsaColorSpaceChannels(QsaICCGetColorSpace(profile));
    std::vector<uint16_t> words(size_t(channels) * 65536);
    // 40503 is odd and 3 has no factor in common with 65536 either, so over the 65536 pixels a
    // channel meets each word exactly once, for grey and for RGB.
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(i * 40503u);  // every word, scattered
    // A new transform for each use, so that the shared one starts without any light already worked
    // out by the reference run.
    const auto make = [&] {
      QsaTransform* t = nullptr;
      const int16_t intent = 1;
      EXPECT_EQ(QsaICCCreateTransform(0, kQsaSigLab, 1, &profile, &intent, kQsaFormatSixteenBit, &t), 0);
      return t;
    };
    std::vector<uint16_t> alone(3 * 65536);
    QsaTransform* one = make();
    ASSERT_EQ(QsaICCApplyTransform(one, 65536, words.data(), alone.data(), 0, 0, nullptr), 0);
    QsaICCDisposeTransform(one);
    QsaTransform* shared = make();
    // Sized before the threads start: they hold references to its elements, which a growing vector
    // would move. The threads read the same words in the same order, so they are likely to reach a
    // new word together.
    std::vector<std::vector<uint16_t>> results(4, std::vector<uint16_t>(3 * 65536));
    std::vector<std::thread> threads;
    for (auto& result : results)
      threads.emplace_back([&] { QsaICCApplyTransform(shared, 65536, words.data(), result.data(), 0, 0, nullptr); });
    // The results may be compared, and the transform disposed of, only after the last thread has
    // ended.
    for (std::thread& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, alone);
    QsaICCDisposeTransform(shared);
    QsaICCFreeProfile(profile);
  }
}

TEST(ColorTransform, EightBitColoursLandOnTheByteGrid) {
  SrgbTo profiles("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
  if (!profiles.Ok()) GTEST_SKIP() << "Debian's profiles are not installed";
  QsaTransform* t = nullptr;
  ASSERT_EQ(QsaICCCreateTransform(kQsaSigRGB, kQsaSigRGB, 2, profiles.profiles, nullptr, 0, &t), 0);
  // The first colour lies between byte values and the second is white. The output must still be
  // whole numbers, because the colours pass through the transform as 8-bit pixels.
  const double in[2][10] = {{76.3, 130.1, 196.4}, {255, 255, 255}};
  double out[2][10] = {};
  ASSERT_EQ(QsaICCTransformColors(t, in, out, 2), 0);
  for (const auto& colour : out)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(colour[c], std::round(colour[c]), 1e-9);
  EXPECT_NEAR(out[1][0], 255, 1);
  QsaICCDisposeTransform(t);
}

TEST(ColorTransform, WorldFailureLeavesOutUnwritten) {
  // A made-up address that is only compared, not followed. Being non-null, it tells an output left
  // alone from one that was set to null.
  QsaTransform* sentinel = reinterpret_cast<QsaTransform*>(8);
  QsaTransform* t = sentinel;
  QsaProfileRec* none[1] = {nullptr};
  EXPECT_NE(QsaICCCreateTransform(kQsaSigRGB, kQsaSigRGB, 1, none, nullptr, 0, &t), 0);
  EXPECT_EQ(t, sentinel);
}

// Colours converted by an independent ICC engine (perceptual, no
// black-point compensation, its exact evaluation), held here so that the
// Windows build is checked against them as well.
TEST(ColorTransform, AgreesWithValuesOfAnIndependentEngine) {
  // Rows for RGB destinations give three output values and leave the fourth zero. CMYK is in 8-bit
  // codes here, 255 for full ink, not in percent.
  struct Colour {
    uint8_t in[3], out[4];
  };
  static const Colour kAdobe[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {127, 127, 127}},
      {{255, 0, 0}, {219, 0, 0}},       {{0, 255, 0}, {144, 255, 60}},      {{0, 0, 255}, {0, 0, 250}},
      {{30, 60, 90}, {45, 62, 89}},     {{200, 150, 100}, {186, 149, 103}}, {{12, 200, 48}, {113, 199, 67}},
      {{250, 128, 3}, {223, 127, 31}},  {{64, 0, 0}, {57, 0, 0}},           {{5, 5, 5}, {13, 13, 13}},
      {{180, 220, 240}, {191, 219, 239}}};
  static const Colour kCmyk[] = {
      {{0, 0, 0}, {190, 173, 167, 230}},      {{255, 255, 255}, {0, 0, 0, 0}},    {{128, 128, 128}, {134, 115, 115, 25}},
      {{255, 0, 0}, {0, 255, 255, 0}},        {{0, 255, 0}, {167, 0, 255, 0}},    {{0, 0, 255}, {236, 204, 0, 0}},
      {{30, 60, 90}, {255, 209, 99, 107}},    {{200, 150, 100}, {53, 111, 186, 5}}, {{12, 200, 48}, {195, 0, 255, 0}},
      {{250, 128, 3}, {0, 162, 255, 0}},      {{64, 0, 0}, {140, 195, 173, 206}}, {{5, 5, 5}, {190, 173, 167, 229}},
      {{180, 220, 240}, {70, 9, 6, 0}}};
  // channels keeps the unused fourth value of an RGB row out of the comparison; tolerance is the
  // largest difference allowed, in 8-bit codes.
  struct Destination {
    const char* path;
    uint32_t space;
    const Colour* colours;
    size_t count;
    int channels, tolerance;
  } destinations[] = {
      {"/usr/share/color/icc/compatibleWithAdobeRGB1998.icc", kQsaSigRGB, kAdobe, std::size(kAdobe), 3, 1},
      {"/usr/share/color/icc/ghostscript/default_cmyk.icc", kQsaSigCMYK, kCmyk, std::size(kCmyk), 4, 2}};
  for (const Destination& d : destinations) {
    SrgbTo pair(d.path);
    if (!pair.Ok()) GTEST_SKIP() << "Debian's profiles are not installed";
    const int16_t intents[2] = {0, 0};
    QsaTransform* t = nullptr;
    ASSERT_EQ(QsaICCCreateTransform(kQsaSigRGB, d.space, 2, pair.profiles, intents, 0, &t), 0);
    for (size_t i = 0; i < d.count; ++i) {
      uint8_t out[4] = {};
      ASSERT_EQ(QsaICCApplyTransform(t, 1, d.colours[i].in, out, 0, 0, nullptr), 0);
      for (int c = 0; c < d.channels; ++c)
        EXPECT_NEAR(out[c], d.colours[i].out[c], d.tolerance)
            << d.path << " colour " << int(d.colours[i].in[0]) << "," << int(d.colours[i].in[1]) << ","
            << int(d.colours[i].in[2]) << " channel " << c;
    }
    QsaICCDisposeTransform(t);
  }
}

// A CMYK to RGB device link ('mAB ') whose black A curve is gamma 2 and
// whose 2 x 2 x 2 x 2 grid hands the black on to every output.
TagBytes BlackCurveAToB() {
  TagBytes t;
  // Offsets from the start of the tag: the header takes 32 bytes and a curve of one parameter 16,
  // so the grid starts at 96. Its own header of 20 bytes and 16 nodes of 3 words (96 bytes) put
  // the B curves at 212.
  const uint32_t aCurves = 32, clut = aCurves + 4 * 16, bCurves = clut + 20 + 2 * 3 * 16;
  // 4 inputs and 3 outputs, then the offsets in the order B curves, matrix, M curves, grid, A
  // curves; 0 marks the matrix and the M curves as absent.
  t.Sig("mAB ").U8(4).U8(3).U16(0).U32(bCurves).U32(0).U32(0).U32(clut).U32(aCurves);
  for (double gamma : {1.0, 1.0, 1.0, 2.0}) t.Para(0, {gamma});
  // The grid sizes take 16 bytes whatever the number of inputs: 2 for the four in use, 0 for the
  // rest.
  for (int i = 0; i < 16; ++i) t.U8(i < 4 ? 2 : 0);
  // 2 bytes a grid value, then three bytes of padding.
  t.U8(2).U8(0).U8(0).U8(0);
  // The last input varies fastest, so the odd nodes are those with full black. Between 0 and 65535
  // the grid is then a straight line in black and leaves its curve's result as it is.
  for (int node = 0; node < 16; ++node)
    for (int o = 0; o < 3; ++o) t.U16(node & 1 ? 65535 : 0);
  // A curve without entries is the identity.
  for (int c = 0; c < 3; ++c) t.Curve({});
  return t;
}

// The input stage of a four-input, three-output table hands out its four
// channels: the black's curve reaches the transform's input tables.
TEST(ColorTransform, BlackInputCurveOfAFourToThreeTable) {
  HandProfile link("link", "CMYK", "RGB ", 0x04200000);
  link.Tag("A2B0", BlackCurveAToB());
  // About 25600: 40960 / 65535 is close to 0.625, and its square 0.3906 of 65535. Without the
  // curve the word would stay 40960, far outside both tolerances.
  const double black = std::pow(40960 / 65535.0, 2) * 65535;
  World w(0, 0, {link.p});
  ASSERT_EQ(w.status, 0);
  uint16_t in[4] = {0, 0, 0, 40960}, staged[4] = {};
  ASSERT_EQ(QsaICCMatchInputStageProc(in, staged, w.w, 2, 2), 0);
  EXPECT_NEAR(staged[3], black, 1);
  QsaTransform* t = nullptr;
  ASSERT_EQ(QsaICCCreateTransform(0, 0, 1, &link.p, nullptr, kQsaFormatSixteenBit, &t), 0);
  uint16_t out[3] = {};
  // The same pixel through the whole transform: table and grid rounding add up, hence 8 words of
  // tolerance where the stage alone gets 1.
  ASSERT_EQ(QsaICCApplyTransform(t, 1, in, out, 0, 0, nullptr), 0);
  for (uint16_t v : out) EXPECT_NEAR(v, black, 8);
  QsaICCDisposeTransform(t);
}

// The stages of a transform's input and output tables, taken channel by
// channel (QsaICCStageRamps), give every word that the stage procedures
// give, the outer stages of a conversion from or to Lab among them.
TEST(ColorTransform, StageRampsAgreeWithTheStageProcedures) {
  // A null path stands for Lab at that end of the conversion, where no profile is opened and the
  // world is given the space instead.
  struct Case {
    const char *from, *to;
    int16_t intent;
    bool input, output;  // whether each side's stage works channel by channel (a conversion's passes the words)
  };
  const char* srgb = "/usr/share/color/icc/sRGB.icc";
  const char* adobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  const char* cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  const char* press = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
  const Case cases[] = {{srgb, adobe, 1, true, true},  {srgb, cmyk, 0, true, true},  {cmyk, srgb, 1, true, true},
                        {cmyk, press, 0, true, true},  {cmyk, press, 1, true, true}, {nullptr, cmyk, 1, true, true},
                        {cmyk, nullptr, 1, true, true}, {adobe, srgb, 3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.from ? c.from : "Lab") << " -> " << (c.to ? c.to : "Lab") << " intent "
                                    << c.intent);
    std::vector<QsaProfileRec*> profiles;
    for (const char* path : {c.from, c.to})
      if (path) profiles.push_back(OpenDebianProfile(path));
    for (QsaProfileRec* p : profiles)
      if (!p) GTEST_SKIP() << "Debian's profiles are not installed";
    const int16_t intents[2] = {c.intent, c.intent};
    {
      // Lives in a block of its own, so that the world is gone before the profiles it was made
      // from are freed below. The space is 0 on a side where a profile stands.
      World w(c.from ? 0u : uint32_t(kQsaSigLab), c.to ? 0u : uint32_t(kQsaSigLab), profiles, intents);
      ASSERT_EQ(w.status, 0);
      for (bool input : {true, false}) {
        const uint32_t space = input ? QsaICCGetWorldInputSpace(w.w) : QsaICCGetWorldOutputSpace(w.w);
        const int channels = QsaColorSpaceChannels(space);
        // One ramp of 65536 words a channel, one after another: the word for v in channel k is at
        // k * 65536 + v.
        std::vector<uint16_t> ramps(size_t(channels) * 65536);
        ASSERT_EQ(QsaICCStageRamps(w.w, input, ramps.data()), input ? c.input : c.output);
        // Where a stage is expected to mix its channels there are no ramps to compare.
        if (!(input ? c.input : c.output)) continue;
        int differing = 0;
        for (uint32_t v = 0; v < 65536; ++v) {
          uint16_t pixel[10], result[10] = {};
          // One call tests word v in all channels at once. That works only because the stage
          // treats its channels apart, so what the others hold does not matter.
          for (uint16_t& x : pixel) x = uint16_t(v);
          auto stage = input ? QsaICCMatchInputStageProc : QsaICCMatchOutputStageProc;
          ASSERT_EQ(stage(pixel, result, w.w, 2, 2), 0);
          // Counted rather than expected one by one, so that a wrong ramp gives a single failure
          // with the number of differing words.
          for (int k = 0; k < channels; ++k) differing += result[k] != ramps[size_t(k) * 65536 + v];
        }
        EXPECT_EQ(differing, 0) << (input ? "input" : "output");
      }
    }
    for (QsaProfileRec* p : profiles) QsaICCFreeProfile(p);
  }
}
