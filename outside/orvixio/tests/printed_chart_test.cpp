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
    ASSERT_EQ(chart.Load("", "", 20), kQsaOk);
  }
  std::vector<FograPatch> reference;
  PrintedChart chart;
};

// The press was fitted to FOGRA39L (its own test holds it to the data by
// CIEDE2000): its chart of FOGRA39L's patches looks like the data.
TEST_F(PrintedChartTest, ThePressPrintsTheChartsPatchesCloseToTheirMeasurements) {
  ASSERT_EQ(chart.PatchCount(), 1617);
  EXPECT_EQ(chart.StripCount(), 81);
  EXPECT_EQ(chart.PatchAt(80, 16), 1616);
  EXPECT_EQ(chart.PatchAt(80, 17), -1);
  EXPECT_EQ(chart.PatchAt(0, 20), -1);
  double sum = 0;
  int count = 0;
  for (size_t i = 0; i < reference.size(); i += 7, ++count) {
    double lab[3];
    chart.PatchLab(int(i), lab);
    sum += DeltaE76(lab, reference[i].lab);
    EXPECT_EQ(chart.PatchCmyk(int(i))[3], reference[i].cmyk[3]);
  }
  EXPECT_LT(sum / count, 3.0);
  double paper[3];
  chart.PatchLab(-1, paper);
  EXPECT_LT(DeltaE76(paper, reference[0].lab), 0.7);
  // The instrument reads the press's spectrum: paper reflects most in the red.
  const PressSpectrum white = chart.PatchReflectance(-1);
  EXPECT_GT(white[30], 0.8);
}

// A load that fails leaves the chart that was loaded before as it was.
TEST_F(PrintedChartTest, AFailedReloadKeepsTheLoadedChart) {
  double before[3], after[3];
  chart.PatchLab(5, before);
  EXPECT_EQ(chart.Load("/nonexistent/press.txt", "", 20), kQsaOpenFailed);
  EXPECT_EQ(chart.Load(OrvixIODefaultChartFile(), "", 20), kQsaUnreadableText);  // a chart is no press
  EXPECT_NE(chart.Load("", "/nonexistent/chart.ti3", 20), kQsaOk);
  ASSERT_EQ(chart.PatchCount(), 1617);
  chart.PatchLab(5, after);
  EXPECT_EQ(DeltaE76(before, after), 0.0);
}

// A colour between the chart's patches lies between their colours: half-way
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
    chart.PrinterLab(ramp[0], a);
    chart.PrinterLab(ramp[1], b);
    chart.PrinterLab(cmyk, mid);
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

// The scatter reaches the spectrum: its colour moves as far as the
// colour alone would with the same seed, and smoothly.
TEST_F(PrintedChartTest, NoiseMovesTheSpectrumWithItsColour) {
  MeasurementNoise ofLab(9, 0.3), ofSpectrum(9, 0.3);
  for (int index : {0, 40, 700, 1616}) {
    PressSpectrum r = chart.PatchReflectance(index);
    double lab[3], moved[3], xyz[3];
    chart.PatchLab(index, lab);
    ofLab.Apply(lab);
    ofSpectrum.Apply(&r);
    PressXyz(r, xyz);
    PressLab(xyz, moved);
    EXPECT_LT(DeltaE76(lab, moved), 1e-6) << index;
  }
}

TEST(PrintedChart, MissingFilesAndBadStripsAreRefused) {
  PrintedChart chart;
  EXPECT_NE(chart.Load("/nonexistent/press.txt", "", 20), kQsaOk);
  EXPECT_FALSE(chart.Loaded());
  EXPECT_EQ(chart.Load("", "", 0), kQsaBadArgument);
  EXPECT_NE(chart.Load("", "/nonexistent/chart.ti1", 20), kQsaOk);
  EXPECT_FALSE(chart.Loaded());
  EXPECT_EQ(chart.PatchCount(), 0);
}

}  // namespace
