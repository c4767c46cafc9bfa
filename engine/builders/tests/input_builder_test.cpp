// The scanner and camera builder below the exports: PCS and grid sizes,
// the option table and method choice, the blend and fit weights, and the
// grey, CMYK and matrix/TRC tags on small synthetic charts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "colorlib/icc/tag_lut.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/calculation.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/camera_models.h"
#include "engine/builders/input_builder.h"
#include "engine/builders/input_grey_cmyk.h"
#include "engine/builders/input_matrix_trc.h"

namespace {

using Options = std::vector<std::pair<const char*, const char*>>;

// A session of the device type bound to a handle of the profile size,
// with a new profile and the given options.
struct Fixture {
  TsmHandle handle{};
  TsmSession* session;
  Fixture(int16_t deviceType, int16_t size, uint32_t space, const Options& options = {}) {
    session = TsmNewSession(deviceType);
    handle.deviceType = deviceType;
    handle.profileSize = size;
    session->handle = &handle;
    session->deviceColorSpace = space;
    session->curveResolution = 256;
    QsaICCNewProfile(&session->profile, nullptr);
    for (const auto& [key, value] : options) TsmSetOption(session, key, value);
  }
  ~Fixture() { TsmFreeSession(session); }
  // Device and colour sets (the colour set also as every working set;
  // an XYZ set's colorimetric copy relative to its white, X, Y and Z each
  // times D50's over the white's, as the calculation makes it).
  void SetCharts(QsaMeasData* device, QsaMeasData* colours) {
    QsaMeasDataFindCornerPatches(device);
    QsaMeasDataCopyCornerIndexes(device, colours);
    session->deviceWorkingSet = device;
    session->colorWorkingSet = colours;
    session->perceptualSet = QsaMeasDataDuplicate(colours);
    session->colorimetricSet = QsaMeasDataDuplicate(colours);
    double white[10] = {};
    if (QsaMeasDataGetColorSpace(colours) != kQsaSigXYZ ||
        QsaMeasDataGetCornerPatch(colours, kQsaCornerWhite, white) != kQsaOk)
      return;
    for (int i = 0; i < QsaMeasDataGetCount(colours); ++i) {
      double patch[10] = {};
      QsaMeasDataGetPatch(colours, i, patch);
      for (int k = 0; k < 3; ++k) patch[k] *= QsaD50White[k] / white[k];
      QsaMeasDataSetPatch(session->colorimetricSet, i, patch);
    }
  }
};

// The entries of a 'curv' tag as the profile holds them in memory.
std::vector<uint16_t> ReadCurve(QsaProfileRec* profile, uint32_t signature) {
  const uint32_t size = QsaICCGetTagSize(profile, signature);
  if (size < 12) return {};
  std::vector<uint16_t> curve((size - 12) / 2);
  const auto* data = static_cast<const uint8_t*>(QsaICCGetTagData(profile, signature));
  if (data) std::memcpy(curve.data(), data + 12, curve.size() * 2);
  return curve;
}

TEST(InputBuilder, ConnectionSpaceAndGridSizes) {
  struct Case {
    uint32_t space;
    int16_t size;
    Options options;
    uint32_t pcs;
    int16_t a2b0, a2b1;
  };
  const Case cases[] = {{kQsaSigRGB, 0, {}, kQsaSigXYZ, 0, 0},
                        {kQsaSigRGB, 1, {}, kQsaSigLab, 17, 17},
                        {kQsaSigRGB, 2, {}, kQsaSigLab, 25, 25},
                        {kQsaSigRGB, 3, {}, kQsaSigLab, 33, 33},
                        {kQsaSigCMYK, 0, {}, kQsaSigLab, 0, 0},
                        {kQsaSigCMYK, 2, {}, kQsaSigLab, 11, 11},
                        {kQsaSigRGB, 2, {{"GridSizeA2B1", "9.7"}}, kQsaSigLab, 25, 9},
                        {kQsaSigRGB, 0, {{"GridSizeA2B0", "5"}}, kQsaSigXYZ, 5, 0}};
  for (const Case& c : cases) {
    Fixture f(kTsmScanner, c.size, c.space, c.options);
    EXPECT_EQ(TsmInputPrepare(f.session), kQsaOk);
    EXPECT_EQ(f.session->pcs, c.pcs) << c.size;
    EXPECT_EQ(f.session->gridSize[0], c.a2b0) << c.size;
    EXPECT_EQ(f.session->gridSize[1], c.a2b1) << c.size;
    EXPECT_EQ(f.session->gridSize[3], 0);
  }
}

// Cameras set ".Method" from the mixed-LUT and old-version options
// whatever it held; scanners keep theirs (5 is the inverse model).
TEST(InputBuilder, MethodChoice) {
  struct Case {
    int16_t device;
    Options options;
    int32_t method;
  };
  const Case cases[] = {{kTsmCamera, {{".DCMixedLUT", "No"}}, kTsmInputPolynomial},
                        {kTsmCamera, {{".DCMixedLUT", "Exact"}}, kTsmInputMixed},
                        {kTsmCamera, {{".DCMixedLUT", "Anything"}}, kTsmInputMixed},
                        {kTsmCamera, {}, kTsmInputMixed},
                        {kTsmCamera, {{".Method", "1"}, {".DCOldVersion", "Yes"}}, kTsmInputInverseModel},
                        {kTsmScanner, {{".Method", "5"}}, 5},
                        {kTsmScanner, {{".DCMixedLUT", "No"}}, kTsmInputInverseModel}};
  for (const Case& c : cases) {
    Fixture f(c.device, 2, kQsaSigRGB, c.options);
    const TsmInputOptions options = TsmReadInputOptions(f.session);
    EXPECT_EQ(TsmInputMethod(f.session, options), c.method);
  }
}

TEST(InputBuilder, OptionTable) {
  Fixture defaults(kTsmCamera, 2, kQsaSigRGB);
  const TsmInputOptions d = TsmReadInputOptions(defaults.session);
  EXPECT_TRUE(d.camera && d.smoothTrc && d.neutralGrey && d.calculateWhitePoint && d.mixedLut && d.multiMatrix);
  EXPECT_TRUE(d.restrictGamut && d.betterBlack && d.activateLut && d.fixedEdit);
  EXPECT_FALSE(d.oldVersion || d.exact || d.highKeyContrast);
  EXPECT_EQ(d.neutraliseTints, -1);
  EXPECT_EQ(d.enhanceDarkStrength, 50);
  Fixture set(kTsmCamera, 2, kQsaSigRGB,
              {{".DCNeutralizeTints", "Yes"}, {".DCNeutralizeTintsStrength", "30"}, {".DCContrast", "No"},
               {".DCContrastStrength", "40"}, {".DCContrastEnhanceDark", "Low"}, {".DCSmoothTRC", "yes"},
               {".DCSaturationSaturated", "Yes"}, {".DCSaturationStrengthSaturated", "-20"}});
  const TsmInputOptions s = TsmReadInputOptions(set.session);
  EXPECT_EQ(s.neutraliseTints, 30);
  EXPECT_EQ(s.contrast, 0);  // strength without the switch
  EXPECT_EQ(s.enhanceDark, -1);
  EXPECT_FALSE(s.smoothTrc);  // only "Yes" exactly
  EXPECT_EQ(s.saturateSaturated, -20);
  const TsmToneAdjustments tone = TsmInputToneAdjustments(s, true);
  EXPECT_TRUE(tone.camera && tone.perceptual);
  EXPECT_EQ(tone.neutraliseTints, 30);
}

TEST(CameraModels, BlendShareByChroma) {
  struct Case {
    double chroma, a, b, share;
  };
  // The last two: the narrowed blend of "Exact" (5..15) and a = 200.
  const Case cases[] = {{4, 5, 25, 0},    {5, 5, 25, 0},     {30, 5, 25, 1},
                        {15, 5, 25, 0.5}, {10, 5, 15, 0.5}, {150, 200, 25, 0}};
  for (const Case& c : cases) {
    const double poly[3] = {50, c.chroma, 0}, lut[3] = {50, 0, -c.chroma};
    EXPECT_DOUBLE_EQ(TsmMixedBlendShare(poly, lut, c.a, c.b), c.share) << c.chroma;
  }
}

// Colour models weigh 1 at their centre (2 for an individual colour) and
// 100 / 10100 at 10 dE; the global model fades as the colour models gain.
TEST(CameraModels, MultiMatrixWeights) {
  EXPECT_DOUBLE_EQ(TsmMultiMatrixColourWeight(0, false), 1);
  EXPECT_DOUBLE_EQ(TsmMultiMatrixColourWeight(0, true), 2);
  EXPECT_DOUBLE_EQ(TsmMultiMatrixColourWeight(100, false), 100.0 / 10100);
  EXPECT_DOUBLE_EQ(TsmMultiMatrixGlobalWeight(49, 0), 0.02 / 50);
  EXPECT_DOUBLE_EQ(TsmMultiMatrixGlobalWeight(49, 1), 0.02 / 50 / 1001);
}

TEST(CameraModels, EvaluationNeedsASide) {
  TsmMixedModel model{};
  const double device[3] = {100, 100, 100};
  double out[3];
  EXPECT_EQ(TsmMixedModelEval(device, kQsaSigLab, out, &model), kQsaBadArgument);
}

TEST(GreyCmykInput, CmykFitWeights) {
  EXPECT_DOUBLE_EQ(TsmCmykFitWeight(0), 11);
  EXPECT_DOUBLE_EQ(TsmCmykFitWeight(45), 2);
}

// A grey chart of coverage 0..100 whose Y falls from 90 to 3.
void GreyChart(Fixture* f) {
  QsaMeasData* device = QsaMeasDataNew(kQsaSigGray, 11, 0);
  QsaMeasData* colours = QsaMeasDataNew(kQsaSigXYZ, 11, 0);
  for (int i = 0; i < 11; ++i) {
    const double x = i * 10, y = 3 + 87 * std::pow(1 - x / 100, 1.8);
    const double d[10] = {x}, c[10] = {y * 0.9642, y, y * 0.8249};
    QsaMeasDataSetPatch(device, i, d);
    QsaMeasDataSetPatch(colours, i, c);
  }
  f->SetCharts(device, colours);
}

TEST(GreyCmykInput, GreyProfileColorantsAddUpToTheWhite) {
  for (uint32_t pcs : {kQsaSigLab, kQsaSigXYZ}) {
    Fixture f(kTsmScanner, 2, kQsaSigGray);
    GreyChart(&f);
    f.session->pcs = pcs;
    ASSERT_EQ(TsmGreyInputProfile(f.session), kQsaOk);
    double w[3], r[3], g[3], b[3];
    ASSERT_EQ(QsaICCGetXYZTag(f.session->profile, QsaFourCC("wtpt"), &w[0], &w[1], &w[2]), kQsaOk);
    QsaICCGetXYZTag(f.session->profile, QsaFourCC("rXYZ"), &r[0], &r[1], &r[2]);
    QsaICCGetXYZTag(f.session->profile, QsaFourCC("gXYZ"), &g[0], &g[1], &g[2]);
    QsaICCGetXYZTag(f.session->profile, QsaFourCC("bXYZ"), &b[0], &b[1], &b[2]);
    EXPECT_NEAR(w[1], 100, 0.01);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c] + g[c] + b[c], w[c], 0.01);
    const std::vector<uint16_t> curve = ReadCurve(f.session->profile, QsaFourCC("kTRC"));
    ASSERT_EQ(curve.size(), 256u);
    EXPECT_EQ(curve.front(), 0);
    EXPECT_EQ(curve.back(), 65535);
    EXPECT_LT(curve[64], curve[192]);  // lighter towards the end: the chart counts coverage
  }
  Fixture luv(kTsmScanner, 2, kQsaSigGray);
  GreyChart(&luv);
  luv.session->pcs = kQsaSigYxy;
  EXPECT_EQ(TsmGreyInputProfile(luv.session), kQsaNoConversion);
}

// A CMYK chart of n patches from a smooth subtractive model.
void CmykChart(Fixture* f, int levels) {
  const int n = levels * levels * levels * levels;
  QsaMeasData* device = QsaMeasDataNew(kQsaSigCMYK, n, 0);
  QsaMeasData* colours = QsaMeasDataNew(kQsaSigXYZ, n, 0);
  for (int i = 0; i < n; ++i) {
    double d[10] = {}, c[10] = {};
    for (int k = 0, rest = i; k < 4; ++k, rest /= levels) d[k] = (rest % levels) * 100.0 / (levels - 1);
    const double k = 1 - 0.9 * d[3] / 100;
    const double r = (1 - 0.85 * d[0] / 100) * k, g = (1 - 0.8 * d[1] / 100) * k, b = (1 - 0.9 * d[2] / 100) * k;
    c[0] = 90 * (0.45 * r + 0.35 * g + 0.2 * b) + 1;
    c[1] = 93 * (0.25 * r + 0.65 * g + 0.1 * b) + 1;
    c[2] = 78 * (0.05 * r + 0.15 * g + 0.8 * b) + 1;
    QsaMeasDataSetPatch(device, i, d);
    QsaMeasDataSetPatch(colours, i, c);
  }
  QsaMeasDataConvertWith(colours, kQsaSigLab, nullptr);
  f->SetCharts(device, colours);
}

// The table of profile size 2 has 11 points; a chart of 16 patches (24
// with the cube corners) makes the 30-term fit retry with fewer terms.
TEST(GreyCmykInput, CmykTable) {
  for (int levels : {3, 2}) {
    Fixture f(kTsmScanner, 2, kQsaSigCMYK);
    CmykChart(&f, levels);
    ASSERT_EQ(TsmInputPrepare(f.session), kQsaOk);
    ASSERT_EQ(TsmCmykInputProfile(f.session), kQsaOk) << levels;
    QsaICCLutInfo info{};
    ASSERT_EQ(QsaICCGetLutInfo(f.session->profile, QsaFourCC("A2B0"), &info), kQsaOk);
    EXPECT_EQ(info.grid, 11u);
    EXPECT_EQ(info.inputChannels, 4u);
    EXPECT_EQ(QsaICCGetLutInfo(f.session->profile, QsaFourCC("A2B2"), &info), kQsaOk);
    double w[3];
    EXPECT_EQ(QsaICCGetXYZTag(f.session->profile, QsaFourCC("wtpt"), &w[0], &w[1], &w[2]), kQsaOk);
    EXPECT_NEAR(w[1], 100, 0.01);
  }
  Fixture empty(kTsmScanner, 0, kQsaSigCMYK);
  CmykChart(&empty, 3);
  ASSERT_EQ(TsmInputPrepare(empty.session), kQsaOk);
  EXPECT_EQ(TsmCmykInputProfile(empty.session), kQsaBadArgument);
}

// Too few patches for the terms: 30, 27, .. 18 terms are tried, and a
// chart of 16 patches is left without a fit.
TEST(GreyCmykInput, CmykFitRetriesWithFewerTerms) {
  for (int levels : {3, 2}) {
    Fixture f(kTsmScanner, 2, kQsaSigCMYK);
    CmykChart(&f, levels);
    TsmCmykModel model = TsmNewCmykModel(0, 29);
    ASSERT_EQ(model.termCount, 30);
    const QsaStatus status = TsmFitCmykModel(f.session->deviceWorkingSet, f.session->perceptualSet, &model);
    EXPECT_EQ(status == kQsaOk, levels == 3);
    EXPECT_EQ(model.termCount, levels == 3 ? 30 : 18);
  }
  EXPECT_EQ(TsmNewCmykModel(5, 2).termCount, 0);
  EXPECT_EQ(TsmNewCmykModel(-4, 40).termCount, 30);
}

// An RGB chart (levels^3 patches, gamma 2.2, a fixed matrix and a black
// that adds its light to every patch) whose white patch has the given
// device value; the levels run from bottom up to top, the colours times gain.
void RgbChart(Fixture* f, double whiteLevel, double top = 255, double black = 0.5, double gain = 1,
              double bottom = 0) {
  const int levels = 4, n = levels * levels * levels;
  QsaMeasData* device = QsaMeasDataNew(kQsaSigRGB, n, 0);
  QsaMeasData* colours = QsaMeasDataNew(kQsaSigXYZ, n, 0);
  for (int i = 0; i < n; ++i) {
    const double step = (top - bottom) / (levels - 1);
    double d[10] = {bottom + (i / 16) * step, bottom + (i / 4 % 4) * step, bottom + (i % 4) * step}, c[10] = {};
    const double r = std::pow(d[0] / 255, 2.2), g = std::pow(d[1] / 255, 2.2), b = std::pow(d[2] / 255, 2.2);
    c[0] = black + 40 * r + 30 * g + 17 * b;
    c[1] = black + 22 * r + 60 * g + 8 * b;
    c[2] = black + 2 * r + 10 * g + 64 * b;
    for (int k = 0; k < 3; ++k) c[k] *= gain;
    if (i == n - 1)
      for (int k = 0; k < 3; ++k) d[k] = whiteLevel;
    QsaMeasDataSetPatch(device, i, d);
    QsaMeasDataSetPatch(colours, i, c);
  }
  f->SetCharts(device, colours);
}

// The XYZ the matrix/TRC tags give for device values 0..255 (each curve
// read between its entries).
void TagColour(QsaProfileRec* profile, const double* device, double* xyz) {
  const uint32_t colorants[3] = {QsaFourCC("rXYZ"), QsaFourCC("gXYZ"), QsaFourCC("bXYZ")};
  const uint32_t curves[3] = {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")};
  std::fill(xyz, xyz + 3, 0.0);
  for (int c = 0; c < 3; ++c) {
    const std::vector<uint16_t> curve = ReadCurve(profile, curves[c]);
    const double at = device[c] / 255 * double(curve.size() - 1);
    const size_t i = std::min(size_t(at), curve.size() - 2);
    const double level = (curve[i] + (curve[i + 1] - curve[i]) * (at - double(i))) / 65535;
    double colorant[3];
    QsaICCGetXYZTag(profile, colorants[c], &colorant[0], &colorant[1], &colorant[2]);
    for (int k = 0; k < 3; ++k) xyz[k] += level * colorant[k];
  }
}

// The white point is the chart's measured white at every size (brought
// down to Y = 100 where it lies above), and the tags give the D50 white
// for the white patch's device values, full drive or not (an additive
// chart of gamma 2.2 whose lightest patch is driven at 255 or 245).
TEST(MatrixTrcInput, WhitePointAndCurves) {
  struct Case {
    double whiteLevel;
    int16_t size;
    double gain;
  };
  const Case cases[] = {{255, 0, 1}, {245, 0, 1}, {245, 2, 1}, {245, 0, 1.25}};
  for (const Case& c : cases) {
    Fixture f(kTsmScanner, c.size, kQsaSigRGB);
    RgbChart(&f, c.whiteLevel, c.whiteLevel, 0, c.gain);
    ASSERT_EQ(TsmInputPrepare(f.session), kQsaOk);
    ASSERT_EQ(TsmInputMatrixTrc(f.session, TsmInputModelFlags{}), kQsaOk);
    double w[3], white[10] = {};
    ASSERT_EQ(QsaICCGetXYZTag(f.session->profile, QsaFourCC("wtpt"), &w[0], &w[1], &w[2]), kQsaOk);
    QsaMeasDataGetCornerPatch(f.session->colorWorkingSet, kQsaCornerWhite, white);
    const double scale = std::min(1.0, 100 / white[1]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], white[k] * scale, 0.001 * white[k]) << c.whiteLevel << " " << c.gain;
    const double drive[3] = {c.whiteLevel, c.whiteLevel, c.whiteLevel};
    double xyz[3];
    TagColour(f.session->profile, drive, xyz);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(xyz[k], QsaD50White[k], 0.005 * QsaD50White[k]) << c.whiteLevel;
    double bk[3];
    EXPECT_EQ(QsaICCGetXYZTag(f.session->profile, QsaFourCC("bkpt"), &bk[0], &bk[1], &bk[2]), kQsaOk);
    EXPECT_EQ(bk[1], 0);
  }
  for (const char* method : {"0", "1"}) {
    Fixture f(kTsmScanner, 0, kQsaSigRGB, {{".GrayAxisMethod", method}});
    RgbChart(&f, 255);
    ASSERT_EQ(TsmInputPrepare(f.session), kQsaOk);
    ASSERT_EQ(TsmInputMatrixTrc(f.session, TsmInputModelFlags{}), kQsaOk);
    for (uint32_t tag : {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")}) {
      const std::vector<uint16_t> curve = ReadCurve(f.session->profile, tag);
      ASSERT_EQ(curve.size(), 256u);
      EXPECT_EQ(curve.front(), 0);
      EXPECT_EQ(curve.back(), 65535);
      // The chart's gamma of 2.2 shows in the middle of the curve.
      EXPECT_NEAR(curve[128] / 65535.0, std::pow(128 / 255.0, 2.2), 0.05) << method << tag;
    }
  }
}

}  // namespace

namespace {

// The extended sets end in the eight cube corners; the black patch's colour
// is the plain conversion of RGB (0, 0, 0) (then perceptually transformed,
// which keeps a black at L* 0 dark), the white the model's.
TEST(MatrixTrcInput, ExtendedSets) {
  Fixture f(kTsmScanner, 2, kQsaSigRGB);
  RgbChart(&f, 255);
  QsaMeasDataConvertWith(f.session->colorWorkingSet, kQsaSigLab, nullptr);
  QsaMeasData *device = nullptr, *colours = nullptr;
  ASSERT_EQ(TsmExtendInputSets(f.session, &device, &colours), kQsaOk);
  const int n = QsaMeasDataGetCount(f.session->deviceWorkingSet);
  ASSERT_EQ(QsaMeasDataGetCount(device), n + 8);
  ASSERT_EQ(QsaMeasDataGetCount(colours), n + 8);
  const double corners[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                {0, 0, 255}, {0, 255, 255},   {255, 0, 255}, {255, 255, 0}};
  for (int i = 0; i < 8; ++i) {
    double d[10] = {};
    QsaMeasDataGetPatch(device, n + i, d);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d[c], corners[i][c]);
  }
  double black[10] = {}, white[10] = {};
  QsaMeasDataGetPatch(colours, n, black);
  QsaMeasDataGetPatch(colours, n + 1, white);
  EXPECT_LT(black[0], 5);
  EXPECT_GT(white[0], 90);
  EXPECT_GE(QsaMeasDataGetCornerIndex(colours, kQsaCornerWhite), 0);
  QsaMeasDataFree(device);
  QsaMeasDataFree(colours);
  // With ".Extent" the matrix tags come from the extended sets.
  EXPECT_EQ(TsmSetOption(f.session, ".Extent", "1"), kQsaOk);
  EXPECT_EQ(TsmInputMatrixTrc(f.session, TsmInputModelFlags{}), kQsaOk);
  double r[3];
  EXPECT_EQ(QsaICCGetXYZTag(f.session->profile, QsaFourCC("rXYZ"), &r[0], &r[1], &r[2]), kQsaOk);
}

}  // namespace

namespace {

std::string LabList(const std::vector<std::vector<double>>& colours) {
  std::string text = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n";
  text += "NUMBER_OF_SETS " + std::to_string(colours.size()) + "\nBEGIN_DATA\n";
  for (size_t i = 0; i < colours.size(); ++i)
    text += std::to_string(i + 1) + " " + std::to_string(colours[i][0]) + " " + std::to_string(colours[i][1]) + " " +
            std::to_string(colours[i][2]) + "\n";
  return text + "END_DATA\n";
}

// A list of flat reflectances (36 bands, 380..730 nm).
std::string SpectralList(const std::vector<double>& levels) {
  std::string text = "CGATS.17\nNUMBER_OF_FIELDS 37\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
  for (int nm = 380; nm <= 730; nm += 10) text += " SPECTRAL_" + std::to_string(nm);
  text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(levels.size()) + "\nBEGIN_DATA\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    text += std::to_string(i + 1);
    for (int b = 0; b < 36; ++b) text += " " + std::to_string(levels[i]);
    text += "\n";
  }
  return text + "END_DATA\n";
}

// Six default colours and the global model without lists; otherwise the
// optimisation colours, the individual colours and the global model.
TEST(CameraModels, MultiMatrixSetupAndFit) {
  struct Case {
    Options options;
    int16_t optimisation, models;
    double firstCentreL;
  };
  const std::string two = LabList({{50, 40, 10}, {60, -30, 20}}), one = LabList({{70, 5, 60}});
  const std::string grey = SpectralList({0.5});
  const Case cases[] = {
      {{}, 6, 7, 34.87},
      {{{".DCOptimizeColorsTC", two.c_str()}, {".DCIndividualColorsTC", one.c_str()}}, 2, 4, 50},
      {{{".DCOptimizeColorsTC", grey.c_str()}}, 1, 2, 76.07},
      {{{".DCOptimizeColorsTC", "not a list"}}, 6, 7, 34.87}};
  for (const Case& c : cases) {
    Fixture f(kTsmCamera, 2, kQsaSigRGB, c.options);
    RgbChart(&f, 255);
    TsmMixedModel model{};
    ASSERT_EQ(TsmMultiMatrixSetup(&model, f.session, true, f.session->colorWorkingSet), kQsaOk);
    EXPECT_EQ(model.optimisationCount, c.optimisation);
    EXPECT_EQ(model.modelCount, c.models);
    EXPECT_NEAR(model.centres[0], c.firstCentreL, 0.05);
    EXPECT_NE(model.compressor, nullptr);
    ASSERT_EQ(TsmMultiMatrixFit(&model, f.session, f.session->colorWorkingSet, 0, 1, true), kQsaOk);
    const double device[3] = {200, 60, 60};
    double lab[3];
    EXPECT_EQ(TsmMultiMatrixEval(lab, device, &model), kQsaOk);
    EXPECT_GT(lab[1], 10);  // a red stays red
    TsmMultiMatrixFree(&model);
    EXPECT_EQ(model.models, nullptr);
  }
}

// A chart that reaches only 60 % of each channel: inside it the blend of
// both sides stands, beyond it the colour follows the polynomial side,
// however the colour models and the gamut compressor would take it.
TEST(CameraModels, BeyondTheChartsReachThePolynomialSideHolds) {
  Fixture f(kTsmCamera, 2, kQsaSigRGB);
  RgbChart(&f, 150, 150);
  TsmMixedModel model{};
  model.lowerChroma = 5;
  model.upperChroma = 25;
  model.lutSide = true;
  QsaMeasData* colours = f.session->perceptualSet;
  ASSERT_EQ(TsmFitInputPolynomial(f.session, f.session->deviceWorkingSet, colours, true, &model.polynomial), kQsaOk);
  ASSERT_EQ(TsmMultiMatrixSetup(&model, f.session, true, colours), kQsaOk);
  ASSERT_EQ(TsmMultiMatrixFit(&model, f.session, colours, 0, 1, true), kQsaOk);
  struct Case {
    double device[3];
    bool beyond;
  };
  for (const Case& c : {Case{{100, 40, 30}, false}, Case{{255, 0, 0}, true}, Case{{0, 255, 255}, true}}) {
    double free[3], held[3], poly[3];
    ASSERT_EQ(TsmMixedModelEval(c.device, kQsaSigLab, free, &model), kQsaOk);
    model.reach = TsmChartReach(colours);
    ASSERT_NE(model.reach, nullptr);
    ASSERT_EQ(TsmMixedModelEval(c.device, kQsaSigLab, held, &model), kQsaOk);
    TsmGamutSearchFree(model.reach);
    model.reach = nullptr;
    ASSERT_EQ(QsaEvaluatePolynomialModelEx(poly, c.device[0], c.device[1], c.device[2], kQsaSigLab,
                                           model.polynomial, true),
              kQsaOk);
    const double* want = c.beyond ? poly : free;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(held[k], want[k], 1e-9) << c.device[0] << " " << c.device[1];
    if (c.beyond) {
      EXPECT_GT(std::hypot(free[1] - poly[1], free[2] - poly[2]), 1) << "the case shows nothing";
    }
  }
  TsmMultiMatrixFree(&model);
  QsaFreePolynomialModel(model.polynomial);
}

// A chart that measures each channel from 70 of 255 up only: below that
// the smooth side of a scanner's and a camera's tables still gives the
// device's dark colours (its channels' power of 2.2 keeps its toe), not the
// light of curves run straight down to no light (dE*ab 3 to 19 there).
TEST(InputModels, DarkColoursBelowTheChart) {
  const double dark[][3] = {{5, 30, 60}, {30, 5, 5}, {40, 40, 40}, {10, 70, 10}, {60, 20, 70}};
  for (const int16_t device : {kTsmScanner, kTsmCamera}) {
    Fixture f(device, 2, kQsaSigRGB);
    RgbChart(&f, 255, 255, 0, 1, 70);
    QsaPolynomialModel* model = nullptr;
    ASSERT_EQ(TsmFitInputPolynomial(f.session, f.session->deviceWorkingSet, f.session->colorimetricSet,
                                    device == kTsmCamera, &model),
              kQsaOk);
    for (const auto& d : dark) {
      // The device's own light, relative to its white (full drive), as the chart's colours are.
      const double r = std::pow(d[0] / 255, 2.2), g = std::pow(d[1] / 255, 2.2), b = std::pow(d[2] / 255, 2.2);
      const double xyz[3] = {(40 * r + 30 * g + 17 * b) / 87 * QsaD50White[0],
                             (22 * r + 60 * g + 8 * b) / 90 * QsaD50White[1],
                             (2 * r + 10 * g + 64 * b) / 76 * QsaD50White[2]};
      double want[3], got[3];
      ASSERT_EQ(QsaColorConvertTristimulus(kQsaSigXYZ, xyz, kQsaSigLab, want), kQsaOk);
      ASSERT_EQ(QsaEvaluatePolynomialModelEx(got, d[0], d[1], d[2], kQsaSigLab, model, true), kQsaOk);
      EXPECT_LT(std::hypot(got[0] - want[0], got[1] - want[1], got[2] - want[2]), 1.5)
          << (device == kTsmCamera ? "camera " : "scanner ") << d[0] << " " << d[1] << " " << d[2];
    }
    QsaFreePolynomialModel(model);
  }
}

// Below a chart that measures each channel from 70 of 255 up, a camera's
// curves (the smooth method's above, the fit's response below) run on
// without a kink, as the device's own curves do (their slope changes by
// about 1 % over the steps taken here): a table would interpolate across a
// kink in its darkest cells, where the chart's black patch lies.
TEST(InputModels, CurvesJoinTheToeWithoutAKink) {
  Fixture f(kTsmCamera, 2, kQsaSigRGB);
  RgbChart(&f, 255, 255, 0, 1, 70);
  std::unique_ptr<QsaChannelCurveRec> curves;
  ASSERT_EQ(TsmFitInputCurves(f.session->deviceWorkingSet, f.session->colorimetricSet, TsmModelCurveMethod(true),
                              &curves),
            kQsaOk);
  const double lowest = 70.0 / 255, step = 0.002;
  for (int c = 0; c < 3; ++c) {
    double below, at, above;
    ASSERT_EQ(QsaChannelCurveForward(curves.get(), kQsaSigNormalized3, c, lowest - step, &below), kQsaOk);
    ASSERT_EQ(QsaChannelCurveForward(curves.get(), kQsaSigNormalized3, c, lowest, &at), kQsaOk);
    ASSERT_EQ(QsaChannelCurveForward(curves.get(), kQsaSigNormalized3, c, lowest + step, &above), kQsaOk);
    EXPECT_NEAR((above - at) / (at - below), 1, 0.05) << "channel " << c;
  }
}

int16_t Cancel(void*, uint16_t) { return 1; }

TEST(InputBuilder, CancelAndUnsupportedSpace) {
  Fixture cancelled(kTsmScanner, 2, kQsaSigRGB);
  cancelled.handle.progress = Cancel;
  EXPECT_EQ(TsmBuildInputProfile(cancelled.session), kQsaCancelled);
  Fixture cmy(kTsmScanner, 2, kQsaSigCMY);
  EXPECT_EQ(TsmBuildInputProfile(cmy.session), kQsaNoConversion);
}

}  // namespace

namespace {

TEST(InputBuilder, AdaptationDegree) {
  struct Case {
    int16_t device;
    Options options;
    double degree;
  };
  const Case cases[] = {{kTsmCamera, {}, 1.0},
                        {kTsmCamera, {{".DCChromaticAdaptation", "Partial"}}, 0.8},
                        {kTsmCamera, {{".DCChromaticAdaptation", "partial"}}, 0.0},
                        {kTsmScanner, {{".DCChromaticAdaptation", "No"}}, 1.0}};
  for (const Case& c : cases) {
    Fixture f(c.device, 2, kQsaSigRGB, c.options);
    EXPECT_DOUBLE_EQ(TsmAdaptationDegree(f.session, &f.handle), c.degree);
  }
}

// A camera's media white is what the chart model gives for full RGB,
// unless the white is not to be calculated or the old version is asked.
TEST(InputBuilder, CameraWhitePoint) {
  struct Case {
    int16_t device;
    Options options;
    bool replaced;
  };
  const Case cases[] = {{kTsmCamera, {}, true},
                        {kTsmCamera, {{".DCCalcWhitePoint", "No"}}, false},
                        {kTsmCamera, {{".DCOldVersion", "Yes"}}, false},
                        {kTsmScanner, {}, false}};
  for (const Case& c : cases) {
    Fixture f(c.device, 2, kQsaSigRGB, c.options);
    RgbChart(&f, 245);
    f.session->mediaWhite = QsaColorRec{{50, 0, 0}, kQsaSigLab};
    ASSERT_EQ(TsmInputPreStep(f.session), kQsaOk);
    // The chart's model at RGB 255 is lighter than its 245 patch.
    if (c.replaced)
      EXPECT_GT(f.session->mediaWhite.value[0], 90);
    else
      EXPECT_EQ(f.session->mediaWhite.value[0], 50);
  }
}

}  // namespace
