/*
 * Checks the conversion of tag data between the stored big-endian form and host order, done in
 * place. Small builders make one valid tag per type, and KnownTags collects them for the tests.
 * Valid tags must survive the trip in both directions, while copies with one damaged field must be
 * refused unchanged. Passing false converts to host order and true converts back, so a buffer's
 * current order has to be known before each call. Further tests cover sizes that decide how much
 * is converted.
 */
#include "colorlib/icc/tag_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/profile.h"
#include "colorlib/icc/tests/be_bytes.h"

namespace {

// The offsets used here can be odd, such as 19, so values are read through the load helpers
// instead of a cast pointer.
uint32_t HostU32(const std::vector<uint8_t>& b, size_t offset) { return QsaLoadHost32(b.data() + offset); }
uint16_t HostU16(const std::vector<uint8_t>& b, size_t offset) { return QsaLoadHost16(b.data() + offset); }

// The ASCII count includes the terminator, so the fields behind the text shift with its length and
// are often unaligned. 0x1234 has two different bytes, which makes a missed swap of the ScriptCode
// code visible.
BeBytes Desc(const std::string& ascii, uint32_t unicodeCount) {
  BeBytes b;
  b.head("desc").u32(uint32_t(ascii.size() + 1)).text(ascii).u8(0).u32(0x656E0000).u32(unicodeCount);
  for (uint32_t i = 0; i < unicodeCount; ++i) b.u16(uint16_t('a' + i));
  return b.u16(0x1234).u8(0).zeros(67);
}

// The values 1, 1001, 2001 and so on change when their bytes are swapped, so an unconverted one is
// noticed.
BeBytes Curv(uint32_t count) {
  BeBytes b;
  b.head("curv").u32(count);
  for (uint32_t i = 0; i < count; ++i) b.u16(uint16_t(i * 1000 + 1));
  return b;
}

BeBytes Mluc(const std::string& text) {
  BeBytes b;
  // The length field counts bytes, two per character, and the text starts at 28, after the 16-byte
  // header and one 12-byte record.
  b.head("mluc").u32(1).u32(12).u16(0x656E).u16(0x5553).u32(uint32_t(2 * text.size())).u32(28);
  for (char c : text) b.u16(uint16_t(uint8_t(c)));
  return b;
}

// One valid tag of every type the conversion knows.
std::map<std::string, BeBytes> KnownTags() {
  std::map<std::string, BeBytes> t;
  t["XYZ "] = BeBytes().head("XYZ ").fill(24);
  t["sf32"] = BeBytes().head("sf32").fill(36);
  t["curv"] = Curv(5);
  // Function type 3 takes five parameters of 4 bytes each.
  t["para"] = BeBytes().head("para").u16(3).u16(0).fill(20);
  t["text"] = BeBytes().head("text").text("hello").u8(0);
  t["sig "] = BeBytes().head("sig ").sig("prmg");
  t["data"] = BeBytes().head("data").u32(1).fill(7);
  t["dtim"] = BeBytes().head("dtim").fill(12);
  t["desc"] = Desc("Monitor", 3);
  t["mluc"] = Mluc("abc");
  t["chrm"] = BeBytes().head("chrm").u16(3).u16(1).fill(24);
  t["clro"] = BeBytes().head("clro").u32(3).u8(0).u8(1).u8(2);
  // Two colorants of 38 bytes: a 32-byte name and three 16-bit coordinates.
  t["clrt"] = BeBytes().head("clrt").u32(2).fill(76);
  t["meas"] = BeBytes().head("meas").fill(28);
  t["view"] = BeBytes().head("view").fill(28);
  t["scrn"] = BeBytes().head("scrn").u32(1).u32(2).fill(24);
  t["bfd "] = BeBytes().head("bfd ").u32(2).fill(4).u32(3).fill(6).text("ucr");
  t["ncol"] = BeBytes().head("ncol").u32(0).u32(0);
  // The 64 zeros are the name prefix and suffix. Each of the two colours has 38 fixed bytes and 2
  // for each of its 3 device values, 44 together.
  t["ncl2"] = BeBytes().head("ncl2").u32(0).u32(2).u32(3).zeros(64).fill(2 * (38 + 6));
  BeBytes pseq;
  pseq.head("pseq").u32(2);
  for (int i = 0; i < 2; ++i) {
    pseq.fill(20);
    // The embedded texts have no length field: the next one is found by measuring the one before.
    // The second element ends with 'mluc' so that both text types are walked.
    pseq.append(Desc("maker", 2)).append(i ? Mluc("model") : Desc("model", 0));
  }
  t["pseq"] = pseq;
  t["mft1"] = BeBytes().head("mft1").u8(1).u8(1).u8(2).u8(0).fill(36).fill(256 + 2 + 256);
  // One input, two outputs and grid 2, with 2 input and 3 output entries per channel: 2 + 4 + 6 =
  // 12 values of 16 bits.
  t["mft2"] = BeBytes().head("mft2").u8(1).u8(2).u8(2).u8(0).fill(36).u16(2).u16(3)
                  .fill(2 * (1 * 2 + 2 * 2 + 2 * 3));
  // A-to-B with one input, one output: B curve, matrix, M curve, 16-bit CLUT, A curve.
  BeBytes mab;
  // The five offsets are those of the B curve, matrix, M curve, CLUT and A curve. The pieces below
  // must be appended at exactly these positions, so changing one size means adjusting the padding
  // or the offsets after it.
  mab.head("mAB ").u8(1).u8(1).u16(0).u32(32).u32(48).u32(96).u32(112).u32(140);
  mab.append(Curv(1));
  mab.u16(0).fill(48);                                        // pad to 48, matrix at 48
  mab.head("para").u16(0).u16(0).u32(0x00010000);             // M curve at 96
  mab.u8(3).zeros(15).u8(2).zeros(3).fill(6).u16(0);          // CLUT at 112, 3 entries, pad
  mab.append(Curv(2));  // A at 140
  t["mAB "] = mab;
  BeBytes mba = mab;
  // With one input and one output the same layout is valid in both directions, so just the type
  // changes.
  std::memcpy(mba.bytes.data(), "mBA ", 4);
  t["mBA "] = mba;
  t["vcgt"] = BeBytes().head("vcgt").fill(30);
  return t;
}

}  // namespace

TEST(TagTypes, EveryKnownTypeRoundTripsBothWays) {
  for (auto& [type, tag] : KnownTags()) {
    SCOPED_TRACE(type);
    std::vector<uint8_t> stored = tag.bytes, work = stored;
    ASSERT_EQ(QsaICCConvertTagData(work.data(), tag.size(), false), 0);
    EXPECT_EQ(HostU32(work, 0), QsaLoadBE32(stored.data()));
    // The second half starts from the host form, to show that converting back and forth loses
    // nothing in that direction either.
    std::vector<uint8_t> host = work;
    ASSERT_EQ(QsaICCConvertTagData(work.data(), tag.size(), true), 0);
    EXPECT_EQ(work, stored);
    ASSERT_EQ(QsaICCConvertTagData(work.data(), tag.size(), false), 0);
    EXPECT_EQ(work, host);
  }
}

TEST(TagTypes, HostOrderFieldsAreReadable) {
  auto tags = KnownTags();
  std::vector<uint8_t> curv = tags["curv"].bytes;
  ASSERT_EQ(QsaICCConvertTagData(curv.data(), uint32_t(curv.size()), false), 0);
  EXPECT_EQ(HostU32(curv, 8), 5u);
  // Element 4 is 4 * 1000 + 1, two bytes per element behind the 12-byte header.
  EXPECT_EQ(HostU16(curv, 12 + 2 * 4), 4001);

  std::vector<uint8_t> desc = tags["desc"].bytes;
  ASSERT_EQ(QsaICCConvertTagData(desc.data(), uint32_t(desc.size()), false), 0);
  EXPECT_EQ(HostU32(desc, 8), 8u);
  // The 8 ASCII bytes end at 20, where the language stands, followed by the count at 24. Three
  // Unicode characters then fill 28 to 33.
  EXPECT_EQ(HostU32(desc, 20 + 4), 3u);                   // Unicode count
  EXPECT_EQ(desc[28], 0);                                  // characters stay stored
  EXPECT_EQ(desc[29], 'a');
  EXPECT_EQ(HostU16(desc, 28 + 6), 0x1234);                // ScriptCode code

  // An 8-bit CLUT keeps its bytes; the curves and matrix are converted.
  std::vector<uint8_t> mab = tags["mAB "].bytes;
  // The precision byte follows the 16 grid bytes. Set to 1 it declares one byte per value, and the
  // values start at 112 + 20 = 132.
  mab[112 + 16] = 1;
  std::vector<uint8_t> before = mab;
  ASSERT_EQ(QsaICCConvertTagData(mab.data(), uint32_t(mab.size()), false), 0);
  EXPECT_EQ(HostU32(mab, 24), 112u);
  EXPECT_EQ(std::memcmp(mab.data() + 132, before.data() + 132, 6), 0);
  EXPECT_EQ(HostU32(mab, 48), QsaLoadBE32(before.data() + 48));
  EXPECT_EQ(HostU32(mab, 140), QsaFourCC("curv"));
}

TEST(TagTypes, XYZCountFollowsTheSize) {
  std::vector<uint8_t> b = BeBytes().head("XYZ ").fill(24).bytes;
  std::vector<uint8_t> original = b;
  // The size passed in counts, not the buffer's. 30 - 8 = 22 bytes hold one whole number of 12
  // bytes, and the remaining 10 stay as they were.
  ASSERT_EQ(QsaICCConvertTagData(b.data(), 30, false), 0);  // one XYZ number
  EXPECT_EQ(std::memcmp(b.data() + 20, original.data() + 20, 12), 0);
  EXPECT_NE(std::memcmp(b.data() + 8, original.data() + 8, 12), 0);
  b = original;
  ASSERT_EQ(QsaICCConvertTagData(b.data(), 32, false), 0);  // two
  EXPECT_EQ(HostU32(b, 20), QsaLoadBE32(original.data() + 20));
}

TEST(TagTypes, PrivateTypesKeepTheirBody) {
  // For a type without a known layout just the four type bytes are swapped, since the meaning of
  // the rest cannot be told.
  std::vector<uint8_t> b = BeBytes().head("Pmtr").fill(21).bytes, original = b;
  ASSERT_EQ(QsaICCConvertTagData(b.data(), uint32_t(b.size()), false), 0);
  EXPECT_EQ(HostU32(b, 0), QsaFourCC("Pmtr"));
  EXPECT_TRUE(std::equal(b.begin() + 4, b.end(), original.begin() + 4));
}

TEST(TagTypes, DescFieldsBeyondTheTagAreLeftAlone) {
  // A Unicode count that puts the ScriptCode code past the end.
  std::vector<uint8_t> b = Desc("ab", 0).bytes;
  // "ab" and its terminator end at 15, the language at 19, and the count stands there. With 1000
  // characters the ScriptCode code would be at 23 + 2000, far past the end.
  QsaStoreBE32(b.data() + 12 + 3 + 4, 1000);
  std::vector<uint8_t> original = b;
  ASSERT_EQ(QsaICCConvertTagData(b.data(), uint32_t(b.size()), false), 0);
  EXPECT_EQ(HostU32(b, 19), 1000u);
  EXPECT_EQ(std::memcmp(b.data() + 23, original.data() + 23, b.size() - 23), 0);
  // The way back must read the count in host order and come to the same decision, or bytes would
  // be swapped in one direction alone.
  ASSERT_EQ(QsaICCConvertTagData(b.data(), uint32_t(b.size()), true), 0);
  EXPECT_EQ(b, original);
}

TEST(TagTypes, CountsThatDoNotFitRefuseTheTag) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto tags = KnownTags();
  // Changes one field in a copy, so the shared tags stay valid for the next case. Offsets refer to
  // the stored form and width is the field's size in bytes.
  auto patched = [&](const char* type, size_t offset, uint32_t value, int width) {
    std::vector<uint8_t> b = tags[type].bytes;
    if (width == 4) QsaStoreBE32(b.data() + offset, value);
    else if (width == 2) QsaStoreBE16(b.data() + offset, uint16_t(value));
    else b[offset] = uint8_t(value);
    return b;
  };
  // Each case breaks one rule. Six curve entries need 12 + 12 = 24 bytes where the tag has 22, and
  // function type 4 needs 28 parameter bytes where 20 exist. The huge offsets test the arithmetic
  // itself: 0xFFFFFFFC plus a 12-byte curve header wraps to 8 in 32 bits and would look like a
  // valid end.
  const Case cases[] = {
      {"curv count", patched("curv", 8, 6, 4)},
      {"curv huge count", patched("curv", 8, 0xFFFFFFFF, 4)},
      {"para type 5", patched("para", 8, 5, 2)},
      {"para type 4 too short", patched("para", 8, 4, 2)},
      {"desc ascii", patched("desc", 8, 1000, 4)},
      {"mluc records", patched("mluc", 8, 3, 4)},
      {"mluc record size", patched("mluc", 12, 4, 4)},
      {"chrm channels", patched("chrm", 8, 4, 2)},
      {"scrn channels", patched("scrn", 12, 3, 4)},
      {"bfd ucr", patched("bfd ", 8, 100, 4)},
      {"bfd bg", patched("bfd ", 16, 100, 4)},
      {"ncl2 count", patched("ncl2", 12, 3, 4)},
      {"ncl2 device", patched("ncl2", 16, 0x7FFFFFFF, 4)},
      // A record of 2^33 bytes times 2^31 colours is 2^64 bytes: zero when it wraps.
      {"ncl2 size wraps", BeBytes().head("ncl2").u32(0).u32(0x80000000).u32(0xFFFFFFED).zeros(80).bytes},
      {"pseq count", patched("pseq", 8, 3, 4)},
      {"pseq text type", patched("pseq", 32, QsaFourCC("text"), 4)},
      {"mft1 grid", patched("mft1", 10, 200, 1)},
      {"mft2 entries", patched("mft2", 48, 0xFFFF, 2)},
      {"mft2 channels", patched("mft2", 8, 255, 1)},
      {"mAB clut offset", patched("mAB ", 24, 0xFFFFFFF0, 4)},
      {"mAB curve offset", patched("mAB ", 12, 150, 4)},
      {"mAB matrix offset", patched("mAB ", 16, 140, 4)},
      {"mAB clut grid", patched("mAB ", 112, 200, 1)},
      {"mAB curve count", patched("mAB ", 8, 9, 1)},
      {"mBA A curve offset", patched("mBA ", 28, 150, 4)},
      {"mBA A curve offset wraps", patched("mBA ", 28, 0xFFFFFFFC, 4)},
      {"mBA output channels", patched("mBA ", 9, 9, 1)},
      {"mBA clut offset", patched("mBA ", 24, 150, 4)},
      {"mBA matrix offset", patched("mBA ", 16, 120, 4)},
      {"mBA embedded curve count", patched("mBA ", 32 + 8, 100, 4)},
      // Elements sharing bytes would have them converted twice.
      {"mAB B and M curves at one offset", patched("mAB ", 20, 32, 4)},
      {"mAB B curve over the offset table", patched("mAB ", 12, 28, 4)},
      {"mBA A curve inside the CLUT", patched("mBA ", 28, 128, 4)},
      {"text without its reserved word", std::vector<uint8_t>(tags["text"].bytes.begin(), tags["text"].bytes.begin() + 7)},
      {"meas short", std::vector<uint8_t>(tags["meas"].bytes.begin(), tags["meas"].bytes.end() - 1)},
      {"sig short", std::vector<uint8_t>(tags["sig "].bytes.begin(), tags["sig "].bytes.end() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = c.bytes;
    // Everything has to be checked before the first byte is swapped. In the 'pseq' count case two
    // elements are good and the third is missing, so converting while walking would leave the tag
    // half changed.
    EXPECT_EQ(QsaICCConvertTagData(b.data(), uint32_t(b.size()), false), kQsaRangeOutsideTag);
    EXPECT_EQ(b, c.bytes);  // a refused tag keeps every byte
  }
}

TEST(TagTypes, ConvertTagTakesTheTableSize) {
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  std::vector<uint8_t> b = BeBytes().head("XYZ ").fill(24).bytes, original = b;
  // The entry is used for its size alone: b is a separate buffer of 32 bytes. The table's 20 bytes
  // leave room for one number, so the second keeps its stored order.
  ASSERT_EQ(QsaICCAllocTag(p, QsaFourCC("wtpt"), 20), 0);
  ASSERT_EQ(QsaICCConvertTag(p, QsaFourCC("wtpt"), b.data(), 0), 0);
  EXPECT_EQ(std::memcmp(b.data() + 20, original.data() + 20, 12), 0);  // one number only
  EXPECT_EQ(QsaICCConvertTag(p, QsaFourCC("none"), b.data(), 0), kQsaTagMissing);
  QsaICCFreeProfile(p);
}
