// Images converted by this engine and by an independent ICC engine
// (same intent, no black-point compensation) compared code value by code
// value, against its exact evaluation and against the table transform it
// builds by default; the histograms are printed.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>
#include <random>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/profile_file.h"

namespace {

constexpr const char* kSrgb = "/usr/share/color/icc/sRGB.icc";

struct Histogram {
  std::vector<size_t> counts = std::vector<size_t>(256);
  size_t all = 0;
  void Add(int difference) {
    ++counts[size_t(std::min(std::abs(difference), 255))];
    ++all;
  }
  int Percentile(double q) const {
    size_t seen = 0;
    for (int d = 0; d < 256; ++d)
      if ((seen += counts[size_t(d)]) >= size_t(q * double(all))) return d;
    return 255;
  }
  void Print(const char* what) const {
    std::printf("%s:", what);
    for (int d = 0; d < 6; ++d) std::printf(" %d:%zu", d, counts[size_t(d)]);
    size_t more = 0;
    for (int d = 6; d < 256; ++d) more += counts[size_t(d)];
    std::printf(" >5:%zu (of %zu) 99.9th percentile:%d\n", more, all, Percentile(0.999));
  }
};

// Both engines from sRGB to the destination, perceptual, no black-point
// compensation.
struct BothEngines {
  QsaProfileRec* ours[2] = {};
  cmsHPROFILE theirs[2] = {};
  bool ok = false;
  BothEngines(const char* destination) {
    const char* paths[2] = {kSrgb, destination};
    for (int i = 0; i < 2; ++i) {
      QsaProfileLocation location{};
      std::snprintf(location.path, sizeof location.path, "%s", paths[i]);
      if (QsaICCOpenProfile(&ours[i], &location) != 0) return;
      theirs[i] = cmsOpenProfileFromFile(paths[i], "r");
    }
    ok = theirs[0] && theirs[1];
  }
  ~BothEngines() {
    for (int i = 0; i < 2; ++i) {
      QsaICCFreeProfile(ours[i]);
      if (theirs[i]) cmsCloseProfile(theirs[i]);
    }
  }
};

std::vector<uint16_t> TestImage(bool sixteen) {
  std::vector<uint16_t> pixels;
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 5)
        for (int v : {r, g, b}) pixels.push_back(uint16_t(sixteen ? v * 257 : v));
  std::mt19937 random(7);
  for (int i = 0; i < 3 * 60000; ++i) pixels.push_back(uint16_t(random() % (sixteen ? 65536 : 256)));
  return pixels;
}

}  // namespace

TEST(LcmsImages, EightAndSixteenBitImagesAgree) {
  const char* destinations[] = {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
                                "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"};
  for (const char* destination : destinations) {
    BothEngines engines(destination);
    if (!engines.ok) GTEST_SKIP() << "Debian's profiles are not installed";
    const bool cmyk = cmsGetColorSpace(engines.theirs[1]) == cmsSigCmykData;
    const int out = cmyk ? 4 : 3;
    for (bool sixteen : {false, true}) {
      SCOPED_TRACE(testing::Message() << destination << (sixteen ? " 16-bit" : " 8-bit"));
      const std::vector<uint16_t> image = TestImage(sixteen);
      const auto count = int32_t(image.size() / 3);
      QsaTransform* t = nullptr;
      const int16_t intents[2] = {0, 0};
      ASSERT_EQ(QsaICCCreateTransform(cmsSigRgbData, cmyk ? cmsSigCmykData : cmsSigRgbData, 2, engines.ours, intents,
                                      sixteen ? kQsaFormatSixteenBit : 0, &t),
                0);
      const cmsUInt32Number inFormat = sixteen ? TYPE_RGB_16 : TYPE_RGB_8;
      const cmsUInt32Number outFormat = cmyk ? (sixteen ? TYPE_CMYK_16 : TYPE_CMYK_8) : inFormat;
      cmsHTRANSFORM other = cmsCreateTransform(engines.theirs[0], inFormat, engines.theirs[1], outFormat,
                                               INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
      // The other engine's own table transform, for what sampling costs.
      cmsHTRANSFORM sampled = cmsCreateTransform(engines.theirs[0], inFormat, engines.theirs[1], outFormat,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
      ASSERT_NE(other, nullptr);
      ASSERT_NE(sampled, nullptr);
      std::vector<uint16_t> oursOut(size_t(count) * out), theirsOut(size_t(count) * out), sampledOut(oursOut.size());
      Histogram h, theirs, tables;
      if (sixteen) {
        ASSERT_EQ(QsaICCApplyTransform(t, count, image.data(), oursOut.data(), 0, 0, nullptr), 0);
        cmsDoTransform(other, image.data(), theirsOut.data(), cmsUInt32Number(count));
        cmsDoTransform(sampled, image.data(), sampledOut.data(), cmsUInt32Number(count));
        for (size_t i = 0; i < oursOut.size(); ++i) {
          h.Add((int(oursOut[i]) - int(theirsOut[i])) / 257);
          theirs.Add((int(sampledOut[i]) - int(theirsOut[i])) / 257);
          tables.Add((int(oursOut[i]) - int(sampledOut[i])) / 257);
        }
      } else {
        std::vector<uint8_t> in(image.begin(), image.end()), a(oursOut.size()), b(oursOut.size()), c(b.size());
        ASSERT_EQ(QsaICCApplyTransform(t, count, in.data(), a.data(), 0, 0, nullptr), 0);
        cmsDoTransform(other, in.data(), b.data(), cmsUInt32Number(count));
        cmsDoTransform(sampled, in.data(), c.data(), cmsUInt32Number(count));
        for (size_t i = 0; i < a.size(); ++i) {
          h.Add(int(a[i]) - int(b[i]));
          theirs.Add(int(c[i]) - int(b[i]));
          tables.Add(int(a[i]) - int(c[i]));
        }
      }
      h.Print(destination);
      theirs.Print("  the other engine's own tables");
      tables.Print("  ours against those tables");
      if (cmyk) {
        // The printer table's sharp folds cost a 33-point grid a few code
        // values next to the gamut edge, as they cost the other engine's
        // own tables.
        EXPECT_LE(h.Percentile(0.999), std::max(theirs.Percentile(0.999), 1));
        EXPECT_LE(h.Percentile(0.99), 2);
      } else {
        // Tone curves in the input and output tables, a linear grid.
        EXPECT_LE(h.Percentile(0.999), 1);
      }
      // Our grid samples behind the source's tone curves, the other engine's
      // default grid the encoded values, so the two tables err in different
      // places; they stay within the other engine's own sampling error.
      EXPECT_LE(tables.Percentile(0.999), std::max(theirs.Percentile(0.999), 1));
      cmsDeleteTransform(sampled);
      cmsDeleteTransform(other);
      QsaICCDisposeTransform(t);
    }
  }
}
