// Evaluation of printer models: the forward model with chroma emphasis,
// the output-table path through a gamut mapping, the pre-correction, the
// black shift and the table builders' callbacks.
#include "engine/printer/printer_model_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/ciecam_mapping.h"
#include "engine/gamut/mapping_methods.h"
#include "engine/models/color_difference.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::EngineChart;
using printer_test::LoadEngineChart;
using printer_test::SetPtr;

struct ModelFree {
  void operator()(QsaPrinterModel* m) const { QsaFreePrinterModel(m); }
};
using ModelPtr = std::unique_ptr<QsaPrinterModel, ModelFree>;

ModelPtr NewModel(TsmMeasData* source, TsmMeasData* target, TGamutMapping* mapping) {
  QsaPrinterModel* model = nullptr;
  EXPECT_EQ(QsaNewPrinterModel(&model), kQsaOk);
  EXPECT_EQ(QsaSetupPrinterModel(model, source, target, mapping), kQsaOk);
  return ModelPtr(model);
}

QsaColorRec Lab(double L, double a, double b) {
  QsaColorRec c{};
  c.value[0] = L;
  c.value[1] = a;
  c.value[2] = b;
  c.space = kQsaSigLab;
  return c;
}

class OutputTable : public ::testing::Test {
 protected:
  void SetUp() override {
    chart = LoadEngineChart();
    mapping.SetColorimetricData(&chart.lab->base);
    ASSERT_EQ(mapping.Prepare(), kQsaOk);
    inverse = NewModel(chart.lab.get(), chart.device.get(), &mapping);
    forward = NewModel(chart.device.get(), chart.lab.get(), nullptr);
  }
  EngineChart chart;
  TDefaultGamutMapping mapping;
  ModelPtr inverse, forward;
};

// Without the pre-correction switch of the CIE set the colour stays as it
// is; hue, chroma and LCh are still reported.
TEST_F(OutputTable, PrecorrectionOffChangesNothing) {
  const QsaColorRec original = Lab(5, 12, 5);
  QsaColorRec colour = original;
  double hue = -1, chroma = -1;
  QsaColorRec lch{};
  bool applied = true;
  ASSERT_EQ(QsaPrecorrectTargetColor(&colour, inverse.get(), &hue, &chroma, &lch, &applied), kQsaOk);
  EXPECT_FALSE(applied);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(colour.value[k], original.value[k]);
  EXPECT_NEAR(chroma, 13, 1e-12);
  EXPECT_NEAR(hue, std::atan2(5.0, 12.0) * 180 / kQsaPi, 1e-9);
  EXPECT_NEAR(lch.value[1], 13, 1e-9);

  // Switched on, the same dark colour loses chroma and is marked.
  chart.lab->info.groupAOn = 1;
  ASSERT_EQ(QsaPrecorrectTargetColor(&colour, inverse.get(), &hue, &chroma, &lch, &applied), kQsaOk);
  EXPECT_TRUE(applied);
  const double f = 0.3 + 0.7 * 5 / 7.5;
  EXPECT_NEAR(colour.value[1], 12 * f, 1e-9);
  EXPECT_NEAR(colour.value[2], 5 * f, 1e-9);
  EXPECT_EQ(colour.value[9], kQsaNodeDark);
}

TEST(Precorrection, HueRotationKeeps360AndWrapsBelowZero) {
  struct Case {
    double hue, inputHue, chroma;
    bool cmyk, chromaPlus;
    double expected;
  } cases[] = {
      {360, 360, 20, false, false, 360},
      {360, 360, 90, true, true, 360},
      {1, 44, 20, true, false, 360 + 1 - 4.2},
      {50, 40, 20, false, false, 47},
      {50, 40, 30, false, true, 50},        // ChromaPlus: no turn below chroma 50
      {50, 40, 67.5, false, true, 48.5},    // halfway up the chroma ramp
      {280, 280, 20, false, false, 278},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(QsaRotateCorrectedHue(c.hue, c.inputHue, c.chroma, c.cmyk, c.chromaPlus), c.expected, 1e-9)
        << c.hue << " " << c.inputHue;
}

TEST(BlackShift, MovesTheSmallestChromaticInkIntoBlack) {
  struct Case {
    double device[4], hueWeight, chroma, lightness, factor;
    double expected[4];
  } cases[] = {
      // Saturated red: 0.85 of the smallest (C) moves into K.
      {{20, 60, 70, 10}, 1, 80, 50, 1, {3, 60, 70, 27}},
      {{20, 60, 70, 95}, 1, 80, 50, 1, {3, 60, 70, 100}},
      {{40, 30, 30, 0}, 1, 80, 50, 0.5, {40, 30 - 12.75, 30, 12.75}},  // first of equal values
      {{20, 60, 70, 10}, 0, 80, 50, 1, {20, 60, 70, 10}},
      {{20, 60, 70, 10}, 1, 60, 50, 1, {20, 60, 70, 10}},
      {{20, 60, 70, 10}, 1, 70, 15, 1, {20 - 4.25, 60, 70, 14.25}},
  };
  for (const Case& c : cases) {
    double device[10] = {c.device[0], c.device[1], c.device[2], c.device[3]};
    EXPECT_EQ(QsaShiftMinimumInkToBlack(device, c.hueWeight, c.chroma, c.lightness, c.factor), kQsaOk);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(device[k], c.expected[k], 1e-9) << k;
  }
}

// Colours near measured patches go through the mapping and come back as
// device values that the forward model prints close to the colour.
TEST_F(OutputTable, InGamutColoursRoundTripThroughTheDevice) {
  double total = 0;
  int n = 0;
  for (int patch = 5; patch < 1617; patch += 97) {
    double lab[10] = {}, device[10], rebuilt[10], residual = -1, printed[10];
    QsaMeasDataGetPatch(&chart.lab->base, patch, lab);
    lab[0] += 0.7;
    lab[1] -= 0.4;
    lab[2] += 0.3;
    ASSERT_EQ(QsaEvaluatePrinterModel(inverse.get(), lab, device, rebuilt, &residual), kQsaOk);
    EXPECT_NEAR(residual, QsaColorDifference(kQsaDifferenceCIELab, kQsaSigLab, lab, rebuilt), 1e-12);
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(device[k], -1e-6);
      EXPECT_LE(device[k], 100 + 1e-6);
    }
    ASSERT_EQ(QsaEvaluatePrinterModel(forward.get(), device, printed, nullptr, nullptr), kQsaOk);
    total += QsaDistance3(printed, lab);
    ++n;
  }
  std::printf("round trip over %d patches: mean dE %.3f\n", n, total / n);
  EXPECT_LT(total / n, 1.0);
}

// The same evaluation twice, and after a different one, is identical.
TEST_F(OutputTable, SameColourSameNumbers) {
  auto evaluate = [&](double L, double a, double b) {
    const QsaColorRec c = Lab(L, a, b);
    std::vector<double> out(10);
    double residual = 0;
    EXPECT_EQ(QsaEvaluatePrinterModel(inverse.get(), c.value, out.data(), nullptr, &residual), kQsaOk);
    out.push_back(residual);
    return out;
  };
  const std::vector<double> first = evaluate(45, 50, -20);
  EXPECT_EQ(evaluate(45, 50, -20), first);
  evaluate(80, -60, 70);
  EXPECT_EQ(evaluate(45, 50, -20), first);
}

TEST_F(OutputTable, CallbacksConvertEvaluateAndKeepTheResidual) {
  const QsaColorRec colour = Lab(60, 20, 10);
  double out[10], expected[10], residual = 0;
  EXPECT_EQ(QsaPrinterModelNodeCallback(kQsaSigLab, colour.value, kQsaSigCMYK, out, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaPrinterModelErrorCallback(kQsaSigLab, colour.value, kQsaSigCMYK, out, nullptr), kQsaBadArgument);
  ASSERT_EQ(QsaEvaluatePrinterModel(inverse.get(), colour.value, expected, nullptr, &residual), kQsaOk);
  inverse->residual = -1;
  ASSERT_EQ(QsaPrinterModelNodeCallback(kQsaSigLab, colour.value, kQsaSigCMYK, out, inverse.get()), kQsaOk);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], expected[k]);
  EXPECT_EQ(inverse->residual, residual);
  // The same colour given as XYZ reaches the model as Lab.
  QsaColorRec xyz;
  ASSERT_EQ(QsaColorConvert(kQsaSigLab, colour.value, kQsaSigXYZ, &xyz), kQsaOk);
  ASSERT_EQ(QsaPrinterModelNodeCallback(kQsaSigXYZ, xyz.value, kQsaSigCMYK, out, inverse.get()), kQsaOk);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[k], expected[k], 1e-6);
  ASSERT_EQ(QsaPrinterModelErrorCallback(kQsaSigLab, colour.value, kQsaSigCMYK, out, inverse.get()), kQsaOk);
  EXPECT_NEAR(out[0], std::sqrt(residual), 1e-12);
}

// The chroma emphasis of the target set scales a and b by 1 + g sin(pi s);
// a degenerate ramp (c0 = c1) is a step, never a division by zero.
TEST(ChromaEmphasis, ScalesChromaAndSurvivesADegenerateRamp) {
  EngineChart chart = LoadEngineChart();
  const int patch = 9;  // solid magenta
  double device[10] = {}, lab[10] = {};
  QsaMeasDataGetPatch(&chart.device->base, patch, device);
  QsaMeasDataGetPatch(&chart.lab->base, patch, lab);
  const double C = std::hypot(lab[1], lab[2]);
  struct Case {
    double c0, c1, p, g, expectedGain;
  } cases[] = {
      {0, 2 * C, 1, 0.2, 1.2},                       // s = 0.5
      {0, 4 * C, 2, -0.1, 1 - 0.1 * std::sin(kQsaPi / 16)},
      {C, C, 1, 0.3, 1},                             // step: s = 1
      {C + 1, C + 1, 1, 0.3, 1},                     // below the step: s = 0
  };
  for (const Case& c : cases) {
    chart.lab->info.kind = 1;
    chart.lab->info.groupAOn = 1;
    const double block[4] = {c.c0, c.c1, c.p, c.g};
    std::copy(block, block + 4, chart.lab->info.groupA1to4);
    ModelPtr model = NewModel(chart.device.get(), chart.lab.get(), nullptr);
    double out[10];
    ASSERT_EQ(QsaEvaluatePrinterModel(model.get(), device, out, nullptr, nullptr), kQsaOk);
    EXPECT_TRUE(std::isfinite(out[1]) && std::isfinite(out[2]));
    EXPECT_NEAR(out[0], lab[0], 1e-9);
    EXPECT_NEAR(out[1], lab[1] * c.expectedGain, 1e-9) << c.c0 << " " << c.c1;
    EXPECT_NEAR(out[2], lab[2] * c.expectedGain, 1e-9);
  }
}

// A mapping that keeps colours as they are or, asked for device values,
// answers fixed ones with a positive residual.
class StubMapping : public TGamutMapping {
 public:
  StubMapping(double version, bool toDevice) : version_(version), toDevice_(toDevice) {}
  QsaStatus Prepare() override { return kQsaOk; }
  QsaStatus MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) override {
    if (inputCopy) *inputCopy = in;
    *out = in;
    return kQsaOk;
  }
  QsaStatus MapColorFull(const QsaColorRec& in, QsaColorRec* out, double* distance, QsaMeasData*,
                         double* deviceValues, QsaColorRec*) override {
    *out = in;
    *distance = 0.5;
    const double device[10] = {10, 20, 30, 5, 0, 0, 0, 0, 0, 7};
    if (deviceValues) std::copy(device, device + 10, deviceValues);
    return kQsaOk;
  }
  double GetMethodVersion() const override { return version_; }
  bool MapsToDeviceValues() const override { return toDevice_; }

 private:
  double version_;
  bool toDevice_;
};

// Paper white takes no ink when the mapping finds the device values, the
// pre-correction ran and the mapping reported a residual.
TEST(DeviceValueMapping, PaperWhiteTakesNoInk) {
  EngineChart chart = LoadEngineChart();
  StubMapping mapping(5.0, true);
  ModelPtr model = NewModel(chart.lab.get(), chart.device.get(), &mapping);
  const QsaColorRec white = Lab(100, 0, 0), grey = Lab(60, 0, 0);
  double out[10], residual = 0;
  ASSERT_EQ(QsaEvaluatePrinterModel(model.get(), white.value, out, nullptr, &residual), kQsaOk);
  EXPECT_EQ(out[0], 10);  // no pre-correction: the mapping's values stand
  EXPECT_EQ(residual, 0.5);
  chart.lab->info.groupAOn = 1;
  ASSERT_EQ(QsaEvaluatePrinterModel(model.get(), white.value, out, nullptr, &residual), kQsaOk);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], 0) << k;
  EXPECT_EQ(out[9], 7);  // the mapping's tenth value
  ASSERT_EQ(QsaEvaluatePrinterModel(model.get(), grey.value, out, nullptr, &residual), kQsaOk);
  EXPECT_EQ(out[0], 10);
}

// The CIECAM02 mapping finds the device values itself; printed through the
// chart they give back the colour it rebuilt, within a few units where
// candidates of different black are blended (dark colours).
TEST(DeviceValueMapping, CiecamMappingDeviceValuesPrintTheirColour) {
  EngineChart chart = LoadEngineChart();
  TCIECAMGamutMapping mapping;
  mapping.SetColorimetricData(&chart.lab->base);
  mapping.SetDeviceData(&chart.device->base);
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  ModelPtr inverse = NewModel(chart.lab.get(), chart.device.get(), &mapping);
  ModelPtr forward = NewModel(chart.device.get(), chart.lab.get(), nullptr);
  for (const QsaColorRec& c : {Lab(70, 10, 20), Lab(40, -20, -10), Lab(55, 30, -35)}) {
    double device[10], rebuilt[10], residual = -1, printed[10];
    ASSERT_EQ(QsaEvaluatePrinterModel(inverse.get(), c.value, device, rebuilt, &residual), kQsaOk);
    EXPECT_GE(residual, 0);
    ASSERT_EQ(QsaEvaluatePrinterModel(forward.get(), device, printed, nullptr, nullptr), kQsaOk);
    EXPECT_LT(QsaDistance3(printed, rebuilt), c.value[0] < 50 ? 4.0 : 1.2) << c.value[0];
  }
}

// A dark colour that three-channel device data cannot rebuild is marked.
TEST(DarkNodes, PoorlyRebuiltDarkColoursAreMarked) {
  SetPtr lab = printer_test::MakeSet(kQsaSigLab, {{60, 0, 0}, {90, 0, 0}, {75, 30, 0}, {75, 0, 30}, {75, -20, -20}});
  SetPtr rgb = printer_test::MakeSet(kQsaSigRGB, {{120, 120, 120}, {230, 230, 230}, {250, 150, 150},
                                                  {220, 220, 100}, {130, 180, 220}});
  StubMapping mapping(3.0, false);
  QsaPrinterModel* raw = nullptr;
  ASSERT_EQ(QsaNewPrinterModel(&raw), kQsaOk);
  ModelPtr model(raw);
  ASSERT_EQ(QsaSetupPrinterModel(model.get(), lab.get(), rgb.get(), &mapping), kQsaOk);
  double out[10], residual = 0;
  const QsaColorRec dark = Lab(30, 0, 0), inside = Lab(75, 5, 5);
  ASSERT_EQ(QsaEvaluatePrinterModel(model.get(), dark.value, out, nullptr, &residual), kQsaOk);
  EXPECT_EQ(out[9], kQsaNodeDark);
  EXPECT_GT(residual, 2);
  ASSERT_EQ(QsaEvaluatePrinterModel(model.get(), inside.value, out, nullptr, &residual), kQsaOk);
  EXPECT_EQ(out[9], kQsaNodeNormal);
  EXPECT_LT(residual, 0.5);
}

// Pre-correction for a three-channel printer, worked out from the tables:
// at hue 30 the lightness window centred on L 50 takes its full shift of
// -6 (chroma above 50, no hue turn there); under the ChromaPlus mapping the
// black lift raises L 0 to 1.7 and the dark colour is marked.
TEST(Precorrection, LightnessWindowAndBlackLift) {
  printer_test::EngineSetPtr lab(TsmNewMeasData(kQsaSigLab, 4, 0));
  printer_test::EngineSetPtr rgb(TsmNewMeasData(kQsaSigRGB, 4, 0));
  lab->info.groupAOn = 1;
  lab->info.groupBOn = 1;
  struct Case {
    double version;
    QsaColorRec in;
    double L, C, hue, marker;
  } cases[] = {
      {3.0, Lab(50, 60 * std::cos(30 * kQsaPi / 180), 60 * std::sin(30 * kQsaPi / 180)), 44, 60, 30, 0},
      {4.0, Lab(0, 0, 0), 1.7, 0, 0, kQsaNodeDark},
  };
  for (const Case& c : cases) {
    StubMapping mapping(c.version, false);
    ModelPtr model = NewModel(lab.get(), rgb.get(), &mapping);
    QsaColorRec colour = c.in, lch{};
    double hue = 0, chroma = 0;
    bool applied = false;
    ASSERT_EQ(QsaPrecorrectTargetColor(&colour, model.get(), &hue, &chroma, &lch, &applied), kQsaOk);
    EXPECT_TRUE(applied);
    EXPECT_NEAR(colour.value[0], c.L, 1e-6) << c.version;
    EXPECT_NEAR(std::hypot(colour.value[1], colour.value[2]), c.C, 1e-6) << c.version;
    if (c.C > 0) {
      EXPECT_NEAR(std::atan2(colour.value[2], colour.value[1]) * 180 / kQsaPi, c.hue, 1e-6);
    }
    EXPECT_EQ(colour.value[9], c.marker) << c.version;
  }
}

}  // namespace
