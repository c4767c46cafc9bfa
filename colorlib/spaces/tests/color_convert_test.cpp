/*
 * Checks colour conversion between spaces, through the free function and through the methods of
 * the colour record. A table gives source values with the expected status and channels. Separate
 * tests cover what the table leaves out: round trips, the values left by a refused conversion, and
 * ink codes with more channels than a record has values. Each test builds its own records.
 */
#include "colorlib/spaces/color_convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/tristimulus.h"

namespace {

constexpr double kAny = NAN;  // a channel the case does not check

// One conversion and its outcome. Entries of in that a case omits are zero, as the converter is
// always handed ten values here.
struct ConvertCase {
  const char* src;
  double in[10];
  const char* dst;
  QsaStatus status;
  // Number of leading channels compared; 0 for a refused conversion, where the status alone
  // counts.
  int checked;
  double expected[10];
};

}  // namespace

TEST(ColorConvert, Cases) {
  // Grey counts ink, not light: 0 gives lightness 100 and 25 gives 75. Inks without a colour of
  // their own are averaged, so 40 and 60 in 2CLR give lightness 50.
  const ConvertCase cases[] = {
      {"CMY ", {0, 50, 100}, "RGB ", kQsaOk, 3, {255, 127.5, 0}},
      {"GRAY", {0}, "Lab ", kQsaOk, 3, {100, 0, 0}},
      {"Lab ", {30, 5, 5}, "GRAY", kQsaOk, 1, {70}},
      {"XYZ ", {96.42, 100, 82.49}, "Lab ", kQsaOk, 3, {100, 0, 0}},
      {"RGB ", {255, 255, 255}, "Lab ", kQsaOk, 3, {100, 0, 0}},
      {"RGB ", {0, 0, 0}, "Lab ", kQsaOk, 1, {0}},
      {"CMYK", {10, 20, 30, 40}, "LabK", kQsaOk, 4, {kAny, kAny, kAny, 40}},
      {"GRAY", {25}, "LabK", kQsaOk, 4, {75, 0, 0, 25}},
      {"RGB ", {255, 255, 255}, "LabK", kQsaOk, 4, {100, 0, 0, 0}},
      {"RGB ", {0, 0, 0}, "CMYK", kQsaOk, 4, {100, 100, 100, 100}},
      {"CMY ", {50, 50, 50}, "CMYK", kQsaOk, 4, {20, 20, 20, 50}},
      {"RGB ", {255, 255, 255}, "CMYK", kQsaOk, 4, {0, 0, 0, 0}},
      {"Lab ", {50, 10, 20}, "6CLR", kQsaOk, 6, {50, 10, 20, 0, 0, 0}},
      {"2CLR", {40, 60}, "Lab ", kQsaOk, 3, {50, 0, 0}},
      {"MCH8", {8, 8, 8, 8, 8, 8, 8, 8}, "GRAY", kQsaOk, 1, {8}},
      {"CMYK", {0, 0, 0, 0}, "CMY ", kQsaOk, 3, {0, 0, 0}},
      {"CMYK", {0, 0, 0, 100}, "CMY ", kQsaOk, 3, {80, 80, 80}},
      // An extra ink of 50 % over magenta 0 and yellow 0 in a 5-ink set.
      {"5CLR", {0, 0, 0, 0, 50}, "CMY ", kQsaOk, 3, {0, 50, 50}},
      {"6CLR", {0, 0, 0, 0, 0, 50}, "CMY ", kQsaOk, 3, {50, 0, 50}},
      {"7CLR", {0, 0, 0, 0, 0, 0, 50}, "CMY ", kQsaOk, 3, {50, 50, 0}},
      {"HSV ", {120, 100, 100}, "RGB ", kQsaOk, 3, {0, 255, 0}},
      {"RGB ", {255, 0, 0}, "HLS ", kQsaOk, 3, {0, 50, 100}},
      {"HLS ", {240, 50, 100}, "HSV ", kQsaOk, 3, {240, 100, 100}},
      {"spkt", {0}, "Lab ", kQsaNoConversion, 0, {}},
      {"stat", {0}, "RGB ", kQsaNoConversion, 0, {}},
      {"Labm", {50, 0, 0}, "RGB ", kQsaNoConversion, 0, {}},
      {"Lab ", {50, 0, 0}, "YCbr", kQsaNoConversion, 0, {}},
      {"nrm3", {0.5, 0.5, 0.5}, "XYZ ", kQsaNoConversion, 0, {}},
  };
  for (const ConvertCase& c : cases) {
    QsaColorRec out;
    EXPECT_EQ(QsaColorConvert(QsaStringToSignature(c.src), c.in, QsaStringToSignature(c.dst), &out), c.status)
        << c.src << " -> " << c.dst;
    for (int i = 0; i < c.checked; ++i) {
      // EXPECT_NEAR fails on NaN, so the unchecked channels have to be skipped here.
      if (!std::isnan(c.expected[i])) {
        EXPECT_NEAR(out.value[i], c.expected[i], 1e-6) << c.src << " -> " << c.dst << " " << i;
      }
    }
  }
}

TEST(ColorConvert, RGBToYCbrEndsWithTheCMYKOfTheColour) {
  const double grey[10] = {128, 128, 128};
  QsaColorRec viaYCbr, cmyk;
  // The status reports no conversion, yet the record has been written: its first four values are
  // compared with a direct conversion to CMYK below.
  EXPECT_EQ(QsaColorConvert(kQsaSigRGB, grey, kQsaSigYCbr, &viaYCbr), kQsaNoConversion);
  ASSERT_EQ(QsaColorConvert(kQsaSigRGB, grey, kQsaSigCMYK, &cmyk), kQsaOk);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(viaYCbr.value[i], cmyk.value[i], 1e-4);  // through XYZ and back
}

TEST(ColorConvert, DeviceRoundTrips) {
  const double rgb[10] = {200, 50, 120};
  // The target of each first step must convert both ways, since the result goes straight back to
  // RGB. A failed ASSERT ends the test, so the spaces after it are not tried.
  for (icColorSpaceSignature space : {kQsaSigCMY, kQsaSigCMYK, kQsaSigHSV, kQsaSigHLS, kQsaSigLab, kQsaSigXYZ}) {
    QsaColorRec there, back;
    ASSERT_EQ(QsaColorConvert(kQsaSigRGB, rgb, space, &there), kQsaOk);
    ASSERT_EQ(QsaColorConvert(space, there.value, kQsaSigRGB, &back), kQsaOk);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back.value[i], rgb[i], 1e-4) << std::hex << space;
  }
}

// Holds only the lightness to within 3 units; a and b are not compared, so a shift in hue would
// pass.
TEST(ColorConvert, DensitiesRoundTripThroughLab) {
  const double lab[10] = {60, 20, -10};
  QsaColorRec densities, back;
  ASSERT_EQ(QsaColorConvert(kQsaSigLab, lab, kQsaSigDensity, &densities), kQsaOk);
  ASSERT_EQ(QsaColorConvert(kQsaSigDensity, densities.value, kQsaSigLab, &back), kQsaOk);
  // The spectrum estimate and density basis are approximations.
  EXPECT_NEAR(back.value[0], 60, 3);
}

// ConvertTo changes the record in place. Magenta 50 becomes green 255 · (1 - 0.5) = 127.5, and
// space follows the new values.
TEST(ColorConvert, RecordMethods) {
  QsaColorRec colour{{0, 50, 100}, kQsaSigCMY};
  EXPECT_EQ(colour.ConvertTo(kQsaSigRGB), kQsaOk);
  EXPECT_EQ(colour.space, kQsaSigRGB);
  EXPECT_NEAR(colour.value[1], 127.5, 1e-9);

  QsaColorRec spectrum{{1}, kQsaSigSpectrum};
  // A refused conversion must leave space as it was, otherwise the old values would be read in the
  // wrong space.
  EXPECT_EQ(spectrum.ConvertTo(kQsaSigLab), kQsaNoConversion);
  EXPECT_EQ(spectrum.space, kQsaSigSpectrum);

  // Starts zeroed, so finding Lab in space afterwards shows that ConvertInto sets the target space
  // even when it fails.
  QsaColorRec out{};
  EXPECT_EQ(spectrum.ConvertInto(kQsaSigLab, &out), kQsaNoConversion);
  EXPECT_EQ(out.space, kQsaSigLab);
}

// Codes of more than ten inks work on the ten values a record holds.
TEST(ColorConvert, ManyInkCodesStayWithinTheRecord) {
  // FCLR names 15 inks but only ten values exist. Equal inks of 30 average to 30, and a read past
  // the array would disturb that.
  double inks[10];
  for (double& v : inks) v = 30;
  QsaColorRec out;
  ASSERT_EQ(QsaColorConvert(QsaFourCC("FCLR"), inks, kQsaSigGray, &out), kQsaOk);
  EXPECT_NEAR(out.value[0], 30, 1e-12);

  // guard follows the record, so writing 15 values instead of ten would run through space and into
  // it. The sevens show whether the unused inks are really cleared.
  struct {
    QsaColorRec rec;
    double guard;
  } padded{{{50, 10, 20, 7, 7, 7, 7, 7, 7, 7}, kQsaSigLab}, 99};
  // Source and destination are the same record, so the Lab values must be read before they are
  // overwritten.
  ASSERT_EQ(QsaColorConvert(kQsaSigLab, padded.rec.value, QsaFourCC("FCLR"), &padded.rec), kQsaOk);
  for (int i = 3; i < kQsaColorValues; ++i) EXPECT_EQ(padded.rec.value[i], 0);
  EXPECT_EQ(padded.guard, 99);
}
