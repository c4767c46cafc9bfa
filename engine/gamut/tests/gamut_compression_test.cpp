// Gamut compression, colour plausibility and the compressor's mappings.
#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "engine/gamut/colour_plausibility.h"
#include "engine/gamut/gamut_compressor.h"
#include "engine/gamut/tests/gamut_test_sets.h"

namespace {

// Checks three layers of gamut handling: the compression of a single colour by a factor, the tests
// and clips that decide whether a colour is plausible, and the compressor that maps colours into a
// measured gamut. A compressor is created, set up with a gamut and a working space, given its
// parameters, used for mapping and then freed. Single-colour compression already works after
// creation alone, and mapping before set-up returns the input. Clipped and mapped colours are fed
// back to the matching test, so most checks need no stored results.
double HueOf(const double* lab) { return std::atan2(lab[2], lab[1]) * 180 / kQsaPi; }

TEST(GamutCompression, FullCompressionTurnsHueByTheTable) {
  QsaGamutCompressor* c = nullptr;
  ASSERT_EQ(QsaGamutCompressorCreate(&c), kQsaOk);
  // The shift is added to the hue at full compression: 60 - 17 = 43 and 295 - 45 = 250. The third
  // case, 150, has no shift and must stay as it is.
  EXPECT_EQ(QsaHueCorrectionShift(60), -17);
  EXPECT_EQ(QsaHueCorrectionShift(295), -45);
  struct Case {
    double hue, turned;
  } cases[] = {{60, 43}, {295, 250}, {150, 150}};
  for (const Case& k : cases) {
    const double lab[kQsaColorValues] = {70, 40 * std::cos(k.hue * kQsaPi / 180), 40 * std::sin(k.hue * kQsaPi / 180)};
    double out[kQsaColorValues];
    ASSERT_EQ(QsaCompressColor(c, lab, 1.0, out), kQsaOk);  // x = 1: unchanged
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], lab[i], 1e-9);
    QsaCompressColor(c, lab, 0.0, out);  // x = 0: grey at mid lightness
    EXPECT_NEAR(out[0], 50, 1e-9);
    EXPECT_NEAR(std::hypot(out[1], out[2]), 0, 1e-9);
    // At exactly zero the chroma vanishes and has no hue to measure; this factor leaves just
    // enough of it for atan2 while the turn is nearly complete.
    QsaCompressColor(c, lab, 1e-7, out);  // just off grey: the full turn shows
    // HueOf gives angles from -180 to 180, so a hue of 250 arrives as -110; adding 360 and taking
    // the remainder brings it back to 250.
    EXPECT_NEAR(std::fmod(HueOf(out) + 360, 360), k.turned, 1e-3) << k.hue;
  }
  QsaGamutCompressorFree(c);
}

TEST(ColourPlausibility, WhiteClampAndLocus) {
  // Lightness 105 stands for a luminance of (121 / 116)^3, about 1.135 times the white: too much
  // for the strict test but within the lenient limit.
  const double tooLight[kQsaColorValues] = {105, 0, 0}, ordinary[kQsaColorValues] = {50, 20, 20};
  EXPECT_FALSE(QsaIsPlausibleColor(kQsaSigLab, tooLight, 1.0, true));
  EXPECT_TRUE(QsaIsPlausibleColor(kQsaSigLab, ordinary, 1.0, true));
  // The lenient test allows XYZ up to 1.5 times the white.
  EXPECT_TRUE(QsaIsPlausibleColor(kQsaSigLab, tooLight, 0.0, false));
  // This blue has Z at about (66 / 116 + 150 / 200)^3 = 2.29 times the white, so even the lenient
  // test refuses it.
  const double laser[kQsaColorValues] = {50, 0, -150};
  EXPECT_FALSE(QsaIsPlausibleColor(kQsaSigLab, laser, 0.0, false));
  // Device values have no colorimetric meaning by themselves, so 300 and -5 pass even in the
  // strict mode.
  const double device[kQsaColorValues] = {300, -5, 7};
  EXPECT_TRUE(QsaIsPlausibleColor(kQsaSigRGB, device, 0.0, true));
}

// Every bisection returns the last colour that passed its test.
TEST(ColourPlausibility, BisectionsReturnAcceptedColours) {
  // All the lightnesses start above 100, so each colour really has to be moved before it can pass.
  for (double L = 100.5; L < 112; L += 0.7) {
    const double lab[kQsaColorValues] = {L, 3, -2};
    double out[kQsaColorValues];
    ASSERT_EQ(QsaMakePlausible(kQsaSigLab, lab, out), kQsaOk);
    EXPECT_TRUE(QsaIsPlausibleColor(kQsaSigLab, out, 1.0, true)) << L;
    EXPECT_LE(out[0], 100.0);
  }
  for (double b = -200; b < -90; b += 13) {
    const double lab[kQsaColorValues] = {40, 30, b};
    double strict[kQsaColorValues], lenient[kQsaColorValues];
    // Each clip is judged by its own test: the strict result with the last argument true, the
    // lenient one with false.
    ASSERT_EQ(QsaClipLabToGamutStrict(kQsaSigLab, lab, strict, 0.0), kQsaOk);
    ASSERT_EQ(QsaClipLabToGamutLenient(kQsaSigLab, lab, lenient, 0.0), kQsaOk);
    EXPECT_TRUE(QsaIsPlausibleColor(kQsaSigLab, strict, 0.0, true)) << b;
    EXPECT_TRUE(QsaIsPlausibleColor(kQsaSigLab, lenient, 0.0, false)) << b;
  }
}

TEST(ColourPlausibility, WhiteAndBlackScalings) {
  const double white[kQsaColorValues] = {90, 95, 70}, black[kQsaColorValues] = {1, 1, 1};
  // Equal to the white itself, so scaling must land exactly on D50: 96.42, 100, 82.49.
  double colour[kQsaColorValues] = {90, 95, 70};
  ASSERT_EQ(QsaScaleWhiteToD50(kQsaSigXYZ, colour, white), kQsaOk);
  EXPECT_NEAR(colour[0], 96.42, 1e-9);
  EXPECT_NEAR(colour[2], 82.49, 1e-9);
  // The scalings work in place, so this call takes the D50 result of the one before and must bring
  // Y back from 100 to 95.
  ASSERT_EQ(QsaScaleD50ToWhite(kQsaSigXYZ, colour, white), kQsaOk);
  EXPECT_NEAR(colour[1], 95, 1e-9);
  // With a black of 1 in each channel, 0.5 would become -0.5 and is held at zero, while 2 becomes
  // 1.
  double dark[kQsaColorValues] = {0.5, 2, 1};
  ASSERT_EQ(QsaSubtractBlackPoint(kQsaSigXYZ, dark, black), kQsaOk);
  EXPECT_EQ(dark[0], 0);
  EXPECT_NEAR(dark[1], 1, 1e-12);
}

TEST(GamutCompressor, MapsIntoTheGamutWithinTolerance) {
  QsaMeasData* gamut = TestGamut();
  QsaGamutCompressor* c = nullptr;
  ASSERT_EQ(QsaGamutCompressorCreate(&c), kQsaOk);
  const double far[kQsaColorValues] = {60, 90, 70}, inside[kQsaColorValues] = {50, 5, 5};
  double out[kQsaColorValues];
  ASSERT_EQ(QsaGamutCompressorMap(c, kQsaSigLab, far, out), kQsaOk);  // no gamut: itself
  EXPECT_EQ(out[1], 90);
  ASSERT_EQ(QsaGamutCompressorSetup(c, 0, 1.0, gamut, kQsaSigLab), kQsaOk);
  EXPECT_EQ(c->darkAnchor[0], 5);
  EXPECT_EQ(c->lightAnchor[0], 95);
  for (double tolerance : {1.0, 4.0}) {
    // The tolerance can be changed on a compressor that is already set up, without another set-up.
    QsaGamutCompressorSetParams(c, 1.0, tolerance);
    // The start value is neither answer, so a call that failed to write the flag would show.
    int flag = -1;
    ASSERT_EQ(QsaIsOutOfGamut(kQsaSigLab, far, c, &flag, nullptr), kQsaOk);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(QsaIsOutOfGamut(kQsaSigLab, inside, c, &flag, nullptr), kQsaOk);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(QsaGamutCompressorMap(c, kQsaSigLab, far, out), kQsaOk);
    // The mapped colour is tested with the tolerance it was mapped with; another one could move
    // the border between the two calls.
    ASSERT_EQ(QsaIsOutOfGamut(kQsaSigLab, out, c, &flag, nullptr), kQsaOk);
    EXPECT_EQ(flag, 0);
    // The input chroma is about 114, the length of (90, 70), and mapping has to reduce it.
    EXPECT_LT(std::hypot(out[1], out[2]), std::hypot(far[1], far[2]));
  }
  ASSERT_EQ(QsaGamutCompressorMapNearest(c, kQsaSigLab, inside, out), kQsaOk);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], inside[i], 1e-9);
  QsaGamutCompressorFree(c);
  QsaMeasDataFree(gamut);
}

// A second set-up over the same data keeps the thinned gamut and maps exactly
// as a fresh compressor; changed values or another working space rebuild it.
TEST(GamutCompressor, KeepsTheThinnedGamutOfUnchangedData) {
  QsaMeasData* gamut = TestGamut();
  QsaGamutCompressor *kept = nullptr, *fresh = nullptr;
  ASSERT_EQ(QsaGamutCompressorCreate(&kept), kQsaOk);
  ASSERT_EQ(QsaGamutCompressorCreate(&fresh), kQsaOk);
  ASSERT_EQ(QsaGamutCompressorSetup(kept, 0, 1.0, gamut, kQsaSigLab), kQsaOk);
  // Kept only to compare addresses. A later rebuild may replace the gamut, so this pointer must
  // not be read through after that.
  const QsaMeasData* thinned = kept->gamut;
  // Only the strictness differs from the first set-up, and that does not call for a new thinning.
  ASSERT_EQ(QsaGamutCompressorSetup(kept, 0, 0.25, gamut, kQsaSigLab), kQsaOk);
  EXPECT_EQ(kept->gamut, thinned);
  EXPECT_EQ(kept->strictness, 0.25);
  ASSERT_EQ(QsaGamutCompressorSetup(fresh, 0, 0.25, gamut, kQsaSigLab), kQsaOk);
  const double far[kQsaColorValues] = {60, 90, 70};
  double a[kQsaColorValues], b[kQsaColorValues];
  ASSERT_EQ(QsaGamutCompressorMap(kept, kQsaSigLab, far, a), kQsaOk);
  ASSERT_EQ(QsaGamutCompressorMap(fresh, kQsaSigLab, far, b), kQsaOk);
  // Compared exactly, without a tolerance: reusing the thinned gamut must not change even the last
  // bit of a result.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);
  EXPECT_EQ(kept->darkAnchor[0], fresh->darkAnchor[0]);
  // The record keeps its address, so comparing pointers could not reveal the change; the set-up
  // has to notice the values.
  gamut->values[0] += 1;  // the same record with other values
  ASSERT_EQ(QsaGamutCompressorSetup(kept, 0, 0.25, gamut, kQsaSigLab), kQsaOk);
  EXPECT_EQ(kept->darkAnchor[0], gamut->values[0]);
  // The data is unchanged this time, but the kept gamut is in Lab and must be converted for the
  // new space.
  ASSERT_EQ(QsaGamutCompressorSetup(kept, 0, 0.25, gamut, kQsaSigJab), kQsaOk);
  EXPECT_EQ(kept->workingSpace, kQsaSigJab);
  EXPECT_EQ(kept->gamut->colorSpace, kQsaSigJab);
  QsaGamutCompressorFree(kept);
  QsaGamutCompressorFree(fresh);
  QsaMeasDataFree(gamut);
}

}  // namespace
