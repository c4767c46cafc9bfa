// The LUT writer's two forms and the colorant tags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/builders/lut_tag_writer.h"

namespace {

// Copies the bytes without swapping, so the expectations hold for tag data kept in the host's byte
// order. memcpy also allows an offset that is not aligned.
uint32_t U32(const uint8_t* data, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, data + at, 4);
  return v;
}

struct Profile {
  QsaProfileRec* rec = nullptr;
  explicit Profile(uint32_t version, uint32_t pcs = kQsaSigLab) {
    QsaICCNewProfile(&rec, nullptr);
    rec->header.version = version;
    rec->header.pcs = pcs;
  }
  ~Profile() { QsaICCFreeProfile(rec); }
  // Gives 0 when the lookup leaves type untouched; the colorant test relies on that to see that no
  // tag was written.
  uint32_t Type(uint32_t signature) {
    uint32_t type = 0;
    QsaICCGetTagType(rec, signature, &type);
    return type;
  }
  const uint8_t* Data(uint32_t signature) { return static_cast<const uint8_t*>(QsaICCGetTagData(rec, signature)); }
};

TEST(LutTagWriter, VersionChoosesTheFormAndTheCurveCounts) {
  QsaChannelCurveRec power{};
  const double gammas[3] = {2, 2, 2};
  QsaChannelCurveSet(&power, 2, 3, gammas);
  // Fixed point with 16 fraction bits: 0x10000 is 1.0.
  const int32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000};
  // One constant value is enough, because only the layout of the tag is checked and not its
  // colours.
  std::vector<uint16_t> table(9 * 9 * 9 * 3, 0x8000);
  struct Case {
    uint32_t signature;
    icColorSpaceSignature input, output;
    uint32_t resolution;
    uint32_t type;
    uint32_t bCount;  // entries of the first B curve of the version 4 form
  } cases[] = {
      {QsaFourCC("A2B0"), kQsaSigRGB, kQsaSigLab, 511, QsaFourCC("mAB "), 513},
      {QsaFourCC("B2A0"), kQsaSigLab, kQsaSigRGB, 2047, QsaFourCC("mBA "), 2041},
  };
  for (const Case& c : cases) {
    Profile v2(0x02400000u), v4(0x04200000u);
    const bool a2b = c.signature == QsaFourCC("A2B0");
    // The first curve set belongs to the input side and the second to the output side. B curves
    // sit on the connection-space side, so the power curves reach them as output curves in A2B0
    // and as input curves in B2A0.
    const TsmLutTable lut{c.input, &power, c.output, a2b ? &power : nullptr, identity, 9, c.resolution,
                          table.data()};
    ASSERT_EQ(TsmWriteLutTag(v2.rec, c.signature, lut), kQsaOk);
    // The version 2 form has one type for both directions; only the version 4 form tells A2B from
    // B2A by its type.
    EXPECT_EQ(v2.Type(c.signature), QsaFourCC("mft2"));
    ASSERT_EQ(TsmWriteLutTag(v4.rec, c.signature, lut), kQsaOk);
    EXPECT_EQ(v4.Type(c.signature), c.type);
    const uint8_t* data = v4.Data(c.signature);
    ASSERT_NE(data, nullptr);
    // The words at 12, 16, 20 and 28 are the offsets of the B curves, matrix, M curves and A
    // curves from the start of the tag. An offset of 0 says that the element is left out. The
    // header takes 32 bytes, so 32 is the first place an element can have.
    EXPECT_EQ(U32(data, 12), 32u);  // B curves first
    EXPECT_EQ(U32(data, 16), 0u);   // identity: no matrix
    EXPECT_EQ(U32(data, 20), 0u);   // and no M curves
    // A curve starts with its type and a reserved word, so its entry count is 8 bytes in.
    const uint32_t bEntries = U32(data, 32 + 8);
    EXPECT_EQ(bEntries, c.bCount);
    // Each curve has 12 bytes of header and 2 per entry, padded to a multiple of 4. With 513
    // entries that is 1038, padded to 1040, so three curves take 3120 bytes and the A curves start
    // at 3152. With 2041 entries it is 4094, padded to 4096, and they start at 12320.
    const uint32_t bElement = 3 * ((12 + 2 * bEntries + 3) / 4 * 4);
    EXPECT_EQ(U32(data, 28), 32 + bElement);  // A curves directly after
  }
}

TEST(ColorantTags, OrderAndTable) {
  Profile v2Lab(0x02400000u), v2XYZ(0x02400000u, kQsaSigXYZ);
  // Ten words are set aside per colorant, whatever the connection space uses: the second one
  // starts at index 10 with 400.
  const uint16_t pcs[20] = {100, 200, 300, 0, 0, 0, 0, 0, 0, 0, 400, 500, 600};
  const char* names[2] = {"Cyan", "A colorant name longer than thirty-two bytes"};
  // For a version 2 Lab profile the call succeeds but writes no tag, so the status alone does not
  // tell whether one exists.
  EXPECT_EQ(QsaWriteColorantTableTag(pcs, v2Lab.rec, names, 2, false), kQsaOk);
  EXPECT_EQ(v2Lab.Type(QsaFourCC("clrt")), 0u);
  EXPECT_EQ(QsaWriteColorantTableTag(nullptr, v2XYZ.rec, names, 2, false), kQsaBadArgument);
  ASSERT_EQ(QsaWriteColorantTableTag(pcs, v2XYZ.rec, names, 2, false), kQsaOk);
  // 12 bytes of header and count, then 38 per colorant: a name field of 32 and three 16-bit
  // values. Two colorants make 76.
  EXPECT_EQ(QsaICCGetTagSize(v2XYZ.rec, QsaFourCC("clrt")), 12u + 76);
  const uint8_t* data = v2XYZ.Data(QsaFourCC("clrt"));
  EXPECT_STREQ(reinterpret_cast<const char*>(data + 12), "Cyan");
  // A long name is cut to 31 bytes and keeps its terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 12 + 38), 32),
            std::string("A colorant name longer than thi") + '\0');
  uint16_t second[3];
  std::memcpy(second, data + 12 + 38 + 32, 6);
  EXPECT_EQ(second[0], 400);
  EXPECT_EQ(second[2], 600);
  // Entries are stored as single bytes, so only the low byte of 257 remains: 257 - 256 = 1.
  const uint16_t order[3] = {2, 0, 257};
  ASSERT_EQ(TsmWriteColorantOrderTag(v2Lab.rec, 3, order), kQsaOk);
  data = v2Lab.Data(QsaFourCC("clro"));
  // The count is at 8 and the order bytes follow from 12, one per colorant.
  EXPECT_EQ(U32(data, 8), 3u);
  EXPECT_EQ(data[12], 2);
  EXPECT_EQ(data[14], 1);
  EXPECT_EQ(TsmWriteColorantOrderTag(nullptr, 3, order), kQsaMissingData);
}

}  // namespace
