#include <gtest/gtest.h>

#include <cmath>

#include "outside/orvixio/printed_chart.h"
#include "outside/orvixio/tests/fogra_reference.h"

namespace {

class PrintedChartTest : public testing::Test {
 protected:
  void SetUp() override {
    reference = ReadFogra();
    ASSERT_EQ(reference.size(), 1617u) << "scripts/setup.sh installs the package icc-profiles-free";
    ASSERT_EQ(chart.Load(OrvixIODefaultPrinterFile(), "", 20), kQsaOk);
  }
  std::vector<FograPatch> reference;
  PrintedChart chart;
};

}  // namespace

TEST_F(PrintedChartTest, ThePrinterPrintsItsMeasuredPatchesAsMeasured) {
  ASSERT_EQ(chart.PatchCount(), 1617);
  EXPECT_EQ(chart.StripCount(), 81);
  EXPECT_EQ(chart.PatchAt(80, 16), 1616);
  EXPECT_EQ(chart.PatchAt(80, 17), -1);
  EXPECT_EQ(chart.PatchAt(0, 20), -1);
  double worst = 0;
  for (size_t i = 0; i < reference.size(); i += 7) {
    double lab[3];
    ASSERT_EQ(chart.PatchLab(int(i), lab), kQsaOk);
    worst = std::max(worst, DeltaE76(lab, reference[i].lab));
    EXPECT_EQ(chart.PatchCmyk(int(i))[3], reference[i].cmyk[3]);
  }
  EXPECT_LT(worst, 0.05);
  double paper[3];
  ASSERT_EQ(chart.PatchLab(-1, paper), kQsaOk);
  EXPECT_LT(DeltaE76(paper, reference[0].lab), 0.05);
}

// A load that fails leaves the chart that was loaded before as it was.
TEST_F(PrintedChartTest, AFailedReloadKeepsTheLoadedChart) {
  EXPECT_NE(chart.Load("/nonexistent/printer.ti3", "", 20), kQsaOk);
  EXPECT_NE(chart.Load(OrvixIODefaultPrinterFile(), "/nonexistent/chart.ti3", 20), kQsaOk);
  ASSERT_EQ(chart.PatchCount(), 1617);
  double lab[3];
  ASSERT_EQ(chart.PatchLab(5, lab), kQsaOk);
  EXPECT_LT(DeltaE76(lab, reference[5].lab), 0.05);
}

// A colour between measured patches lies between their colours: half-way
// along each ink ramp the lightness falls between its neighbours' and
// close to their mean.
TEST_F(PrintedChartTest, ColoursBetweenMeasuredPatchesAreInterpolated) {
  const double ramps[][2][4] = {
      {{0, 40, 0, 0}, {0, 55, 0, 0}},
      {{70, 0, 0, 0}, {85, 0, 0, 0}},
      {{0, 0, 0, 40}, {0, 0, 0, 55}},
      {{40, 40, 40, 0}, {55, 55, 55, 0}},
  };
  for (const auto& ramp : ramps) {
    double a[3], b[3], mid[3], cmyk[4];
    for (int k = 0; k < 4; ++k) cmyk[k] = 0.5 * (ramp[0][k] + ramp[1][k]);
    ASSERT_EQ(chart.PrinterLab(ramp[0], a), kQsaOk);
    ASSERT_EQ(chart.PrinterLab(ramp[1], b), kQsaOk);
    ASSERT_EQ(chart.PrinterLab(cmyk, mid), kQsaOk);
    EXPECT_LT(mid[0], a[0]);
    EXPECT_GT(mid[0], b[0]);
    const double mean[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
    EXPECT_LT(DeltaE76(mid, mean), 2.0) << cmyk[0] << " " << cmyk[1] << " " << cmyk[2] << " " << cmyk[3];
  }
}

TEST_F(PrintedChartTest, NoiseIsSeededAndOfAnInstrumentsSize) {
  MeasurementNoise first(5, 0.15), again(5, 0.15), other(6, 0.15);
  double sum = 0;
  bool differs = false;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    double a[3] = {50, 0, 0}, b[3] = {50, 0, 0}, c[3] = {50, 0, 0};
    first.Apply(a);
    again.Apply(b);
    other.Apply(c);
    ASSERT_EQ(DeltaE76(a, b), 0.0);
    differs = differs || DeltaE76(a, c) > 0;
    const double origin[3] = {50, 0, 0};
    sum += DeltaE76(a, origin);
  }
  EXPECT_TRUE(differs);
  EXPECT_GT(sum / n, 0.2);
  EXPECT_LT(sum / n, 0.4);
}

TEST(PrintedChart, MissingFilesAndBadStripsAreRefused) {
  PrintedChart chart;
  EXPECT_NE(chart.Load("/nonexistent/printer.ti3", "", 20), kQsaOk);
  EXPECT_FALSE(chart.Loaded());
  EXPECT_EQ(chart.Load(OrvixIODefaultPrinterFile(), "", 0), kQsaBadArgument);
  EXPECT_NE(chart.Load(OrvixIODefaultPrinterFile(), "/nonexistent/chart.ti1", 20), kQsaOk);
  double lab[3];
  EXPECT_NE(chart.PatchLab(0, lab), kQsaOk);
}
