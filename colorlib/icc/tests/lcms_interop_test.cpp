// Profiles written by this code open in an independent ICC reader, which
// builds transforms from them that give the values the tags hold (native tree).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_lut.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/icc/tag_vcgt.h"
#include "colorlib/icc/tests/profile_files.h"
#include "colorlib/icc/tests/recorded_gamma_ramps.h"
#include "framework/platform/video_lut.h"

namespace {

std::vector<uint8_t> WrittenProfileBytes(QsaProfileRec* p) {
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

std::wstring WideDescription(cmsHPROFILE h) {
  wchar_t text[256] = {};
  cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", text, sizeof text / sizeof *text);
  return text;
}

// The ASCII and Unicode parts of a version 2 'desc' tag, read from the
// tag's stored bytes as the other library hands them out (it shows only
// the ASCII part itself).
struct StoredDescription {
  std::string ascii;
  std::wstring unicode;
};

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

StoredDescription StoredParts(cmsHPROFILE h) {
  std::vector<uint8_t> tag(cmsReadRawTag(h, cmsSigProfileDescriptionTag, nullptr, 0));
  cmsReadRawTag(h, cmsSigProfileDescriptionTag, tag.data(), cmsUInt32Number(tag.size()));
  StoredDescription parts;
  if (tag.size() < 12) return parts;
  const uint32_t ascii = BigEndian32(tag, 8);
  if (ascii == 0 || ascii > tag.size() - 20) return parts;
  parts.ascii.assign(tag.begin() + 12, tag.begin() + 12 + ascii - 1);
  const uint32_t units = BigEndian32(tag, 16 + ascii);
  if (units == 0 || 2 * size_t(units) > tag.size() - 20 - ascii) return parts;
  for (uint32_t i = 0; i + 1 < units; ++i) {  // the last unit is the terminator
    const size_t at = 20 + ascii + 2 * i;
    parts.unicode.push_back(wchar_t(tag[at] << 8 | tag[at + 1]));
  }
  return parts;
}

}  // namespace

TEST(LcmsInterop, DescriptionsInEveryScriptReadBack) {
  // A profile is named after a file whose name may hold any character.
  struct Name {
    const char* text;
    const wchar_t* wide;
    const char* ascii;
  } names[] = {
      {"Monitor", L"Monitor", "Monitor"},
      {"José Müller Drucker", L"José Müller Drucker", "Jos? M?ller Drucker"},
      {"Монитор Ελλάδα", L"Монитор Ελλάδα", "??????? ??????"},
      {"Messung 測定", L"Messung 測定", "Messung ??"},
  };
  for (const Name& name : names) {
    for (uint32_t version : {0x02100000u, 0x04000000u}) {
      SCOPED_TRACE(std::string(name.text) + (version < 0x04000000u ? " v2" : " v4"));
      QsaProfileRec* p = DisplayProfile(version);
      ASSERT_EQ(QsaICCSetDescription(p, name.text), 0);
      std::vector<uint8_t> bytes = WrittenProfileBytes(p);
      QsaICCFreeProfile(p);
      Opened ours(bytes);
      ASSERT_NE(ours.profile, nullptr);
      if (version >= 0x04000000u) {
        EXPECT_EQ(WideDescription(ours.profile), name.wide);
        continue;
      }
      EXPECT_EQ(Description(ours.profile), name.ascii);
      // A profile whose tag is not read yet hands out its stored bytes.
      const StoredDescription parts = StoredParts(Opened(bytes).profile);
      EXPECT_EQ(parts.ascii, name.ascii);
      // An ASCII name needs no Unicode part.
      EXPECT_EQ(parts.unicode, std::string(name.text) == name.ascii ? L"" : name.wide);
    }
  }
}

TEST(LcmsInterop, DisplayProfilesOfBothVersionsMakeTransforms) {
  for (uint32_t version : {0x02100000u, 0x04000000u}) {
    SCOPED_TRACE(version);
    QsaProfileRec* p = DisplayProfile(version);
    std::vector<uint8_t> bytes = WrittenProfileBytes(p);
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
  std::vector<uint8_t> bytes = WrittenProfileBytes(p);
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

// An affine map between the normalised channels (0..1) of two spaces:
// out[o] = offset[o] + sum over i of matrix[o][i] in[i].  Both the CLUT
// interpolation of any reader and the identity-like tables reproduce an
// affine map exactly, so the values a reader gives are known everywhere.
struct Affine {
  std::vector<std::vector<double>> matrix;
  std::vector<double> offset;
  std::vector<double> Apply(const std::vector<double>& in) const {
    std::vector<double> out = offset;
    for (size_t o = 0; o < out.size(); ++o)
      for (size_t i = 0; i < in.size(); ++i) out[o] += matrix[o][i] * in[i];
    return out;
  }
};

// The CLUT of the map on a grid, first input channel slowest.
std::vector<uint16_t> AffineClut(const Affine& map, size_t in, uint32_t grid) {
  std::vector<uint16_t> clut;
  std::vector<unsigned> node(in, 0);
  for (bool more = true; more;) {
    std::vector<double> x(in);
    for (size_t i = 0; i < in; ++i) x[i] = double(node[i]) / (grid - 1);
    for (double v : map.Apply(x)) clut.push_back(uint16_t(std::lround(v * 65535)));
    more = false;
    for (size_t i = in; i-- > 0 && !more;) {
      if (++node[i] < grid) more = true;
      else node[i] = 0;
    }
  }
  return clut;
}

// The normalised channels of a colour in the units the reader uses for the
// space (RGB 0..1, CMYK 0..100, Lab L 0..100 and a, b over -128..128), and back.
std::vector<double> Normalised(uint32_t space, const std::vector<double>& c) {
  if (space == QsaFourCC("Lab ")) return {c[0] / 100, (c[1] + 128) / 256, (c[2] + 128) / 256};
  std::vector<double> w = c;
  if (space == QsaFourCC("CMYK"))
    for (double& v : w) v /= 100;
  return w;
}

std::vector<double> Denormalised(uint32_t space, const std::vector<double>& w) {
  if (space == QsaFourCC("Lab ")) return {100 * w[0], 256 * w[1] - 128, 256 * w[2] - 128};
  std::vector<double> c = w;
  if (space == QsaFourCC("CMYK"))
    for (double& v : c) v *= 100;
  return c;
}

// The same map from device units to device units, as computed here.
std::vector<double> Expected(const Affine& map, uint32_t from, uint32_t to,
                             const std::vector<double>& colour) {
  return Denormalised(to, map.Apply(Normalised(from, colour)));
}

// A LUT-based profile of the class: 'A2B0' holds the forward map and,
// when it has one, 'B2A0' the backward map, as 16-bit LUT tags on a 5-node grid.
std::vector<uint8_t> LutProfile(uint32_t deviceClass, uint32_t space, uint32_t pcs,
                                const Affine& forward, const Affine* backward) {
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&p, nullptr), 0);
  p->header.deviceClass = deviceClass;
  p->header.colorSpace = space;
  p->header.pcs = pcs;
  EXPECT_EQ(QsaICCSetDescription(p, "Table"), 0);
  EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("wtpt"), 96.42, 100, 82.49), 0);
  const uint32_t grid = 5;
  std::vector<uint16_t> a2b = AffineClut(forward, QsaColorSpaceChannels(space), grid);
  EXPECT_EQ(QsaICCSetLut16Tag(p, QsaFourCC("A2B0"), space, nullptr, pcs, nullptr, nullptr, grid, 256,
                              a2b.data()),
            0);
  if (backward) {
    std::vector<uint16_t> b2a = AffineClut(*backward, QsaColorSpaceChannels(pcs), grid);
    EXPECT_EQ(QsaICCSetLut16Tag(p, QsaFourCC("B2A0"), pcs, nullptr, space, nullptr, nullptr, grid, 256,
                                b2a.data()),
              0);
  }
  std::vector<uint8_t> bytes = WrittenProfileBytes(p);
  QsaICCFreeProfile(p);
  return bytes;
}

cmsUInt32Number Format(uint32_t space) {
  switch (space) {
    case QsaFourCC("RGB "): return TYPE_RGB_DBL;
    case QsaFourCC("CMYK"): return TYPE_CMYK_DBL;
    default: return TYPE_Lab_DBL;
  }
}

// Runs the colours through the transform and compares with the map's own
// values: within 0.02 for Lab and CMYK units, 0.0005 for RGB fractions
// (16-bit tables and encodings stay within a quarter of that).
void ExpectMapped(cmsHTRANSFORM t, const Affine& map, uint32_t from, uint32_t to,
                  const std::vector<std::vector<double>>& colours) {
  ASSERT_NE(t, nullptr);
  const double tolerance = to == QsaFourCC("RGB ") ? 0.0005 : 0.02;
  for (const std::vector<double>& colour : colours) {
    double out[4] = {};
    cmsDoTransform(t, colour.data(), out, 1);
    const std::vector<double> expected = Expected(map, from, to, colour);
    for (size_t c = 0; c < expected.size(); ++c)
      EXPECT_NEAR(out[c], expected[c], tolerance) << "channel " << c << " of colour " << colour[0]
                                                  << " " << colour[1] << " " << colour[2];
  }
}

const std::vector<std::vector<double>> kRgbColours = {
    {0, 0, 0}, {1, 1, 1}, {0.25, 0.5, 0.75}, {0.9, 0.1, 0.3}, {0.6, 0.6, 0.05}};
const std::vector<std::vector<double>> kCmykColours = {
    {0, 0, 0, 0}, {20, 40, 60, 10}, {100, 0, 50, 30}, {33, 66, 12, 90}};
const std::vector<std::vector<double>> kLabColours = {
    {50, 0, 0}, {75, 20, -30}, {30, -40, 10}, {95, 5, 60}, {10, -2, -3}};

// RGB to Lab: L from a weighted sum, a and b from channel differences.
const Affine kRgbToLab{{{0.2, 0.7, 0.1}, {0.15, -0.15, 0}, {0, 0.1, -0.1}}, {0, 0.5, 0.5}};
// Lab to RGB: each normalised channel as it is.
const Affine kLabToRgb{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
const Affine kCmykToLab{{{-0.2, -0.3, -0.1, -0.4}, {-0.1, 0.1, 0, 0}, {0, 0.1, -0.1, 0}},
                        {1, 0.5, 0.5}};
const Affine kLabToCmyk{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}}, {1, 0, 0, 0}};
// Lab to Lab halving a (and keeping its zero): w' = w / 2 + 1/4.
const Affine kHalveA{{{1, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}, {0, 0.25, 0}};
const Affine kRgbToCmyk{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1.0 / 6, 1.0 / 6, 1.0 / 6}},
                        {1, 1, 1, 0}};

}  // namespace

TEST(LcmsInterop, LutProfilesOfEveryClassGiveTheirValues) {
  struct Case {
    const char* name;
    uint32_t deviceClass, space;
    const Affine* forward;
    const Affine* backward;
    const std::vector<std::vector<double>>* deviceColours;
  } cases[] = {
      {"input", QsaFourCC("scnr"), QsaFourCC("RGB "), &kRgbToLab, nullptr, &kRgbColours},
      {"output", QsaFourCC("prtr"), QsaFourCC("CMYK"), &kCmykToLab, &kLabToCmyk, &kCmykColours},
      {"display", QsaFourCC("mntr"), QsaFourCC("RGB "), &kRgbToLab, &kLabToRgb, &kRgbColours},
      {"colour space", QsaFourCC("spac"), QsaFourCC("RGB "), &kRgbToLab, &kLabToRgb, &kRgbColours},
  };
  const uint32_t labSpace = QsaFourCC("Lab ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened ours(LutProfile(c.deviceClass, c.space, labSpace, *c.forward, c.backward));
    ASSERT_NE(ours.profile, nullptr);
    EXPECT_EQ(uint32_t(cmsGetDeviceClass(ours.profile)), c.deviceClass);
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(ours.profile, Format(c.space), lab, TYPE_Lab_DBL,
                                         INTENT_PERCEPTUAL, 0);
    ExpectMapped(t, *c.forward, c.space, labSpace, *c.deviceColours);
    if (t) cmsDeleteTransform(t);
    if (c.backward) {
      t = cmsCreateTransform(lab, TYPE_Lab_DBL, ours.profile, Format(c.space), INTENT_PERCEPTUAL, 0);
      ExpectMapped(t, *c.backward, labSpace, c.space, kLabColours);
      if (t) cmsDeleteTransform(t);
    }
    cmsCloseProfile(lab);
  }
}

TEST(LcmsInterop, AbstractAndLinkProfilesGiveTheirValues) {
  const uint32_t labSpace = QsaFourCC("Lab "), rgb = QsaFourCC("RGB "), cmyk = QsaFourCC("CMYK");
  Opened abstract(LutProfile(QsaFourCC("abst"), labSpace, labSpace, kHalveA, nullptr));
  ASSERT_NE(abstract.profile, nullptr);
  cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
  cmsHPROFILE chain[3] = {lab, abstract.profile, lab};
  cmsHTRANSFORM t =
      cmsCreateMultiprofileTransform(chain, 3, TYPE_Lab_DBL, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
  ExpectMapped(t, kHalveA, labSpace, labSpace, kLabColours);
  if (t) cmsDeleteTransform(t);
  cmsCloseProfile(lab);

  Opened link(LutProfile(QsaFourCC("link"), rgb, cmyk, kRgbToCmyk, nullptr));
  ASSERT_NE(link.profile, nullptr);
  t = cmsCreateTransform(link.profile, TYPE_RGB_DBL, nullptr, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
  ExpectMapped(t, kRgbToCmyk, rgb, cmyk, kRgbColours);
  if (t) cmsDeleteTransform(t);
}

// A 'vcgt' written by the independent library (a table of its sampled
// curves) reads back through this code's table reader with its values.
TEST(LcmsInterop, VcgtWrittenByTheOtherLibraryReadsBack) {
  cmsHPROFILE theirs = cmsCreate_sRGBProfile();
  ASSERT_NE(theirs, nullptr);
  cmsToneCurve* curves[3];
  const double gammas[3] = {1.8, 2.2, 0.9};
  for (int c = 0; c < 3; ++c) {
    uint16_t values[300];
    for (int i = 0; i < 300; ++i) values[i] = uint16_t(65535.0 * std::pow(i / 299.0, gammas[c]) + 0.5);
    curves[c] = cmsBuildTabulatedToneCurve16(nullptr, 300, values);
  }
  ASSERT_TRUE(cmsWriteTag(theirs, cmsSigVcgtTag, curves));
  cmsUInt32Number size = 0;
  ASSERT_TRUE(cmsSaveProfileToMem(theirs, nullptr, &size));
  std::vector<uint8_t> block(size);
  ASSERT_TRUE(cmsSaveProfileToMem(theirs, block.data(), &size));
  cmsCloseProfile(theirs);

  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCOpenProfile(&p, ProfileLocation(block).loc()), 0);
  const uint32_t vcgt = QsaFourCC("vcgt");
  QsaVideoLut* table = QsaNewVideoLut();
  EXPECT_EQ(QsaParseVcgtTable(QsaICCGetTagData(p, vcgt), QsaICCGetTagSize(p, vcgt), table), 0);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 256; ++j) {
      const double expected = 65535.0 * cmsEvalToneCurveFloat(curves[c], float(j / 255.0));
      ASSERT_NEAR(QsaGetVideoLutEntry(table, c, j), expected, 1.0) << c << " " << j;
    }
  QsaDisposeMemory(table);
  QsaICCFreeProfile(p);
  for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
}
