// The program's digest and the profile stamp: digest values from an
// independent implementation of the big-endian packing, stamps written,
// stored, read back and checked on profiles that no one here made.
#include "wizard/core/vx_profile_stamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "wizard/core/vx_digest.h"

namespace {

struct Profile {
  explicit Profile(const std::string& path) {
    QsaProfileLocation location{};
    std::strncpy(location.path, path.c_str(), sizeof location.path - 1);
    status = QsaICCOpenProfile(&record, &location);
  }
  ~Profile() {
    if (record) QsaICCFreeProfile(record);
  }
  // Writes the profile to a file of the test output folder; its path.
  std::string WriteTo(const std::string& name) {
    const std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name;
    QsaProfileLocation location{};
    std::strncpy(location.path, path.c_str(), sizeof location.path - 1);
    EXPECT_EQ(QsaICCLoadAllTags(record), kQsaOk);
    EXPECT_EQ(QsaICCWriteProfile(record, &location), kQsaOk);
    return path;
  }
  QsaProfileRec* record = nullptr;
  QsaStatus status = kQsaOk;
};

std::string IccFile(const char* name) { return std::string(ICC_PROFILES) + "/" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | p[2] << 8 | p[3]; }

// The bytes of a tag in a profile file, found through its tag table.
std::vector<uint8_t> StoredTag(const std::vector<uint8_t>& file, const char* signature) {
  const uint32_t count = BigEndian(&file[128]);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = &file[132 + 12 * i];
    if (std::memcmp(entry, signature, 4) != 0) continue;
    const uint32_t offset = BigEndian(entry + 4), size = BigEndian(entry + 8);
    return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + size);
  }
  return {};
}

TEST(Digest, PacksBytesIntoBigEndianWords) {
  // Values of a separate implementation of the big-endian packing, which
  // gives the published RFC 1321 values when switched to little-endian.
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"abc", "142d0f234a271aa946ed858ff3a7af3e"},
      {"a", "d28d203603d8500b2350a3e1a4ba962e"},
      {"message digest", "91127dc84f80f6c95b383f52ce0cee20"},
      {std::string(55, 'a'), "217bf1b51bd1ad2eb6ceb474f3c8c5ab"},
      {std::string(56, 'a'), "cecd74af5923ff8490f06e48f2ce022a"},
      {std::string(64, 'a'), "f6248e1211064f81bb8ae01ab1ec47b1"},
  };
  for (const auto& c : cases) {
    char text[33];
    ASSERT_EQ(QsaDigestText(c.text.data(), c.text.size(), text), kQsaOk);
    EXPECT_STREQ(text, c.digest) << c.text;
  }
  uint32_t words[4];
  ASSERT_EQ(QsaDigest("abc", 3, words), kQsaOk);
  EXPECT_EQ(words[0], 0x142d0f23u);
  EXPECT_NE(std::string("142d0f234a271aa946ed858ff3a7af3e"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digest, RefusesEmptyAndMissingInput) {
  uint32_t words[4] = {1, 2, 3, 4};
  char text[33] = "unchanged";
  EXPECT_EQ(QsaDigest("", 0, words), kQsaBadArgument);
  EXPECT_EQ(QsaDigestText("", 0, text), kQsaBadArgument);
  EXPECT_STREQ(text, "unchanged");
  EXPECT_EQ(QsaDigest(nullptr, 3, words), kQsaNullRecord);
  EXPECT_EQ(QsaDigest("abc", 3, nullptr), kQsaNullRecord);
  EXPECT_EQ(QsaDigestText("abc", 3, nullptr), kQsaNullRecord);
}

TEST(ProfileStamp, KindTwoIsStoredAsItsDataTagAndChecksBack) {
  Profile source(IccFile("LCMSLABI.ICM"));
  ASSERT_EQ(source.status, kQsaOk);
  ASSERT_EQ(QsaWriteProfileStamp(source.record, kQsaStampAllTags), kQsaOk);
  const std::string path = source.WriteTo("stamp_kind2.icc");

  const std::vector<uint8_t> tag = StoredTag(ReadBytes(path), "kvps");
  ASSERT_EQ(tag.size(), 196u);
  const uint8_t head[12] = {'d', 'a', 't', 'a', 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(tag.data(), head, 12), 0);

  Profile stamped(path);
  int32_t kind = 0;
  EXPECT_EQ(QsaCheckProfileStamp(stamped.record, &kind), kQsaOk);
  EXPECT_EQ(kind, kQsaStampAllTags);
  // Slot 11 holds the first half of the 'A2B1' digest, in big-endian order.
  uint8_t slot[16];
  ASSERT_EQ(QsaTagDigest(stamped.record, QsaFourCC("A2B1"), slot), kQsaOk);
  EXPECT_EQ(std::memcmp(tag.data() + 12 + 11 * 16, slot, 8), 0);
  // Word 0 of a tag digest is the plain digest of the tag's stored bytes.
  const std::vector<uint8_t> a2b1 = StoredTag(ReadBytes(path), "A2B1");
  uint32_t words[4];
  ASSERT_EQ(QsaDigest(a2b1.data(), a2b1.size(), words), kQsaOk);
  EXPECT_EQ(BigEndian(slot), words[0]);
}

TEST(ProfileStamp, ChangedTagsAreDetected) {
  // One byte changed in each of a few stamped tags, 'A2B1' among them (only
  // the first 8 bytes of its digest are kept).
  for (uint32_t signature : {QsaFourCC("A2B1"), QsaFourCC("A2B0"), QsaFourCC("B2A2"), QsaFourCC("rTRC")}) {
    Profile source(IccFile("LCMSLABI.ICM"));
    ASSERT_EQ(QsaWriteProfileStamp(source.record, kQsaStampAllTags), kQsaOk);
    ASSERT_EQ(QsaICCLoadAllTags(source.record), kQsaOk);
    uint8_t byte = 0;
    const uint32_t one = 1;
    ASSERT_EQ(QsaICCReadTagBytes(source.record, signature, 40, &one, &byte), kQsaOk);
    byte ^= 0x01;
    ASSERT_EQ(QsaICCWriteTagBytes(source.record, signature, 40, 1, &byte), kQsaOk);
    Profile changedProfile(source.WriteTo("stamp_changed.icc"));
    int32_t kind = -1;
    EXPECT_EQ(QsaCheckProfileStamp(changedProfile.record, &kind), kQsaAnsweredNo) << std::hex << signature;
    EXPECT_EQ(kind, -1);
  }
}

TEST(ProfileStamp, KindOneIsForDisplayProfilesOnly) {
  Profile printer(IccFile("LCMSLABI.ICM"));
  printer.record->header.deviceClass = QsaFourCC("prtr");
  EXPECT_EQ(QsaWriteProfileStamp(printer.record, kQsaStampDisplay), kQsaBadArgument);
  EXPECT_EQ(QsaICCGetTagSize(printer.record, QsaFourCC("kvps")), 0u);
  EXPECT_EQ(QsaWriteProfileStamp(printer.record, 3), kQsaBadArgument);
  EXPECT_EQ(QsaWriteProfileStamp(nullptr, kQsaStampAllTags), kQsaNullRecord);
  // A display profile without colorant tags cannot get kind 1.
  Profile display(IccFile("LCMSLABI.ICM"));
  EXPECT_EQ(QsaWriteProfileStamp(display.record, kQsaStampDisplay), kQsaOutOfMemory);
}

TEST(ProfileStamp, DisplayProfileWithoutTablesChecksAsKindOne) {
  Profile display(IccFile("compatibleWithAdobeRGB1998.icc"));
  ASSERT_EQ(display.status, kQsaOk);
  ASSERT_EQ(QsaWriteProfileStamp(display.record, kQsaStampDisplay), kQsaOk);
  const std::vector<uint8_t> tag = StoredTag(ReadBytes(display.WriteTo("stamp_kind1.icc")), "kvps");
  ASSERT_EQ(tag.size(), 196u);
  EXPECT_EQ(std::vector<uint8_t>(tag.begin() + 12 + 6 * 16, tag.begin() + 12 + 8 * 16), std::vector<uint8_t>(32, 0));
  int32_t kind = 0;
  EXPECT_EQ(QsaCheckProfileStamp(display.record, &kind), kQsaOk);
  EXPECT_EQ(kind, kQsaStampDisplay);
  // A kind-2 stamp on the same profile: kind 1 is tried first and fails.
  ASSERT_EQ(QsaWriteProfileStamp(display.record, kQsaStampAllTags), kQsaOk);
  EXPECT_EQ(QsaCheckProfileStamp(display.record, &kind), kQsaOk);
  EXPECT_EQ(kind, kQsaStampAllTags);
  // Kind 0 removes the stamp; the profile is foreign then.
  ASSERT_EQ(QsaWriteProfileStamp(display.record, kQsaStampNone), kQsaOk);
  EXPECT_EQ(QsaCheckProfileStamp(display.record, &kind), kQsaAnsweredNo);
  EXPECT_EQ(QsaCheckProfileStamp(nullptr, &kind), kQsaNullRecord);
}

TEST(ProfileStamp, StampOfAnotherSizeIsForeign) {
  Profile display(IccFile("compatibleWithAdobeRGB1998.icc"));
  ASSERT_EQ(QsaWriteProfileStamp(display.record, kQsaStampDisplay), kQsaOk);
  uint8_t tag[200] = {};
  ASSERT_EQ(QsaICCReadTag(display.record, QsaFourCC("kvps"), nullptr, tag), kQsaOk);
  ASSERT_EQ(QsaICCNewTag(display.record, QsaFourCC("kvps"), QsaFourCC("data"), 200), kQsaOk);
  ASSERT_EQ(QsaICCWriteTagBytes(display.record, QsaFourCC("kvps"), 0, 200, tag), kQsaOk);
  EXPECT_EQ(QsaCheckProfileStamp(display.record, nullptr), kQsaAnsweredNo);
}

TEST(ProfileStamp, DigestSlotsFollowTheirKind) {
  Profile display(IccFile("compatibleWithAdobeRGB1998.icc"));
  uint32_t kind1[48], kind2[48];
  ASSERT_EQ(QsaComputeStampDigests(display.record, kind1, 32, kQsaStampDisplay), kQsaOk);
  ASSERT_EQ(QsaComputeStampDigests(display.record, kind2, 48, kQsaStampAllTags), kQsaOk);
  // 'rXYZ' lies in slot 0 of kind 1 and in slot 5 of kind 2, 'gXYZ' the other way round.
  EXPECT_EQ(std::memcmp(kind1, kind2 + 20, 16), 0);
  EXPECT_EQ(std::memcmp(kind1 + 20, kind2, 16), 0);
  EXPECT_EQ(QsaComputeStampDigests(display.record, kind1, 31, kQsaStampDisplay), kQsaBadArgument);
  EXPECT_EQ(QsaComputeStampDigests(display.record, kind2, 47, kQsaStampAllTags), kQsaBadArgument);
  EXPECT_EQ(QsaComputeStampDigests(display.record, kind2, 48, 0), kQsaBadArgument);
  uint8_t slot[16];
  std::memset(slot, 0xff, sizeof slot);
  EXPECT_EQ(QsaTagDigest(display.record, QsaFourCC("A2B0"), slot), kQsaTagMissing);
  EXPECT_EQ(std::vector<uint8_t>(slot, slot + 16), std::vector<uint8_t>(16, 0));
}

TEST(ProfileStamp, WriteAndSaveStoresTheStampInTheProfileFile) {
  Profile copy(IccFile("compatibleWithAdobeRGB1998.icc"));
  const std::string path = copy.WriteTo("stamp_saved.icc");
  Profile saved(path);
  ASSERT_EQ(QsaWriteAndSaveProfileStamp(saved.record, kQsaStampDisplay), kQsaOk);
  EXPECT_EQ(StoredTag(ReadBytes(path), "kvps").size(), 196u);
}

}  // namespace
