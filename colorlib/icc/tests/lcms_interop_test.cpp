// Profiles written by this code open in an independent ICC reader, which
// builds transforms from them (native tree).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_lut.h"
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
  p->header.deviceClass = QsaFourCC("mntr");
  p->header.colorSpace = QsaFourCC("RGB ");
  p->header.pcs = QsaFourCC("XYZ ");
  EXPECT_EQ(QsaICCSetDescription(p, "Monitor"), 0);
  if (version >= 0x04000000)
    EXPECT_EQ(QsaICCSetMlucText(p, QsaFourCC("cprt"), "No copyright"), 0);
  else
    EXPECT_EQ(QsaICCSetTextTag(p, QsaFourCC("cprt"), "No copyright"), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("wtpt"), 96.42, 100, 82.49), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("rXYZ"), 43.61, 22.25, 1.39), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("gXYZ"), 38.51, 71.69, 9.71), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("bXYZ"), 14.31, 6.06, 71.41), 0);
  for (uint32_t trc : {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")}) SetGammaCurve(p, trc);
  RecordedGammaRamps card;
  EXPECT_EQ(QsaICCSetVcgtFromDisplay(p, 0), 0);
  return p;
}

QsaProfileRec* GrayProfile() {
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  p->header.deviceClass = QsaFourCC("mntr");
  p->header.colorSpace = QsaFourCC("GRAY");
  p->header.pcs = QsaFourCC("XYZ ");
  EXPECT_EQ(QsaICCSetDescription(p, "Gray"), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("wtpt"), 96.42, 100, 82.49), 0);
  SetGammaCurve(p, QsaFourCC("kTRC"));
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

namespace {

// A LUT-based profile of the class with one or two 16-bit LUT tags whose
// CLUT holds the middle of every output channel.
std::vector<uint8_t> LutProfile(uint32_t deviceClass, uint32_t space, uint32_t pcs, bool backward) {
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  p->header.deviceClass = deviceClass;
  p->header.colorSpace = space;
  p->header.pcs = pcs;
  EXPECT_EQ(QsaICCSetDescription(p, "Table"), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("wtpt"), 96.42, 100, 82.49), 0);
  const uint32_t grid = 3;
  std::vector<uint16_t> forward(QsaICCLutTableSize(space, pcs, grid) / 2, 0x8000);
  EXPECT_EQ(QsaICCSetLut16Tag(p, QsaFourCC("A2B0"), space, nullptr, pcs, nullptr, nullptr, grid, 256,
                              forward.data()),
            0);
  if (backward) {
    std::vector<uint16_t> inverse(QsaICCLutTableSize(pcs, space, grid) / 2, 0x8000);
    EXPECT_EQ(QsaICCSetLut16Tag(p, QsaFourCC("B2A0"), pcs, nullptr, space, nullptr, nullptr, grid, 256,
                                inverse.data()),
              0);
  }
  std::vector<uint8_t> bytes = WriteToMemory(p);
  QsaICCFreeProfile(p);
  return bytes;
}

cmsUInt32Number Format(uint32_t space) {
  switch (space) {
    case QsaFourCC("RGB "): return TYPE_RGB_16;
    case QsaFourCC("CMYK"): return TYPE_CMYK_16;
    case QsaFourCC("Lab "): return TYPE_Lab_16;
    default: return TYPE_XYZ_16;
  }
}

}  // namespace

TEST(LcmsInterop, LutProfilesOfEveryClassMakeTransforms) {
  struct Case {
    const char* name;
    uint32_t deviceClass, space, pcs;
    bool backward;
  } cases[] = {
      {"input", QsaFourCC("scnr"), QsaFourCC("RGB "), QsaFourCC("Lab "), false},
      {"output", QsaFourCC("prtr"), QsaFourCC("CMYK"), QsaFourCC("Lab "), true},
      {"display", QsaFourCC("mntr"), QsaFourCC("RGB "), QsaFourCC("Lab "), true},
      {"colour space", QsaFourCC("spac"), QsaFourCC("RGB "), QsaFourCC("Lab "), true},
      {"abstract", QsaFourCC("abst"), QsaFourCC("Lab "), QsaFourCC("Lab "), false},
      {"device link", QsaFourCC("link"), QsaFourCC("RGB "), QsaFourCC("CMYK"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened ours(LutProfile(c.deviceClass, c.space, c.pcs, c.backward));
    ASSERT_NE(ours.profile, nullptr);
    EXPECT_EQ(uint32_t(cmsGetDeviceClass(ours.profile)), c.deviceClass);
    cmsHTRANSFORM t = nullptr;
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    if (c.deviceClass == QsaFourCC("link")) {
      t = cmsCreateTransform(ours.profile, TYPE_RGB_16, nullptr, TYPE_CMYK_16, INTENT_PERCEPTUAL, 0);
    } else if (c.deviceClass == QsaFourCC("abst")) {
      cmsHPROFILE chain[3] = {lab, ours.profile, lab};
      t = cmsCreateMultiprofileTransform(chain, 3, TYPE_Lab_16, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
    } else {
      t = cmsCreateTransform(ours.profile, Format(c.space), lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
      if (t && c.backward) {
        cmsHTRANSFORM back =
            cmsCreateTransform(lab, TYPE_Lab_16, ours.profile, Format(c.space), INTENT_PERCEPTUAL, 0);
        EXPECT_NE(back, nullptr);
        if (back) cmsDeleteTransform(back);
      }
    }
    EXPECT_NE(t, nullptr);
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(lab);
  }
}
