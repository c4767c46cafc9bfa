#pragma once
// Printer profiles made by the edit tests, and the check that an edited
// profile opens in an independent ICC engine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "cmm/world/tests/hand_profiles.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_lut.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"

#ifdef CMM_EDIT_HAVE_LCMS2
#include <lcms2.h>
#endif

// The tags the edit tests read and change.
inline constexpr uint32_t kA2B0 = QsaFourCC("A2B0"), kA2B1 = QsaFourCC("A2B1"), kB2A0 = QsaFourCC("B2A0"),
                          kB2A1 = QsaFourCC("B2A1"), kKTRC = QsaFourCC("kTRC"), kRTRC = QsaFourCC("rTRC");

// A curve of n entries bending like x^gamma.
inline std::vector<uint16_t> Gamma(int n, double gamma = 2.2) {
  std::vector<uint16_t> t(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) t[size_t(i)] = QsaScaleToWord(std::pow(double(i) / (n - 1), gamma), 0, 1);
  return t;
}

inline std::vector<uint16_t> Linear(int n) { return Gamma(n, 1.0); }

// A v2 CMYK printer profile whose A2B0 and B2A0 are 'mft2' tags with
// entries-long one-dimensional tables (x^2.2 in, linear out) and a 3-point
// grid of a plain CMYK <-> Lab model.
struct PrinterProfile : HandProfile {
  explicit PrinterProfile(uint32_t entries) : HandProfile("prtr", "CMYK", "Lab ") {
    AddLut(QsaFourCC("A2B0"), entries, Gamma(int(entries)), Linear(int(entries)));
    AddLut(QsaFourCC("B2A0"), entries, Gamma(int(entries)), Linear(int(entries)));
  }
  // A profile of other spaces, without lookup tags.
  PrinterProfile(const char (&deviceClass)[5], const char (&space)[5], const char (&pcs)[5])
      : HandProfile(deviceClass, space, pcs) {}
  // The grid nodes converted by the colour library (ICC encodings on both sides).
  static std::vector<uint16_t> Grid(uint32_t in, uint32_t out) {
    const int ins = QsaColorSpaceChannels(in), outs = QsaColorSpaceChannels(out);
    int nodes = 1;
    for (int c = 0; c < ins; ++c) nodes *= 3;
    std::vector<uint16_t> grid;
    for (int n = 0; n < nodes; ++n) {
      uint16_t words[10] = {};
      for (int c = ins - 1, rest = n; c >= 0; --c, rest /= 3) words[c] = uint16_t(rest % 3 * 65535 / 2);
      double v[10] = {};
      QsaColorChannelsFromWords(in, words, v);
      QsaColorRec r{};
      EXPECT_EQ(QsaColorConvert(in, v, out, &r), 0);
      QsaColorChannelsToWords(out, r.value, words);
      grid.insert(grid.end(), words, words + outs);
    }
    return grid;
  }
  void AddLut(uint32_t tag, uint32_t entries, const std::vector<uint16_t>& in, const std::vector<uint16_t>& out,
              const int32_t* matrix = nullptr) {
    const bool a2b = (tag >> 8) == (QsaFourCC("A2B0") >> 8);
    const uint32_t data = QsaICCGetColorSpace(p), pcs = QsaICCGetPCS(p);
    const uint32_t from = a2b ? data : pcs, to = a2b ? pcs : data;
    std::vector<uint16_t> inTables, outTables;
    for (int c = 0; c < QsaColorSpaceChannels(from); ++c) inTables.insert(inTables.end(), in.begin(), in.end());
    for (int c = 0; c < QsaColorSpaceChannels(to); ++c) outTables.insert(outTables.end(), out.begin(), out.end());
    const std::vector<uint16_t> grid = Grid(from, to);
    EXPECT_EQ(QsaICCSetLut16TagData(p, tag, icColorSpaceSignature(from), entries, inTables.data(),
                                    icColorSpaceSignature(to), entries, outTables.data(), matrix, 3, grid.data()),
              0);
  }
  // Every word after the 52-byte header.
  std::vector<uint16_t> Words(uint32_t tag) {
    const uint32_t size = QsaICCGetTagSize(p, tag);
    const auto* d = static_cast<const uint16_t*>(QsaICCGetTagData(p, tag));
    return std::vector<uint16_t>(d + 26, d + size / 2);
  }
  // The grid entries of an 'mft2' tag.
  std::vector<uint16_t> GridWords(uint32_t tag) {
    QsaICCLutInfo info;
    EXPECT_EQ(QsaICCGetLutInfo(p, tag, &info), 0);
    std::vector<uint16_t> grid(size_t(1) << 20);
    uint32_t count = 0;
    EXPECT_EQ(QsaICCGetLutTable(p, tag, grid.data(), uint32_t(grid.size()), &count), 0);
    grid.resize(count);
    return grid;
  }
};

// The bytes of a tag as the profile keeps them.
inline std::vector<uint8_t> TagData(QsaProfileRec* p, uint32_t tag) {
  const auto* d = static_cast<const uint8_t*>(QsaICCGetTagData(p, tag));
  return d ? std::vector<uint8_t>(d, d + QsaICCGetTagSize(p, tag)) : std::vector<uint8_t>();
}

// A v4 'mBA ' tag (Lab -> 3 channels): B curves of 200 entries, then a
// 2-point table and A curves that are parametric.
inline TagBytes Version4Tag() {
  std::vector<uint16_t> curve = Gamma(200);
  TagBytes t;
  const uint32_t b = 32, clut = b + 3 * 412, a = clut + 20 + 8 * 3 * 2;
  t.Sig("mBA ").U8(3).U8(3).U16(0).U32(b).U32(0).U32(0).U32(clut).U32(a);
  t.Curve(curve).Curve(curve).Curve(curve);
  for (int i = 0; i < 16; ++i) t.U8(i < 3 ? 2 : 0);
  t.U8(2).U8(0).U8(0).U8(0);
  for (int n = 0; n < 8; ++n) t.U16(uint16_t(n & 4 ? 65535 : 0)).U16(uint16_t(n & 2 ? 65535 : 0)).U16(uint16_t(n & 1 ? 65535 : 0));
  t.Para(0, {1.8}).Para(0, {1.8}).Para(0, {1.8});
  return t;
}

#ifdef CMM_EDIT_HAVE_LCMS2
// Opens the profile in the independent engine and converts one colour
// from the profile's device space to Lab.
inline void ExpectTransforms(QsaProfileRec* p, cmsUInt32Number format, const void* colour) {
  std::vector<uint8_t> block(1 << 20);
  QsaProfileLocation location{};
  QsaInitMemoryLocation(block.data(), uint32_t(block.size()), &location);
  ASSERT_EQ(QsaICCWriteProfile(p, &location), 0);
  cmsHPROFILE profile = cmsOpenProfileFromMem(block.data(), p->profileSize);
  ASSERT_NE(profile, nullptr);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(profile, format, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(t, nullptr);
  cmsCIELab out{};
  cmsDoTransform(t, colour, &out, 1);
  EXPECT_TRUE(out.L >= 0 && out.L <= 100.5) << out.L;
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
}
#endif
