// The device-link solvers on hand-made destinations: an RGB display and a
// CMYK printer whose grid mixes its colorants linearly.
#include <gtest/gtest.h>

#include <cmath>

#include "cmm/link/link_solvers.h"
#include "cmm/world/tests/hand_profiles.h"
#include "colorlib/spaces/pixel_encodings.h"

namespace {

// Ties a link record to a world that leads from one profile to Lab. The record borrows world.w, so
// it may be used only while this object lives.
struct Destination {
  QsaLinkBuild b{};
  World world;
  Destination(QsaProfileRec* p, int channels, const int16_t* intents)
      : world(0, kQsaSigLab, {p}, intents) {
    // The defaults go in first, so the fields set below stand whatever the call writes.
    QsaICCInitLinkSolverSettings(&b);
    b.destinationToLab = world.w;
    b.outputChannels = int16_t(channels);
    b.intent = 1;
  }
  // Gives the forward colour of a device value, on the 8-bit scale. Padding to four values lets a
  // three-channel caller pass a short list.
  std::vector<double> Lab(std::vector<double> device) {
    device.resize(4);
    double lab[3];
    EXPECT_EQ(QsaICCLinkEvaluate(&b, device.data(), lab), 0);
    return {lab[0], lab[1], lab[2]};
  }
  // Fills a request and also sets stepFactor on the shared record. The tolerance shrinks with
  // lightness: 1.1 at L 0, about 0.6 at 128 and 0.1 at 255. Chroma is measured from 128, the
  // neutral point of a and b on this scale.
  QsaLinkSolve Request(const std::vector<double>& target, std::vector<double> start) {
    QsaLinkSolve s{};
    for (int i = 0; i < 3; ++i) s.targetLab[i] = target[i];
    start.resize(4);
    for (int i = 0; i < 4; ++i) s.startDevice[i] = start[i];
    s.error = 100000;
    s.tolerance = 1.1 - target[0] / 255;
    s.chroma = std::hypot(target[1] - 128, target[2] - 128);
    s.replaceScaleA = s.replaceScaleB = 1;
    b.stepFactor = 1;
    return s;
  }
};

struct Display : HandProfile {
  Display() : HandProfile("mntr", "RGB ", "XYZ ") { AddMatrixTags(*this, TagBytes().Curve({0x0233})); }
};

TEST(LinkSolvers, InverseJacobianThenNewtonFindsTheDisplayColour) {
  Display display;
  Destination d(display.p, 3, nullptr);
  ASSERT_EQ(d.world.status, 0);
  const double centre[4] = {128, 128, 128, 0};
  double matrix[3][3];
  ASSERT_EQ(QsaICCDeviceInverseJacobian(centre, matrix, &d.b, false), 0);
  for (auto& row : matrix)
    for (double v : row) EXPECT_LE(std::abs(v), 1.8);
  // QsaICCSolveDevice takes no matrix argument, so the one from mid grey has to be in the record
  // before the search.
  std::memcpy(d.b.inverseJacobian, matrix, sizeof matrix);
  // Running a known device value forward gives a target that can be reached and whose answer is
  // known.
  const std::vector<double> target = d.Lab({180, 120, 90});
  QsaLinkSolve s = d.Request(target, {128, 128, 128});
  ASSERT_EQ(QsaICCSolveDevice(&s, &d.b), 0);
  EXPECT_LE(s.error, 4.0);
  EXPECT_NEAR(s.device[0], 180, 4);
  EXPECT_NEAR(s.device[1], 120, 4);
  EXPECT_NEAR(s.device[2], 90, 4);
  EXPECT_EQ(s.exact, 0);
  // Starting on the answer makes the first evaluation match, hence an error of exactly 0.
  QsaLinkSolve exact = d.Request(target, {180, 120, 90});
  ASSERT_EQ(QsaICCSolveDevice(&exact, &d.b), 0);
  EXPECT_EQ(exact.exact, 1);
  EXPECT_EQ(exact.error, 0);
}

// CMYK printer: a 2-point grid whose corners are white paper, the pure
// inks and black, mixed multilinearly.
TagBytes LinearPrinter() {
  TagBytes t;
  // Offsets count from the tag's start: a 32-byte header, four empty 12-byte curves up to 80, then
  // the grid's 20-byte header and 96 bytes of nodes, which puts the B curves at 196.
  const uint32_t clut = 32 + 4 * 12, bCurves = clut + 20 + 2 * 3 * 16;
  t.Sig("mAB ").U8(4).U8(3).U16(0).U32(bCurves).U32(0).U32(0).U32(clut).U32(32);
  for (int c = 0; c < 4; ++c) t.Curve({});
  for (int i = 0; i < 16; ++i) t.U8(i < 4 ? 2 : 0);
  t.U8(2).U8(0).U8(0).U8(0);
  for (int node = 0; node < 16; ++node) {
    // The first input varies slowest, so C is the highest bit: node 12 is C plus M, with L 45, a
    // 10 and b -40. Black sets L to 15 whatever the other inks are.
    const bool c = node & 8, m = node & 4, y = node & 2, k = node & 1;
    double lab[10] = {k ? 15.0 : 95.0 - 25 * (c + m + y), 40.0 * m - 30.0 * c, 60.0 * y - 40.0 * c};
    uint16_t w[10];
    QsaColorToWords(kQsaSigLab, lab, w);
    t.U16(w[0]).U16(w[1]).U16(w[2]);
  }
  for (int c = 0; c < 3; ++c) t.Curve({});
  return t;
}

TEST(LinkSolvers, BlackPreservingSolveKeepsTheGreyRatio) {
  HandProfile printer("prtr", "CMYK", "Lab ", 0x04200000);
  printer.Tag("A2B1", LinearPrinter());
  const int16_t relative[2] = {1, 1};
  Destination d(printer.p, 4, relative);
  ASSERT_EQ(d.world.status, 0);
  d.b.blackReplacement[0] = d.b.blackReplacement[1] = d.b.blackReplacement[2] = 40;
  d.b.blackReplacement[3] = -50;
  const double centre[4] = {128, 128, 128, 0};
  ASSERT_EQ(QsaICCDeviceInverseJacobian(centre, d.b.inverseJacobian, &d.b, false), 0);
  // g = 0: C, the first of the three smallest start values, stays at 0.
  const std::vector<double> target = d.Lab({0, 60, 90, 120});
  QsaLinkSolve s = d.Request(target, {0, 0, 0, 200});
  ASSERT_EQ(QsaICCSolveBlackPreserving(&s, &d.b, false), 0);
  EXPECT_EQ(s.device[0], 0);
  EXPECT_LT(s.error, 20);
  // A target darker than the destination's black is raised to it.
  d.b.destinationBlackL = 40;
  QsaLinkSolve dark = d.Request({20, 148, 128}, {0, 0, 0, 250});  // chroma 20: 4 L units above
  ASSERT_EQ(QsaICCSolveBlackPreserving(&dark, &d.b, false), 0);
  // The solver raises the target inside the request itself: 40 for the black plus 4 for the
  // chroma.
  EXPECT_NEAR(dark.targetLab[0], 44, 1e-9);
}

}  // namespace
