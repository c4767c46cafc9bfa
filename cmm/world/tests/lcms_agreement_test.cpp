// Conversions through Debian's profiles agree with an independent ICC
// engine (relative colorimetric, no black-point compensation): random
// device colours to PCS, and PCS colours back to the device, compared in
// CIEDE2000 after both device results are taken to Lab by that engine;
// and the perceptual chain between a version 2 and a version 4 printer
// table against that engine's tables joined by the published version 2 to
// version 4 perceptual black scaling.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cmm/world/color_world.h"
#include "cmm/world/tests/lcms_perceptual_v2_to_v4.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/pixel_encodings.h"

namespace {

struct Case {
  const char* path;
  cmsUInt32Number format;  // the other engine's 16-bit device format
  int channels;
  bool inkGrey;  // our grey counts ink (0 is white), the other engine's light
};

const Case kCases[] = {
    {"/usr/share/color/icc/sRGB.icc", TYPE_RGB_16, 3, false},
    {"/usr/share/color/icc/compatibleWithAdobeRGB1998.icc", TYPE_RGB_16, 3, false},
    {"/usr/share/color/icc/Gray.icc", TYPE_GRAY_16, 1, true},
    {"/usr/share/color/icc/ghostscript/default_cmyk.icc", TYPE_CMYK_16, 4, false},
    {"/usr/share/color/icc/ghostscript/ps_cmyk.icc", TYPE_CMYK_16, 4, false},
};

struct Figures {
  std::vector<double> d;
  void Add(double v) { d.push_back(v); }
  double Mean() const {
    double s = 0;
    for (double v : d) s += v;
    return s / d.size();
  }
  double Percentile(double q) {
    std::sort(d.begin(), d.end());
    return d[std::min(d.size() - 1, size_t(q * d.size()))];
  }
};

// Both engines over one profile.
struct Engines {
  QsaProfileRec* profile = nullptr;
  QsaColorWorld* toLab = QsaICCNewColorWorld();
  QsaColorWorld* fromLab = QsaICCNewColorWorld();
  cmsHPROFILE other = nullptr, lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM otherToLab = nullptr, otherFromLab = nullptr;
  const Case& c;

  explicit Engines(const Case& k) : c(k) {
    QsaProfileLocation location{};
    std::snprintf(location.path, sizeof location.path, "%s", c.path);
    EXPECT_EQ(QsaICCOpenProfile(&profile, &location), 0);
    const int16_t intents[2] = {1, 1};
    const uint32_t device = QsaICCGetColorSpace(profile);
    EXPECT_EQ(QsaICCInitColorWorld(toLab, device, kQsaSigLab, 1, &profile, intents), 0);
    EXPECT_EQ(QsaICCInitColorWorld(fromLab, kQsaSigLab, 0, 1, &profile, intents), 0);
    other = cmsOpenProfileFromFile(c.path, "r");
    const cmsUInt32Number exact = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
    otherToLab = cmsCreateTransform(other, c.format, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, exact);
    otherFromLab = cmsCreateTransform(lab, TYPE_Lab_DBL, other, c.format, INTENT_RELATIVE_COLORIMETRIC, exact);
  }
  ~Engines() {
    cmsDeleteTransform(otherToLab);
    cmsDeleteTransform(otherFromLab);
    cmsCloseProfile(other);
    cmsCloseProfile(lab);
    QsaICCDisposeColorWorld(toLab);
    QsaICCDisposeColorWorld(fromLab);
    QsaICCFreeProfile(profile);
  }
  // Device words of ours into the other engine's and back.
  void Swap(uint16_t* w) const {
    if (c.inkGrey) w[0] = uint16_t(65535 - w[0]);
  }
  cmsCIELab OtherLab(const uint16_t* ours) const {
    uint16_t theirs[4] = {ours[0], ours[1], ours[2], ours[3]};
    Swap(theirs);
    cmsCIELab lab;
    cmsDoTransform(otherToLab, theirs, &lab, 1);
    return lab;
  }
  cmsCIELab OurLab(const uint16_t* device) const {
    uint16_t w[10] = {};
    std::copy(device, device + c.channels, w);
    EXPECT_EQ(QsaICCSingleMatchProc(w, w, toLab, 2), 0);
    double lab[10];
    QsaColorFromWords(kQsaSigLab, w, lab);
    return {lab[0], lab[1], lab[2]};
  }
  void OurDevice(const cmsCIELab& lab, uint16_t* device) const {
    double in[10] = {lab.L, lab.a, lab.b};
    uint16_t w[10] = {};
    QsaColorToWords(kQsaSigLab, in, w);
    EXPECT_EQ(QsaICCSingleMatchProc(w, w, fromLab, 2), 0);
    std::copy(w, w + c.channels, device);
  }
  void OtherDevice(const cmsCIELab& lab, uint16_t* device) const {
    cmsDoTransform(otherFromLab, &lab, device, 1);
    Swap(device);
  }
};

TEST(LcmsAgreement, RandomDeviceColoursThroughDebianProfiles) {
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> word(0, 65535);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    Engines e(c);
    ASSERT_TRUE(e.otherToLab && e.otherFromLab);
    Figures forward, backward;
    for (int n = 0; n < 10000; ++n) {
      uint16_t device[4] = {};
      for (int i = 0; i < c.channels; ++i) device[i] = uint16_t(word(random));
      cmsCIELab theirs = e.OtherLab(device), ours = e.OurLab(device);
      forward.Add(cmsCIE2000DeltaE(&theirs, &ours, 1, 1, 1));
      uint16_t ourDevice[4] = {}, theirDevice[4] = {};
      e.OurDevice(theirs, ourDevice);
      e.OtherDevice(theirs, theirDevice);
      cmsCIELab a = e.OtherLab(ourDevice), b = e.OtherLab(theirDevice);
      backward.Add(cmsCIE2000DeltaE(&a, &b, 1, 1, 1));
    }
    for (Figures* f : {&forward, &backward}) {
      const double mean = f->Mean(), p99 = f->Percentile(0.99), max = f->Percentile(1.0);
      std::printf("%s %s: dE00 mean %.4f, 99th percentile %.4f, max %.4f\n", c.path,
                  f == &forward ? "device->PCS" : "PCS->device", mean, p99, max);
      EXPECT_LT(p99, 0.5);
    }
  }
}

// The chain itself, in doubles: every channel within a fifth of an 8-bit
// code of the reference (leaving the version 2 to version 4 scaling out
// moves values by up to a code, compensating black points as the other
// engine does by up to three and a half).
TEST(LcmsAgreement, PerceptualChainFromVersion2ToVersion4PrinterTables) {
  const char* paths[2] = {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
                          "/usr/share/color/icc/ghostscript/ps_cmyk.icc"};
  QsaProfileRec* ours[2] = {};
  cmsHPROFILE theirs[2] = {};
  for (int k = 0; k < 2; ++k) {
    QsaProfileLocation location{};
    std::snprintf(location.path, sizeof location.path, "%s", paths[k]);
    ASSERT_EQ(QsaICCOpenProfile(&ours[k], &location), 0) << paths[k];
    theirs[k] = cmsOpenProfileFromFile(paths[k], "r");
    ASSERT_NE(theirs[k], nullptr) << paths[k];
  }
  QsaColorWorld* world = QsaICCNewColorWorld();
  const int16_t perceptual[2] = {0, 0};
  ASSERT_EQ(QsaICCInitColorWorld(world, kQsaSigCMYK, kQsaSigCMYK, 2, ours, perceptual), 0);
  {
    const QsaPerceptualV2ToV4Reference reference(theirs[0], TYPE_CMYK_DBL, theirs[1], TYPE_CMYK_DBL);
    ASSERT_TRUE(reference.Ok());
    std::mt19937 random(65);
    std::vector<std::vector<double>> colours = {{0, 0, 0, 0}, {0, 0, 0, 100}, {100, 100, 100, 100}, {100, 0, 0, 0}};
    for (int n = 0; n < 3000; ++n) colours.push_back({double(random() % 1001) / 10, double(random() % 1001) / 10,
                                                      double(random() % 1001) / 10, double(random() % 1001) / 10});
    double worst = 0;
    for (const std::vector<double>& cmyk : colours) {
      double in[10] = {cmyk[0], cmyk[1], cmyk[2], cmyk[3]}, out[10] = {}, expected[4] = {};
      ASSERT_EQ(QsaICCWorldConvertColor(world, in, out), 0);
      reference.Convert(in, expected);
      for (int c = 0; c < 4; ++c) {
        worst = std::max(worst, std::abs(out[c] - expected[c]) * 2.55);
        ASSERT_NEAR(out[c], expected[c], 0.2 / 2.55)
            << "CMYK " << in[0] << " " << in[1] << " " << in[2] << " " << in[3] << ", channel " << c;
      }
    }
    std::printf("version 2 to version 4 perceptual chain: largest difference %.3f of an 8-bit code\n", worst);
  }
  QsaICCDisposeColorWorld(world);
  for (int k = 0; k < 2; ++k) {
    QsaICCFreeProfile(ours[k]);
    cmsCloseProfile(theirs[k]);
  }
}

}  // namespace
