// The 'vcgt' table reader: values of both entry sizes, the forms and
// counts it refuses, and tags too short for the tables they announce.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "colorlib/icc/tag_vcgt.h"
#include "colorlib/icc/tests/be_bytes.h"
#include "framework/platform/video_lut.h"

namespace {

// A table-form tag whose entry j of channel c is value(c, j).
template <typename Value>
BeBytes VcgtTable(uint32_t form, uint16_t channels, uint16_t entries, uint16_t entrySize, Value value) {
  BeBytes tag;
  tag.head("vcgt").u32(form).u16(channels).u16(entries).u16(entrySize);
  // Channels are written whole, one after the other, so with 256 two-byte entries channel c starts
  // at byte 18 + 512 * c.
  for (int c = 0; c < channels; ++c)
    for (int j = 0; j < entries; ++j) entrySize == 2 ? tag.u16(uint16_t(value(c, j))) : tag.u8(uint8_t(value(c, j)));
  return tag;
}

// Channels cannot be mistaken for each other: j * 61 reaches 15555 at j = 255, below the 20000
// between channels, and the largest value, 55555, still fits 16 bits.
uint16_t Distinct(int c, int j) { return uint16_t(c * 20000 + j * 61); }

// Owns one table and frees it in the destructor, also when a failed ASSERT leaves the test early.
struct Lut {
  QsaVideoLut* table = QsaNewVideoLut();
  ~Lut() { QsaDisposeMemory(table); }
};

}  // namespace

TEST(VcgtTable, SixteenBitEntriesChannelByChannel) {
  const BeBytes tag = VcgtTable(0, 3, 256, 2, Distinct);
  Lut lut;
  ASSERT_EQ(QsaParseVcgtTable(tag.bytes.data(), tag.size(), lut.table), kQsaOk);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 256; ++j) ASSERT_EQ(QsaGetVideoLutEntry(lut.table, c, j), Distinct(c, j)) << c << " " << j;
}

TEST(VcgtTable, ByteEntriesAreShiftedIntoTheHighByte) {
  const BeBytes tag = VcgtTable(0, 3, 256, 1, [](int, int j) { return j; });
  Lut lut;
  ASSERT_EQ(QsaParseVcgtTable(tag.bytes.data(), tag.size(), lut.table), kQsaOk);
  for (int c = 0; c < 3; ++c) {
    // A byte b becomes b * 256, so 255 gives 65280 and not 65535.
    EXPECT_EQ(QsaGetVideoLutEntry(lut.table, c, 1), 256);
    EXPECT_EQ(QsaGetVideoLutEntry(lut.table, c, 255), 65280);
  }
}

TEST(VcgtTable, RefusedTagsLeaveTheTableAsItWas) {
  const auto table = [](uint32_t form, uint16_t channels, uint16_t entries, uint16_t entrySize) {
    return VcgtTable(form, channels, entries, entrySize, Distinct).bytes;
  };
  // A full tag has 18 + 3 * 256 * 2 = 1554 bytes; this one keeps 1553.
  std::vector<uint8_t> oneByteShort = table(0, 3, 256, 2);
  oneByteShort.pop_back();
  // A tag that announces a full table and carries only its head.
  std::vector<uint8_t> headOnly = table(0, 3, 256, 2);
  headOnly.resize(18);
  // The entry size 4 case carries all of its 3 * 256 * 4 = 3072 bytes, so its length cannot be the
  // reason for refusal. With entry size 0 the tables need no bytes at all, so a length check alone
  // would let it through.
  const struct {
    const char* what;
    std::vector<uint8_t> tag;
    QsaStatus status;
  } cases[] = {
      {"formula form", BeBytes().head("vcgt").u32(1).u32(0x00023333).u32(0).u32(0x00010000).bytes, kQsaNotImplemented},
      {"1024 entries", table(0, 3, 1024, 2), kQsaNotImplemented},
      {"one channel", table(0, 1, 256, 2), kQsaNotImplemented},
      {"entry size 4", BeBytes().head("vcgt").u32(0).u16(3).u16(256).u16(4).zeros(3072).bytes, kQsaNotImplemented},
      {"entry size 0", BeBytes().head("vcgt").u32(0).u16(3).u16(256).u16(0).bytes, kQsaNotImplemented},
      {"shorter than the head", std::vector<uint8_t>(headOnly.begin(), headOnly.end() - 1), kQsaRangeOutsideTag},
      {"head only", headOnly, kQsaRangeOutsideTag},
      {"last entry cut", oneByteShort, kQsaRangeOutsideTag},
  };
  for (const auto& c : cases) {
    // Both start as new tables; identity stays untouched as the reference.
    Lut lut, identity;
    // Exactly the tag's bytes on the heap: reading past them is caught.
    std::vector<uint8_t> exact(c.tag);
    EXPECT_EQ(QsaParseVcgtTable(exact.data(), uint32_t(exact.size()), lut.table), c.status) << c.what;
    // Comparing the whole struct also catches a parser that stores entries before it notices that
    // the last one is cut.
    EXPECT_EQ(std::memcmp(lut.table, identity.table, sizeof *lut.table), 0) << c.what;
  }
  Lut lut;
  EXPECT_EQ(QsaParseVcgtTable(nullptr, 18, lut.table), kQsaBadArgument);
  EXPECT_EQ(QsaParseVcgtTable(oneByteShort.data(), 18, nullptr), kQsaBadArgument);
}
