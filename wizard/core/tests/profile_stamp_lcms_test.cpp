// A stamped profile in an independent ICC engine: the private tag reads
// back as stored and does not change what the profile does.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "wizard/core/vx_profile_stamp.h"

namespace {

// The profile, stamped with the kind, written to the test output folder.
std::string StampedCopy(const char* name, int32_t kind) {
  const std::string source = std::string(ICC_PROFILES) + "/" + name;
  const std::string target = std::string(TEST_OUTPUT_DIR) + "/lcms_stamped_" + name;
  // Zeroed locations and a copy limit of one less than the array keep both paths terminated; a
  // longer path would be cut short.
  QsaProfileLocation from{}, to{};
  std::strncpy(from.path, source.c_str(), sizeof from.path - 1);
  std::strncpy(to.path, target.c_str(), sizeof to.path - 1);
  QsaProfileRec* profile = nullptr;
  // EXPECT is used because gtest's ASSERT macros return without a value, which a function
  // returning a string cannot do.
  EXPECT_EQ(QsaICCOpenProfile(&profile, &from), kQsaOk);
  EXPECT_EQ(QsaICCLoadAllTags(profile), kQsaOk);
  EXPECT_EQ(QsaWriteProfileStamp(profile, kind), kQsaOk);
  EXPECT_EQ(QsaICCWriteProfile(profile, &to), kQsaOk);
  QsaICCFreeProfile(profile);
  return target;
}

// Lab of a few RGB colours through the profile (relative colorimetric).
std::vector<double> LabOf(const std::string& path) {
  cmsHPROFILE rgb = cmsOpenProfileFromFile(path.c_str(), "r");
  EXPECT_NE(rgb, nullptr) << path;
  // The empty result keeps a null handle out of the transform; the failed expectation above has
  // already marked the test as failed.
  if (!rgb) return {};
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM transform = cmsCreateTransform(rgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  EXPECT_NE(transform, nullptr);
  const uint8_t colours[4][3] = {{255, 255, 255}, {200, 30, 60}, {10, 180, 90}, {128, 128, 128}};
  // Four colours with three Lab values each make 12 doubles, which stay zero if no transform could
  // be made.
  std::vector<double> out(12);
  if (transform) cmsDoTransform(transform, colours, out.data(), 4);
  if (transform) cmsDeleteTransform(transform);
  cmsCloseProfile(lab);
  cmsCloseProfile(rgb);
  return out;
}

TEST(ProfileStampLcms, StampedProfilesOpenAndConvertAsBefore) {
  for (int32_t kind : {kQsaStampDisplay, kQsaStampAllTags}) {
    const std::string stamped = StampedCopy("compatibleWithAdobeRGB1998.icc", kind);
    cmsHPROFILE profile = cmsOpenProfileFromFile(stamped.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    uint8_t tag[200] = {};
    // The buffer is larger than the expected 196 bytes, so a longer tag would show in the returned
    // count. The size is a 12-byte head, 11 slots of 16 bytes and a last one of 8: 12 + 176 + 8 =
    // 196.
    EXPECT_EQ(cmsReadRawTag(profile, cmsTagSignature(0x6b767073), tag, sizeof tag), 196u);  // 'kvps'
    const uint8_t head[12] = {'d', 'a', 't', 'a', 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(tag, head, 12), 0);
    cmsCloseProfile(profile);
    // The doubles are compared without tolerance: the engine should do the same arithmetic with or
    // without the private tag.
    EXPECT_EQ(LabOf(stamped), LabOf(std::string(ICC_PROFILES) + "/compatibleWithAdobeRGB1998.icc"));
  }
}

TEST(ProfileStampLcms, StampedLookupTableProfileStillOpens) {
  const std::string stamped = StampedCopy("LCMSLABI.ICM", kQsaStampAllTags);
  cmsHPROFILE profile = cmsOpenProfileFromFile(stamped.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  // cmsIsTag only looks in the tag directory, while cmsReadTag below parses the table itself and
  // so would notice data damaged by the rewrite. The profile handle owns what cmsReadTag returns,
  // so nothing is freed here.
  EXPECT_TRUE(cmsIsTag(profile, cmsTagSignature(0x6b767073)));
  EXPECT_NE(cmsReadTag(profile, cmsSigAToB1Tag), nullptr);
  cmsCloseProfile(profile);
}

}  // namespace
