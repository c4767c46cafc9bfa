// The device-link table build: build types, setup, dispatch and the
// builders on Debian's display and printer profiles and on small printer
// profiles made by hand; black generation on a prepared record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "cmm/link/black_generation.h"
#include "cmm/link/link_builders.h"
#include "cmm/transform/color_transform.h"
#include "cmm/world/tests/hand_profiles.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/memory.h"

namespace {

constexpr const char* kSrgb = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

bool DebianProfiles() {
  FILE* a = std::fopen(kSrgb, "rb");
  FILE* b = std::fopen(kCmyk, "rb");
  if (a) std::fclose(a);
  if (b) std::fclose(b);
  return a && b;
}

QsaProfileLocation PathLocation(const char* path) {
  QsaProfileLocation l{};
  std::snprintf(l.path, sizeof l.path, "%s", path);
  return l;
}

// An 'mft2' tag of a 2-point grid with identity tables; node values from f
// (inputs 0 or 1, output channel) as 0..1.
template <typename F>
TagBytes TwoPointLut16(int in, int out, F f) {
  TagBytes t;
  t.Sig("mft2").U8(uint8_t(in)).U8(uint8_t(out)).U8(2).U8(0);
  for (double m : {1, 0, 0, 0, 1, 0, 0, 0, 1}) t.Fixed(m);
  t.U16(2).U16(2);
  for (int c = 0; c < in; ++c) t.U16(0).U16(65535);
  for (int node = 0; node < (1 << in); ++node)
    for (int o = 0; o < out; ++o) {
      double x[4] = {};
      for (int c = 0; c < in; ++c) x[c] = (node >> (in - 1 - c)) & 1;
      t.U16(uint16_t(std::lround(f(x, o) * 65535)));
    }
  for (int c = 0; c < out; ++c) t.U16(0).U16(65535);
  return t;
}

// A hand-made profile of the class and space, written to a memory block
// that the build opens: RGB <-> Lab tables that mix the channels.
struct MemoryProfile : HandProfile {
  std::vector<uint8_t> block = std::vector<uint8_t>(1 << 16);
  QsaProfileLocation location{};
  MemoryProfile(const char (&deviceClass)[5], const char (&space)[5]) : HandProfile(deviceClass, space, "Lab ") {
    auto toLab = [](const double* x, int o) {
      return o == 0 ? (x[0] + x[1] + x[2]) / 3 : 0.5 + (o == 1 ? x[0] - x[1] : x[1] - x[2]) / 4;
    };
    auto fromLab = [](const double* x, int o) { return o == 0 ? x[0] : o == 1 ? x[1] : x[2]; };
    const TagBytes forward = TwoPointLut16(3, 3, toLab), inverse = TwoPointLut16(3, 3, fromLab);
    Tag("A2B0", forward).Tag("A2B1", forward).Tag("A2B2", forward);
    Tag("B2A0", inverse).Tag("B2A1", inverse).Tag("B2A2", inverse);
    QsaProfileLocation written{};
    QsaInitMemoryLocation(block.data(), uint32_t(block.size()), &written);
    EXPECT_EQ(QsaICCWriteProfile(p, &written), 0);
    QsaInitMemoryLocation(block.data(), p->profileSize, &location);
  }
};

QsaTransformOptions Options(const QsaProfileLocation& source, const QsaProfileLocation& destination, int16_t intent) {
  QsaTransformOptions o{};
  o.buildLinkLut = 1;
  o.sourceProfile = source;
  o.destinationProfile = destination;
  o.intent = intent;
  o.chromaBoostScale = 1;
  return o;
}

// A record set up as the build sets it up, released at the end.
struct LinkRecord {
  QsaLinkBuild b{};
  QsaStatus status;
  LinkRecord(const QsaTransformOptions& o, int16_t gridPoints) {
    b.colorimetric = o.buildLinkLut;
    b.intent = o.intent;
    b.chromaBoostScale = o.chromaBoostScale;
    b.gridPoints = gridPoints;
    b.cornerRadius = 3;
    status = QsaICCSetupLinkBuild(&o.sourceProfile, &o.destinationProfile, &b);
  }
  ~LinkRecord() { QsaICCReleaseLinkBuild(&b); }
  std::vector<uint16_t> Sample() {
    b.grid16 = static_cast<uint16_t*>(QsaAllocMemory(size_t(QsaICCLinkNodeCount(&b) * b.outputChannels) * 2));
    EXPECT_EQ(QsaICCSampleLinkGrid(&b, nullptr, 0), 0);
    return std::vector<uint16_t>(b.grid16, b.grid16 + QsaICCLinkNodeCount(&b) * b.outputChannels);
  }
};

}  // namespace

TEST(LinkBuild, TypeFollowsClassesAndSpaces) {
  struct Case {
    const char source[2][5], destination[2][5];
    int16_t type;
    uint32_t colorimetric;
  } cases[] = {
      {{"scnr", "RGB "}, {"prtr", "CMYK"}, 11, 0}, {{"mntr", "RGB "}, {"prtr", "RGB "}, 12, 1},
      {{"mntr", "RGB "}, {"prtr", "6CLR"}, 13, 0}, {{"mntr", "RGB "}, {"prtr", "CMY "}, 15, 1},
      {{"prtr", "CMYK"}, {"mntr", "RGB "}, 4, 1},  {{"mntr", "RGB "}, {"mntr", "RGB "}, 7, 1},
      {{"mntr", "CMYK"}, {"scnr", "CMYK"}, 14, 1}, {{"prtr", "CMYK"}, {"prtr", "CMYK"}, 1, 1},
      {{"prtr", "CMYK"}, {"prtr", "CMY "}, 3, 1},  {{"prtr", "RGB "}, {"prtr", "CMYK"}, 5, 1},
      {{"prtr", "CMYK"}, {"prtr", "6CLR"}, 8, 0},  {{"prtr", "6CLR"}, {"prtr", "6CLR"}, 10, 0},
      {{"prtr", "GRAY"}, {"prtr", "CMYK"}, 15, 0}, {{"scnr", "RGB "}, {"scnr", "RGB "}, 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source[0] << c.source[1] << " -> " << c.destination[0] << c.destination[1]);
    QsaICCHeader s{}, d{};
    s.deviceClass = QsaFourCC(c.source[0]), s.colorSpace = QsaFourCC(c.source[1]);
    d.deviceClass = QsaFourCC(c.destination[0]), d.colorSpace = QsaFourCC(c.destination[1]);
    int16_t type = 0;
    uint32_t colorimetric = 1;
    EXPECT_EQ(QsaICCLinkBuildType(&s, &d, &type, &colorimetric), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(colorimetric, c.colorimetric);
  }
}

// Refusals leave the caller's grid as it was: black generation mode 3
// before any profile is opened (the paths do not exist), an unsupported
// pair, and a grid of other channel counts than the profiles'.
TEST(LinkBuild, RefusalsLeaveTheGridUntouched) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  std::vector<uint16_t> grid(9 * 9 * 9 * 4, 0xBEEF);
  QsaTransformOptions missing = Options(PathLocation("/nonexistent/a.icc"), PathLocation("/nonexistent/b.icc"), 0);
  missing.blackGenerationMode = 3;
  EXPECT_EQ(QsaICCBuildLinkLut(grid.data(), &missing, 3, 4, 9), kQsaUnsupportedOperation);
  MemoryProfile cmy("prtr", "CMY ");
  const QsaTransformOptions toCmy = Options(PathLocation(kSrgb), cmy.location, 0);
  EXPECT_EQ(QsaICCBuildLinkLut(grid.data(), &toCmy, 3, 3, 9), kQsaLinkUnsupportedPair);
  const QsaTransformOptions srgbToCmyk = Options(PathLocation(kSrgb), PathLocation(kCmyk), 0);
  EXPECT_EQ(QsaICCBuildLinkLut(grid.data(), &srgbToCmyk, 3, 3, 9), kQsaLinkChannelMismatch);
  EXPECT_EQ(QsaICCBuildLinkLut(grid.data(), &srgbToCmyk, 4, 4, 9), kQsaLinkChannelMismatch);
  for (uint16_t v : grid) ASSERT_EQ(v, 0xBEEF);
}

TEST(LinkBuild, ChromaFactorsRiseFromFortyFiveToEightyFive) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  QsaTransformOptions o = Options(PathLocation(kSrgb), PathLocation(kCmyk), 2);
  o.chromaBoostScale = 0.25;  // the saturation intent ignores it
  LinkRecord saturation(o, 9);
  ASSERT_EQ(saturation.status, 0);
  EXPECT_EQ(saturation.b.type, 11);
  EXPECT_EQ(saturation.b.colorimetric, 0u);
  EXPECT_EQ(saturation.b.inputChannels, 3);
  EXPECT_EQ(saturation.b.outputChannels, 4);
  EXPECT_NEAR(saturation.b.chromaFactor[85], 1.5200000077, 1e-10);
  EXPECT_NEAR(saturation.b.chromaFactor[199], 1.5200000077, 1e-10);
  EXPECT_EQ(saturation.b.chromaFactor[44], 1);
  LinkRecord perceptual(Options(PathLocation(kSrgb), PathLocation(kCmyk), 0), 9);
  ASSERT_EQ(perceptual.status, 0);
  EXPECT_NEAR(perceptual.b.chromaFactor[65], 1.2000000030, 1e-10);
}

// A 2-point grid holds exactly the conversions of 0 and 255 (no
// corrections asked for), the white node snapped to no colorant.
TEST(LinkBuild, TwoPointGridSamplesOnlyTheEnds) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  LinkRecord link(Options(PathLocation(kSrgb), PathLocation(kCmyk), 1), 2);
  ASSERT_EQ(link.status, 0);
  const std::vector<uint16_t> grid = link.Sample();
  ASSERT_EQ(grid.size(), 8u * 4);
  for (int node = 0; node < 8; ++node) {
    const double v[3] = {node & 4 ? 255.0 : 0, node & 2 ? 255.0 : 0, node & 1 ? 255.0 : 0};
    double lab[3], out[4];
    ASSERT_EQ(QsaICCLinkDeviceToLab(link.b.sourceToLab, v, 3, lab), 0);
    ASSERT_EQ(QsaICCLinkLabToDevice(link.b.labToDestination, lab, 4, out), 0);
    for (int c = 0; c < 4; ++c)
      if (node != 7) EXPECT_EQ(grid[size_t(node * 4 + c)], uint16_t(std::trunc(out[c] * 257 + 0.5))) << node;
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid[7 * 4 + c], 0) << "white takes no colorant";
}

// A monitor into an RGB printer runs the neutral-axis fixes and never the
// corner fix; a scanner into a CMYK printer the corner fix.
TEST(LinkBuild, CorrectionsFollowTheKindOfLink) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  MemoryProfile printer("prtr", "RGB ");
  LinkRecord plain(Options(PathLocation(kSrgb), printer.location, 1), 9);
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.b.type, 12);
  const std::vector<uint16_t> untouched = plain.Sample();
  LinkRecord corners(Options(PathLocation(kSrgb), printer.location, 1), 9);
  corners.b.cornerFix = 1;
  EXPECT_EQ(corners.Sample(), untouched);
  LinkRecord grey(Options(PathLocation(kSrgb), printer.location, 1), 9);
  grey.b.greyFix = 1;
  EXPECT_NE(grey.Sample(), untouched);

  MemoryProfile scanner("scnr", "RGB ");
  LinkRecord plainScan(Options(scanner.location, PathLocation(kCmyk), 1), 9);
  ASSERT_EQ(plainScan.status, 0);
  EXPECT_EQ(plainScan.b.type, 11);
  const std::vector<uint16_t> scanUntouched = plainScan.Sample();
  LinkRecord scanCorners(Options(scanner.location, PathLocation(kCmyk), 1), 9);
  scanCorners.b.cornerFix = 1;
  scanCorners.b.greyFix = scanCorners.b.shadowFix = 1;
  const std::vector<uint16_t> cornered = scanCorners.Sample();
  EXPECT_NE(cornered, scanUntouched);
  const size_t red = size_t((8 * 81) * 4);  // node (255, 0, 0): the corner fix makes it pure
  EXPECT_EQ(cornered[red + 0], 0);
}

// Two printers: sampled when the black axis mode asks for it (17^4 nodes
// of four values), searched when colorimetric, and a link of a printer to
// itself is then the identity.
TEST(LinkBuild, TwoPrinterBuilds) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  QsaTransformOptions sampled = Options(PathLocation(kCmyk), PathLocation(kCmyk), 1);
  sampled.blackAxisMode = 3;
  const size_t values = 17 * 17 * 17 * 17 * 4;
  // Two grids prefilled differently agree in every value that was written.
  std::vector<uint16_t> a(values + 4, 0xBEEF), b(values + 4, 0x1234);
  ASSERT_EQ(QsaICCBuildLinkLut(a.data(), &sampled, 4, 4, 17), 0);
  ASSERT_EQ(QsaICCBuildLinkLut(b.data(), &sampled, 4, 4, 17), 0);
  size_t written = 0;
  for (size_t i = 0; i < values; ++i) written += a[i] == b[i];
  EXPECT_EQ(written, values);
  for (size_t i = values; i < a.size(); ++i) EXPECT_NE(a[i], b[i]) << "beyond the grid";

  std::vector<uint16_t> identity(3 * 3 * 3 * 3 * 4, 0xBEEF);
  const QsaTransformOptions self = Options(PathLocation(kCmyk), PathLocation(kCmyk), 1);
  ASSERT_EQ(QsaICCBuildLinkLut(identity.data(), &self, 4, 4, 3), 0);
  const uint16_t words[3] = {0, 32896, 65535};  // 0, 128, 255
  for (int node = 0; node < 81; ++node)
    for (int c = 0; c < 4; ++c) {
      const int index = node / int(std::pow(3, 3 - c)) % 3;
      EXPECT_EQ(identity[size_t(node * 4 + c)], words[index]) << node << " " << c;
    }
}

namespace {

// A record prepared for black generation: CMYK destination, darkest point
// full in every channel, start 0, maximum black 100 %, total ink 300 %.
struct Generation {
  QsaLinkBuild b{};
  explicit Generation(int32_t mode, double maximumBlack = 100) {
    b.outputChannels = 4;
    b.blackGenerationMode = mode;
    b.maximumBlack = maximumBlack;
    b.totalInkLimit = 300;
    for (double& p : b.darkestPoint) p = 255;
    EXPECT_EQ(QsaICCPrepareBlackGeneration(&b), 0);
  }
  ~Generation() { QsaICCReleaseLinkBuild(&b); }
};

}  // namespace

TEST(BlackGeneration, ReplacementScaleFromTheDarkestPoint) {
  Generation g(1);
  double s = 0;
  const double u = std::trunc(g.b.cmyToKCurves[255] + 0.5);  // every colorant's curve ends at 255
  for (int c = 0; c < 3; ++c) s += g.b.kToCmyCurves[c * 256 + int(u)];
  EXPECT_NEAR(g.b.replaceScale, (765 + 255 - 765) / s, 1e-12);
  EXPECT_EQ(g.b.neutralChromaLimit, 10);
  EXPECT_EQ(g.b.totalInkLevel, 765);
}

// The neutral weight falls along half a cosine wave over the chroma limit
// (one half at half the limit), a node at or below the start is copied, a
// colourful node keeps its colorants in mode 1.
TEST(BlackGeneration, NeutralWeightFallsToZeroAtTheLimit) {
  Generation g(1);
  const double in[4] = {150, 150, 150, 20};
  double neutral[4], half[4], colourful[4];
  ASSERT_EQ(QsaICCReplaceGrey(in, &g.b, neutral, 0), 0);
  ASSERT_EQ(QsaICCReplaceGrey(in, &g.b, half, 5), 0);
  ASSERT_EQ(QsaICCReplaceGrey(in, &g.b, colourful, 10.5), 0);
  ASSERT_GT(neutral[3], in[3]);
  EXPECT_NEAR(half[3] - in[3], (neutral[3] - in[3]) / 2, 0.5 + 1e-9);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(in[c] - half[c], (in[c] - neutral[c]) / 2, 1e-9);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(colourful[c], in[c]);
  g.b.startLevel = 200;
  const double light[4] = {100, 100, 100, 0};
  double copied[4];
  ASSERT_EQ(QsaICCReplaceGrey(light, &g.b, copied, 0), 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(copied[c], light[c]);
}

// Mode 2 takes the whole share off colorants at or below 244.8, and a
// negative value at the end of the limit curve gives the maximum black in
// device units.
TEST(BlackGeneration, LimitedModeKeepsFullColorantsAndOneUnit) {
  Generation g(2, 90);
  EXPECT_EQ(g.b.neutralChromaLimit, 18);
  const double in[4] = {250, 150, 150, 0};
  double out[4];
  ASSERT_EQ(QsaICCReplaceGreyLimited(in, &g.b, out, 17.9), 0);
  EXPECT_GT(out[0], in[0] - 1);    // above the threshold: weighted almost to nothing
  EXPECT_LT(out[1], in[1] - 20);  // at or below: the whole share
  double curve[8] = {0, 10, 20, 30, 40, -1, -1, -1};
  double* own = g.b.blackLimitCurve;
  g.b.blackLimitCurve = curve;
  g.b.blackLimitCount = 8;
  ASSERT_EQ(QsaICCReplaceGreyLimited(in, &g.b, out, 0), 0);
  EXPECT_NEAR(out[3], 90 * 2.55, 1e-9);
  g.b.blackLimitCurve = own;
}

// A transform built on the option path with the link flag takes its grid
// from the link build.
TEST(LinkBuild, TransformOptionPathTakesTheLinkGrid) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  const QsaProfileLocation locations[2] = {PathLocation(kSrgb), PathLocation(kCmyk)};
  QsaColorWorld* world = QsaICCNewColorWorld();
  ASSERT_EQ(QsaICCInitColorWorldFromLocations(world, 0, 0, 2, locations, nullptr), 0);
  world->shaperSampling = 0;
  const QsaTransformOptions options = Options(locations[0], locations[1], 0);
  QsaTransform* transform = nullptr;
  ASSERT_EQ(QsaICCCreateTransformFromWorld(world, 3 << 4, options, &transform), 0);  // 17 points
  const QsaLutTransform* lut = QsaICCGetTransformLut(transform);
  ASSERT_EQ(lut->gridPoints, 17u);
  EXPECT_EQ(lut->hasInputTables + lut->hasOutputTables, 0u);
  std::vector<uint16_t> direct(17 * 17 * 17 * 4);
  ASSERT_EQ(QsaICCBuildLinkLut(direct.data(), &options, 3, 4, 17), 0);
  EXPECT_EQ(std::vector<uint16_t>(lut->grid, lut->grid + direct.size()), direct);
  QsaICCDisposeTransform(transform);
  QsaICCDisposeColorWorld(world);
}

namespace {

std::vector<int32_t> gProgress;
int16_t CancelAtThird(int32_t user, int32_t progress) {
  gProgress.push_back(progress);
  return gProgress.size() == 3 ? int16_t(user) : 0;
}

}  // namespace

// Progress before each value of the first input, a non-zero answer
// cancels the sampler with 20002.
TEST(LinkBuild, ProgressReportsTheFirstInputAndCancels) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  LinkRecord link(Options(PathLocation(kSrgb), PathLocation(kCmyk), 1), 5);
  ASSERT_EQ(link.status, 0);
  link.b.grid16 = static_cast<uint16_t*>(QsaAllocMemory(125 * 4 * sizeof(uint16_t)));
  gProgress.clear();
  EXPECT_EQ(QsaICCSampleLinkGrid(&link.b, CancelAtThird, 1), kQsaCancelled);
  EXPECT_EQ(gProgress, (std::vector<int32_t>{0, 13107, 26214}));
}

// Black generation after the sampler gives neutral nodes black: the
// darkest point is full colorant for every builder.
TEST(LinkBuild, SampledLinkGetsBlackGeneration) {
  if (!DebianProfiles()) GTEST_SKIP() << "Debian's profiles are not installed";
  LinkRecord plain(Options(PathLocation(kSrgb), PathLocation(kCmyk), 1), 3);
  ASSERT_EQ(plain.status, 0);
  const std::vector<uint16_t> without = plain.Sample();
  LinkRecord generated(Options(PathLocation(kSrgb), PathLocation(kCmyk), 1), 3);
  generated.b.blackGenerationMode = 1;
  generated.b.maximumBlack = 100;
  generated.b.totalInkLimit = 300;
  const std::vector<uint16_t> with = generated.Sample();
  const size_t grey = size_t(13 * 4);  // node (128, 128, 128)
  EXPECT_GT(with[grey + 3], without[grey + 3]);
  EXPECT_LT(with[grey + 0], without[grey + 0]);
}
