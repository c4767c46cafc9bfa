// Profiles written by this code open in an independent ICC reader, which
// builds transforms from them (native tree).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/icc/tag_vcgt.h"
#include "colorlib/icc/tests/profile_files.h"
#include "colorlib/icc/tests/recorded_gamma_ramps.h"

namespace {

std::vector<uint8_t> WriteToMemory(QsaProfileRec* p) {
  std::vector<uint8_t> block(1 << 20);
  EXPECT_EQ(QsaICCWriteProfile(p, ProfileLocation(block).loc()), 0);
  block.resize(p->profileSize);
  return block;
}

void SetGammaCurve(QsaProfileRec* p, uint32_t signature) {
  const uint16_t gamma = 0x0233;  // 2.2 as u8Fixed8
  ASSERT_EQ(QsaICCSetCurveTag(p, signature, 1, &gamma), 0);
}

// A display profile with primaries and tone curves, version 2 or 4.
QsaProfileRec* DisplayProfile(uint32_t version) {
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  p->header.version = version;
  p->header.deviceClass = QsaSig("mntr");
  p->header.colorSpace = QsaSig("RGB ");
  p->header.pcs = QsaSig("XYZ ");
  EXPECT_EQ(QsaICCSetDescription(p, "Monitor"), 0);
  if (version >= 0x04000000)
    EXPECT_EQ(QsaICCSetMlucText(p, QsaSig("cprt"), "No copyright"), 0);
  else
    EXPECT_EQ(QsaICCSetTextTag(p, QsaSig("cprt"), "No copyright"), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaSig("wtpt"), 96.42, 100, 82.49), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaSig("rXYZ"), 43.61, 22.25, 1.39), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaSig("gXYZ"), 38.51, 71.69, 9.71), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaSig("bXYZ"), 14.31, 6.06, 71.41), 0);
  for (uint32_t trc : {QsaSig("rTRC"), QsaSig("gTRC"), QsaSig("bTRC")}) SetGammaCurve(p, trc);
  RecordedGammaRamps card;
  EXPECT_EQ(QsaICCSetVcgtFromDisplay(p, 0), 0);
  return p;
}

QsaProfileRec* GrayProfile() {
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  p->header.deviceClass = QsaSig("mntr");
  p->header.colorSpace = QsaSig("GRAY");
  p->header.pcs = QsaSig("XYZ ");
  EXPECT_EQ(QsaICCSetDescription(p, "Gray"), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaSig("wtpt"), 96.42, 100, 82.49), 0);
  SetGammaCurve(p, QsaSig("kTRC"));
  return p;
}

struct Opened {
  cmsHPROFILE profile;
  explicit Opened(const std::vector<uint8_t>& bytes)
      : profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()))) {}
  ~Opened() {
    if (profile) cmsCloseProfile(profile);
  }
};

std::string Description(cmsHPROFILE h) {
  char text[256] = {};
  cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", text, sizeof text);
  return text;
}

}  // namespace

TEST(LcmsInterop, DisplayProfilesOfBothVersionsMakeTransforms) {
  for (uint32_t version : {0x02100000u, 0x04000000u}) {
    SCOPED_TRACE(version);
    QsaProfileRec* p = DisplayProfile(version);
    std::vector<uint8_t> bytes = WriteToMemory(p);
    QsaICCFreeProfile(p);
    Opened ours(bytes);
    ASSERT_NE(ours.profile, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(ours.profile), cmsSigDisplayClass);
    EXPECT_EQ(int(cmsGetEncodedICCversion(ours.profile)), int(version));
    EXPECT_EQ(Description(ours.profile), "Monitor");
    EXPECT_TRUE(cmsIsTag(ours.profile, cmsSigVcgtTag));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(ours.profile, TYPE_RGB_8, srgb, TYPE_RGB_8,
                                         INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(t, nullptr);
    const uint8_t white[3] = {255, 255, 255}, grey[3] = {128, 128, 128};
    uint8_t out[3];
    cmsDoTransform(t, white, out, 1);
    for (uint8_t v : out) EXPECT_GE(v, 250);
    cmsDoTransform(t, grey, out, 1);
    for (uint8_t v : out) EXPECT_NEAR(v, 128, 6);  // gamma 2.2 on primaries close to sRGB
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
  }
}

TEST(LcmsInterop, GrayDisplayProfileMakesATransform) {
  QsaProfileRec* p = GrayProfile();
  std::vector<uint8_t> bytes = WriteToMemory(p);
  QsaICCFreeProfile(p);
  Opened ours(bytes);
  ASSERT_NE(ours.profile, nullptr);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(ours.profile, TYPE_GRAY_8, lab, TYPE_Lab_DBL,
                                       INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(t, nullptr);
  const uint8_t grey = 255;
  cmsCIELab out;
  cmsDoTransform(t, &grey, &out, 1);
  EXPECT_NEAR(out.L, 100, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
}
