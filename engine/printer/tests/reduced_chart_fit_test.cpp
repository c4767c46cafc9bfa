// The reduced-chart model fitted to the chart it was built from: the easy
// CMYK chart printed on the simulated press (outside/press, a printer of
// physics of its own) and an RGB chart of a smooth stand-in printer.  The
// fitted table gives back every measured patch, and between the patches it
// comes nearer to the printer than the model alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/printer/reduced_chart.h"
#include "engine/printer/reduced_chart_fit.h"
#include "engine/printer/reduced_chart_model.h"
#include "engine/printer/reduced_chart_synthesis.h"
#include "outside/press/press_model.h"
#include "reduced_chart_test_model.h"

namespace reduced_chart_fit_test {

using reduced_chart_test::MakeSets;
using reduced_chart_test::Model;
using reduced_chart_test::Printer;
using reduced_chart_test::Sets;

void PressLabOf(const double* cmyk, double* lab) {
  double xyz[3];
  PressXyz(PressModel::Fogra39L().Reflectance(cmyk), xyz);
  PressLab(xyz, lab);
}

// A stand-in RGB printer of strong dot gain: each channel's ink coverage
// grows steeply at first, which the chart's grid levels 0, 128 and 255
// do not follow.
void RgbPrinter(const double* rgb, double* lab) {
  double cover[3];
  for (int c = 0; c < 3; ++c) cover[c] = 1 - std::pow(rgb[c] / 255, 2.2);
  const double c = cover[0], m = cover[1], y = cover[2];
  lab[0] = 95 - 30 * c - 45 * m - 8 * y + 12 * c * m * y;
  lab[1] = -40 * c + 70 * m - 5 * y - 10 * c * m;
  lab[2] = -50 * c - 15 * m + 85 * y + 20 * c * m;
}

// The built-in chart of the channel count, printed by the printer.
Sets ChartSets(int channels, const Printer& printer) {
  std::vector<std::vector<double>> values;
  const QsaReducedChartEntry* chart = QsaBuiltInReducedChart(channels);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) values.emplace_back(chart[i].device, chart[i].device + channels);
  return MakeSets(channels == 3 ? kQsaSigRGB : kQsaSigCMYK, values, printer);
}

// How far the model is from the printer at the device values.
double Error(const Model& model, const double* device, const Printer& printer) {
  double got[3], want[10];
  EXPECT_EQ(QsaEvaluateReducedChartModel(&model.record, device, got, false, nullptr), kQsaOk);
  printer(device, want);
  return std::sqrt((got[0] - want[0]) * (got[0] - want[0]) + (got[1] - want[1]) * (got[1] - want[1]) +
                   (got[2] - want[2]) * (got[2] - want[2]));
}

// The mean difference from the printer over colours off the chart.
double OffChartError(const Model& model, const std::vector<std::vector<double>>& colours, const Printer& printer) {
  double sum = 0;
  for (const std::vector<double>& c : colours) sum += Error(model, c.data(), printer);
  return sum / double(colours.size());
}

// A fixed draw of device colours.
std::vector<std::vector<double>> Draw(int channels, double top) {
  std::mt19937 random(45);
  std::uniform_real_distribution<double> level(0, top);
  std::vector<std::vector<double>> colours(300, std::vector<double>(size_t(channels)));
  for (std::vector<double>& c : colours)
    for (double& v : c) v = level(random);
  return colours;
}

TEST(ReducedChartFit, TheFittedTableGivesBackEveryPatchAndComesNearerToThePrinter) {
  struct Case {
    const char* printer;
    int channels;
    double top;
    Printer print;
  } cases[] = {{"press", 4, 100, PressLabOf}, {"stand-in RGB", 3, 255, RgbPrinter}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const Sets sets = ChartSets(c.channels, c.print);
    Model model(sets);
    ASSERT_EQ(model.status, kQsaOk);
    const std::vector<std::vector<double>> offChart = Draw(c.channels, c.top);
    const double before = OffChartError(model, offChart, c.print);
    double worstBefore = 0;
    for (int i = 0; i < kQsaReducedChartPatches; ++i)
      worstBefore = std::max(worstBefore, Error(model, QsaBuiltInReducedChart(c.channels)[i].device, c.print));
    ASSERT_EQ(QsaFitReducedChartModel(&model.record, sets.device.get(), sets.lab.get()), kQsaOk);
    for (int i = 0; i < kQsaReducedChartPatches; ++i) {
      const double* device = QsaBuiltInReducedChart(c.channels)[i].device;
      EXPECT_LT(Error(model, device, c.print), 0.1) << device[0] << " " << device[1] << " " << device[2] << " "
                                                   << device[3];
    }
    const double after = OffChartError(model, offChart, c.print);
    std::printf("%s: chart patches up to %.2f off before the fit; off the chart mean %.2f before, %.2f after\n",
                c.printer, worstBefore, before, after);
    EXPECT_LT(after, before);
  }
}

// Two readings of one patch that disagree: the table takes their mean and
// the rest of the chart is still met.
TEST(ReducedChartFit, DisagreeingReadingsOfOnePatchMeetHalfWay) {
  Sets sets = ChartSets(4, PressLabOf);
  double device[10] = {}, lab[10] = {};
  QsaMeasDataGetPatch(sets.device.get(), 14, device);  // K 75 %
  QsaMeasDataSetPatch(sets.device.get(), 10, device);  // read again in place of K 62 %
  QsaMeasDataGetPatch(sets.lab.get(), 14, lab);
  const double read = lab[0];
  lab[0] = read + 3;
  QsaMeasDataSetPatch(sets.lab.get(), 10, lab);
  Model model(sets);
  ASSERT_EQ(model.status, kQsaOk);
  ASSERT_EQ(QsaFitReducedChartModel(&model.record, sets.device.get(), sets.lab.get()), kQsaOk);
  double got[3];
  ASSERT_EQ(QsaEvaluateReducedChartModel(&model.record, device, got, false, nullptr), kQsaOk);
  EXPECT_NEAR(got[0], read + 1.5, 0.1);
  const double paper[10] = {0, 0, 0, 0};
  EXPECT_LT(Error(model, paper, PressLabOf), 0.1);
}

TEST(ReducedChartFit, RejectsAModelNotBuiltAndMissingSets) {
  const Sets sets = ChartSets(4, PressLabOf);
  QsaReducedChartModel empty{};
  EXPECT_EQ(QsaFitReducedChartModel(nullptr, sets.device.get(), sets.lab.get()), kQsaBadArgument);
  EXPECT_EQ(QsaFitReducedChartModel(&empty, sets.device.get(), sets.lab.get()), kQsaBadArgument);
  Model model(sets);
  ASSERT_EQ(model.status, kQsaOk);
  EXPECT_EQ(QsaFitReducedChartModel(&model.record, nullptr, sets.lab.get()), kQsaBadArgument);
  EXPECT_EQ(QsaFitReducedChartModel(&model.record, sets.device.get(), nullptr), kQsaBadArgument);
}

}  // namespace reduced_chart_fit_test
