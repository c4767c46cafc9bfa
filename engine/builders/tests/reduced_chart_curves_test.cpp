// Tone curves of reduced-chart printers: identity for CMYK, the forced
// flag and irregular ramps, the mapping of a printer's ramps onto the
// reference ramps, and the correction of the chart data through the
// model table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/builders/reduced_chart_curves.h"
#include "engine/gamut/colour_plausibility.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::Chart;
using printer_test::SetPtr;

Chart MakeChart(icColorSpaceSignature space, const std::vector<std::vector<double>>& device,
                const std::vector<std::vector<double>>& lab) {
  Chart chart{SetPtr(QsaMeasDataNew(space, int(device.size()), 0)),
              SetPtr(QsaMeasDataNew(kQsaSigLab, int(lab.size()), 0))};
  for (size_t i = 0; i < device.size(); ++i) {
    double d[10] = {}, c[10] = {};
    std::copy(device[i].begin(), device[i].end(), d);
    std::copy(lab[i].begin(), lab[i].end(), c);
    QsaMeasDataSetPatch(chart.device.get(), int(i), d);
    QsaMeasDataSetPatch(chart.lab.get(), int(i), c);
  }
  return chart;
}

// The reference L* of channels 0 and 1 at 20, 40, 60, 80 and 100 % tint.
constexpr double kCyanL[5] = {92.1, 84.0, 74.9, 65.8, 57.5};
constexpr double kMagentaL[5] = {90.2, 80.0, 68.7, 58.1, 49.3};
constexpr double kYellow[5][3] = {{98.3, -5.0, 17.8}, {96.4, -5.0, 37.7}, {95.4, -5.0, 57.4}, {94.2, -5.5, 79.5},
                                  {93.1, -5.5, 100.0}};

// An RGB printer whose single-ink ramps are the reference ramps with the
// cyan and magenta lightness stretched by the given factors; the step at
// 204 of channel `lighterStep` prints lighter than the paper.
Chart RgbChart(double cyanStretch, double magentaStretch, int lighterStep = -1) {
  std::vector<std::vector<double>> device{{255, 255, 255}, {0, 0, 0}}, lab{{100, 0, 0}, {5, 0, 0}};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 5; ++k) {
      std::vector<double> d{255, 255, 255};
      d[size_t(c)] = 204 - 51.0 * k;
      device.push_back(d);
      if (c == 0) lab.push_back({100 - (100 - kCyanL[k]) * cyanStretch, 0, 0});
      if (c == 1) lab.push_back({100 - (100 - kMagentaL[k]) * magentaStretch, 0, 0});
      if (c == 2) lab.push_back({kYellow[k][0], kYellow[k][1], kYellow[k][2]});
      if (c == lighterStep && k == 0) lab.back()[0] = 100.5;
    }
  return MakeChart(kQsaSigRGB, device, lab);
}

struct Curves {
  QsaChannelCurveRec curves{};
  TsmReducedChartArea area{};
  QsaStatus status;
  Curves(const Chart& chart, bool forced) {
    area.curves = &curves;
    status = TsmBuildReducedChartCurves(chart.device.get(), chart.lab.get(), &area, forced);
  }
  bool Identity(int c) const {
    for (int i = 0; i < curves.points.pointCount[c]; ++i)
      if (std::fabs(curves.points.y[c][i] - curves.points.x[c][i]) > 1e-12) return false;
    return curves.points.pointCount[c] > 0;
  }
};

TEST(ReducedChartCurves, IdentityCasesSetTheReducedChartFlag) {
  // A CMYK printer: identity on 100 points per channel.
  std::vector<std::vector<double>> device{{0, 0, 0, 0}}, lab{{95, 0, -2}};
  for (int c = 0; c < 4; ++c)
    for (double v : {11.37, 24.71, 50.0, 87.06, 100.0}) {
      std::vector<double> d{0, 0, 0, 0};
      d[size_t(c)] = v;
      device.push_back(d);
      lab.push_back({95 - 0.6 * v, c == 1 ? 0.7 * v : 0, c == 2 ? 0.9 * v : -2});
    }
  const Chart cmyk = MakeChart(kQsaSigCMYK, device, lab);
  struct Case {
    const char* name;
    const Chart* chart;
    bool forced;
    int16_t points;
    std::vector<bool> identity;
  };
  const Chart reference = RgbChart(1, 1), darkCyan = RgbChart(1.5, 1), irregular = RgbChart(1.5, 1.3, 1);
  const Case cases[] = {
      {"CMYK", &cmyk, false, 100, {true, true, true, true}},
      {"reference inks", &reference, false, 256, {true, true, true}},  // cyan not 12 below the reference
      {"forced", &darkCyan, true, 256, {true, true, true}},
      {"irregular magenta", &irregular, false, 256, {false, true, true}},
      {"dark cyan", &darkCyan, false, 256, {false, false, false}},
  };
  for (const Case& c : cases) {
    Curves curves(*c.chart, c.forced);
    ASSERT_EQ(curves.status, kQsaOk) << c.name;
    EXPECT_EQ(curves.curves.kind, kQsaCurvePointsInverse) << c.name;
    EXPECT_EQ(curves.curves.flagWord, 1) << c.name;
    const bool anyIdentity = c.identity[0] || c.identity[1];
    EXPECT_EQ(curves.curves.reducedChart, anyIdentity ? 1 : 0) << c.name;
    for (size_t ch = 0; ch < c.identity.size(); ++ch) {
      EXPECT_EQ(curves.curves.points.pointCount[ch], c.points) << c.name << ch;
      EXPECT_EQ(curves.Identity(int(ch)), c.identity[ch]) << c.name << ch;
    }
  }
}

TEST(ReducedChartCurves, DarkInkFollowsTheReferenceRampOnItsOwnRange) {
  const Chart chart = RgbChart(1.5, 1);
  Curves curves(chart, false);
  ASSERT_EQ(curves.status, kQsaOk);
  const QsaChannelCurvePoints& p = curves.curves.points;
  // The paper stays; the full tint stops short of the solid, whose
  // lightness is moved half way to the reference's; the curve rises.
  EXPECT_EQ(p.y[0][255], 1);
  EXPECT_GT(p.y[0][0], 0.05);
  for (int i = 1; i < 256; ++i) EXPECT_GE(p.y[0][i], p.y[0][i - 1]) << i;
  // At 50 % tint the reference is 79.6 on 57.5..100; the printer's cyan
  // runs from 100 down to 36.25, moved to 0.4 x 57.5 + 0.6 x 36.25 = 44.75.
  // The curve's device value prints the reference's share of that range.
  const double wanted = 44.75 + (79.6 - 57.5) / (100 - 57.5) * (100 - 44.75);
  const double r = p.y[0][128] * 255;  // tint 1 - 128/255
  // The printer's cyan lightness at r, between its steps (linear in tint).
  const double tint = 1 - r / 255;
  const int k = std::min(int(tint * 5), 4);
  const double lower = k == 0 ? 100 : 100 - (100 - kCyanL[k - 1]) * 1.5, upper = 100 - (100 - kCyanL[k]) * 1.5;
  const double printed = lower + (tint * 5 - k) * (upper - lower);
  EXPECT_NEAR(printed, wanted, 2.0);
}

TEST(ReducedChartCurves, InkWithoutEffectFails) {
  std::vector<std::vector<double>> device{{255, 255, 255}}, lab{{100, 0, 0}};
  for (int c = 0; c < 3; ++c)
    for (double v : {204, 153, 102, 51, 0}) {
      std::vector<double> d{255, 255, 255};
      d[size_t(c)] = v;
      device.push_back(d);
      lab.push_back({c == 1 ? 100 : 100 - 0.2 * (255 - v), 0, 0});
    }
  const Chart chart = MakeChart(kQsaSigRGB, device, lab);
  Curves curves(chart, false);
  EXPECT_EQ(curves.status, kQsaIterationLimit);
  EXPECT_EQ(curves.curves.kind, kQsaCurvePointsInverse);  // what was written stays
  EXPECT_EQ(curves.curves.flagWord, 1);
}

// A 5 x 5 x 5 model table of a known RGB printer in the legacy encoding.
std::vector<uint16_t> ModelTable(void (*printer)(const double*, double*)) {
  std::vector<uint16_t> table;
  for (int i = 0; i < 125; ++i) {
    const double rgb[3] = {i / 25 * 63.75, i / 5 % 5 * 63.75, i % 5 * 63.75};
    double lab[3];
    printer(rgb, lab);
    table.push_back(uint16_t(std::lround(lab[0] * 652.8)));
    table.push_back(uint16_t(std::lround((lab[1] + 128) * 256)));
    table.push_back(uint16_t(std::lround((lab[2] + 128) * 256)));
  }
  return table;
}

void LinearPrinter(const double* rgb, double* lab) {
  lab[0] = 10 + 0.3 * rgb[0] + 0.05 * rgb[1];
  lab[1] = 0.2 * (rgb[0] - rgb[1]) + 2;
  lab[2] = 0.1 * (rgb[1] - rgb[2]) - 3;
}

TEST(ReducedChartCurves, CorrectionTakesTheModelColourThroughTheToneTables) {
  const Chart chart = RgbChart(1, 1);
  const std::vector<uint16_t> table = ModelTable(LinearPrinter);
  const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (bool colorimetric : {false, true}) {
    const Chart copy = RgbChart(1, 1);
    Curves curves(copy, false);  // identity tone tables
    ASSERT_EQ(curves.status, kQsaOk);
    ASSERT_EQ(TsmCorrectReducedChartData(copy.device.get(), copy.lab.get(), &curves.area, matrix, table.data(), 5,
                                         colorimetric),
              kQsaOk);
    for (const std::vector<double>& tone : curves.area.tone) EXPECT_TRUE(tone.empty());
    double white[10] = {};
    const double top[3] = {255, 255, 255};
    LinearPrinter(top, white);
    for (int i = 0; i < QsaMeasDataGetCount(copy.lab.get()); ++i) {
      double device[10], got[10], expected[10] = {};
      QsaMeasDataGetPatch(copy.device.get(), i, device);
      QsaMeasDataGetPatch(copy.lab.get(), i, got);
      LinearPrinter(device, expected);
      if (colorimetric) QsaScaleWhiteToD50(kQsaSigLab, expected, white);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 0.02) << colorimetric << " " << i << " " << c;
    }
  }
  Curves curves(chart, false);
  EXPECT_EQ(TsmCorrectReducedChartData(chart.device.get(), chart.lab.get(), &curves.area, matrix, nullptr, 5, false),
            kQsaBadArgument);
}

}  // namespace
