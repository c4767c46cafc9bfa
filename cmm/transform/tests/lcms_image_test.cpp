// Images converted by this engine and by an independent ICC engine
// (same intent, no black-point compensation) compared code value by code
// value against that engine's exact evaluation, beside the table
// transform the other engine builds by default; the histograms are
// printed.  Matrix-shaper pairs must round as the exact evaluation does
// nearly everywhere; table transforms may err no more than the other
// engine's own tables.  From a version 2 printer table to a version 4 one
// the perceptual renderings of the two engines differ by design (see
// lcms_perceptual_v2_to_v4.h): ours is held to the exact evaluation of
// this engine's rendering, the other engine's tables to its own.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/profile_file.h"
#include "cmm/transform/tests/lcms_exactness.h"
#include "cmm/transform/tests/lcms_pair.h"
#include "cmm/transform/tests/system_profiles.h"
#include "cmm/world/tests/lcms_perceptual_v2_to_v4.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/platform/tests/temp_names.h"

namespace {

// Differences in code values of the pixels' depth.
struct Histogram {
  std::vector<size_t> counts = std::vector<size_t>(65536);
  size_t all = 0;
  void Add(int difference) {
    ++counts[size_t(std::min(std::abs(difference), 65535))];
    ++all;
  }
  int Percentile(double q) const {
    size_t seen = 0;
    for (int d = 0; d < 65536; ++d)
      if ((seen += counts[size_t(d)]) >= size_t(q * double(all))) return d;
    return 65535;
  }
  double Share(int difference) const { return double(counts[size_t(difference)]) / double(all); }
  int Largest() const { return Percentile(1.0); }
  void Print(const char* what) const {
    std::printf("%s:", what);
    for (int d = 0; d < 6; ++d) std::printf(" %d:%zu", d, counts[size_t(d)]);
    size_t more = all;
    for (int d = 0; d < 6; ++d) more -= counts[size_t(d)];
    std::printf(" >5:%zu (of %zu) 99.9th percentile:%d largest:%d\n", more, all, Percentile(0.999), Largest());
  }
};

// A regular grid over every channel and random pixels after it, the same
// on every run.
std::vector<uint16_t> TestImage(int channels, bool sixteen) {
  std::vector<uint16_t> pixels;
  const int step = channels == 3 ? 15 : 51, levels = 255 / step + 1;
  int all = 1;
  for (int c = 0; c < channels; ++c) all *= levels;
  for (int i = 0; i < all; ++i)
    for (int c = 0, rest = i; c < channels; ++c, rest /= levels) {
      const int v = rest % levels * step;
      pixels.push_back(uint16_t(sixteen ? v * 257 : v));
    }
  std::mt19937 random(7);
  for (int i = 0; i < channels * 30000; ++i) pixels.push_back(uint16_t(random() % (sixteen ? 65536 : 256)));
  return pixels;
}

// The destination values of one engine, one per channel value.
std::vector<int> Ours(QsaTransform* t, const std::vector<uint16_t>& image, int count, int out, bool sixteen) {
  std::vector<int> values(size_t(count) * size_t(out));
  if (sixteen) {
    std::vector<uint16_t> result(values.size());
    EXPECT_EQ(QsaICCApplyTransform(t, count, image.data(), result.data(), 0, 0, nullptr), 0);
    std::copy(result.begin(), result.end(), values.begin());
  } else {
    std::vector<uint8_t> in(image.begin(), image.end()), result(values.size());
    EXPECT_EQ(QsaICCApplyTransform(t, count, in.data(), result.data(), 0, 0, nullptr), 0);
    std::copy(result.begin(), result.end(), values.begin());
  }
  return values;
}

std::vector<int> Theirs(cmsHTRANSFORM t, const std::vector<uint16_t>& image, int count, int out, bool sixteen) {
  std::vector<int> values(size_t(count) * size_t(out));
  if (sixteen) {
    std::vector<uint16_t> result(values.size());
    cmsDoTransform(t, image.data(), result.data(), cmsUInt32Number(count));
    std::copy(result.begin(), result.end(), values.begin());
  } else {
    std::vector<uint8_t> in(image.begin(), image.end()), result(values.size());
    cmsDoTransform(t, in.data(), result.data(), cmsUInt32Number(count));
    std::copy(result.begin(), result.end(), values.begin());
  }
  return values;
}

Histogram Against(const std::vector<int>& a, const std::vector<int>& exact) {
  Histogram h;
  for (size_t i = 0; i < a.size(); ++i) h.Add(a[i] - exact[i]);
  return h;
}

// The composed exact evaluation of a version 2 to version 4 perceptual
// rendering, rounded to the pixels' depth.
std::vector<int> PerceptualV2ToV4(const QsaLcmsPair& engines, const std::vector<uint16_t>& image, int in, int out,
                                  bool sixteen) {
  const QsaPerceptualV2ToV4Reference reference(engines.theirs[0], TYPE_CMYK_DBL, engines.theirs[1], TYPE_CMYK_DBL);
  EXPECT_TRUE(reference.Ok());
  const double top = sixteen ? 65535 : 255;
  std::vector<int> values;
  for (size_t i = 0; i < image.size(); i += size_t(in)) {
    double device[4] = {}, result[4] = {};
    for (int c = 0; c < in; ++c) device[c] = image[i + size_t(c)] * 100 / top;
    reference.Convert(device, result);
    for (int c = 0; c < out; ++c) values.push_back(int(std::lround(std::clamp(result[c], 0.0, 100.0) * top / 100)));
  }
  return values;
}

struct LcmsCase {
  const char *from, *to;
  bool matrixShaper;
  // Ours against the composed evaluation of PerceptualV2ToV4.
  bool perceptualV2ToV4;
};

}  // namespace

TEST(LcmsImages, ImagesAgreeWithTheExactEvaluation) {
  const LcmsCase pairs[] = {{kSrgb, kAdobe, true, false},  {kAdobe, kSrgb, true, false},   {kSrgb, kCmyk, false, false},
                        {kCmyk, kSrgb, false, false},  {nullptr, kCmyk, false, false}, {kCmyk, kPressCmyk, false, true}};
  for (const LcmsCase& pair : pairs) {
    QsaLcmsPair engines(pair.from, pair.to);
    if (!engines.ok) GTEST_SKIP() << "Debian's profiles are not installed";
    const int in = QsaColorSpaceChannels(engines.spaces[0]), out = QsaColorSpaceChannels(engines.spaces[1]);
    for (bool sixteen : {false, true}) {
      SCOPED_TRACE(testing::Message() << (pair.from ? pair.from : "Lab") << " -> " << pair.to
                                      << (sixteen ? " 16-bit" : " 8-bit"));
      const std::vector<uint16_t> image = TestImage(in, sixteen);
      const auto count = int32_t(image.size() / size_t(in));
      QsaTransform* t = nullptr;
      const int16_t intents[2] = {0, 0};
      ASSERT_EQ(QsaICCCreateTransform(engines.spaces[0], engines.spaces[1], engines.count, engines.ours, intents,
                                      sixteen ? kQsaFormatSixteenBit : 0, &t),
                0);
      ASSERT_EQ(t->shaper != nullptr, pair.matrixShaper);
      const cmsUInt32Number inFormat = QsaLcmsFormat(engines.spaces[0], sixteen), outFormat = QsaLcmsFormat(engines.spaces[1], sixteen);
      cmsHTRANSFORM exact = cmsCreateTransform(engines.theirs[0], inFormat, engines.theirs[1], outFormat,
                                               INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
      cmsHTRANSFORM sampled = cmsCreateTransform(engines.theirs[0], inFormat, engines.theirs[1], outFormat,
                                                 INTENT_PERCEPTUAL, 0);
      ASSERT_NE(exact, nullptr);
      ASSERT_NE(sampled, nullptr);
      const std::vector<int> reference = Theirs(exact, image, count, out, sixteen);
      const Histogram ours = Against(Ours(t, image, count, out, sixteen),
                                     pair.perceptualV2ToV4 ? PerceptualV2ToV4(engines, image, in, out, sixteen)
                                                           : reference);
      const Histogram theirs = Against(Theirs(sampled, image, count, out, sixteen), reference);
      std::printf("%s -> %s %s\n", pair.from ? pair.from : "Lab", pair.to, sixteen ? "16-bit" : "8-bit");
      ours.Print("  ours against the exact evaluation");
      theirs.Print("  the other engine's own tables");
      if (pair.matrixShaper && !sixteen) {
        EXPECT_GE(ours.Share(0), 0.98);
        EXPECT_LE(ours.Largest(), 1);
      }
      EXPECT_LE(ours.Percentile(0.999), theirs.Percentile(0.999));
      cmsDeleteTransform(sampled);
      cmsDeleteTransform(exact);
      QsaICCDisposeTransform(t);
    }
  }
}

// 8-bit table transforms at relative colorimetric intent hit the exact
// evaluation's rounded value at least as often as the other engine's own
// tables do, and miss it by no more on average (every code of the image,
// judged in doubles; before the output tables rounded to the nearest code
// a CMYK to CMYK transform hit 76 % against the other engine's 88 %).
TEST(LcmsImages, EightBitTablesAreAtLeastAsExactAsTheOtherEngines) {
  const char* pairs[][2] = {{kSrgb, kCmyk}, {kCmyk, kSrgb}, {nullptr, kCmyk}, {kCmyk, kPressCmyk}};
  for (const auto& pair : pairs) {
    QsaLcmsPair engines(pair[0], pair[1]);
    if (!engines.ok) GTEST_SKIP() << "Debian's profiles are not installed";
    SCOPED_TRACE(testing::Message() << (pair[0] ? pair[0] : "Lab") << " -> " << pair[1]);
    const uint32_t from = engines.spaces[0], to = engines.spaces[1];
    const int in = QsaColorSpaceChannels(from), out = QsaColorSpaceChannels(to);
    const std::vector<uint16_t> image = TestImage(in, false);
    const auto count = int32_t(image.size() / size_t(in));
    QsaTransform* t = nullptr;
    const int16_t intents[2] = {1, 1};
    ASSERT_EQ(QsaICCCreateTransform(from, to, engines.count, engines.ours, intents, 0, &t), 0);
    cmsHTRANSFORM sampled = cmsCreateTransform(engines.theirs[0], QsaLcmsFormat(from, false), engines.theirs[1],
                                               QsaLcmsFormat(to, false), INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHTRANSFORM exact = cmsCreateTransform(engines.theirs[0], QsaLcmsExactFormat(from), engines.theirs[1],
                                             QsaLcmsExactFormat(to), INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(sampled, nullptr);
    ASSERT_NE(exact, nullptr);
    std::vector<double> inputs(image.size()), truth(size_t(count) * size_t(out));
    for (size_t i = 0; i < image.size(); ++i) inputs[i] = QsaLcmsExactInput(from, int(i % size_t(in)), image[i]);
    cmsDoTransform(exact, inputs.data(), truth.data(), cmsUInt32Number(count));
    const std::vector<int> ours = Ours(t, image, count, out, false), theirs = Theirs(sampled, image, count, out, false);
    QsaExactness ourFigures, theirFigures, ourChannels[4], theirChannels[4];
    for (size_t i = 0; i < truth.size(); ++i) {
      const double value = QsaLcmsExactCodes(to, int(i % size_t(out)), truth[i], 255);
      ourFigures.Add(ours[i], value);
      theirFigures.Add(theirs[i], value);
      ourChannels[i % size_t(out)].Add(ours[i], value);
      theirChannels[i % size_t(out)].Add(theirs[i], value);
    }
    // Each channel's bias, no larger than 0.015 codes or the other
    // engine's (before the tables took out their mean error against the
    // chain: +0.025 on yellow from sRGB, where the other engine's was
    // -0.002; +0.055 on red from CMYK, +0.024; +0.051 and +0.058 on cyan
    // and magenta from Lab, -0.024 and +0.020).
    for (int c = 0; c < out; ++c) {
      std::printf("  channel %d bias %+.4f (%+.4f)\n", c, ourChannels[c].Bias(), theirChannels[c].Bias());
      EXPECT_LE(std::fabs(ourChannels[c].Bias()), std::max(0.015, std::fabs(theirChannels[c].Bias()))) << c;
    }
    std::printf("%s -> %s: exact %.2f %% (other %.2f %%), mean error %.3f (%.3f), bias %+.3f (%+.3f)\n",
                pair[0] ? pair[0] : "Lab", pair[1], 100 * ourFigures.Share(), 100 * theirFigures.Share(),
                ourFigures.MeanError(), theirFigures.MeanError(), ourFigures.Bias(), theirFigures.Bias());
    EXPECT_GE(ourFigures.Share(), theirFigures.Share());
    EXPECT_LE(ourFigures.MeanError(), theirFigures.MeanError());
    cmsDeleteTransform(exact);
    cmsDeleteTransform(sampled);
    QsaICCDisposeTransform(t);
  }
}

// 8-bit grey values to Lab: every one of the 256 values gets the chain's
// own colour, at most half a code from the exact evaluation beyond the
// chain's rounding of its XYZ words (before, the values were interpolated
// between 33 nodes: Gray.icc, a gamma of 1, erred 7.2 codes of L in the
// dark); extra channel values pass untouched.
TEST(LcmsImages, EightBitGreyValuesToLabKeepTheChainsColour) {
  for (const char* path : {kLinearGrey, kGrey, kLabGrey, "/usr/share/color/icc/ghostscript/default_gray.icc"}) {
    SCOPED_TRACE(path);
    QsaLcmsPair engines(path, nullptr);
    if (!engines.ok) GTEST_SKIP() << "Debian's profiles are not installed";
    QsaTransform* t = nullptr;
    const int16_t intents[1] = {kQsaIntentRelative};
    ASSERT_EQ(QsaICCCreateTransform(kQsaSigGray, kQsaSigLab, 1, engines.ours, intents, 0, &t), 0);
    cmsHTRANSFORM exact = cmsCreateTransform(engines.theirs[0], TYPE_GRAY_DBL, engines.theirs[1], TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(exact, nullptr);
    std::vector<uint8_t> in(512), out(1024);
    for (int v = 0; v < 256; ++v) in[2 * size_t(v)] = uint8_t(v), in[2 * size_t(v) + 1] = 77;
    ASSERT_EQ(QsaICCApplyTransform(t, 256, in.data(), out.data(), 1, 1, nullptr), 0);
    double largest = 0;
    for (int v = 0; v < 256; ++v) {
      const double light = (255 - v) / 255.0;  // our grey counts ink
      cmsCIELab lab;
      cmsDoTransform(exact, &light, &lab, 1);
      const double truth[3] = {lab.L * 255 / 100, lab.a + 128, lab.b + 128};
      for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(out[4 * size_t(v) + size_t(c)] - truth[c]));
      EXPECT_EQ(out[4 * size_t(v) + 3], 0) << v;  // the destination's extra value is not written
    }
    EXPECT_LE(largest, 0.55);
    cmsDeleteTransform(exact);
    QsaICCDisposeTransform(t);
  }
}

// Near-black channels of a 16-bit matrix-shaper transform: their code
// values are steep functions of linear light (sRGB's red and blue carry
// a green of -1e-5 in the Adobe-compatible space, so (41395, 7, 32198)
// has an exact green below zero, while the other engine's exact
// evaluation reads sRGB's sampled curve to the word and finds 294.6), so
// they are judged by colour: within 0.01 CIEDE2000 of the exact
// evaluation, both taken to Lab by the other engine.
TEST(LcmsImages, NearBlackSixteenBitChannelsKeepTheirColour) {
  QsaLcmsPair engines(kSrgb, kAdobe);
  if (!engines.ok) GTEST_SKIP() << "Debian's profiles are not installed";
  QsaTransform* t = nullptr;
  const int16_t intents[2] = {1, 1};
  ASSERT_EQ(QsaICCCreateTransform(kQsaSigRGB, kQsaSigRGB, 2, engines.ours, intents, kQsaFormatSixteenBit, &t), 0);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM exact = cmsCreateTransform(engines.theirs[0], TYPE_RGB_DBL, engines.theirs[1], TYPE_RGB_DBL,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
  cmsHTRANSFORM toLab = cmsCreateTransform(engines.theirs[1], TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
  const uint16_t pixels[][3] = {{41395, 7, 32198}, {7, 41395, 32198}, {0, 3, 0},     {20000, 12, 0},
                                {100, 200, 50},     {65535, 5, 65535}, {9, 9, 60000}, {30000, 1, 30000}};
  for (const auto& pixel : pixels) {
    uint16_t ours[3] = {};
    ASSERT_EQ(QsaICCApplyTransform(t, 1, pixel, ours, 0, 0, nullptr), 0);
    double in[3], theirs[3], mine[3];
    for (int c = 0; c < 3; ++c) {
      in[c] = pixel[c] / 65535.0;
      mine[c] = ours[c] / 65535.0;
    }
    cmsDoTransform(exact, in, theirs, 1);
    cmsCIELab a, b;
    cmsDoTransform(toLab, mine, &a, 1);
    cmsDoTransform(toLab, theirs, &b, 1);
    EXPECT_LE(cmsCIE2000DeltaE(&a, &b, 1, 1, 1), 0.01)
        << pixel[0] << " " << pixel[1] << " " << pixel[2] << " -> " << ours[0] << " " << ours[1] << " " << ours[2];
  }
  cmsDeleteTransform(toLab);
  cmsDeleteTransform(exact);
  cmsCloseProfile(lab);
  QsaICCDisposeTransform(t);
}

namespace {

// The other engine's 16-bit and double formats of a device space (0 for
// a space the test does not convert).
struct DeviceFormats {
  cmsUInt32Number words = 0, doubles = 0;
  explicit DeviceFormats(uint32_t space) {
    switch (space) {
      case kQsaSigRGB: words = TYPE_RGB_16, doubles = TYPE_RGB_DBL; break;
      case kQsaSigCMYK: words = TYPE_CMYK_16, doubles = TYPE_CMYK_DBL; break;
      case kQsaSigGray: words = TYPE_GRAY_16, doubles = TYPE_GRAY_DBL; break;
      case kQsaSigLab: words = TYPE_Lab_16, doubles = TYPE_Lab_DBL; break;
      case kQsaSigXYZ: words = TYPE_XYZ_16, doubles = TYPE_XYZ_DBL; break;
      default: break;
    }
  }
};

// The other engine's word and double value of our word w of channel c:
// our grey counts ink (0 is white), the other engine's light.
uint16_t TheirWord(uint32_t space, uint16_t w) { return space == kQsaSigGray ? uint16_t(65535 - w) : w; }
double TheirValue(uint32_t space, int c, uint16_t w) {
  switch (space) {
    case kQsaSigCMYK: return w * 100.0 / 65535;
    case kQsaSigGray: return (65535 - w) / 65535.0;
    case kQsaSigLab: return c == 0 ? w * 100.0 / 65535 : w / 257.0 - 128;
    case kQsaSigXYZ: return w / 32768.0;
    default: return w / 65535.0;
  }
}

// Device words of n channels: a lattice whose levels crowd towards 0,
// where the dark saturated colours lie, then random words.
std::vector<uint16_t> DeviceWords(int channels) {
  const int levels = channels == 1 ? 4097 : channels <= 3 ? 26 : 11;
  std::vector<uint16_t> words;
  int all = 1;
  for (int c = 0; c < channels; ++c) all *= levels;
  for (int i = 0; i < all; ++i)
    for (int c = 0, rest = i; c < channels; ++c, rest /= levels)
      words.push_back(uint16_t(std::lround(65535 * std::pow(double(rest % levels) / (levels - 1), 2.4))));
  std::mt19937 random(99);
  for (int i = 0; i < channels * 20000; ++i) words.push_back(uint16_t(random() & 0xFFFF));
  return words;
}

// CIEDE2000 differences from the exact colours that the 16-bit Lab
// encoding holds (beyond it both engines clip alike).
struct ColourErrors {
  double largest = 0, sum = 0;
  size_t count = 0;
  void Add(const cmsCIELab& exact, const cmsCIELab& lab) {
    const double d = cmsCIE2000DeltaE(&exact, &lab, 1, 1, 1);
    largest = std::max(largest, d);
    sum += d;
    ++count;
  }
  double Mean() const { return count ? sum / double(count) : 0; }
};

bool Encodable(const cmsCIELab& lab) {
  return lab.L >= 0 && lab.L <= 100 && lab.a >= -128 && lab.a <= 127 && lab.b >= -128 && lab.b <= 127;
}

// One profile's device colours to Lab by ours, by the other engine's
// 16-bit transform and by its exact evaluation.
struct DeviceToLab {
  QsaLcmsPair engines;
  uint32_t space;
  DeviceFormats formats;
  cmsHTRANSFORM exact = nullptr, theirs = nullptr;
  QsaTransform* ours = nullptr;
  QsaStatus status = kQsaOk;

  explicit DeviceToLab(const std::string& path)
      : engines(path.c_str(), nullptr), space(engines.spaces[0]), formats(space) {
    if (!engines.ok || !formats.words) return;
    exact = cmsCreateTransform(engines.theirs[0], formats.doubles, engines.theirs[1], TYPE_Lab_DBL,
                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    theirs = cmsCreateTransform(engines.theirs[0], formats.words, engines.theirs[1], TYPE_Lab_16,
                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    const int16_t intents[1] = {kQsaIntentRelative};
    status = QsaICCCreateTransform(space, kQsaSigLab, 1, engines.ours, intents, kQsaFormatSixteenBit, &ours);
  }
  ~DeviceToLab() {
    QsaICCDisposeTransform(ours);
    if (theirs) cmsDeleteTransform(theirs);
    if (exact) cmsDeleteTransform(exact);
  }
  bool Ready() const { return engines.ok && formats.words && exact && theirs && ours; }

  // The errors of ours and of the other engine's 16-bit transform; the
  // colours left out beyond the encoding.
  size_t Judge(ColourErrors* ourErrors, ColourErrors* theirErrors) const {
    const int channels = QsaColorSpaceChannels(space);
    const std::vector<uint16_t> device = DeviceWords(channels);
    const size_t count = device.size() / size_t(channels);
    std::vector<double> exactIn(device.size()), exactLab(3 * count);
    std::vector<uint16_t> theirIn(device.size()), theirLab(3 * count), ourLab(3 * count);
    for (size_t i = 0; i < device.size(); ++i) {
      exactIn[i] = TheirValue(space, int(i % size_t(channels)), device[i]);
      theirIn[i] = TheirWord(space, device[i]);
    }
    cmsDoTransform(exact, exactIn.data(), exactLab.data(), cmsUInt32Number(count));
    cmsDoTransform(theirs, theirIn.data(), theirLab.data(), cmsUInt32Number(count));
    EXPECT_EQ(QsaICCApplyTransform(ours, int32_t(count), device.data(), ourLab.data(), 0, 0, nullptr), 0);
    size_t beyond = 0;
    for (size_t i = 0; i < count; ++i) {
      const cmsCIELab truth{exactLab[3 * i], exactLab[3 * i + 1], exactLab[3 * i + 2]};
      if (!Encodable(truth)) {
        ++beyond;
        continue;
      }
      double lab[10] = {};
      QsaColorFromWords(kQsaSigLab, &ourLab[3 * i], lab);
      ourErrors->Add(truth, {lab[0], lab[1], lab[2]});
      cmsCIELab other;
      cmsLabEncoded2Float(&other, &theirLab[3 * i]);
      theirErrors->Add(truth, other);
    }
    return beyond;
  }
};

}  // namespace

// Every profile of the machine's colour folders, device to Lab at 16 bits
// and relative colorimetric intent, judged against the other engine's
// exact evaluation (doubles, no optimisation) where the encoding holds the
// colour: ours errs no more than the other engine's own 16-bit transform
// of the same pixels, largest and mean CIEDE2000 alike, give or take a
// tenth and about a code of the encoding (where both are tables of the
// profile's chain: their grids differ, and our chain truncates table
// outputs to words).  Matrix and grey profiles, which the other engine
// keeps exact where their curves are (near) linear, and our transform
// everywhere, err 0.005 at most: before, a matrix profile with linear
// curves erred up to 6.2 (0.003), with the near-linear dark end of
// Rec. 2020's curve 1.07 (0.73).  Scanner and display profiles of Lab or
// XYZ colours are no device profiles here and are refused.
TEST(LcmsImages, SixteenBitDeviceToLabIsAsExactAsTheOtherEnginesOwn) {
  const std::vector<std::string> paths = ColourFolderProfiles();
  if (paths.empty()) GTEST_SKIP() << "Debian's profiles are not installed";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const DeviceToLab t(path);
    ASSERT_TRUE(t.engines.ok);
    ASSERT_NE(t.formats.words, 0u) << "a device space the test does not know";
    if ((t.status == kQsaScannerSpace || t.status == kQsaDisplaySpace) &&
        (t.space == kQsaSigLab || t.space == kQsaSigXYZ)) {
      std::printf("%-52s refused: a scanner or display profile of Lab or XYZ colours\n", path.c_str());
      continue;
    }
    if (!t.Ready()) {
      ADD_FAILURE() << "no transform; our status " << t.status;
      continue;
    }
    ColourErrors ours, theirs;
    const size_t beyond = t.Judge(&ours, &theirs);
    std::printf("%-52s dE00 largest %7.4f mean %7.4f; the other engine's 16-bit %7.4f %7.4f (%zu beyond the encoding)\n",
                path.c_str(), ours.largest, ours.Mean(), theirs.largest, theirs.Mean(), beyond);
    EXPECT_LE(ours.largest, theirs.largest * 1.1 + 0.01);
    EXPECT_LE(ours.Mean(), theirs.Mean() * 1.1 + 0.003);
  }
}

namespace {

// Lab words: a lattice whose lightness levels crowd towards black, a* and
// b* over the whole encoding, then random words.
std::vector<uint16_t> LabWords() {
  const int levels = 26;
  std::vector<uint16_t> words;
  for (int l = 0; l < levels; ++l)
    for (int a = 0; a < levels; ++a)
      for (int b = 0; b < levels; ++b) {
        words.push_back(uint16_t(std::lround(65535 * std::pow(double(l) / (levels - 1), 2.4))));
        words.push_back(uint16_t(a * 65535 / (levels - 1)));
        words.push_back(uint16_t(b * 65535 / (levels - 1)));
      }
  std::mt19937 random(2024);
  for (int i = 0; i < 3 * 40000; ++i) words.push_back(uint16_t(random() & 0xFFFF));
  return words;
}

// The RGB matrix profiles of the machine's colour folders that go from
// Lab to the device by their matrix and curves (no B2A tables).
bool MatrixRgbProfile(cmsHPROFILE p) {
  return cmsGetColorSpace(p) == cmsSigRgbData && cmsIsMatrixShaper(p) && !cmsIsTag(p, cmsSigBToA0Tag) &&
         !cmsIsTag(p, cmsSigBToA1Tag) && cmsGetPCS(p) == cmsSigXYZData;
}

// The colorant matrix of a matrix profile (XYZ of linear light, by
// columns red, green, blue) and its inverse, from the other engine's
// reading of the tags.
struct ColorantMatrix {
  double m[3][3] = {}, inverse[3][3] = {};
  explicit ColorantMatrix(cmsHPROFILE p) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
      const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, tags[c]));
      m[0][c] = xyz->X, m[1][c] = xyz->Y, m[2][c] = xyz->Z;
    }
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
      }
  }
  static void Times(const double (&a)[3][3], const double* v, double* out) {
    for (int r = 0; r < 3; ++r) out[r] = a[r][0] * v[0] + a[r][1] * v[1] + a[r][2] * v[2];
  }
};

}  // namespace

// Lab to the RGB matrix profiles of the machine's colour folders at 16
// bits and relative colorimetric intent.  Inside the device's gamut the
// colour of the device values (taken back by the other engine's exact
// evaluation) is judged against the colour asked for, ours beside the
// other engine's own 16-bit transform; outside it ours lands no farther
// from the colour asked for than the exact values clipped channel by
// channel (the colorant matrix's linear light clipped to 0..1).  Before
// they were sampled into a table: inside, largest errors near black up to
// 1.2 times the other engine's (ProPhoto 3.45 against 2.86), outside the
// mean up to 0.8 farther than clipping (Rec. 2020 14.55 against 13.76,
// largest 61.3 against 52.7).
TEST(LcmsImages, SixteenBitLabToMatrixRgbIsAsExactAsTheOtherEngines) {
  const std::vector<std::string> paths = ColourFolderProfiles();
  if (paths.empty()) GTEST_SKIP() << "Debian's profiles are not installed";
  const std::vector<uint16_t> words = LabWords();
  const size_t count = words.size() / 3;
  std::vector<double> asked(words.size());
  for (size_t i = 0; i < words.size(); ++i) asked[i] = TheirValue(kQsaSigLab, int(i % 3), words[i]);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  int judged = 0;
  for (const std::string& path : paths) {
    QsaLcmsPair engines(nullptr, path.c_str());
    if (!engines.ok || !MatrixRgbProfile(engines.theirs[1])) continue;
    SCOPED_TRACE(path);
    ++judged;
    const ColorantMatrix colorants(engines.theirs[1]);
    const cmsUInt32Number relative = INTENT_RELATIVE_COLORIMETRIC;
    cmsHTRANSFORM theirs = cmsCreateTransform(lab, TYPE_Lab_16, engines.theirs[1], TYPE_RGB_16, relative, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM back = cmsCreateTransform(engines.theirs[1], TYPE_RGB_DBL, lab, TYPE_Lab_DBL, relative,
                                            cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(theirs && back);
    QsaTransform* ours = nullptr;
    const int16_t intents[1] = {kQsaIntentRelative};
    ASSERT_EQ(QsaICCCreateTransform(kQsaSigLab, kQsaSigRGB, 1, engines.ours, intents, kQsaFormatSixteenBit, &ours), 0);
    std::vector<uint16_t> ourRgb(words.size()), theirRgb(words.size());
    cmsDoTransform(theirs, words.data(), theirRgb.data(), cmsUInt32Number(count));
    ASSERT_EQ(QsaICCApplyTransform(ours, int32_t(count), words.data(), ourRgb.data(), 0, 0, nullptr), 0);
    std::vector<double> devices(2 * words.size()), labs(2 * words.size());
    for (size_t i = 0; i < words.size(); ++i) {
      devices[i] = ourRgb[i] / 65535.0;
      devices[words.size() + i] = theirRgb[i] / 65535.0;
    }
    cmsDoTransform(back, devices.data(), labs.data(), cmsUInt32Number(2 * count));
    ColourErrors ourInside, theirInside, ourOutside, clippedOutside;
    for (size_t k = 0; k < count; ++k) {
      const cmsCIELab want{asked[3 * k], asked[3 * k + 1], asked[3 * k + 2]};
      cmsCIEXYZ xyz;
      cmsLab2XYZ(cmsD50_XYZ(), &xyz, &want);
      const double tristimulus[3] = {xyz.X, xyz.Y, xyz.Z};
      double linear[3];
      ColorantMatrix::Times(colorants.inverse, tristimulus, linear);
      const bool inside = std::all_of(linear, linear + 3, [](double v) { return v >= -1e-7 && v <= 1 + 1e-7; });
      const cmsCIELab mine{labs[3 * k], labs[3 * k + 1], labs[3 * k + 2]};
      const cmsCIELab other{labs[3 * count + 3 * k], labs[3 * count + 3 * k + 1], labs[3 * count + 3 * k + 2]};
      if (inside) {
        ourInside.Add(want, mine);
        theirInside.Add(want, other);
        continue;
      }
      for (double& v : linear) v = std::clamp(v, 0.0, 1.0);
      double clipped[3];
      ColorantMatrix::Times(colorants.m, linear, clipped);
      const cmsCIEXYZ clippedXyz{clipped[0], clipped[1], clipped[2]};
      cmsCIELab clippedLab;
      cmsXYZ2Lab(cmsD50_XYZ(), &clippedLab, &clippedXyz);
      ourOutside.Add(want, mine);
      clippedOutside.Add(want, clippedLab);
    }
    std::printf("%-52s inside (%zu) dE00 largest %6.3f mean %6.4f, the other engine's 16-bit %6.3f %6.4f; "
                "outside (%zu) from the colour asked largest %6.2f mean %6.3f, clipped %6.2f %6.3f\n",
                path.c_str(), ourInside.count, ourInside.largest, ourInside.Mean(), theirInside.largest,
                theirInside.Mean(), ourOutside.count, ourOutside.largest, ourOutside.Mean(), clippedOutside.largest,
                clippedOutside.Mean());
    EXPECT_LE(ourInside.largest, std::min(theirInside.largest, 0.2));
    EXPECT_LE(ourInside.Mean(), std::min(theirInside.Mean(), 0.01));
    EXPECT_LE(ourOutside.largest, clippedOutside.largest + 0.01);
    EXPECT_LE(ourOutside.Mean(), clippedOutside.Mean() + 0.001);
    QsaICCDisposeTransform(ours);
    cmsDeleteTransform(back);
    cmsDeleteTransform(theirs);
  }
  cmsCloseProfile(lab);
  EXPECT_GE(judged, 2);
}

namespace {

// A display profile made by lcms2: D65 white, the primaries given, one
// curve for every channel (a power of 2.2 by default), saved where the
// test can open it in both engines.
std::string MadeDisplayProfile(const char* name, const cmsCIExyYTRIPLE& primaries,
                               cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2)) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSetProfileVersion(p, 2.1);
  const std::string path = temp_names::UniqueTempPath(name);
  cmsSaveProfileToFile(p, path.c_str());
  cmsCloseProfile(p);
  cmsFreeToneCurve(curve);
  return path;
}

}  // namespace

// Between two matrix profiles of equal white and no black, absolute
// intent and black-point compensation scale nothing: every colour the
// other engine's exact evaluation keeps in gamut comes out as it says,
// within a code (not moved by its neighbours' clipping in a table).
TEST(LcmsImages, MatrixPairsAtEveryIntentKeepInGamutColours) {
  const std::string p3 = MadeDisplayProfile("qsa_affine_p3.icc", {{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}});
  const std::string srgb =
      MadeDisplayProfile("qsa_affine_srgb.icc", {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}});
  struct Case {
    int16_t ours;
    cmsUInt32Number theirs, flags;
    bool sixteen;
  };
  const Case cases[] = {{kQsaIntentAbsolute, INTENT_ABSOLUTE_COLORIMETRIC, 0, false},
                        {kQsaIntentRelativeBpc, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION, false},
                        {kQsaIntentAbsolute, INTENT_ABSOLUTE_COLORIMETRIC, 0, true},
                        {kQsaIntentRelativeBpc, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION, true}};
  for (const Case& c : cases) {
    QsaLcmsPair pair(p3.c_str(), srgb.c_str());
    ASSERT_TRUE(pair.ok);
    const int16_t intents[2] = {c.ours, c.ours};
    QsaTransform* ours = nullptr;
    ASSERT_EQ(QsaICCCreateTransform(kQsaSigRGB, kQsaSigRGB, 2, pair.ours, intents,
                                    c.sixteen ? kQsaFormatSixteenBit : 0, &ours), 0);
    cmsHTRANSFORM exact = cmsCreateTransform(pair.theirs[0], TYPE_RGB_DBL, pair.theirs[1], TYPE_RGB_DBL, c.theirs,
                                             c.flags | cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(exact);
    const double top = c.sixteen ? 65535 : 255;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> code(0, int(top));
    size_t inside = 0, off = 0;
    for (int k = 0; k < 20000; ++k) {
      const int in[3] = {code(random), code(random), code(random)};
      double u[3] = {in[0] / top, in[1] / top, in[2] / top}, e[3];
      cmsDoTransform(exact, u, e, 1);
      if (*std::min_element(e, e + 3) < 0 || *std::max_element(e, e + 3) > 1) continue;
      ++inside;
      int out[3];
      if (c.sixteen) {
        const uint16_t a[3] = {uint16_t(in[0]), uint16_t(in[1]), uint16_t(in[2])};
        uint16_t b[3];
        QsaICCApplyTransform(ours, 1, a, b, 0, 0, nullptr);
        std::copy(b, b + 3, out);
      } else {
        const uint8_t a[3] = {uint8_t(in[0]), uint8_t(in[1]), uint8_t(in[2])};
        uint8_t b[3];
        QsaICCApplyTransform(ours, 1, a, b, 0, 0, nullptr);
        std::copy(b, b + 3, out);
      }
      for (int o = 0; o < 3; ++o) off += std::fabs(out[o] - e[o] * top) > 1 ? 1 : 0;
    }
    cmsDeleteTransform(exact);
    QsaICCDisposeTransform(ours);
    EXPECT_GT(inside, 1000u);
    EXPECT_EQ(off, 0u) << "intent " << c.ours << (c.sixteen ? " 16-bit" : " 8-bit") << " of " << inside;
  }
}

// A destination whose curves fall (device 0 the brightest): every colour
// lands near the exact evaluation, none on one colour for all.  The
// table serves such a destination, erring up to two codes in its steep
// part where the other engine errs half a code.
TEST(LcmsImages, FallingDestinationCurvesAreInverted) {
  constexpr cmsCIExyYTRIPLE kRec709 = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  std::vector<cmsUInt16Number> falling(4096);
  for (size_t i = 0; i < falling.size(); ++i)
    falling[i] = cmsUInt16Number(std::lround(65535 * std::pow(1 - double(i) / 4095, 2.2)));
  const std::string linear = MadeDisplayProfile("qsa_falling_src.icc", kRec709, cmsBuildGamma(nullptr, 1.0));
  const std::string inverted = MadeDisplayProfile(
      "qsa_falling_dst.icc", kRec709, cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(falling.size()), falling.data()));
  QsaLcmsPair pair(linear.c_str(), inverted.c_str());
  ASSERT_TRUE(pair.ok);
  const int16_t intents[2] = {kQsaIntentRelative, kQsaIntentRelative};
  QsaTransform* ours = nullptr;
  ASSERT_EQ(QsaICCCreateTransform(kQsaSigRGB, kQsaSigRGB, 2, pair.ours, intents, 0, &ours), 0);
  cmsHTRANSFORM exact = cmsCreateTransform(pair.theirs[0], TYPE_RGB_DBL, pair.theirs[1], TYPE_RGB_DBL,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
  ASSERT_TRUE(exact);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> code(0, 255);
  double worst = 0;
  for (int k = 0; k < 20000; ++k) {
    const uint8_t in[3] = {uint8_t(code(random)), uint8_t(code(random)), uint8_t(code(random))};
    const double u[3] = {in[0] / 255.0, in[1] / 255.0, in[2] / 255.0};
    double e[3];
    uint8_t out[3];
    cmsDoTransform(exact, u, e, 1);
    QsaICCApplyTransform(ours, 1, in, out, 0, 0, nullptr);
    for (int o = 0; o < 3; ++o) worst = std::max(worst, std::fabs(out[o] - std::clamp(e[o], 0.0, 1.0) * 255));
  }
  cmsDeleteTransform(exact);
  QsaICCDisposeTransform(ours);
  EXPECT_LE(worst, 2.0);
}
