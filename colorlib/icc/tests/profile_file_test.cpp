/*
 * Checks the ICC profile reader and writer from outside, by feeding it hand-built byte images and
 * comparing statuses, record fields and written bytes. Input images grow in a ProfileImage, get
 * their size field from Finish, and are mostly opened as memory blocks through OpenBytes; output
 * goes through WriteToBytes to a temporary file that is read back. Offsets in the tests follow
 * from a 128-byte header, a 4-byte tag count at 128 and 12-byte table entries (signature, offset,
 * size) from 132 on. Several tests also read or change the profile record directly, because equal
 * tag offsets stand for shared data and the flags decide whether a save writes.
 */
#include "colorlib/icc/profile_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colorlib/icc/tests/be_bytes.h"
#include "colorlib/icc/tests/profile_files.h"
#include "framework/platform/file_system.h"
#ifndef _WIN32
#include "framework/platform/tests/file_size_limit.h"
#endif

namespace {

// A header (size field filled in by Finish) followed by a tag table.
struct ProfileImage {
  // The constructor leaves exactly 128 bytes here, so whatever a test appends next starts with the
  // tag count at offset 128. Offsets in the table have to be worked out by hand from that.
  BeBytes b;
  explicit ProfileImage(uint32_t intent = 0) {
    b.u32(0).sig("lcms").u32(0x04300000).sig("mntr").sig("RGB ").sig("XYZ ");
    b.u16(2026).u16(12).u16(12).u16(9).u16(8).u16(7).sig("acsp").sig("APPL").u32(0);
    b.u32(0).u32(0).u32(0).u32(0).u32(intent).u32(0xF6D6).u32(0x10000).u32(0xD32D);
    b.sig("test").fill(44);
  }
  std::vector<uint8_t> Finish() {
    // The size is known only once the table and tag data are appended, so this has to be the last
    // step. It overwrites the zero placed at offset 0.
    QsaStoreBE32(b.bytes.data(), b.size());
    return b.bytes;
  }
};

std::vector<uint8_t> WriteToBytes(QsaProfileRec* p, const char* name) {
  ProfileLocation out(TempProfilePath(name));
  // ASSERT_EQ returns without a value and so can't be used in a function that returns one; a
  // failed write is recorded and the read still runs.
  EXPECT_EQ(QsaICCWriteProfile(p, out.loc()), 0);
  return ReadBytes(out.path());
}

// Opens a profile from a memory block, which must outlive the profile.
QsaStatus OpenBytes(std::vector<uint8_t>& bytes, QsaProfileRec** p) {
  // The temporary location lives until the end of this call, but the block it points to belongs to
  // the caller.
  return QsaICCOpenProfile(p, ProfileLocation(bytes).loc());
}

}  // namespace

TEST(ProfileFile, NewProfileIs132Bytes) {
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  std::vector<uint8_t> bytes = WriteToBytes(p, "qsa_icc_new.icc");
  ASSERT_EQ(bytes.size(), 132u);
  // 0x84 is 132: the 128-byte header plus a 4-byte tag count of zero.
  const uint8_t size[] = {0, 0, 0, 0x84}, d50[] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  EXPECT_EQ(std::memcmp(bytes.data(), size, 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 36, "acsp", 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 68, d50, 12), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 80, "KESA", 4), 0);
  EXPECT_EQ(QsaLoadBE32(bytes.data() + 128), 0u);
  QsaICCFreeProfile(p);
}

// A file cut off after its header still tells its class (and colour
// space) by the header alone, though it is refused as cut off.
TEST(ProfileFile, MalformedHeadersAreRefused) {
  std::vector<uint8_t> good = ProfileImage().b.u32(0).bytes;
  QsaStoreBE32(good.data(), uint32_t(good.size()));
  QsaStoreBE32(good.data() + 12, QsaFourCC("mntr"));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    QsaStatus open, header;
    bool classTold = false;  // by the header alone
  };
  // The text block is wrong twice: it has no magic at 36, and its first bytes read as size
  // 0x78787878, far more than 300. The expected status shows that the missing magic is reported
  // ahead of the size.
  std::vector<uint8_t> big = good, noMagic = good, manyTags = good, text(300, 'x');
  QsaStoreBE32(big.data(), uint32_t(good.size() + 1));
  noMagic[36] = 'x';
  QsaStoreBE32(manyTags.data() + 128, 101);
  Case cases[] = {
      {"128 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 128), kQsaProfileTooShort,
       kQsaHeaderTooShort},
      {"size beyond file", big, kQsaSizeBeyondFile, kQsaSizeBeyondFile, true},
      {"no acsp", noMagic, kQsaNoProfileMagic, kQsaNoProfileMagic},
      {"text, its first bytes no size", text, kQsaNoProfileMagic, kQsaNoProfileMagic},
      {"101 tags", manyTags, kQsaUnreadableText, 0, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-null start value proves that a refused open itself sets the pointer to null.
    QsaProfileRec* p = reinterpret_cast<QsaProfileRec*>(1);
    EXPECT_EQ(OpenBytes(c.bytes, &p), c.open);
    EXPECT_EQ(p, nullptr);
    QsaICCHeader h{};
    // The header reader doesn't judge the tag table: 101 tags stop the open, but here the status
    // is 0. For a size beyond the file it returns an error and still fills in the header.
    EXPECT_EQ(QsaICCReadHeaderFromFile(ProfileLocation(c.bytes).loc(), &h), c.header);
    if (c.classTold) EXPECT_EQ(h.deviceClass, QsaFourCC("mntr"));
  }
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCOpenProfile(&p, ProfileLocation(TempProfilePath("no/such.icc")).loc()),
            kQsaLocationNotOpened);
  EXPECT_EQ(QsaICCOpenProfile(nullptr, ProfileLocation("x").loc()), kQsaBadArgument);
}

TEST(ProfileFile, TagTablesBeyondTheFileAreRefused) {
  // A header and a table of the entries, then 64 bytes of tag data.
  auto image = [](std::vector<QsaICCTagEntry> entries) {
    ProfileImage profile;
    profile.b.u32(uint32_t(entries.size()));
    for (const QsaICCTagEntry& e : entries) profile.b.u32(e.signature).u32(e.offset).u32(e.size);
    profile.b.head("Priv").fill(56);
    return profile.Finish();
  };
  const uint32_t sig1 = QsaFourCC("Pri1"), sig2 = QsaFourCC("Pri2"), sig3 = QsaFourCC("Pri3");
  // With one entry the data starts at 144 and the file ends at 208. A tag at 208 is refused with 4
  // bytes but accepted with none, and one at 144 with 80 bytes is accepted although it ends at
  // 224, because it starts inside the file.
  const uint32_t data1 = 132 + 12, file1 = data1 + 64;  // one entry
  // With three entries the file is 232 bytes. Three different offsets of that size ask for 696
  // bytes and are refused, while three entries at one offset count as a single block and pass.
  const uint32_t data3 = 132 + 36, file3 = data3 + 64;  // three entries
  // The tag near 4 GB guards against 32-bit wrap: 0xFFFFFFF0 + 16 is 0 in 32 bits, which would
  // look like an end inside the file.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    QsaStatus open;
  } cases[] = {
      {"tag at 0xFFFFFFFF", image({{sig1, 0xFFFFFFFF, 0}}), kQsaRangeOutsideTag},
      {"tag near 4 GB", image({{sig1, 0xFFFFFFF0, 16}}), kQsaRangeOutsideTag},
      {"tag right after the file", image({{sig1, file1, 4}}), kQsaRangeOutsideTag},
      {"empty tag at the end", image({{sig1, file1, 0}}), kQsaOk},
      {"tag reaching past the end", image({{sig1, data1, 80}}), kQsaOk},
      // Each no larger than the file, together three times as large.
      {"blocks larger than the file together",
       image({{sig1, data3, file3}, {sig2, data3 + 4, file3}, {sig3, data3 + 8, file3}}),
       kQsaRangeOutsideTag},
      {"one block shared by three entries",
       image({{sig1, data3, file3}, {sig2, data3, file3}, {sig3, data3, file3}}), kQsaOk},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    QsaProfileRec* p = nullptr;
    EXPECT_EQ(OpenBytes(c.bytes, &p), c.open);
    // A table that passes the open must also load, including the tag that reaches past the end.
    if (p) EXPECT_EQ(QsaICCLoadAllTags(p), 0);
    QsaICCFreeProfile(p);
  }
}

TEST(ProfileFile, NewTagsNeverShareAnOffsetWithTheFilesTags) {
  // An empty tag at the furthest offset must not meet the first new tag.
  ProfileImage image;
  // The data starts at 132 + 24 = 156 and the file ends at 164, which is where Emp0 sits. A new
  // tag placed simply at the file's end would get 164 too and look like a second entry for Emp0's
  // data.
  image.b.u32(2).sig("Emp0").u32(164).u32(0).sig("Priv").u32(156).u32(8).head("Priv");
  std::vector<uint8_t> bytes = image.Finish();
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(OpenBytes(bytes, &p), 0);
  ASSERT_EQ(QsaICCAllocTag(p, QsaFourCC("new1"), 4), 0);
  EXPECT_NE(p->tags[2].offset, p->tags[0].offset);
  EXPECT_EQ(QsaICCRemoveTag(p, QsaFourCC("new1")), 0);  // frees its own block
  QsaICCFreeProfile(p);

  // Offsets are 32-bit: a new tag that would pass 4 GB is refused.
  ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  // New tags are placed from profileSize on, so raising it reaches the limit without allocating 4
  // GB. 0xFFFFFFF0 + 0x20 passes 32 bits, whereas 8 bytes fit and end at 0xFFFFFFF8.
  p->profileSize = 0xFFFFFFF0u;
  EXPECT_EQ(QsaICCAllocTag(p, QsaFourCC("big1"), 0x20), kQsaBadArgument);
  EXPECT_EQ(QsaICCNewTag(p, QsaFourCC("big1"), QsaFourCC("Priv"), 0x20), kQsaBadArgument);
  // A refused tag must leave no entry behind in the table.
  EXPECT_EQ(p->tagCount, 0u);
  ASSERT_EQ(QsaICCAllocTag(p, QsaFourCC("fit1"), 8), 0);
  EXPECT_EQ(p->tags[0].offset, 0xFFFFFFF0u);
  // Placed straight after fit1, these 8 bytes would end at exactly 4 GB, which no longer fits in
  // 32 bits.
  EXPECT_EQ(QsaICCAllocTag(p, QsaFourCC("fit2"), 8), kQsaBadArgument);
  EXPECT_EQ(p->tagCount, 1u);
  QsaICCFreeProfile(p);
}

TEST(ProfileFile, IntentIsTheWholeWordAt64) {
  ProfileImage image(1);
  image.b.u32(0);
  std::vector<uint8_t> bytes = image.Finish();
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(OpenBytes(bytes, &p), 0);
  EXPECT_EQ(QsaICCGetRenderingIntent(p), 1);
  EXPECT_EQ(p->header.version, 0x04300000u);
  EXPECT_EQ(p->header.date[0], 2026);
  EXPECT_EQ(p->header.platform, QsaFourCC("APPL"));
  // The exact comparison also shows that opening leaves the modified flag clear, and that a memory
  // block counts as a location.
  EXPECT_EQ(p->flags, uint32_t(kQsaProfileLocationBacked));

  // The field is changed without setting the modified flag. Writing to a given location doesn't
  // depend on that flag, unlike saving.
  p->header.renderingIntent = 3;
  bytes = WriteToBytes(p, "qsa_icc_intent.icc");
  const uint8_t intent[] = {0, 0, 0, 3};
  EXPECT_EQ(std::memcmp(bytes.data() + 64, intent, 4), 0);
  QsaICCFreeProfile(p);
}

TEST(ProfileFile, TagsArePlacedInTableOrderAndSharedDataOnce) {
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  ASSERT_EQ(QsaICCNewTag(p, QsaFourCC("cprt"), QsaFourCC("text"), 13), 0);
  // The 5 bytes include the terminating zero, which with the 8 bytes before them fill the tag's
  // 13.
  ASSERT_EQ(QsaICCWriteTagBytes(p, QsaFourCC("cprt"), 8, 5, "free"), 0);
  ASSERT_EQ(QsaICCNewTag(p, QsaFourCC("A2B0"), QsaFourCC("Priv"), 10), 0);
  // Builds a shared tag by hand: the entry needs the same offset and the same data pointer as
  // A2B0, and the count is raised last to take it in.
  p->tags[2] = {QsaFourCC("A2B1"), p->tags[1].offset, 10};
  p->data[2] = p->data[1];
  p->tagCount = 3;
  std::vector<uint8_t> bytes = WriteToBytes(p, "qsa_icc_layout.icc");
  const uint32_t tableEnd = 132 + 3 * 12;
  // Each block is padded to a multiple of 4: 13 becomes 16 and 10 becomes 12, so the file is 168 +
  // 28 = 196 bytes. The sizes in the table stay unpadded.
  ASSERT_EQ(bytes.size(), tableEnd + 16u + 12u);
  EXPECT_EQ(QsaLoadBE32(bytes.data()), bytes.size());
  EXPECT_EQ(QsaLoadBE32(bytes.data() + 132 + 4), tableEnd);           // cprt
  EXPECT_EQ(QsaLoadBE32(bytes.data() + 144 + 4), tableEnd + 16);      // A2B0 after 3 padding bytes
  EXPECT_EQ(QsaLoadBE32(bytes.data() + 156 + 4), tableEnd + 16);      // A2B1 shares it
  EXPECT_EQ(QsaLoadBE32(bytes.data() + 156 + 8), 10u);
  EXPECT_EQ(std::memcmp(bytes.data() + tableEnd, "text\0\0\0\0free\0\0\0\0", 16), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + tableEnd + 16, "Priv", 4), 0);
  // Writing also updates the record, so later placement starts from the new layout.
  EXPECT_EQ(p->profileSize, bytes.size());
  QsaICCFreeProfile(p);
}

TEST(ProfileFile, ReadAndWriteAgainIsByteIdentical) {
  ProfileImage image;
  image.b.u32(3);
  image.b.sig("wtpt").u32(132 + 36).u32(20);
  image.b.sig("A2B0").u32(132 + 56).u32(14);
  image.b.sig("A2B1").u32(132 + 56).u32(14);
  image.b.head("XYZ ").u32(0xF6D6).u32(0x10000).u32(0xD32D);
  // The tag is 8 + 4 + 2 = 14 bytes; the last zero is the padding up to 16 and must come back in
  // the written file as well.
  image.b.head("curv").u32(1).u16(0x0233).u16(0);
  std::vector<uint8_t> original = image.Finish();
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(OpenBytes(original, &p), 0);
  EXPECT_EQ(p->data[0], nullptr);  // nothing loaded yet
  auto* curve = static_cast<uint8_t*>(QsaICCGetTagData(p, QsaFourCC("A2B1")));
  ASSERT_NE(curve, nullptr);
  // Loading one entry fills in the other that shares its offset, with the same pointer rather than
  // a second copy.
  EXPECT_EQ(p->data[1], p->data[2]);
  uint16_t gamma;
  std::memcpy(&gamma, curve + 12, 2);
  EXPECT_EQ(gamma, 0x0233);  // host order after loading
  // The write has to turn the loaded curve back to big-endian and fetch wtpt, which no call has
  // asked for yet.
  EXPECT_EQ(WriteToBytes(p, "qsa_icc_again.icc"), original);
  QsaICCFreeProfile(p);
}

// A file is read once, when the profile is opened: tags loaded later come
// from the file as it was then, also when it has been replaced or removed
// since (each tag opened the file again, and found it gone or changed).
TEST(ProfileFile, TagsComeFromTheFileAsItWasOpened) {
  ProfileImage image;
  image.b.u32(2);
  image.b.sig("wtpt").u32(132 + 24).u32(20);
  image.b.sig("rTRC").u32(132 + 44).u32(14);
  image.b.head("XYZ ").u32(0xF6D6).u32(0x10000).u32(0xD32D);
  image.b.head("curv").u32(1).u16(0x0233).u16(0);
  const std::vector<uint8_t> original = image.Finish();
  const std::string path = TempProfilePath("qsa_icc_opened_once.icc");
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "replaced");
    WriteBytes(path, original);
    ProfileLocation location(path);
    QsaProfileRec* p = nullptr;
    ASSERT_EQ(QsaICCOpenProfile(&p, location.loc()), 0);
    std::vector<uint8_t> other = original;
    // This is the high byte, so the gamma would read 0x0133 if the tag came from the replaced
    // file. The length stays the same, so nothing but the value gives it away.
    other[132 + 44 + 12] = 0x01;  // another gamma
    if (removed) std::remove(path.c_str());
    else WriteBytes(path, other);
    const auto* curve = static_cast<const uint8_t*>(QsaICCGetTagData(p, QsaFourCC("rTRC")));
    ASSERT_NE(curve, nullptr);
    uint16_t gamma;
    std::memcpy(&gamma, curve + 12, 2);
    EXPECT_EQ(gamma, 0x0233);
    EXPECT_EQ(QsaICCLoadAllTags(p), 0);
    QsaICCFreeProfile(p);
  }
}

TEST(ProfileFile, BrokenTagIsRefusedWhenLoaded) {
  ProfileImage image;
  // The count of 2 needs 8 + 4 + 4 = 16 bytes, but the entry declares 14. The second value is in
  // the file yet outside its tag.
  image.b.u32(1).sig("rTRC").u32(144).u32(14).head("curv").u32(2).u16(1).u16(0);
  std::vector<uint8_t> bytes = image.Finish();
  QsaProfileRec* p = nullptr;
  // Opening checks where tags lie, not what they hold, so the fault shows up at the first load.
  ASSERT_EQ(OpenBytes(bytes, &p), 0);
  EXPECT_EQ(QsaICCGetTagData(p, QsaFourCC("rTRC")), nullptr);
  EXPECT_EQ(QsaICCLoadAllTags(p), kQsaRangeOutsideTag);
  // A write needs every tag loaded, so one that can't be loaded stops it.
  EXPECT_EQ(QsaICCWriteProfile(p, ProfileLocation(TempProfilePath("qsa_icc_x.icc")).loc()),
            kQsaNotPreparedForWriting);
  QsaICCFreeProfile(p);
}

TEST(ProfileFile, TagsReachingPastTheEndReadShortWithZeros) {
  ProfileImage image;
  // The tag claims 16 bytes from 144, but the file ends after 9 of them; the remaining 7 must read
  // as zeros.
  image.b.u32(1).sig("Priv").u32(144).u32(16).head("Priv").u8(7);
  std::vector<uint8_t> bytes = image.Finish();
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(OpenBytes(bytes, &p), 0);
  auto* data = static_cast<uint8_t*>(QsaICCGetTagData(p, QsaFourCC("Priv")));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[8], 7);
  EXPECT_EQ(data[15], 0);
  QsaICCFreeProfile(p);
}

TEST(ProfileFile, SaveWritesOnlyModifiedLocationBackedProfiles) {
  std::string path = TempProfilePath("qsa_icc_save.icc");
  std::remove(path.c_str());
  ProfileLocation location(path);
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  EXPECT_EQ(QsaICCSaveProfile(p), 0);  // no location: nothing written
  ASSERT_EQ(QsaICCSetLocation(p, location.loc()), 0);
  ASSERT_EQ(QsaICCSaveProfile(p), 0);  // modified, but not location-backed
  EXPECT_TRUE(ReadBytes(path).empty());
  QsaICCFreeProfile(p);

  // Giving the location at creation makes the profile location-backed, which setting it afterwards
  // did not.
  ASSERT_EQ(QsaICCNewProfile(&p, location.loc()), 0);
  ASSERT_EQ(QsaICCSaveProfile(p), 0);
  EXPECT_EQ(ReadBytes(path).size(), 132u);
  EXPECT_EQ(p->flags & kQsaProfileModified, 0u);
  QsaICCFreeProfile(p);

  // Opened, changed and saved in place: the lazily read tags survive.
  ASSERT_EQ(QsaICCOpenProfile(&p, location.loc()), 0);
  ASSERT_EQ(QsaICCSetTagData(p, QsaFourCC("Priv"), 9, "Priv\0\0\0\0x"), 0);
  ASSERT_EQ(QsaICCSaveProfile(p), 0);
  QsaICCFreeProfile(p);
  ASSERT_EQ(QsaICCOpenProfile(&p, location.loc()), 0);
  p->header.renderingIntent = 1;
  // Assigning to the header doesn't mark the record as changed; without this flag the save would
  // write nothing and still return 0.
  p->flags |= kQsaProfileModified;
  ASSERT_EQ(QsaICCSaveProfile(p), 0);
  QsaICCFreeProfile(p);
  ASSERT_EQ(QsaICCOpenProfile(&p, location.loc()), 0);
  EXPECT_EQ(QsaICCGetRenderingIntent(p), 1);
  uint8_t x = 0;
  const uint32_t one = 1;
  EXPECT_EQ(QsaICCReadTagBytes(p, QsaFourCC("Priv"), 8, &one, &x), 0);
  EXPECT_EQ(x, 'x');
  QsaICCFreeProfile(p);
  EXPECT_EQ(QsaICCSaveProfile(nullptr), kQsaNullRecord);
}

// A profile save that fails part-way (the file-size limit, as a full disk
// would) keeps the old profile whole.
#ifndef _WIN32
TEST(ProfileFile, AFailedSaveKeepsTheOldProfile) {
  const std::string path = TempProfilePath("qsa_icc_failed_save.icc");
  ProfileLocation location(path);
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&p, location.loc()), 0);
  ASSERT_EQ(QsaICCSaveProfile(p), 0);
  const std::vector<uint8_t> old = ReadBytes(path);
  ASSERT_EQ(old.size(), 132u);
  // At 20000 bytes the tag is well past the 4096-byte limit below, while the old 132-byte file is
  // well under it.
  const std::vector<char> big(20000, 'x');
  ASSERT_EQ(QsaICCSetTagData(p, QsaFourCC("Priv"), uint32_t(big.size()), big.data()), 0);
  {
    // The limit lasts until the closing brace, so the reads and the second save below run without
    // it.
    FileSizeLimit limit(4096);
    EXPECT_NE(QsaICCSaveProfile(p), 0);
  }
  EXPECT_EQ(ReadBytes(path), old);
  // The new file's name is the path with its last character replaced, here ending in ".ic~". A
  // failed save must not leave it behind.
  EXPECT_FALSE(QsaFileExists((path.substr(0, path.size() - 1) + "~").c_str()));  // the new file beside it
  // This also shows that the failed save kept the modified flag set; had it been cleared, this
  // call would return 0 without writing the large tag.
  ASSERT_EQ(QsaICCSaveProfile(p), 0);
  EXPECT_GT(ReadBytes(path).size(), big.size());
  QsaICCFreeProfile(p);
  std::remove(path.c_str());
}
#endif

TEST(ProfileFile, EmptyTagsKeepTheirOwnOffsets) {
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  ASSERT_EQ(QsaICCAllocTag(p, QsaFourCC("emp1"), 0), 0);
  ASSERT_EQ(QsaICCAllocTag(p, QsaFourCC("emp2"), 0), 0);
  // Two empty tags at one offset would pass for shared data, and removing or freeing one would
  // then affect the other.
  EXPECT_NE(p->tags[0].offset, p->tags[1].offset);  // before writing as well
  std::vector<uint8_t> bytes = WriteToBytes(p, "qsa_icc_empty.icc");
  // The write assigns offsets anew, so the check is repeated on the updated record.
  EXPECT_NE(p->tags[0].offset, p->tags[1].offset);
  EXPECT_EQ(QsaICCRemoveTag(p, QsaFourCC("emp1")), 0);  // frees its own block only
  QsaICCFreeProfile(p);
}
