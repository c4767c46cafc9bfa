/*
 * Checks an in-memory profile record from creation to release: its defaults, the colour space
 * accessors, the tag table and the bytes behind each tag. The fixture gives every test its own
 * empty record, so tags start at offset 128, right after the header. Most checks look straight
 * into the tags and data arrays, which run in parallel: entry i describes the block at data[i].
 * Status codes are compared exactly, as callers tell a missing tag from a bad range by them.
 */
#include "colorlib/icc/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// When SetUp fails, the test body is skipped but TearDown still runs, with p possibly null. That
// is fine because QsaICCFreeProfile accepts null.
struct ProfileFixture : ::testing::Test {
  QsaProfileRec* p = nullptr;
  void SetUp() override { ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0); }
  void TearDown() override { QsaICCFreeProfile(p); }
};

}  // namespace

TEST_F(ProfileFixture, NewProfileDefaults) {
  EXPECT_EQ(p->tagCount, 0u);
  EXPECT_EQ(p->profileSize, 128u);
  EXPECT_EQ(p->flags, uint32_t(kQsaProfileModified));
  EXPECT_EQ(p->header.version, 0x02100000u);
  EXPECT_EQ(p->header.creator, QsaSig("KESA"));
  EXPECT_EQ(p->header.magic, QsaSig("acsp"));
  EXPECT_EQ(p->header.cmm, kQsaSigNotSet);
  EXPECT_GE(p->header.date[0], 2024);
  EXPECT_EQ(p->tags[99].signature, kQsaSigNotSet);

  QsaProfileRec* located = nullptr;
  QsaProfileLocation location{};
  std::strcpy(location.path, "some/path.icc");
  ASSERT_EQ(QsaICCNewProfile(&located, &location), 0);
  EXPECT_EQ(located->flags, uint32_t(kQsaProfileModified | kQsaProfileLocationBacked));
  EXPECT_STREQ(located->location.path, "some/path.icc");
  QsaICCFreeProfile(located);
  EXPECT_EQ(QsaICCFreeProfile(nullptr), 0);
}

TEST_F(ProfileFixture, MultichannelSpacesReadAsColorantCodes) {
  // The digit after MCH moves to the front: MCH6 reads as 6CLR. F counts as a hexadecimal digit,
  // while Z does not, so MCHZ comes back as stored, like ordinary spaces.
  struct Case { uint32_t stored, read; } cases[] = {
      {QsaSig("MCH6"), QsaSig("6CLR")}, {QsaSig("MCHF"), QsaSig("FCLR")},
      {QsaSig("MCH2"), QsaSig("2CLR")}, {QsaSig("MCHZ"), QsaSig("MCHZ")},
      {QsaSig("RGB "), QsaSig("RGB ")}};
  for (const Case& c : cases) {
    // Stored directly in the header, so the getters have to do the translation when reading.
    p->header.colorSpace = c.stored;
    p->header.pcs = c.stored;
    EXPECT_EQ(QsaICCGetColorSpace(p), c.read);
    EXPECT_EQ(QsaICCGetPCS(p), c.read);
  }
  EXPECT_EQ(QsaICCGetColorSpace(nullptr), 0u);
  QsaICCSetColorSpace(p, QsaSig("CMYK"));
  EXPECT_EQ(p->header.colorSpace, QsaSig("CMYK"));
}

TEST_F(ProfileFixture, TableHoldsAHundredTags) {
  // Tag i lands at 128 + 8 * i, so entry 5 starts at 168 and the hundredth tag ends at 928.
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(QsaICCAllocTag(p, 1000 + i, 8), 0);
  EXPECT_EQ(p->profileSize, 128u + 800u);
  EXPECT_EQ(p->tags[5].offset, 128u + 40u);
  EXPECT_EQ(QsaICCAllocTag(p, 5000, 8), kQsaOutOfMemory);
  EXPECT_EQ(QsaICCNewTag(p, 5000, QsaSig("text"), 12), kQsaOutOfMemory);
  EXPECT_EQ(p->tagCount, 100u);
  // Replacing an existing tag needs no new entry.
  EXPECT_EQ(QsaICCNewTag(p, 1000, QsaSig("text"), 12), 0);
  EXPECT_EQ(p->tagCount, 100u);
}

TEST_F(ProfileFixture, ReadAndWriteBytesStayInsideTheTag) {
  ASSERT_EQ(QsaICCNewTag(p, QsaSig("tst1"), QsaSig("data"), 16), 0);
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(QsaICCWriteTagBytes(p, QsaSig("tst1"), 8, 8, bytes), 0);
  EXPECT_EQ(QsaICCWriteTagBytes(p, QsaSig("tst1"), 9, 8, bytes), kQsaRangeOutsideTag);
  // Even an empty range must start inside the tag: offset 16 is already one past its last byte.
  // Offset 8 with 8 bytes ends exactly at 16 and is accepted.
  EXPECT_EQ(QsaICCWriteTagBytes(p, QsaSig("tst1"), 16, 0, bytes), kQsaRangeOutsideTag);
  EXPECT_EQ(QsaICCWriteTagBytes(p, QsaSig("none"), 0, 1, bytes), kQsaTagMissing);
  uint8_t out[8] = {};
  uint32_t n = 8;
  EXPECT_EQ(QsaICCReadTagBytes(p, QsaSig("tst1"), 8, &n, out), 0);
  EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
  EXPECT_EQ(QsaICCReadTagBytes(p, QsaSig("tst1"), 9, &n, out), kQsaRangeOutsideTag);
  EXPECT_EQ(QsaICCReadTagBytes(p, QsaSig("tst1"), 0, nullptr, out), kQsaNullRecord);
  EXPECT_EQ(QsaICCReadTagBytes(p, QsaSig("tst1"), 0, &n, nullptr), 0);  // existence only
  uint32_t type = 0;
  EXPECT_EQ(QsaICCGetTagType(p, QsaSig("tst1"), &type), 0);
  EXPECT_EQ(type, QsaSig("data"));

  uint32_t length = 0;
  EXPECT_EQ(QsaICCReadTag(p, QsaSig("tst1"), &length, nullptr), 0);
  EXPECT_EQ(length, 16u);
  std::vector<uint8_t> whole(16);
  // On input the length is the buffer's capacity. Bytes 8 and 9 of the tag hold 1 and 2, and byte
  // 10 would be 3 if the copy went on.
  length = 10;
  EXPECT_EQ(QsaICCReadTag(p, QsaSig("tst1"), &length, whole.data()), 0);
  EXPECT_EQ(whole[9], 2);
  EXPECT_EQ(whole[10], 0);  // only the first ten bytes were copied
  EXPECT_EQ(QsaICCReadTag(p, QsaSig("none"), nullptr, whole.data()), kQsaTagMissing);
  EXPECT_EQ(QsaICCSetTagData(p, QsaSig("tst1"), 17, whole.data()), kQsaRangeOutsideTag);
  // A missing tag is created with the given size, whereas an existing one keeps its size and
  // refuses 17 bytes for its 16.
  EXPECT_EQ(QsaICCSetTagData(p, QsaSig("tst2"), 3, "abc"), 0);
  EXPECT_EQ(QsaICCGetTagSize(p, QsaSig("tst2")), 3u);
}

TEST_F(ProfileFixture, SharedDataIsReplacedTogetherAndFreedOnce) {
  ASSERT_EQ(QsaICCAllocTag(p, QsaSig("A2B0"), 8), 0);
  // A second entry pointing at the same data, as a file with shared tags has.
  p->tags[1] = {QsaSig("A2B1"), p->tags[0].offset, 8};
  // Both the entry and the data pointer must be set, and tagCount raised by hand, for the record
  // to see the second tag.
  p->data[1] = p->data[0];
  p->tagCount = 2;

  ASSERT_EQ(QsaICCAllocTag(p, QsaSig("A2B0"), 24), 0);
  EXPECT_EQ(p->data[0], p->data[1]);
  EXPECT_EQ(p->tags[1].size, 24u);

  // The second entry moves down to slot 0 and the vacated slot is reset.
  EXPECT_EQ(QsaICCRemoveTag(p, QsaSig("A2B0")), 0);
  ASSERT_EQ(p->tagCount, 1u);
  EXPECT_EQ(p->tags[0].signature, QsaSig("A2B1"));
  EXPECT_NE(p->data[0], nullptr);  // still owned by the remaining entry
  EXPECT_EQ(p->tags[1].signature, kQsaSigNotSet);
  EXPECT_EQ(QsaICCRemoveTag(p, QsaSig("A2B0")), kQsaTagMissing);
  EXPECT_EQ(QsaICCRemoveTag(p, QsaSig("A2B1")), 0);
  EXPECT_EQ(p->tagCount, 0u);
}

TEST_F(ProfileFixture, NewTagReplacesEveryEntryWithTheSignature) {
  ASSERT_EQ(QsaICCAllocTag(p, QsaSig("cprt"), 8), 0);
  ASSERT_EQ(QsaICCAllocTag(p, QsaSig("desc"), 8), 0);
  // The old entry goes and the new one is appended, so indices held across this call can go stale.
  // Here desc moves from 1 to 0, and the 8 bytes of the old cprt are not reused.
  ASSERT_EQ(QsaICCNewTag(p, QsaSig("cprt"), QsaSig("text"), 12), 0);
  ASSERT_EQ(p->tagCount, 2u);
  EXPECT_EQ(p->tags[0].signature, QsaSig("desc"));
  EXPECT_EQ(p->tags[1].signature, QsaSig("cprt"));
  EXPECT_EQ(p->tags[1].offset, 144u);  // after the 128-byte header and two 8-byte tags
  int found = 0;
  EXPECT_EQ(QsaICCFindTag(p, QsaSig("cprt"), &found), 1);
  EXPECT_EQ(found, 1);
  // found was 1 from the search before, so this shows that a miss resets it.
  QsaICCFindTag(p, QsaSig("none"), &found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(QsaICCNewTag(nullptr, 1, 2, 3), kQsaMissingData);
}
