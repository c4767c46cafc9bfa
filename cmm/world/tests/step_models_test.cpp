// Every step kind on small hand-made profiles, against values computed by
// hand; tag data that does not hold what it claims is refused.
#include <gtest/gtest.h>

#include <cmath>

#include "cmm/world/tests/hand_profiles.h"
#include "colorlib/spaces/pixel_encodings.h"

namespace {

double Fx(double v) { return QsaFixed16ToDouble(QsaDoubleToFixed16(v)); }

// A device link of a lookup tag from space to pcs (a device space).
struct Link : HandProfile {
  Link(const char (&space)[5], const char (&pcs)[5], const TagBytes& lut) : HandProfile("link", space, pcs) {
    Tag("A2B0", lut);
  }
};

std::vector<uint16_t> ThroughWorld(QsaProfileRec* p, std::vector<uint16_t> in) {
  World w(0, 0, {p});
  EXPECT_EQ(w.status, 0);
  in.resize(10);
  std::vector<uint16_t> out(10);
  EXPECT_EQ(QsaICCSingleMatchProc(in.data(), out.data(), w.w, 2), 0);
  return out;
}

TEST(StepModels, MatrixAndToneCurvesToPcsAndBack) {
  HandProfile display("mntr", "RGB ", "XYZ ");
  AddMatrixTags(display, TagBytes().Curve({0x0233}));  // gamma 2.19921875
  World toXYZ(0, 0, {display.p});
  ASSERT_EQ(toXYZ.w->steps[0].kind, kQsaStepMatrixToPcs);
  std::vector<double> xyz = toXYZ.Convert({127.5, 255, 0});
  const double r = std::pow(32767.0 / 65535, 2.19921875);  // 127.5 encodes as word 32767
  EXPECT_NEAR(xyz[0], 100 * (Fx(0.4361) * r + Fx(0.3851)), 0.01);
  EXPECT_NEAR(xyz[1], 100 * (Fx(0.2225) * r + Fx(0.7169)), 0.01);
  EXPECT_NEAR(xyz[2], 100 * (Fx(0.0139) * r + Fx(0.0971)), 0.01);
  World back(kQsaSigXYZ, 0, {display.p});
  ASSERT_EQ(back.w->steps[1].kind, kQsaStepMatrixToDevice);
  std::vector<double> rgb = back.Convert(xyz);
  EXPECT_NEAR(rgb[0], 127.5, 0.1);
  EXPECT_NEAR(rgb[1], 255, 0.1);
  EXPECT_NEAR(rgb[2], 0, 0.1);
}

// Between two matrix profiles the chain is linear, so the tone curves go
// to the outer stages (a table transform's input and output tables); a
// chain to Lab keeps them in the middle stage.
TEST(StepModels, ToneCurvesOfALinearChainRunInTheOuterStages) {
  HandProfile display("mntr", "RGB ", "XYZ ");
  AddMatrixTags(display, TagBytes().Curve({0x0200}));  // gamma 2
  const uint16_t half[3] = {32768, 32768, 32768};
  uint16_t stage[10] = {};
  World rgbToRgb(0, 0, {display.p, display.p});
  ASSERT_EQ(rgbToRgb.status, 0);
  ASSERT_EQ(QsaICCMatchInputStageProc(half, stage, rgbToRgb.w, 2, 2), 0);
  EXPECT_NEAR(stage[0], 65535 * std::pow(32768 / 65535.0, 2), 1);
  ASSERT_EQ(QsaICCMatchOutputStageProc(stage, stage, rgbToRgb.w, 2, 2), 0);
  EXPECT_NEAR(stage[0], 32768, 1);
  uint16_t inner[10] = {};
  const uint16_t linear[3] = {16384, 40000, 65535};
  ASSERT_EQ(QsaICCMatchInnerProc(linear, inner, rgbToRgb.w, 2), 0);  // the same profile: identity in between
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(inner[c], linear[c], 2);
  World rgbToLab(0, kQsaSigLab, {display.p});
  ASSERT_EQ(rgbToLab.status, 0);
  ASSERT_EQ(QsaICCMatchInputStageProc(half, stage, rgbToLab.w, 2, 2), 0);
  EXPECT_EQ(stage[0], 32768);
}

TEST(StepModels, GreyCurveCountsFromWhite) {
  HandProfile grey("mntr", "GRAY", "XYZ ");
  grey.Tag("kTRC", TagBytes().Curve({0, 65535}));
  std::vector<uint16_t> white = ThroughWorld(grey.p, {0});
  EXPECT_EQ(white[0], 31594);
  EXPECT_EQ(white[1], 32767);
  EXPECT_EQ(white[2], 27030);
  std::vector<uint16_t> quarter = ThroughWorld(grey.p, {49151});  // 75 % ink: y = 0.25
  EXPECT_EQ(quarter[1], uint16_t((1 - 49151 / 65535.0) * 32767.991519872798));
  HandProfile lab("mntr", "GRAY", "Lab ");
  lab.Tag("kTRC", TagBytes().Curve({}));
  std::vector<uint16_t> labWhite = ThroughWorld(lab.p, {0});
  EXPECT_EQ(labWhite[0], 65535);
  EXPECT_EQ(labWhite[1], 32896);
  EXPECT_EQ(labWhite[2], 32896);
}

TEST(StepModels, ParametricCurvesOfEachFunctionType) {
  struct Row {
    uint16_t type;
    std::vector<double> p;
    double x, y;
  };
  const Row rows[] = {
      {0, {2.0}, 0.5, 0.25},
      {1, {2.0, 2.0, -0.5}, 0.5, 0.25},             // (2x - 0.5)^2
      {1, {2.0, 2.0, -0.5}, 0.2, 0.0},              // below -b/a
      {2, {1.0, 0.5, 0.0, 0.25}, 0.5, 0.5},         // 0.5x + 0.25
      {3, {2.0, 1.0, 0.0, 0.5, 0.25}, 0.2, 0.1},    // c x below d
      {3, {2.0, 1.0, 0.0, 0.5, 0.25}, 0.6, 0.36},
      {4, {1.0, 0.5, 0.0, 0.25, 0.5, 0.1, 0.2}, 0.4, 0.3},   // c x + f
      {4, {1.0, 0.5, 0.0, 0.25, 0.5, 0.1, 0.2}, 0.8, 0.5},   // a x + b + e
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    double y = -1;
    QsaICCEvalParametricCurve(int16_t(row.type), row.p.data(), row.x, &y);
    EXPECT_NEAR(y, row.y, 1e-12);
    // The same curve as the grey curve of a profile (Lab PCS: L word = y).
    HandProfile grey("mntr", "GRAY", "Lab ");
    grey.Tag("kTRC", TagBytes().Para(row.type, row.p));
    const uint16_t ink = uint16_t(std::lround((1 - row.x) * 65535));
    std::vector<uint16_t> out = ThroughWorld(grey.p, {ink});
    EXPECT_NEAR(out[0] / 65535.0, row.y, 2e-4);
  }
}

// The inverse of a rising parametric curve is the first x at which the
// curve reaches the value (its flat start gives 0, values beyond its end
// 1), for every function type: checked against the curve itself on a fine
// spread of values.
// Through a grey profile of Lab connection, Lab black (L word 0, so a
// value of 0) is then full ink: the earlier search stopped a hair above
// 0, and the truncating encoding gave 65534 where a curve is flat at its
// start.
TEST(StepModels, ParametricCurvesInvertToTheFirstPointOfTheirValue) {
  const std::vector<double> curves[] = {
      {2.2},                                           // x^g
      {2.0, 2.0, -0.5},                                // 0 below x = 0.25
      {1.8, 0.9, -0.1, 0.05},                          // 0.05 below x = 0.11
      {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045},  // a line below d
      {2.2, 0.95, 0.05, 0.08, 0.05, 0.02, 0.02},       // both with offsets
  };
  for (uint16_t type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    const std::vector<double>& q = curves[type];
    std::vector<double> values(q);
    QsaCurveSet set{};
    set.active = 1;
    set.parametricType = type + 1;
    set.entries[0] = uint16_t(q.size());
    set.values = values.data();
    const auto f = [&](double x) {
      double y = 0;
      QsaICCEvalParametricCurve(int16_t(type), q.data(), x, &y);
      return y;
    };
    for (int k = 0; k <= 1000; ++k) {
      const double y = k / 1000.0, x = QsaTrcInverse(&set, y);
      if (y > f(1)) {  // beyond the curve: its end
        ASSERT_EQ(x, 1) << y;
        continue;
      }
      ASSERT_GE(f(x), y - 1e-12) << y;
      if (x > 0) ASSERT_LT(f(x - 1e-9), y) << y;
    }
    HandProfile grey("mntr", "GRAY", "Lab ");
    grey.Tag("kTRC", TagBytes().Para(type, q));
    World fromLab(kQsaSigLab, 0, {grey.p});
    ASSERT_EQ(fromLab.status, 0);
    uint16_t black[10] = {0, 32896, 32896}, ink[10] = {};
    ASSERT_EQ(QsaICCSingleMatchProc(black, ink, fromLab.w, 2), 0);
    EXPECT_EQ(ink[0], 65535);
  }
}

// 'mft1' RGB to RGB: identity tables, a 2-point grid that inverts.
TagBytes InvertingLut8() {
  TagBytes t;
  t.Sig("mft1").U8(3).U8(3).U8(2).U8(0);
  for (double m : {1, 0, 0, 0, 1, 0, 0, 0, 1}) t.Fixed(m);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 256; ++k) t.U8(uint8_t(k));
  for (int node = 0; node < 8; ++node)
    for (int o = 0; o < 3; ++o) t.U8((node >> (2 - o)) & 1 ? 0 : 255);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 256; ++k) t.U8(uint8_t(k));
  return t;
}

TEST(StepModels, LegacyEightBitTable) {
  Link link("RGB ", "RGB ", InvertingLut8());
  World w(0, 0, {link.p});
  const QsaLutModel& m = w.w->steps[0].model.lut;
  EXPECT_FALSE(m.matrixPresent);  // identity matrix
  EXPECT_FALSE(m.inputCurves.active);
  std::vector<uint16_t> out = ThroughWorld(link.p, {16384, 32768, 65535});
  EXPECT_NEAR(out[0], 65535 - 16384, 2);
  EXPECT_NEAR(out[1], 65535 - 32768, 2);
  EXPECT_NEAR(out[2], 0, 2);
}

// 'mft2' CMYK to RGB: input tables halve, a 3-point grid of node values
// (channel 0 slowest), output tables identity.
TagBytes HalvingLut16() {
  TagBytes t;
  t.Sig("mft2").U8(4).U8(3).U8(3).U8(0);
  for (double m : {1, 0, 0, 0, 1, 0, 0, 0, 1}) t.Fixed(m);
  t.U16(2).U16(2);
  for (int c = 0; c < 4; ++c) t.U16(0).U16(32768);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 3; ++d) t.U16(uint16_t(a * 32767)).U16(uint16_t(b * 32767)).U16(uint16_t(d * 32767));
  for (int c = 0; c < 3; ++c) t.U16(0).U16(65535);
  return t;
}

TEST(StepModels, LegacySixteenBitTable) {
  Link link("CMYK", "RGB ", HalvingLut16());
  std::vector<uint16_t> out = ThroughWorld(link.p, {65535, 32768, 0, 16384});
  // inputs halve to 0.5, 0.25, 0, 0.125; grid position = 2 x input
  EXPECT_NEAR(out[0], 0.5 * 65534, 3);
  EXPECT_NEAR(out[1], 0.25 * 65534, 3);
  EXPECT_NEAR(out[2], 0.125 * 65534, 3);
}

TEST(StepModels, StageProceduresRunOnlyTheirStage) {
  Link link("CMYK", "RGB ", HalvingLut16());
  World w(0, 0, {link.p});
  const uint16_t in[4] = {65535, 32768, 0, 16384};
  uint16_t inputStage[10] = {}, inner[10] = {};
  ASSERT_EQ(QsaICCMatchInputStageProc(in, inputStage, w.w, 2, 2), 0);  // the input tables alone
  EXPECT_NEAR(inputStage[0], 32768, 1);
  EXPECT_NEAR(inputStage[1], 16384, 1);
  EXPECT_NEAR(inputStage[3], 8192, 1);
  ASSERT_EQ(QsaICCMatchInnerProc(inputStage, inner, w.w, 2), 0);  // the grid without the tables
  std::vector<uint16_t> whole = ThroughWorld(link.p, {65535, 32768, 0, 16384});
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(inner[c], whole[c], 2);
  uint8_t bytes[4] = {255, 128, 0, 64}, out[3] = {};
  ASSERT_EQ(QsaICCSingleMatchProc(bytes, out, w.w, 1), 0);  // one byte per channel: x 257, high byte
  EXPECT_NEAR(out[0], whole[0] >> 8, 1);
  EXPECT_EQ(QsaICCSingleMatchProc(bytes, out, w.w, 3), kQsaBadArgument);
}

// 'mAB ' CMYK to RGB: four identity A curves, a grid of 3 x 2 x 2 x 5
// points (strides of the layout), parametric B curves (gamma 1).
TagBytes ModernAToB() {
  TagBytes t;
  const int grid[4] = {3, 2, 2, 5};
  const uint32_t header = 32, aCurves = header, clut = aCurves + 4 * 12, bCurves = clut + 20 + 2 * 3 * 60;
  t.Sig("mAB ").U8(4).U8(3).U16(0).U32(bCurves).U32(0).U32(0).U32(clut).U32(aCurves);
  for (int c = 0; c < 4; ++c) t.Curve({});
  for (int i = 0; i < 16; ++i) t.U8(i < 4 ? uint8_t(grid[i]) : 0);
  t.U8(2).U8(0).U8(0).U8(0);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 2; ++c)
        for (int d = 0; d < 5; ++d) t.U16(uint16_t(a * 32767)).U16(uint16_t(c * 65535)).U16(uint16_t(d * 16383));
  EXPECT_EQ(t.Size(), bCurves);
  for (int c = 0; c < 3; ++c) t.Para(0, {1.0});
  return t;
}

TEST(StepModels, ModernAToBTable) {
  Link link("CMYK", "RGB ", ModernAToB());
  World w(0, 0, {link.p});
  const QsaLutModel& m = w.w->steps[0].model.lut;
  EXPECT_EQ(m.strides[0], 3u);
  EXPECT_EQ(m.strides[1], 15u);
  EXPECT_EQ(m.strides[2], 30u);
  EXPECT_EQ(m.strides[3], 60u);
  std::vector<uint16_t> out = ThroughWorld(link.p, {16384, 65535, 49152, 40960});
  EXPECT_NEAR(out[0], 0.5 * 32767, 3);   // channel 0 at 0.25 of 2 intervals
  EXPECT_NEAR(out[1], 0.75 * 65535, 3);
  EXPECT_NEAR(out[2], 0.625 * 4 * 16383, 3);
}

// 'mBA ' RGB to RGB: B curves gamma 2 (para), matrix 0.5 x + offsets, no grid.
TagBytes ModernBToA() {
  TagBytes t;
  const uint32_t bCurves = 32, matrix = bCurves + 3 * 16, aCurves = matrix + 48;
  t.Sig("mBA ").U8(3).U8(3).U16(0).U32(bCurves).U32(matrix).U32(0).U32(0).U32(aCurves);
  for (int c = 0; c < 3; ++c) t.Para(0, {2.0});
  for (double v : {0.5, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.5, 0.25, 0.0, 0.5}) t.Fixed(v);
  for (int c = 0; c < 3; ++c) t.Curve({});
  return t;
}

TEST(StepModels, ModernBToATable) {
  HandProfile space("spac", "RGB ", "Lab ", 0x04200000);
  space.Tag("A2B0", ModernBToA()).Tag("B2A0", ModernBToA());
  World w(kQsaSigLab, 0, {space.p});
  ASSERT_EQ(w.status, 0);
  ASSERT_EQ(w.w->steps[1].direction, 1);
  uint16_t in[10] = {32768, 65535, 0}, out[10] = {};
  uint32_t s = kQsaSigLab;
  ASSERT_EQ(QsaICCEvalStep(&w.w->steps[1], in, &s, kQsaStageAll, 1), 0);
  const double x = 32768 / 65535.0;
  EXPECT_NEAR(in[0], (0.5 * x * x + 0.25) * 65535, 2);
  EXPECT_NEAR(in[1], (0.5 + 0.0) * 65535, 2);
  EXPECT_NEAR(in[2], (0.0 + 0.5) * 65535, 2);
  (void)out;
}

TEST(StepModels, CurveIdentityAndGammaDetection) {
  HandProfile display("mntr", "RGB ", "XYZ ");
  std::vector<uint16_t> ramp(256);
  for (int k = 0; k < 256; ++k) ramp[k] = uint16_t(k * 257);
  AddMatrixTags(display, TagBytes().Curve(ramp));
  World identity(0, 0, {display.p});
  EXPECT_FALSE(identity.w->steps[0].model.matrixTrc.red.active);
  HandProfile gamma("mntr", "RGB ", "XYZ ");
  AddMatrixTags(gamma, TagBytes().Curve({0x0233}));
  World w(0, 0, {gamma.p});
  EXPECT_TRUE(w.w->steps[0].model.matrixTrc.red.active);
  EXPECT_DOUBLE_EQ(w.w->steps[0].model.matrixTrc.red.values[0], 2.19921875);
  const double table[3] = {0.1, 0.5, 0.9};
  EXPECT_EQ(QsaCurveTableInverse(0.05, 3, table), 0);
  EXPECT_EQ(QsaCurveTableInverse(0.95, 3, table), 1);
}

TEST(StepModels, TablesThatDoNotHoldWhatTheyClaimAreRefused) {
  struct Row {
    const char* what;
    TagBytes tag;
    QsaStatus status;
  };
  TagBytes truncated = InvertingLut8();
  truncated.bytes.resize(truncated.bytes.size() - 100);
  TagBytes elevenInputs = HalvingLut16();
  elevenInputs.bytes[8] = 11;
  TagBytes manyPoints = ModernAToB();
  manyPoints.bytes[32 + 4 * 12] = 66;  // first grid dimension
  TagBytes oneEntry = HalvingLut16();
  oneEntry.bytes[48] = 1;
  oneEntry.bytes[49] = 0;
  TagBytes curveBeyond = ModernAToB();
  curveBeyond.bytes[32 + 8] = 0xFF;  // first A curve claims 255 entries
  TagBytes paraType5 = ModernAToB();
  const uint16_t five = 5;
  std::memcpy(&paraType5.bytes[32 + 4 * 12 + 20 + 2 * 3 * 60 + 8], &five, 2);  // first B curve
  Row rows[] = {
      {"function type 5", paraType5, kQsaBadArgument},
      {"8-bit tables cut short", truncated, kQsaRangeOutsideTag},
      {"eleven inputs", elevenInputs, kQsaBadSize},
      {"66 grid points", manyPoints, kQsaBadSize},
      {"one-entry tables", oneEntry, kQsaBadSize},
      {"curve beyond the tag", curveBeyond, kQsaBadArgument},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Link link("CMYK", "RGB ", row.tag);
    EXPECT_EQ(World(0, 0, {link.p}).status, row.status);
  }
}

TEST(StepModels, PerceptualBlackOfVersionTwoProfilesInChains) {
  HandProfile display("mntr", "RGB ", "XYZ ", 0x02100000);
  AddMatrixTags(display, TagBytes().Curve({0x0233}));
  const int16_t perceptual[2] = {0, 0};
  World chain(0, 0, {display.p, display.p}, perceptual);
  ASSERT_EQ(chain.status, 0);
  World single(0, kQsaSigXYZ, {display.p}, perceptual);
  ASSERT_EQ(single.status, 0);
  for (const World* w : {&chain, &single}) {
    uint16_t words[10] = {};
    uint32_t space = kQsaSigRGB;
    ASSERT_EQ(QsaICCEvalStep(&w->w->steps[0], words, &space, kQsaStageAll, w->w->singleProfile), 0);
    double xyz[10];
    QsaColorFromWords(kQsaSigXYZ, words, xyz);
    const bool inChain = w == &chain;
    EXPECT_NEAR(xyz[0], inChain ? 0.336 : 0, 0.004);
    EXPECT_NEAR(xyz[1], inChain ? 0.34731 : 0, 0.004);
    EXPECT_NEAR(xyz[2], inChain ? 0.287 : 0, 0.004);
  }
  // The chain takes it off again on the way into the second profile.
  std::vector<double> out = chain.Convert({0, 0, 0});
  EXPECT_NEAR(out[0], 0, 0.5);
}

}  // namespace
