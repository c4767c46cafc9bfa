/*
 * Checks the setters and getters for tags that hold plain values: XYZ, curve and vcgt. The tests
 * write through a setter on profile p and compare the bytes from StoredTag with arrays spelled out
 * by hand, which pins byte order and layout and not just a round trip. The display test takes its
 * ramp from the current field of a RecordedGammaRamps object. The last test stores valid tags
 * first, so that it can show refused sizes leave them alone.
 */
#include "colorlib/icc/tag_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_vcgt.h"
#include "colorlib/icc/tests/profile_files.h"
#include "colorlib/icc/tests/recorded_gamma_ramps.h"
#include "framework/platform/video_lut.h"

namespace {

using ValueTags = NewProfileTest;

}  // namespace

TEST_F(ValueTags, XYZTagOnTheHundredScale) {
  // Values go in as fractions of 100 in 16.16 fixed point: 96.42 becomes 0.9642 * 65536 = 63190 =
  // 0xF6D6.
  ASSERT_EQ(QsaICCSetXYZTag(p, QsaFourCC("wtpt"), 96.42, 100, 82.49), 0);
  std::vector<uint8_t> d = StoredTag(p, QsaFourCC("wtpt"));
  const uint8_t expected[] = {'X', 'Y', 'Z', ' ', 0, 0, 0, 0, 0, 0, 0xF6, 0xD6,
                              0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  ASSERT_EQ(d.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(d.data(), expected, sizeof expected), 0);
  double x, y, z;
  EXPECT_EQ(QsaICCGetXYZTag(p, QsaFourCC("wtpt"), &x, &y, &z), 0);
  // One stored step is 100 / 65536 = 0.0015, so rounding alone can shift a value by nearly 0.0008.
  EXPECT_NEAR(x, 96.42, 0.001);
  EXPECT_NEAR(z, 82.49, 0.001);
  EXPECT_EQ(QsaICCGetXYZTag(p, QsaFourCC("bkpt"), &x, &y, &z), kQsaTagMissing);
  EXPECT_EQ(QsaICCGetXYZTag(nullptr, QsaFourCC("wtpt"), &x, &y, &z), kQsaBadArgument);
}

TEST_F(ValueTags, CurveTag) {
  const uint16_t values[] = {0, 0x8000, 0xFFFF};
  ASSERT_EQ(QsaICCSetCurveTag(p, QsaFourCC("rTRC"), 3, values), 0);
  std::vector<uint8_t> d = StoredTag(p, QsaFourCC("rTRC"));
  const uint8_t expected[] = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x80, 0, 0xFF, 0xFF};
  ASSERT_EQ(d.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(d.data(), expected, sizeof expected), 0);
  // A negative count stores no entries, which leaves the 12 bytes of type, reserved word and
  // count.
  ASSERT_EQ(QsaICCSetCurveTag(p, QsaFourCC("gTRC"), -4, values), 0);
  EXPECT_EQ(QsaICCGetTagSize(p, QsaFourCC("gTRC")), 12u);
}

TEST_F(ValueTags, VcgtFromALinearRamp) {
  RecordedGammaRamps card;
  QsaVideoLut* linear = QsaNewVideoLut();  // entry i = 256 i
  std::memcpy(card.current, linear->red, sizeof card.current);
  QsaDisposeMemory(linear);
  ASSERT_EQ(QsaICCSetVcgtFromDisplay(p, 0), 0);
  std::vector<uint8_t> d = StoredTag(p, QsaFourCC("vcgt"));
  ASSERT_EQ(d.size(), 1584u);
  const uint8_t head[] = {'v', 'c', 'g', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 2};
  EXPECT_EQ(std::memcmp(d.data(), head, sizeof head), 0);
  for (int c = 0; c < 3; ++c) {
    const uint8_t* table = d.data() + 18 + 512 * c;
    EXPECT_EQ(table[0], 0x00);
    EXPECT_EQ(table[2], 0x01);  // entry 1 = 0x0100, big-endian
    EXPECT_EQ(table[510], 0xFF);
    EXPECT_EQ(table[511], 0x00);
  }
  // Head and tables take 18 + 3 * 512 = 1554 bytes; the other 30 of the 1584 must be zero.
  EXPECT_TRUE(std::all_of(d.end() - 30, d.end(), [](uint8_t b) { return b == 0; }));

  card.readFails = true;
  EXPECT_EQ(QsaICCSetVcgtFromDisplay(p, 0), -31);
  EXPECT_EQ(QsaICCSetVcgtTag(nullptr, 4, "abcd"), 0);
  EXPECT_EQ(QsaICCSetVcgtTag(p, 4, nullptr), kQsaBadArgument);
}

TEST_F(ValueTags, SizesPastThirtyTwoBitsLeaveTheOldTag) {
  // 12 + 2 * 0x7FFFFFFF and 8 + 0xFFFFFFF8 wrap to 10 and 0 in 32 bits.
  const uint16_t values[] = {0, 0x8000, 0xFFFF};
  ASSERT_EQ(QsaICCSetCurveTag(p, QsaFourCC("rTRC"), 3, values), 0);
  ASSERT_EQ(QsaICCSetVcgtTag(p, 4, "abcd"), 0);
  const std::vector<uint8_t> curve = StoredTag(p, QsaFourCC("rTRC"));
  const std::vector<uint8_t> vcgt = StoredTag(p, QsaFourCC("vcgt"));
  // Both buffers are far smaller than the sizes claimed, so the refusal has to come before any
  // copying.
  EXPECT_EQ(QsaICCSetCurveTag(p, QsaFourCC("rTRC"), 0x7FFFFFFF, values), kQsaBadArgument);
  EXPECT_EQ(QsaICCSetVcgtTag(p, 0xFFFFFFF8u, "abcd"), kQsaBadArgument);
  EXPECT_EQ(StoredTag(p, QsaFourCC("rTRC")), curve);
  EXPECT_EQ(StoredTag(p, QsaFourCC("vcgt")), vcgt);
}
