/*
 * Checks how lookup table tags are sized, filled, read and changed. The tests store a table under
 * one signature, then read it back through the curve, table and info calls, which find their place
 * from the counts in the tag itself. A curve call handles one index across all channels at once,
 * although each channel's table is stored as a separate run. Expected values are worked out by
 * hand from the 16-bit encodings, where Lab lightness is scaled differently from the other
 * channels.
 */
#include "colorlib/icc/tag_lut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "colorlib/icc/tests/profile_files.h"

namespace {

using LutTags = NewProfileTest;

// The tests share this signature, so a second Set call within a test replaces the table made by
// the first.
constexpr uint32_t kLut = QsaFourCC("A2B0");

}  // namespace

TEST(LutSizes, TableEntriesFollowTheResolution) {
  struct Case { uint32_t space, resolution, entries; } cases[] = {
      {QsaFourCC("RGB "), 256, 256}, {QsaFourCC("Lab "), 256, 257}, {QsaFourCC("Lab "), 1024, 1028},
      {QsaFourCC("Lab "), 10, 257},  {QsaFourCC("RGB "), 0, 3},     {QsaFourCC("CMYK"), 1000, 1021},
      {QsaFourCC("RGB "), 40000, 2}};
  for (const Case& c : cases) EXPECT_EQ(QsaICCLutTableEntries(c.space, c.resolution), c.entries);
  // Two bytes for each of 3 output values at every grid node, with one factor of 9 per CMYK input:
  // 39366 bytes.
  EXPECT_EQ(QsaICCLutTableSize(QsaFourCC("CMYK"), QsaFourCC("Lab "), 9), 2u * 3u * 9u * 9u * 9u * 9u);
}

TEST_F(LutTags, Lut16TablesWithoutCurves) {
  // Three output values at each of the 2 * 2 * 2 nodes.
  std::vector<uint16_t> clut(3 * 2 * 2 * 2, 0x1234);
  ASSERT_EQ(QsaICCSetLut16Tag(p, kLut, QsaFourCC("Lab "), nullptr, QsaFourCC("RGB "), nullptr, nullptr, 2, 256,
                              clut.data()),
            0);
  // Both sides get the 257 entries that Lab input asks for, although RGB alone would get 256. The
  // sum is 52 + 3084 + 48 = 3184 bytes.
  EXPECT_EQ(QsaICCGetTagSize(p, kLut), 52u + 2u * (3 * 257 + 3 * 257) + 2u * 24u);
  QsaICCLutInfo info;
  ASSERT_EQ(QsaICCGetLutInfo(p, kLut, &info), 0);
  EXPECT_EQ(info.inputChannels, 3u);
  EXPECT_EQ(info.outputEntries, 257u);
  // A null matrix is stored as the identity, with 1.0 written as 0x10000 in 16.16 fixed point.
  EXPECT_EQ(info.matrix[0], 0x10000);
  EXPECT_EQ(info.matrix[1], 0);
  // In this 16-bit Lab encoding L* 100 is 65280, not 65535, so lightness is stretched by 257/256
  // to fill the range. Entry 128 is 65535 * 128 / 256 = 32767.5, times 257/256 = 32895.498, stored
  // as 32895. Entry 256 would pass 65535 and is capped.
  struct Entry { uint32_t index; uint16_t lightness; } lightness[] = {
      {0, 0}, {1, 257}, {128, 32895}, {255, 65534}, {256, 65535}};
  for (const Entry& e : lightness) {
    uint16_t v[3];
    ASSERT_EQ(QsaICCGetLutInputCurve(p, kLut, e.index, v), 0);
    EXPECT_EQ(v[0], e.lightness) << e.index;
  }
  uint16_t v[3];
  ASSERT_EQ(QsaICCGetLutOutputCurve(p, kLut, 0, v), 0);
  EXPECT_EQ(v[2], 0);
  ASSERT_EQ(QsaICCGetLutOutputCurve(p, kLut, 256, v), 0);
  EXPECT_EQ(v[2], 65535);
  EXPECT_EQ(QsaICCGetLutInputCurve(p, kLut, 257, v), kQsaBadArgument);

  ASSERT_EQ(QsaICCSetLut16Tag(p, kLut, QsaFourCC("RGB "), nullptr, QsaFourCC("Lab "), nullptr, nullptr, 2, 256,
                              clut.data()),
            0);
  ASSERT_EQ(QsaICCGetLutInputCurve(p, kLut, 0, v), 0);
  EXPECT_EQ(v[1], 0);
  ASSERT_EQ(QsaICCGetLutInputCurve(p, kLut, 255, v), 0);
  EXPECT_EQ(v[1], 65535);
}

// Entry index of the input (or output) table of every channel.
std::vector<uint16_t> TableEntry(QsaProfileRec* p, bool input, uint32_t index) {
  std::vector<uint16_t> v(3);
  const QsaStatus status = input ? QsaICCGetLutInputCurve(p, kLut, index, v.data())
                                 : QsaICCGetLutOutputCurve(p, kLut, index, v.data());
  // An ASSERT cannot be used in a function that returns a value, so after a failure the caller
  // still compares whatever v holds.
  EXPECT_EQ(status, 0);
  return v;
}

TEST_F(LutTags, Lut16TablesShapedByChannelCurves) {
  // Gamma 2 on every RGB channel: the input tables hold t^2, the output
  // tables the inverse, sqrt(t).
  QsaChannelCurveRec gamma = {};
  const double two[3] = {2, 2, 2};
  QsaChannelCurveSet(&gamma, kQsaCurveGamma, 3, two);
  // The low ends stay 0 from the initializer. Without these high ends the curve's range would be
  // empty instead of 0 to 1.
  for (int c = 0; c < 3; ++c) gamma.params.inHigh[c] = gamma.params.outHigh[c] = 1;
  std::vector<uint16_t> clut(3 * 2 * 2 * 2);
  ASSERT_EQ(QsaICCSetLut16Tag(p, kLut, QsaFourCC("RGB "), &gamma, QsaFourCC("RGB "), &gamma, nullptr, 2, 256,
                              clut.data()),
            0);
  EXPECT_EQ(TableEntry(p, true, 0), std::vector<uint16_t>(3, 0));
  EXPECT_EQ(TableEntry(p, true, 128), std::vector<uint16_t>(3, 16513));  // 65535 (128/255)^2
  EXPECT_EQ(TableEntry(p, true, 255), std::vector<uint16_t>(3, 65535));
  EXPECT_EQ(TableEntry(p, false, 128), std::vector<uint16_t>(3, 46431));  // 65535 sqrt(128/255)
  EXPECT_EQ(TableEntry(p, false, 255), std::vector<uint16_t>(3, 65535));

  // Curves only on one side leave the other side's tables plain.
  ASSERT_EQ(QsaICCSetLut16Tag(p, kLut, QsaFourCC("RGB "), nullptr, QsaFourCC("RGB "), &gamma, nullptr, 2, 256,
                              clut.data()),
            0);
  // A plain RGB table is a straight line over 256 entries: 128 * 257 = 32896.
  EXPECT_EQ(TableEntry(p, true, 128), std::vector<uint16_t>(3, 32896));
  EXPECT_EQ(TableEntry(p, false, 128), std::vector<uint16_t>(3, 46431));

  // The logarithmic chroma curve keeps L* and bends a* and b*, over the
  // encoding's range (-128 .. 127.996 at entries 0 .. 256).
  QsaChannelCurveRec chroma = {};
  QsaChannelCurveSet(&chroma, kQsaCurveLogChroma, 3, nullptr);
  ASSERT_EQ(QsaICCSetLut16Tag(p, kLut, QsaFourCC("Lab "), &chroma, QsaFourCC("RGB "), nullptr, nullptr, 2, 256,
                              clut.data()),
            0);
  EXPECT_EQ(TableEntry(p, true, 0), std::vector<uint16_t>(3, 0));
  // Entry 64 stands for a* = -64, where a straight line would give about 16384. The curve moves it
  // to 11109, farther from neutral, while lightness keeps its uncurved 16448.
  EXPECT_EQ(TableEntry(p, true, 64), (std::vector<uint16_t>{16448, 11109, 11109}));
  EXPECT_EQ(TableEntry(p, true, 256), (std::vector<uint16_t>{65535, 65534, 65534}));

  // A curve of unknown kind shapes nothing and is no failure.
  QsaChannelCurveRec unknown = {};
  unknown.kind = 12;
  unknown.channelCount = 3;
  ASSERT_EQ(QsaICCSetLut16Tag(p, kLut, QsaFourCC("RGB "), &unknown, QsaFourCC("Lab "), &unknown, nullptr, 2,
                              256, clut.data()),
            0);
  EXPECT_EQ(TableEntry(p, true, 128), std::vector<uint16_t>(3, 32896));
  EXPECT_EQ(TableEntry(p, false, 0), (std::vector<uint16_t>{0, 0, 0}));
  // The output side undoes the lightness stretch: 65535 * 256 / 257 = 65280, the code for L* 100.
  // The other two channels use the full range.
  EXPECT_EQ(TableEntry(p, false, 255), (std::vector<uint16_t>{65280, 65535, 65535}));
}

TEST_F(LutTags, EntriesAreReadAndWrittenInPlace) {
  // Each channel's table is one run: the inputs are {1, 2} and {3, 4}, the outputs {5, 6}, {7, 8}
  // and {9, 10}. Entry 1 of the inputs therefore gathers 2 and 4, and entry 0 of the outputs
  // gathers 5, 7 and 9.
  const uint16_t inputs[2 * 2] = {1, 2, 3, 4}, outputs[3 * 2] = {5, 6, 7, 8, 9, 10};
  std::vector<uint16_t> clut(3 * 3 * 3);
  for (size_t i = 0; i < clut.size(); ++i) clut[i] = uint16_t(100 + i);
  const int32_t matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(QsaICCSetLut16TagData(p, kLut, QsaFourCC("2CLR"), 2, inputs, QsaFourCC("RGB "), 2, outputs,
                                  matrix, 3, clut.data()),
            0);
  QsaICCLutInfo info;
  ASSERT_EQ(QsaICCGetLutInfo(p, kLut, &info), 0);
  EXPECT_EQ(info.grid, 3u);
  EXPECT_EQ(info.matrix[8], 9);
  uint16_t v[3];
  ASSERT_EQ(QsaICCGetLutInputCurve(p, kLut, 1, v), 0);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 4);
  ASSERT_EQ(QsaICCGetLutOutputCurve(p, kLut, 0, v), 0);
  EXPECT_EQ(v[2], 9);
  const uint16_t changed[3] = {70, 80, 90};
  ASSERT_EQ(QsaICCSetLutOutputCurve(p, kLut, 1, changed), 0);
  ASSERT_EQ(QsaICCGetLutOutputCurve(p, kLut, 1, v), 0);
  EXPECT_EQ(v[1], 80);
  std::vector<uint16_t> table(100);
  uint32_t count = 0;
  ASSERT_EQ(QsaICCGetLutTable(p, kLut, table.data(), 100, &count), 0);
  EXPECT_EQ(count, 27u);
  EXPECT_EQ(table[26], 126);
  // A buffer that is too small is no failure: it receives the first 5 values, and count tells how
  // many were delivered rather than how many exist.
  ASSERT_EQ(QsaICCGetLutTable(p, kLut, table.data(), 5, &count), 0);
  EXPECT_EQ(count, 5u);
}

TEST_F(LutTags, EightBitTablesScaleBy257) {
  // 'mft1': one input, one output channel, grid 2.
  const uint32_t size = 48 + 256 + 2 + 256;
  // 48 bytes of header and matrix, 256 input bytes, 2 grid values and 256 output bytes make 562.
  // Bytes 8 to 10 then take the input count, output count and grid size.
  ASSERT_EQ(QsaICCNewTag(p, kLut, QsaFourCC("mft1"), size), 0);
  const uint8_t counts[3] = {1, 1, 2};
  ASSERT_EQ(QsaICCWriteTagBytes(p, kLut, 8, 3, counts), 0);
  const uint8_t entry = 0x80;
  ASSERT_EQ(QsaICCWriteTagBytes(p, kLut, 48 + 10, 1, &entry), 0);
  uint16_t v = 0;
  ASSERT_EQ(QsaICCGetLutInputCurve(p, kLut, 10, &v), 0);
  // The factor 257 repeats the byte, 0x80 becoming 0x8080, so that 0xFF reaches exactly 65535.
  EXPECT_EQ(v, 0x80 * 257);
  const uint16_t value = 0xABCD;
  ASSERT_EQ(QsaICCSetLutOutputCurve(p, kLut, 255, &value), 0);
  uint8_t last = 0;
  const uint32_t one = 1;
  ASSERT_EQ(QsaICCReadTagBytes(p, kLut, size - 1, &one, &last), 0);
  // One byte is stored per entry, so the low part of 0xABCD is lost. Output entry 255 is the tag's
  // last byte.
  EXPECT_EQ(last, 0xAB);
  QsaICCLutInfo info;
  ASSERT_EQ(QsaICCGetLutInfo(p, kLut, &info), 0);
  EXPECT_EQ(info.inputEntries, 256u);
}

TEST_F(LutTags, OtherTagsAreNotLuts) {
  // The signature is that of a lookup table, but the type inside the tag decides.
  ASSERT_EQ(QsaICCNewTag(p, kLut, QsaFourCC("curv"), 12), 0);
  QsaICCLutInfo info;
  EXPECT_EQ(QsaICCGetLutInfo(p, kLut, &info), kQsaNotImplemented);
  uint16_t v[4];
  EXPECT_EQ(QsaICCGetLutInputCurve(p, kLut, 0, v), kQsaNotImplemented);
  EXPECT_EQ(QsaICCGetLutInfo(nullptr, kLut, &info), kQsaBadArgument);
  // A table that claims more than the tag holds is never read past its end.
  ASSERT_EQ(QsaICCNewTag(p, kLut, QsaFourCC("mft2"), 60), 0);
  const uint8_t counts[3] = {3, 3, 17};
  ASSERT_EQ(QsaICCWriteTagBytes(p, kLut, 8, 3, counts), 0);
  const uint16_t entries[2] = {4, 4};
  ASSERT_EQ(QsaICCWriteTagBytes(p, kLut, 48, 4, entries), 0);
  // Channel 0 would fit, its entry 3 lying at 52 + 6 = 58 and ending at 60. Channel 1 has it at
  // 66, past the end, and that refuses the whole call.
  EXPECT_EQ(QsaICCGetLutInputCurve(p, kLut, 3, v), kQsaRangeOutsideTag);
  std::vector<uint16_t> table(10);
  uint32_t count = 7;
  EXPECT_EQ(QsaICCGetLutTable(p, kLut, table.data(), 10, &count), kQsaRangeOutsideTag);
  // count was 7 before, so a failing call clears it.
  EXPECT_EQ(count, 0u);
}
