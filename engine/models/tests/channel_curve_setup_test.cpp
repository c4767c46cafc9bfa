/*
 * Checks the routines that fill a channel-curve record: power curves from exponents, sampled
 * curves from a flat point table, and printer linearisation curves from a measured chart. Most
 * checks set a record up and then read it back through Forward, so setup and evaluation are tested
 * together. Switching the kind or resetting the record changes how the stored samples are read,
 * not the samples themselves.
 */
#include "engine/models/channel_curve_setup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/models/tests/printing_chart.h"
#include "engine/models/tests/synthetic_display.h"

namespace {

double Forward(const QsaChannelCurveRec& curves, int channel, double x) {
  // The start value lies outside the curves' 0..1 range, so a call that fails without writing
  // cannot pass for a real result.
  double y = -1;
  EXPECT_EQ(QsaChannelCurveForward(&curves, kQsaSigNormalized3, channel, x, &y), kQsaOk);
  return y;
}

TEST(ChannelCurveSetup, GammaCurvesKeepTheirEnds) {
  QsaChannelCurveRec curves{};
  const double exponents[3] = {2.2, 0.5, 1.0};
  EXPECT_EQ(QsaSetGammaChannelCurves(nullptr, 3, exponents, 0), 20003);
  ASSERT_EQ(QsaSetGammaChannelCurves(&curves, 3, exponents, 0), kQsaOk);
  EXPECT_NEAR(Forward(curves, 0, 0.5), std::pow(0.5, 2.2), 1e-12);
  EXPECT_NEAR(Forward(curves, 1, 0.25), 0.5, 1e-12);
  // With an offset the power curve no longer starts at 0 by itself: 0.01 to the power 0.5 is 0.1
  // on channel 1. The stored low ends let the curve be rescaled, so 0 must still give 0 and 1 give
  // 1.
  ASSERT_EQ(QsaSetGammaChannelCurves(&curves, 3, exponents, 0.01), kQsaOk);
  EXPECT_NEAR(curves.params.inLow[0], std::pow(0.01, 1 / 2.2), 1e-12);
  EXPECT_NEAR(curves.params.outLow[1], std::pow(0.01, 0.5), 1e-12);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(Forward(curves, c, 0), 0, 1e-12);
    EXPECT_NEAR(Forward(curves, c, 1), 1, 1e-12);
  }
  QsaResetChannelCurves(&curves);
  EXPECT_EQ(curves.kind, kQsaCurveIdentity);
  QsaResetChannelCurves(nullptr);
}

TEST(ChannelCurveSetup, SampledCurvesAndLimitedEnds) {
  QsaChannelCurveRec curves{};
  // Three samples per channel, one channel after the other, at x = 0, 0.5 and 1. Channel 2 at 0.25
  // is halfway between 0 and 0.8, hence 0.4.
  const double points[9] = {0, 0.2, 1, 0, 0.5, 1, 0, 0.8, 1};
  EXPECT_EQ(QsaSetSampledChannelCurves(nullptr, 3, points), 20003);
  ASSERT_EQ(QsaSetSampledChannelCurves(&curves, 3, points), kQsaOk);
  EXPECT_NEAR(Forward(curves, 0, 0.5), 0.2, 1e-12);
  EXPECT_NEAR(Forward(curves, 2, 0.25), 0.4, 1e-12);

  // The ends land on 0 and 1 while their neighbours land on 0.1 and 0.9. Plain clamping would
  // flatten both pairs.
  double values[6] = {-0.5, -0.4, 0.5, 0.5, 1.4, 1.2};
  EXPECT_EQ(QsaLimitCurveEnds(0, 1, 0.5, 6, values), kQsaOk);
  const double expected[6] = {0, 0.1, 0.5, 0.5, 0.9, 1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(values[i], expected[i], 1e-12) << i;
}

// The ramps of every ink of the free profiles' CMYK chart.
TEST(ChannelCurveSetup, PrinterLinearisationOfARealChart) {
  PrintingChart chart;
  // A fatal failure inside the loader only leaves the loader; this wrapper stops the test too,
  // before the sets are used.
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const QsaMeasDataPtr& device = chart.device;
  const QsaMeasDataPtr& cie = chart.cie;
  QsaChannelCurveRec curves{};
  ASSERT_EQ(QsaSetPrinterLinearisationCurves(device.get(), cie.get(), &curves), kQsaOk);
  EXPECT_EQ(curves.kind, kQsaCurvePoints);
  ASSERT_EQ(curves.channelCount, 4);
  for (int c = 0; c < 4; ++c) {
    ASSERT_EQ(curves.points.pointCount[c], 51);
    EXPECT_EQ(curves.points.y[c][0], 0);
    EXPECT_NEAR(curves.points.y[c][50], 1, 1e-12);
    EXPECT_NEAR(curves.points.y[c][25], 0.45, 0.1) << c;  // half the ink, about half the distance
    // Measured ramps may dip a little, so a step may fall by less than 0.02, which is the average
    // rise of the 50 steps.
    for (int j = 1; j < 51; ++j) EXPECT_GT(curves.points.y[c][j], curves.points.y[c][j - 1] - 0.02) << c << " " << j;
  }
  SetPtr shorter(QsaMeasDataNew(kQsaSigLab, 2, 3));
  EXPECT_EQ(QsaSetPrinterLinearisationCurves(device.get(), shorter.get(), &curves), 20703);
  EXPECT_EQ(QsaSetPrinterLinearisationCurves(nullptr, cie.get(), &curves), 20003);
}

TEST(ChannelCurveSetup, KindSwitchesKeepTheSamples) {
  QsaChannelCurveRec curves{};
  const double points[3 * 3] = {0, 0.7, 1, 0, 0.5, 1, 0, 0.2, 1};
  ASSERT_EQ(QsaSetSampledChannelCurves(&curves, 3, points), kQsaOk);
  EXPECT_EQ(QsaUseInverseSampledCurves(&curves), &curves);
  EXPECT_EQ(curves.kind, kQsaCurvePointsInverse);
  EXPECT_NEAR(Forward(curves, 0, 0.7), 0.5, 1e-12);  // the samples read the other way round
  QsaResetChannelCurves(&curves);
  EXPECT_EQ(curves.kind, kQsaCurveIdentity);
  // The exact 0.7 shows that the reset left the samples in place, and the call can be chained
  // because it returns its argument.
  EXPECT_EQ(QsaUseInverseSampledCurves(&curves)->points.y[0][1], 0.7);
  EXPECT_EQ(QsaUseInverseSampledCurves(nullptr), nullptr);
}

}  // namespace
