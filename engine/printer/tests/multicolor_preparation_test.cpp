// The preparation of n-colour printers on a stand-in seven-ink printer
// (CMYK with orange, green and a grey ink) and the darkest colour of the
// stand-in CMYK printer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/printer_data_preparation.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::Chart;
using printer_test::Rows;
using printer_test::SeparationPtr;
using printer_test::SetPtr;

// A formula for a printer with seven inks supplies both the measurements and the truth the results
// are checked against. SevenInkChart samples it into a device set and a Lab set; the tests fit a
// printer model to them, assign the extra inks to channels, and prepare output samples. Channels 0
// to 3 are CMYK, 4 is orange, 5 green and 6 grey. EngineColour offers the same formula as a
// callback, so output made through it can be compared exactly. The last test uses the CMYK chart
// of the shared test sets instead.
constexpr icColorSpaceSignature kSevenInks = QsaFourCC("7CLR");

// Orange and green tint the paper, the grey ink only darkens it.
void SevenInkModel(const double* device, double* lab) {
  double v[7];
  for (int i = 0; i < 7; ++i) v[i] = device[i] / 100;
  // The inks darken by multiplying what each lets through, so cover stays below 1. Black alone
  // gives 0.85 and thus L* 95 - 76.5 = 18.5.
  const double cover = 1.0 - (1 - 0.3 * v[0]) * (1 - 0.4 * v[1]) * (1 - 0.1 * v[2]) * (1 - 0.85 * v[3]) *
                                 (1 - 0.25 * v[4]) * (1 - 0.3 * v[5]) * (1 - 0.45 * v[6]);
  lab[0] = 95.0 - 90.0 * cover;
  // Black scales the chroma down to 0 at full tone. The grey ink, v[6], appears in neither a* nor
  // b*, which is what later keeps it inside the CMY gamut.
  lab[1] = (60 * v[1] - 40 * v[0] + 50 * v[4] - 60 * v[5]) * (1 - v[3]);
  lab[2] = (70 * v[2] - 50 * v[0] - 20 * v[1] + 60 * v[4] + 30 * v[5]) * (1 - v[3]);
}

// C, M, Y at 0, 50 and 100, each with every combination of the other four
// inks at 0 and 100.
Chart SevenInkChart() {
  Chart chart{SetPtr(QsaMeasDataNew(kSevenInks, 432, 0)), SetPtr(QsaMeasDataNew(kQsaSigLab, 432, 0))};
  for (int i = 0; i < 432; ++i) {
    // 27 CMY combinations times 16 of the other inks make the 432 patches.
    const int cmy = i / 16, others = i % 16;
    // The divisions are integer divisions that pick base-3 digits of cmy before the scaling to 0,
    // 50 or 100.
    double device[10] = {cmy / 9 * 50.0, cmy / 3 % 3 * 50.0, cmy % 3 * 50.0}, lab[10] = {};
    // Each bit of others switches one ink. Patch 37 has cmy 2 and others 5: yellow 100, with black
    // and green at 100.
    for (int k = 0; k < 4; ++k) device[3 + k] = others >> k & 1 ? 100 : 0;
    SevenInkModel(device, lab);
    QsaMeasDataSetPatch(chart.device.get(), i, device);
    QsaMeasDataSetPatch(chart.lab.get(), i, lab);
  }
  return chart;
}

struct ForwardFree {
  void operator()(QsaPrinterModel* m) const { QsaFreePrinterModel(m); }
};

TEST(MulticolorPreparationTest, ExtraInksLieOppositeTheirChannelUnlessInGamut) {
  Chart chart = SevenInkChart();
  QsaPrinterModel* made = nullptr;
  ASSERT_EQ(QsaNewPrinterModel(&made), kQsaOk);
  std::unique_ptr<QsaPrinterModel, ForwardFree> forward(made);
  ASSERT_EQ(QsaSetupPrinterModel(made, chart.device.get(), chart.lab.get(), nullptr), kQsaOk);
  // 9 is no valid channel here, so an entry left unwritten would show up.
  int16_t channels[3] = {9, 9, 9};
  // The ink index counts the inks after CMYK: 0 is device channel 4.
  for (int16_t ink = 0; ink < 3; ++ink) ASSERT_EQ(QsaClassifyExtraInk(ink, made, kQsaSigLab, &channels[ink]), kQsaOk);
  EXPECT_EQ(channels[0], 0);  // orange: cyan
  EXPECT_EQ(channels[1], 1);  // green: magenta
  ASSERT_EQ(QsaDropInGamutExtraInks(3, made, kQsaSigLab, channels), kQsaOk);
  EXPECT_EQ(channels[0], 0);
  EXPECT_EQ(channels[1], 1);
  EXPECT_EQ(channels[2], -1);  // grey lies inside the CMY gamut
}

TEST(MulticolorPreparationTest, InkLimits) {
  SeparationPtr separation(QsaSeparationParamNew());
  QsaMulticolorOptions limits;
  QsaInitMulticolorOptions(&limits);
  limits.inkLimits[4] = 60;
  limits.totalInkLimit = 200;
  QsaMulticolorOptions separated = limits;
  // Seven inks reach 700 at most, so a total of 1000 never scales and the separation shows alone.
  separated.totalInkLimit = 1000;
  separated.useSeparation = 1;
  separated.separation = separation.get();
  double expected[10] = {80, 80, 80};
  QsaSeparationParamSeparate(separation.get(), 80, 80, 80, expected);
  struct Case {
    const QsaMulticolorOptions* options;
    std::vector<double> in, out;
  };
  // In the third case the fifth ink is first cut to 60. The sum of 260 is then scaled by 200 /
  // 260, giving 76.92, 76.92 and 46.15. The second case sums to 120 after the cut and is not
  // scaled.
  const Case cases[] = {
      {nullptr, {100, 100, 100, 0, 100}, {100, 100, 100, 0, 100}},
      {&limits, {10, 20, 30, 0, 90}, {10, 20, 30, 0, 60}},
      {&limits, {100, 100, 0, 0, 100}, {76.923076923076934, 76.923076923076934, 0, 0, 46.153846153846153}},
      {&separated, {80, 80, 80, 0, 0}, {expected[0], expected[1], expected[2], expected[3], 0}},
  };
  for (const Case& c : cases) {
    double device[10] = {};
    std::copy(c.in.begin(), c.in.end(), device);
    ASSERT_EQ(QsaApplyInkLimits(c.options, device, 1), kQsaOk);
    for (size_t k = 0; k < c.out.size(); ++k) EXPECT_NEAR(device[k], c.out[k], 1e-9) << k;
  }
}

// The multicolour engine's prediction: the stand-in model itself.
QsaStatus EngineColour(icColorSpaceSignature, const double* device, icColorSpaceSignature, double* out, void* engine) {
  // The context pointer is the test's call counter, so callback and counter must be passed
  // together.
  ++*static_cast<int*>(engine);
  SevenInkModel(device, out);
  return kQsaOk;
}

TEST(MulticolorPreparationTest, SevenInkOutputReachesTheExtraInksWithinTheLimits) {
  Chart chart = SevenInkChart();
  SeparationPtr separation(QsaSeparationParamNew());
  QsaMulticolorOptions ink;
  QsaInitMulticolorOptions(&ink);
  ink.useSeparation = 1;
  ink.separation = separation.get();
  ink.knownInkSet = 1;
  ink.totalInkLimit = 320;
  // Colours from the forward model, then from the multicolour engine.
  for (bool withEngine : {false, true}) {
    int engineCalls = 0;
    QsaMeasData* device = nullptr;
    QsaMeasData* cie = nullptr;
    ASSERT_EQ(QsaPreparePrinterData(chart.device.get(), chart.lab.get(), nullptr, nullptr, &ink,
                                    QsaPreparationProgress{}, QsaPreparedData{&device, &cie},
                                    withEngine ? EngineColour : nullptr, withEngine ? &engineCalls : nullptr),
              kQsaOk);
    // The returned sets belong to the caller; the pointers take them over for the rest of the
    // pass.
    SetPtr deviceOut(device), cieOut(cie);
    const auto devices = Rows(device, 7);
    const auto labs = Rows(cie, 3);
    ASSERT_EQ(devices.size(), labs.size());
    EXPECT_GT(devices.size(), 100u);
    EXPECT_LE(devices.size(), 128u + 1164u + 3u * 120u);
    // The callback must be used when it is given, and the counter stays 0 when it is not.
    EXPECT_EQ(engineCalls > 0, withEngine);
    int orange = 0, green = 0, grey = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
      const auto& v = devices[i];
      EXPECT_LE(v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[6], 320 + 1e-9);
      orange += v[4] > 0 ? 1 : 0;
      green += v[5] > 0 ? 1 : 0;
      grey += v[6] > 0 ? 1 : 0;
      // Any two samples lie more than 3 apart in device space; the distance is squared, hence 9.
      for (size_t j = 0; j < i; ++j) ASSERT_GT(QsaVectorDistanceSq(7, v.data(), devices[j].data()), 9.0);
      // Without the engine the colours come from the fitted model, which need not match the
      // formula to 1e-9.
      if (!withEngine) continue;
      double truth[10] = {};
      SevenInkModel(v.data(), truth);
      EXPECT_NEAR(QsaVectorDistance(3, truth, labs[i].data()), 0, 1e-9);
    }
    EXPECT_GT(orange, 10);
    EXPECT_GT(green, 10);
    // The grey ink lies inside the CMY gamut and is therefore left out of the output.
    EXPECT_EQ(grey, 0);
  }
}

QsaStatus Cancel(void*, int) { return kQsaCancelled; }

TEST(MulticolorPreparationTest, CancelledOutputSamplesGiveNoOutput) {
  Chart chart = SevenInkChart();
  // Both pointers start at an existing set on purpose, so finding null afterwards proves that the
  // cancelled call cleared them. They own nothing.
  QsaMeasData* device = chart.lab.get();
  QsaMeasData* cie = chart.lab.get();
  EXPECT_EQ(QsaPreparePrinterData(chart.device.get(), chart.lab.get(), nullptr, nullptr, nullptr,
                                  QsaPreparationProgress{Cancel, nullptr, 0, 1}, QsaPreparedData{&device, &cie},
                                  nullptr, nullptr),
            kQsaCancelled);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(cie, nullptr);
}

TEST(MulticolorPreparationTest, DarkestColourWithinTheTotalInkLimit) {
  Chart chart = printer_test::InkModelChart();
  QsaMulticolorOptions ink;
  QsaInitMulticolorOptions(&ink);
  // Four inks sum to 400 at most, so 1000 means no limit and 300 is a real one.
  for (double limit : {1000.0, 300.0}) {
    ink.totalInkLimit = limit;
    double device[10] = {}, lab[10] = {};
    ASSERT_EQ(QsaFindDarkestDeviceColor(device, nullptr, &ink, kQsaSigCMYK, chart.device.get(), chart.lab.get(),
                                        nullptr, nullptr, nullptr),
              kQsaOk);
    EXPECT_LE(device[0] + device[1] + device[2] + device[3], std::min(limit, 400.0) + 1e-9);
    // The colour is computed again from the returned device values, independently of what the
    // search itself predicted.
    printer_test::InkModel(kQsaSigCMYK, device, kQsaSigLab, lab, 0);
    // Never lighter than all inks at 100 (L* 10.1) within the limit.
    EXPECT_LT(lab[0], limit > 400 ? 10.2 : 13.0) << limit;
  }
  // The output for the device values is optional: null is accepted.
  EXPECT_EQ(QsaFindDarkestDeviceColor(nullptr, nullptr, &ink, kQsaSigCMYK, chart.device.get(), chart.lab.get(),
                                      nullptr, nullptr, nullptr),
            kQsaOk);
}

}  // namespace
