// Profile black points and the scalings towards them and back.
#include <gtest/gtest.h>

#include <random>

#include "cmm/world/black_point.h"
#include "cmm/world/tests/hand_profiles.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// Black point in XYZ on the 0..100 scale, well above zero and not neutral, so a mix-up of channels
// would show.
const double kB[3] = {3.1, 3.3, 2.6};

TEST(BlackPointScaling, ToMapsBlackOntoTheBlackPointAndFromUndoesIt) {
  double out[3];
  const double black[3] = {0, 0, 0};
  // The scaling is pinned at its two ends: zero must land on the black point, and the D50 white
  // must stay where it is.
  ASSERT_EQ(QsaICCScaleToBlackPoint(kQsaSigXYZ, black, out, kB), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], kB[i], 1e-12);
  ASSERT_EQ(QsaICCScaleToBlackPoint(kQsaSigXYZ, QsaD50White, out, kB), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], QsaD50White[i], 1e-12);
  // W = 100, B = 10: the way back maps W to W and B to 0.
  const double tenB[3] = {10, 10, 10};
  const double white[3] = {96.42, 100, 82.49};
  ASSERT_EQ(QsaICCScaleFromBlackPoint(kQsaSigXYZ, white, out, tenB), 0);
  EXPECT_NEAR(out[1], 100, 1e-12);
  ASSERT_EQ(QsaICCScaleFromBlackPoint(kQsaSigXYZ, tenB, out, tenB), 0);
  EXPECT_NEAR(out[1], 0, 1e-12);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lab(-60, 60);
  for (int n = 0; n < 100; ++n) {
    // L runs from 2 to 98 (50 ± 60 * 0.8), so the samples keep inside the lightness range; the
    // fixed seed repeats the same colours on every run.
    const double c[3] = {50 + lab(random) * 0.8, lab(random), lab(random)};
    double there[3], back[3];
    ASSERT_EQ(QsaICCScaleToBlackPoint(kQsaSigLab, c, there, kB), 0);
    ASSERT_EQ(QsaICCScaleFromBlackPoint(kQsaSigLab, there, back, kB), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c[i], 1e-3);  // the Lab conversions round a little
  }
}

TEST(BlackPointScaling, WordFormsAgreeWithTheDoubleForms) {
  // The sevens fill the words after the three XYZ channels; out starts at zero, so a 7 in out[3]
  // proves that the word form carries the extra channels over.
  uint16_t in[10] = {0, 0, 0, 7, 7, 7, 7, 7, 7, 7}, out[10] = {};
  ASSERT_EQ(QsaICCScaleToBlackPoint16(kQsaSigXYZ, in, out, kB), 0);
  // One XYZ word is 199.997 / 65535, about 0.003, so the tolerance allows little more than one
  // word of rounding.
  EXPECT_NEAR(out[1] * 199.997 / 65535, kB[1], 0.004);
  EXPECT_EQ(out[3], 7);
  uint16_t back[10];
  ASSERT_EQ(QsaICCScaleFromBlackPoint16(kQsaSigXYZ, out, back, kB), 0);
  EXPECT_LE(back[1], 2);
}

TEST(ProfileBlackPoint, DisplaysHaveNoneAndPrintersAreLimitedToLightness50) {
  HandProfile display("mntr", "RGB ", "XYZ ");
  // Starts at ones so that the zeros checked below must have been written by the call.
  double B[3] = {1, 1, 1};
  ASSERT_EQ(QsaICCProfileBlackPoint(display.p, B), 0);
  EXPECT_EQ(B[0] + B[1] + B[2], 0);
  // A printer whose darkest Lab comes back at L = 60 (output curves add 0.6).
  HandProfile printer("prtr", "CMY ", "Lab ", 0x04200000);
  TagBytes aToB;
  // The first offset, 32, is the size of this header (8 + 4 + 5 * 4 bytes), so the curves appended
  // next start exactly there; a zero offset marks an absent element.
  aToB.Sig("mAB ").U8(3).U8(3).U16(0).U32(32).U32(0).U32(0).U32(0).U32(0);
  for (int c = 0; c < 3; ++c) aToB.Para(2, {1.0, 1.0, 0.0, 0.6});
  TagBytes bToA;
  bToA.Sig("mBA ").U8(3).U8(3).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  printer.Tag("A2B1", aToB).Tag("B2A1", bToA);
  ASSERT_EQ(QsaICCProfileBlackPoint(printer.p, B), 0);
  // The lightness of 60 is cut to 50, and the expected X and Z are Y times the D50 white's ratios:
  // a neutral black, although the curves also shift a and b.
  EXPECT_NEAR(B[1], QsaYFromLightness(50), 0.01);
  EXPECT_NEAR(B[0], 0.9642 * QsaYFromLightness(50), 0.01);
  EXPECT_NEAR(B[2], 0.8249 * QsaYFromLightness(50), 0.01);
}

}  // namespace

namespace {

// A CMY printer whose darkest colour has L = 30: its A2B1 lifts L by 0.3
// of the scale and leaves a and b; its B2A1 passes the Lab words on.
struct LiftedPrinter : HandProfile {
  LiftedPrinter() : HandProfile("prtr", "CMY ", "Lab ", 0x04200000) {
    TagBytes aToB;
    aToB.Sig("mAB ").U8(3).U8(3).U16(0).U32(32).U32(0).U32(0).U32(0).U32(0);
    // The L curve is 0.7 * x + 0.3: device 0 gives L = 30 and device 1 gives L = 100, so the white
    // stays put.
    aToB.Para(2, {1.0, 0.7, 0.0, 0.3}).Para(2, {1.0, 1.0, 0.0, 0.0}).Para(2, {1.0, 1.0, 0.0, 0.0});
    TagBytes bToA;
    bToA.Sig("mBA ").U8(3).U8(3).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    Tag("A2B1", aToB).Tag("B2A1", bToA);
  }
};

TEST(BlackPointCompensation, TheDarkestColourOfThePrinterLeavesAsBlack) {
  LiftedPrinter printer;
  double B[3];
  ASSERT_EQ(QsaICCProfileBlackPoint(printer.p, B), 0);
  EXPECT_NEAR(B[1], QsaYFromLightness(30), 0.05);
  // Intent 4 is relative with black-point compensation, 1 is plain relative.
  const int16_t bpc[2] = {4, 4}, relative[2] = {1, 1};
  World compensated(0, kQsaSigLab, {printer.p}, bpc), plain(0, kQsaSigLab, {printer.p}, relative);
  ASSERT_EQ(compensated.status, 0);
  // Device values run 0..100 here; 32896 / 65535 equals 128 / 255, the encoding of a = b = 0,
  // which the identity curves pass on.
  const double darkest = 0, white = 100, neutral = 100.0 * 32896 / 65535;
  EXPECT_NEAR(plain.Convert({darkest, neutral, neutral})[0], 30, 0.05);
  EXPECT_NEAR(compensated.Convert({darkest, neutral, neutral})[0], 0, 0.3);
  EXPECT_NEAR(compensated.Convert({white, neutral, neutral})[0], 100, 0.05);
}

}  // namespace

namespace {

TEST(ProfileBlackPoint, ScannerBlackIsTheColourOfDeviceZero) {
  HandProfile scanner("scnr", "RGB ", "XYZ ");
  AddMatrixTags(scanner, TagBytes().Curve({6554, 65535}));  // device 0 reads as 0.1
  double B[3];
  ASSERT_EQ(QsaICCProfileBlackPoint(scanner.p, B), 0);
  // The colorants add up to about (96.43, 100, 82.51), and a tenth of that is the black expected
  // here.
  EXPECT_NEAR(B[0], 9.642, 0.02);
  EXPECT_NEAR(B[1], 10, 0.02);
  EXPECT_NEAR(B[2], 8.249, 0.02);
}

}  // namespace
