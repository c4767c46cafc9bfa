/*
 * Checks how colour values are packed into 8-bit and 16-bit pixels and read back, and how whole
 * runs of pixels are inverted or changed from one encoding to another. The encodings differ in
 * offset, in full-scale value and in whether they round or truncate, so the same colour gives
 * different numbers in each. The run functions take a pixel count and a number of extra channels
 * per pixel, and several tests use one buffer as both source and destination.
 */
#include "colorlib/spaces/pixel_encodings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(PixelEncodings, Bytes) {
  uint8_t bytes[4];
  const double cmyk[4] = {100, 50, 0, 120};
  // 50 % is 127.5 and drops to 127, while 120 % is held at 255. CMYK and RGB truncate here.
  QsaColorToBytes(kQsaSigCMYK, cmyk, bytes);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 127);  // truncated
  EXPECT_EQ(bytes[3], 255);  // held
  const double rgb[3] = {254.9, -3, 300};
  QsaColorToBytes(kQsaSigRGB, rgb, bytes);
  EXPECT_EQ(bytes[0], 254);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 255);

  const double lab[3] = {100, 0, 0};
  QsaColorToBytes(kQsaSigLab, lab, bytes);
  EXPECT_EQ(bytes[0], 255);
  // a and b are stored with an offset of 128, so the neutral 0 becomes 128.
  EXPECT_EQ(bytes[1], 128);
  EXPECT_EQ(bytes[2], 128);
  double back[3];
  QsaColorFromBytes(kQsaSigLab, bytes, back);
  EXPECT_NEAR(back[0], 100, 1e-9);
  // Half a unit of slack, because a byte resolves a and b only in steps of about one.
  EXPECT_NEAR(back[1], 0, 0.5);
  EXPECT_NEAR(back[2], 0, 0.5);

  const uint8_t full[4] = {255, 255, 255, 255};
  double values[4];
  QsaColorFromBytes(kQsaSigCMYK, full, values);
  EXPECT_NEAR(values[3], 100, 1e-12);
  QsaColorFromBytes(kQsaSigRGB, full, values);
  EXPECT_NEAR(values[2], 255, 1e-12);
  const double hsv[3] = {180, 50, 100};
  QsaColorToBytes(kQsaSigHSV, hsv, bytes);  // over the channel ranges
  // 180 of 360 is 127.5 and gives 128: this path rounds, unlike CMYK above, where 127.5 gave 127.
  EXPECT_EQ(bytes[0], 128);
  EXPECT_EQ(bytes[1], 128);
  EXPECT_EQ(bytes[2], 255);
}

// Because some spaces truncate when encoding, a decoded value a hair below its byte would come
// back one lower. Running through the 256 byte values catches that. The arrays hold four values,
// so a space added to the list may have four channels at most.
TEST(PixelEncodings, EveryByteSurvivesDecodeAndEncode) {
  for (icColorSpaceSignature space : {kQsaSigRGB, kQsaSigRGBL, kQsaSigCMYK, kQsaSigGray, kQsaSigLab, kQsaSigHSV}) {
    for (int b = 0; b < 256; ++b) {
      const uint8_t bytes[4] = {uint8_t(b), uint8_t(b), uint8_t(b), uint8_t(b)};
      double values[4] = {};
      uint8_t back[4] = {};
      QsaColorFromBytes(space, bytes, values);
      QsaColorToBytes(space, values, back);
      for (int i = 0; i < QsaColorSpaceChannels(space); ++i)
        ASSERT_EQ(back[i], b) << "space " << std::hex << space << std::dec << " channel " << i;
    }
  }
}

TEST(PixelEncodings, Words) {
  uint16_t words[4];
  const double lab[3] = {100, 0, 0};
  QsaColorToICCWords(kQsaSigLab, lab, words);
  // In this encoding lightness 100 is 0xFF00 and not 0xFFFF, and neutral a and b are 0x8000.
  EXPECT_EQ(words[0], 65280);
  EXPECT_EQ(words[1], 32768);
  EXPECT_EQ(words[2], 32768);
  double back[3];
  QsaColorFromICCWords(kQsaSigLab, words, back);
  EXPECT_NEAR(back[0], 100, 1e-9);
  EXPECT_NEAR(back[1], 0, 0.002);

  QsaColorToWords(kQsaSigLab, lab, words);
  EXPECT_EQ(words[0], 65535);
  // Here the byte value 128 is spread over 16 bits: 128 · 257 = 32896. Mixing this encoding with
  // the previous one would shift a and b.
  EXPECT_EQ(words[1], 32896);
  EXPECT_EQ(words[2], 32896);
  QsaColorChannelsToWords(kQsaSigLab, lab, words);
  // (0 + 128) / 256 · 65535 = 32767.5, rounded up.
  EXPECT_EQ(words[1], 32768);  // a and b over -128..128

  const double rgb[3] = {255, 0, 128};
  QsaColorToPixelWords(kQsaSigRGB, rgb, words);
  EXPECT_EQ(words[0], 65535);
  EXPECT_EQ(words[2], 32896);
  const double cmyk[4] = {100, 0, 50, 0};
  QsaColorToPixelWords(kQsaSigCMYK, cmyk, words);
  EXPECT_EQ(words[0], 65535);
  // Again 32767.5, but this function truncates. RGB 128 above gave 128 · 257 = 32896 exactly.
  EXPECT_EQ(words[2], 32767);
  double values[4];
  QsaColorFromPixelWords(kQsaSigCMYK, words, values);
  EXPECT_NEAR(values[0], 100, 1e-12);
}

TEST(PixelEncodings, WordsToChannelsInvertsChannelsToWords) {
  const double colours[][4] = {{10, -20, 30, 99}, {0, 128, -128, -128}, {100, 0, 0, 100}};
  for (icColorSpaceSignature space : {kQsaSigLab, kQsaSigLabK, kQsaSigCMYK, kQsaSigXYZ}) {
    for (const auto& colour : colours) {
      double clipped[4] = {colour[0], colour[1], colour[2], colour[3]};
      // Clipping comes first, as a value outside the range cannot return: the -20 is valid for a
      // in Lab but becomes 0 in CMYK.
      QsaColorClip(space, clipped);
      uint16_t words[4];
      double back[4];
      QsaColorChannelsToWords(space, clipped, words);
      EXPECT_EQ(QsaColorChannelsFromWords(space, words, back), kQsaOk);
      for (int i = 0; i < QsaColorSpaceChannels(space); ++i) {
        // Rounding to the nearest word costs at most half a step. For a in Lab a step is 256 /
        // 65535, about 0.0039.
        double step = (QsaColorSpaceChannelMax(space, i) - QsaColorSpaceChannelMin(space, i)) / 65535;
        EXPECT_NEAR(back[i], clipped[i], step / 2 + 1e-12);
      }
    }
  }
}

// Words to channel values: each channel linear over its own range, the
// same rule for Lab as for every space, the values not clamped, nothing
// written beyond the channels.
TEST(PixelEncodings, ChannelsFromWordsSpanEachChannelsRange) {
  struct Case {
    icColorSpaceSignature space;
    int channels;
    double lo[2], hi[2];  // channels 0 and 1
  };
  const Case cases[] = {
      {kQsaSigRGB, 3, {0, 0}, {255, 255}},
      {kQsaSigLab, 3, {0, -128}, {100, 128}},
      {kQsaSigCMYK, 4, {0, 0}, {100, 100}},
      {QsaFourCC("2CLR"), 2, {0, 0}, {100, 100}},
      {kQsaSigFColor, 15, {0, 0}, {100, 100}},
      {kQsaSigMultiChannel8, 8, {0, 0}, {100, 100}},
      {kQsaSigXYZ, 3, {0, 0}, {199.997, 199.997}},
      {kQsaSigSpectrum, 36, {0, 0}, {200, 200}},
      {QsaFourCC("none"), 3, {0, 0}, {100, 100}},
      {1, 1, {-3.4e38, -3.4e38}, {3.4e38, 3.4e38}},  // bare channel counts: the library's widest range
      {8, 8, {-3.4e38, -3.4e38}, {3.4e38, 3.4e38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.space);
    for (uint16_t word : {uint16_t(0), uint16_t(65535)}) {
      // Forty entries leave room after the longest case, 36 channels, so that the -7 behind the
      // last channel can be inspected.
      std::vector<uint16_t> words(40, word);
      std::vector<double> values(40, -7);
      EXPECT_EQ(QsaColorChannelsFromWords(c.space, words.data(), values.data()), kQsaOk);
      for (int i = 0; i < std::min(c.channels, 2); ++i) EXPECT_DOUBLE_EQ(values[i], word ? c.hi[i] : c.lo[i]);
      // The last channel is expected to share the range of channel 1; a single channel has only
      // entry 0.
      EXPECT_DOUBLE_EQ(values[c.channels - 1], word ? c.hi[c.channels > 1] : c.lo[c.channels > 1]);
      EXPECT_EQ(values[c.channels], -7);  // beyond the channels: untouched
    }
  }
  // The middle word is not the centre of the range.
  const uint16_t middle[3] = {32768, 32768, 32768};
  // 32768 / 65535 lies just above one half, so RGB gives 127.50195 and a gives 128.00195 - 128 =
  // 0.00195. Word 32768 is therefore not an exact neutral in this encoding.
  double rgb[3], lab[3];
  QsaColorChannelsFromWords(kQsaSigRGB, middle, rgb);
  QsaColorChannelsFromWords(kQsaSigLab, middle, lab);
  EXPECT_NEAR(rgb[1], 127.50195, 1e-5);
  EXPECT_NEAR(lab[1], 0.00195, 1e-5);
  EXPECT_GT(lab[1], 0);
}

TEST(PixelEncodings, Invert8) {
  // CMYK with one extra channel: the destination's extra bytes stay.
  const uint8_t src[10] = {0, 10, 20, 255, 77, 1, 2, 3, 4, 88};
  uint8_t dst[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  QsaPixelsInvert8(kQsaSigCMYK, 2, src, dst, 1);
  const uint8_t expected[10] = {255, 245, 235, 0, 9, 254, 253, 252, 251, 9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
  uint8_t rgb[4] = {1, 2, 3, 4}, out[4] = {};
  // RGB is copied, not inverted, and here the extra byte comes along, whereas the CMYK call leaves
  // it alone.
  QsaPixelsInvert8(kQsaSigRGB, 1, rgb, out, 1);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(out[0], 1);
}

TEST(PixelEncodings, ConvertEncoding8) {
  // Inverted grey twice is unchanged.
  uint8_t grey[6] = {0, 100, 30, 200, 255, 7};
  // The conversion below overwrites grey, so the starting bytes are kept for the comparison.
  const std::vector<uint8_t> original(grey, grey + 6);
  QsaPixelsConvertEncoding8(kQsaSigGrayInverted, 3, grey, grey, 1);
  EXPECT_EQ(grey[0], 255);
  EXPECT_EQ(grey[1], 100);  // extra copied
  QsaPixelsConvertEncoding8(kQsaSigGrayInverted, 3, grey, grey, 1);
  EXPECT_EQ(std::vector<uint8_t>(grey, grey + 6), original);

  uint8_t lab[3] = {50, 0xFF, 0x00};  // a = -1, b = 0 as signed bytes
  // Signed to offset form adds 128 modulo 256: 255 + 128 = 383, which wraps to 127. Lightness is
  // not touched.
  QsaPixelsConvertEncoding8(kQsaSigLabSigned, 1, lab, lab, 0);
  EXPECT_EQ(lab[0], 50);
  EXPECT_EQ(lab[1], 127);
  EXPECT_EQ(lab[2], 128);

  uint8_t copy[3] = {};
  const uint8_t rgb[3] = {1, 2, 3};
  QsaPixelsConvertEncoding8(kQsaSigRGB, 1, rgb, copy, 0);
  EXPECT_EQ(copy[2], 3);
}

TEST(PixelEncodings, ConvertEncodingMulti8) {
  uint8_t inks[7] = {1, 2, 3, 4, 5, 250, 99};  // 6 inks and one extra
  QsaPixelsConvertEncodingMulti8(QsaFourCC("6CLR"), 1, inks, inks, 1);
  // The fifth and sixth inks change places. With one buffer for both sides, one of them must be
  // held back before it is overwritten.
  const uint8_t expected[7] = {1, 2, 3, 4, 250, 5, 99};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(inks[i], expected[i]) << i;
  uint8_t lab[3] = {9, 0, 200};
  QsaPixelsConvertEncodingMulti8(kQsaSigLabSigned, 1, lab, lab, 0);
  EXPECT_EQ(lab[1], 128);
  // 200 + 128 = 328 wraps to 72.
  EXPECT_EQ(lab[2], 72);
}

TEST(PixelEncodings, ConvertEncoding16) {
  uint16_t lab[6] = {65535, 0xFFFF, 0, 0, 0x8000, 0x7FFF};
  QsaPixelsConvertEncoding16(kQsaSigLabSigned, 2, lab, lab, 0);
  // Lightness is rescaled from full scale 65535 to 65280, while a and b only have their top bit
  // flipped: 0xFFFF becomes 0x7FFF and 0x8000 becomes 0.
  EXPECT_EQ(lab[0], 65280);
  EXPECT_EQ(lab[1], 0x7FFF);
  EXPECT_EQ(lab[2], 0x8000);
  EXPECT_EQ(lab[3], 0);
  EXPECT_EQ(lab[4], 0);
  EXPECT_EQ(lab[5], 0xFFFF);
  uint16_t grey[2] = {1, 5};
  QsaPixelsConvertEncoding16(kQsaSigGrayInverted, 1, grey, grey, 1);
  // 65535 - 1; the extra word 5 after it is not inverted.
  EXPECT_EQ(grey[0], 65534);
  EXPECT_EQ(grey[1], 5);
}
