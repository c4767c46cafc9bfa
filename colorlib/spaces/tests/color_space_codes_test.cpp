/*
 * Checks the facts tied to a colour space code: channel count, range and letter, its class, its
 * text form, clipping to its ranges, and the code for a number of inks. A code is four characters
 * packed into an integer, but a small bare number is accepted as a channel count too. Unlisted
 * codes fall back to defaults, which the tests pin down beside the listed ones.
 */
#include "colorlib/spaces/color_space_codes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ColorSpaceCodes, ChannelCountsAndRanges) {
  EXPECT_EQ(QsaColorSpaceChannels(kQsaSigGray), 1);
  EXPECT_EQ(QsaColorSpaceChannels(kQsaSigCMYK), 4);
  EXPECT_EQ(QsaColorSpaceChannels(kQsaSigSpectrum), 36);
  // The first character is a hexadecimal digit, so F means 15 inks.
  EXPECT_EQ(QsaColorSpaceChannels(QsaFourCC("FCLR")), 15);
  EXPECT_EQ(QsaColorSpaceChannels(QsaFourCC("MCH7")), 7);
  EXPECT_EQ(QsaColorSpaceChannels(5), 5);
  EXPECT_EQ(QsaColorSpaceChannels(QsaFourCC("abcd")), 3);  // unlisted

  EXPECT_EQ(QsaColorSpaceChannelMax(kQsaSigRGB, 2), 255);
  EXPECT_EQ(QsaColorSpaceChannelMin(kQsaSigLab, 5), -128);  // beyond the channels
  // The fourth channel of LabK takes its lower bound from a and b but ends at 100, so its range is
  // -128 to 100.
  EXPECT_EQ(QsaColorSpaceChannelMin(kQsaSigLabK, 3), -128);
  EXPECT_EQ(QsaColorSpaceChannelMax(kQsaSigLabK, 3), 100);
  EXPECT_EQ(QsaColorSpaceChannelMax(kQsaSigLChm, 0), 112.22);
  EXPECT_EQ(QsaColorSpaceChannelMax(kQsaSigYxy, 1), 1);
  EXPECT_EQ(QsaColorSpaceChannelMax(kQsaSigHSV, 0), 360);
  EXPECT_EQ(QsaColorSpaceChannelMax(kQsaSigHSV, 1), 100);
  // A bare count carries no meaning for its channels, so the range is practically unlimited.
  EXPECT_EQ(QsaColorSpaceChannelMin(3, 0), -3.4e38);
  EXPECT_EQ(QsaColorSpaceChannelMax(QsaFourCC("abcd"), 0), 100);
}

TEST(ColorSpaceCodes, Classification) {
  EXPECT_TRUE(QsaColorSpaceIsCIE(kQsaSigLab));
  EXPECT_TRUE(QsaColorSpaceIsCIE(kQsaSigLabm));
  EXPECT_FALSE(QsaColorSpaceIsCIE(kQsaSigLabK));
  EXPECT_FALSE(QsaColorSpaceIsCIE(kQsaSigRGB));
  EXPECT_TRUE(QsaColorSpaceIsNColor(QsaFourCC("2CLR")));
  EXPECT_TRUE(QsaColorSpaceIsNColor(QsaFourCC("ACLR")));
  // G is no hexadecimal digit, so this is not an ink code. The MCH codes form a class of their
  // own.
  EXPECT_FALSE(QsaColorSpaceIsNColor(QsaFourCC("GCLR")));
  EXPECT_FALSE(QsaColorSpaceIsNColor(QsaFourCC("MCH4")));
  EXPECT_TRUE(QsaColorSpaceIsMultiChannel(QsaFourCC("MCH4")));
  EXPECT_FALSE(QsaColorSpaceIsMultiChannel(QsaFourCC("MCH9")));
}

TEST(ColorSpaceCodes, Letters) {
  EXPECT_EQ(QsaColorSpaceChannelLetter(kQsaSigLChu, 2), '3');
  EXPECT_EQ(QsaColorSpaceChannelLetter(kQsaSigCMYK, 3), 'K');
  // These expectations fit a run of sixteen letters, 1 to 9 and then A to G: index 10 is B, 15 is
  // G, and 16 starts again at 1.
  EXPECT_EQ(QsaColorSpaceChannelLetter(QsaFourCC("abcd"), 10), 'B');
  EXPECT_EQ(QsaColorSpaceChannelLetter(kQsaSigHSV, 1), 's');
  EXPECT_EQ(QsaColorSpaceChannelLetter(kQsaSigSpectrum, 16), '1');
  EXPECT_EQ(QsaColorSpaceChannelLetter(kQsaSigSpectrum, 15), 'G');
}

TEST(ColorSpaceCodes, SignatureText) {
  // Four characters and the terminator. Trailing spaces are dropped in the text and put back when
  // it is parsed.
  char buffer[5];
  EXPECT_STREQ(QsaSignatureToString(kQsaSigCMYK, buffer), "CMYK");
  EXPECT_STREQ(QsaSignatureToString(kQsaSigLab, buffer), "Lab");
  EXPECT_EQ(QsaSignatureToString(kQsaSigLab, nullptr), nullptr);
  EXPECT_EQ(QsaStringToSignature("Lab"), kQsaSigLab);
  EXPECT_EQ(QsaStringToSignature("RGB2xyz"), kQsaSigRGB2);
  EXPECT_EQ(QsaStringToSignature(nullptr), QsaFourCC("    "));
  // The first character sits in the highest byte: R is 0x52 and the closing space 0x20.
  EXPECT_EQ(kQsaSigRGB, 0x52474220u);
  EXPECT_EQ(kQsaSigGrayInverted, 0x47524160u);
}

TEST(ColorSpaceCodes, Clipping) {
  double lab[3] = {120, -200, 50};
  QsaColorClip(kQsaSigLab, lab);
  EXPECT_EQ(lab[0], 100);
  EXPECT_EQ(lab[1], -128);
  EXPECT_EQ(lab[2], 50);

  // A bare count clips at ±3.4e38 only, so these values stay as they are.
  double count[3] = {1e39 / 1e10, -5e30, 7};
  QsaColorClip(3, count);
  EXPECT_EQ(count[0], 1e29);
  EXPECT_EQ(count[1], -5e30);

  // Hue 180 at chroma 181: a = -181 is brought to -128 by the chroma limit.
  double lch[3] = {50, 200, 540};
  // Hue is cyclic and wraps, 540 - 360 = 180, while chroma is cut.
  QsaColorClip(kQsaSigLCh, lch);
  EXPECT_EQ(lch[0], 50);
  EXPECT_NEAR(lch[1], 128, 1e-9);
  EXPECT_EQ(lch[2], 180);
  // At hue 30 the dominant a limits chroma to 128 / cos 30°.
  double lch30[3] = {-5, 180, 30};
  QsaLChClip(lch30);
  EXPECT_EQ(lch30[0], 0);
  // cos 30° is about 0.866, so chroma ends near 147.8. There a is 128 and b about 73.9, inside its
  // range.
  EXPECT_NEAR(lch30[1], 128 / std::cos(30 * 3.14159265358979323846 / 180), 1e-9);
}

TEST(ColorSpaceCodes, CodeForInkCount) {
  const struct {
    int count;
    const char* code;
  } cases[] = {{2, "2CLR"}, {9, "9CLR"}, {10, "ACLR"}, {15, "FCLR"}};
  for (const auto& c : cases) {
    EXPECT_EQ(QsaColorSpaceForInkCount(c.count), QsaStringToSignature(c.code)) << c.count;
    // The code must lead back to the same count, which ties the two functions together.
    EXPECT_EQ(QsaColorSpaceChannels(QsaColorSpaceForInkCount(c.count)), c.count);
  }
  // Counts without an ink code give 0, including a single ink.
  for (int count : {-1, 0, 1, 16}) EXPECT_EQ(QsaColorSpaceForInkCount(count), 0u) << count;
}
