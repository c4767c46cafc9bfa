/*
 * Checks the estimation of channel curves from charts: gammas, sample placement, monotone repair,
 * the scatter, smooth and grey-axis fits, and the response along single-channel ramps. Synthetic
 * charts supply known answers, mostly the power 2.2, so fitted curves are compared with that
 * function at their own sample positions. Option records select the method and its switches, and
 * some tests change one record step by step, so earlier settings stay in force for later calls.
 * The final test takes its expected values from measured patches of the printing chart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/models/channel_curve_fitting.h"
#include "engine/models/grey_axis_curves.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/models/tests/printing_chart.h"
#include "engine/models/tests/synthetic_display.h"

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Sets whose device values d map to linear values v = linear (identity
// matrix, D50 white).
DisplaySets FlatSets(const std::vector<double>& device, double linear) {
  const int n = static_cast<int>(device.size());
  DisplaySets sets{SetPtr(QsaMeasDataNew(kQsaSigRGB, n, 3)), SetPtr(QsaMeasDataNew(kQsaSigXYZ, n, 3))};
  for (int i = 0; i < n; ++i) {
    const double d[10] = {device[i], device[i], device[i]};
    double xyz[10] = {};
    // The XYZ is the white scaled by linear, so after division by the white and the identity
    // matrix each channel sees exactly that value.
    QsaVectorScale(3, QsaD50White, linear, xyz);
    QsaMeasDataSetPatch(sets.device.get(), i, d);
    QsaMeasDataSetPatch(sets.cie.get(), i, xyz);
  }
  return sets;
}

TEST(ToneCurves, GammaPerChannel) {
  double gammas[3];
  // 127.5 / 255 = 0.5, and 0.5 squared is 0.25, so the gamma must come out as 2.
  DisplaySets half = FlatSets({127.5, 127.5}, 0.25);
  EXPECT_EQ(QsaEstimateChannelGammas(half.device.get(), half.cie.get(), gammas, kIdentity, false), kQsaOk);
  for (double g : gammas) EXPECT_NEAR(g, 2.0, 1e-12);
  // Each of these patches would give a gamma other than 1 if it were used. All fall outside the
  // accepted range, whose lower end 0.1 is itself excluded, so the gamma falls back to 1 and the
  // call still succeeds.
  DisplaySets outside = FlatSets({10, 250, 25.5}, 0.5);  // normalised 0.04, 0.98 and exactly 0.1
  EXPECT_EQ(QsaEstimateChannelGammas(outside.device.get(), outside.cie.get(), gammas, kIdentity, false), kQsaOk);
  for (double g : gammas) EXPECT_EQ(g, 1.0);
}

TEST(ToneCurves, IterateModelFitSteps) {
  DisplaySets sets = MakeDisplaySets(GridRGB(5), 0, 3);
  double matrix[9], gammas[3];
  int steps = 0;
  // With 0 before the tolerance the loop runs its full 100 steps, even at a tolerance of 1.0. With
  // 1 there the tolerance counts: 0 is never met and again takes 100 steps, while 0.001 ends the
  // loop early.
  ASSERT_EQ(QsaIterateModelFit(sets.device.get(), sets.cie.get(), matrix, gammas, false, 0, 1.0, &steps), kQsaOk);
  EXPECT_EQ(steps, 100);
  for (double g : gammas) EXPECT_NEAR(g, 2.2, 0.02);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(matrix[k] * QsaD50White[k / 3], kSrgbD50[k], 0.5) << k;
  ASSERT_EQ(QsaIterateModelFit(sets.device.get(), sets.cie.get(), matrix, gammas, false, 1, 0, &steps), kQsaOk);
  EXPECT_EQ(steps, 100);
  ASSERT_EQ(QsaIterateModelFit(sets.device.get(), sets.cie.get(), matrix, gammas, true, 1, 0.001, &steps), kQsaOk);
  EXPECT_LT(steps, 100);
  // The true flag asks for one gamma shared by the channels, hence exact equality.
  EXPECT_EQ(gammas[0], gammas[2]);
}

TEST(ToneCurves, PlaceCurveSamples) {
  double table[5];
  // Five even samples would be 0.25 apart. The one at 0.5 already matches a value, while the next
  // moves from 0.75 towards 0.52 but ends at 0.575, so the two samples stay apart.
  const double values[2] = {0.5, 0.52};
  EXPECT_EQ(QsaPlaceCurveSamples(5, table, 2, values), kQsaOk);
  const double expected[5] = {0, 0.25, 0.5, 0.575, 1};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(table[i], expected[i], 1e-12) << i;
}

TEST(ToneCurves, LabChannelCurvesFromCorners) {
  DisplaySets sets = MakeDisplaySets(GridRGB(3), 0, 3);
  SetPtr lab(QsaMeasDataDuplicate(sets.cie.get()));
  QsaMeasDataConvertWith(lab.get(), kQsaSigLab, nullptr);
  QsaChannelCurveRec curves{};
  ASSERT_EQ(QsaBuildLabChannelCurves(17, lab.get(), &curves, 0, nullptr, true), kQsaOk);
  EXPECT_EQ(curves.kind, kQsaCurvePoints);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(curves.points.pointCount[c], 17);
    EXPECT_EQ(curves.points.x[c][0], 0);
    EXPECT_EQ(curves.points.x[c][16], 1);
    // Positions must rise strictly, because interpolation between two equal positions would have
    // no width to divide by.
    for (int i = 1; i < 17; ++i) EXPECT_GT(curves.points.x[c][i], curves.points.x[c][i - 1]) << c << " " << i;
  }
  // The grid has only 27 patches, so a listed patch 900 does not exist and the call is refused.
  const uint16_t bad[1] = {900};
  EXPECT_EQ(QsaBuildLabChannelCurves(17, lab.get(), &curves, 1, bad, false), 20703);
}

TEST(ChannelCurves, MonotoneWithStep) {
  struct Case {
    double step;
    double expected[4];
  };
  for (const Case& c : {Case{0, {0, 0.45, 0.45, 1}}, Case{3, {0, 1, 1, 1}}}) {
    // The call edits the array in place, so each case starts from a fresh copy. Without a step the
    // reversed pair 0.5 and 0.4 is replaced by its mean 0.45; with step 3 the values reach 1 at
    // the second sample and are held there.
    double values[4] = {0, 0.5, 0.4, 1};
    EXPECT_EQ(QsaMonotoneCurveWithStep(4, c.step, values), kQsaOk);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(values[i], c.expected[i], 1e-12) << c.step << " " << i;
  }
}

TEST(ChannelCurves, TailExtrapolationAndLocalPowerFit) {
  double values[11];
  for (int i = 0; i <= 5; ++i) values[i] = i / 10.0;
  // The -1 entries mark the unknown tail. Index 5 is the last known sample, and the slope of 0.1
  // per sample must carry on to 1.0 at index 10.
  for (int i = 6; i <= 10; ++i) values[i] = -1;
  QsaExtrapolateCurveTail(values, 11, 5);
  for (int i = 6; i <= 10; ++i) EXPECT_NEAR(values[i], i / 10.0, 1e-12);

  // Four points on y = 0.5 x^2 + 0.1 + 0.2 x: all are used, so the fit is exact.
  const double x[4] = {0.2, 0.4, 0.6, 0.8};
  double y[4];
  for (int i = 0; i < 4; ++i) y[i] = 0.5 * x[i] * x[i] + 0.1 + 0.2 * x[i];
  // At x = 0.5 the three parts are 0.125, 0.1 and 0.1, together 0.325.
  EXPECT_NEAR(QsaLocalPowerFit(4, x, y, 0.5, 2, nullptr, false), 0.5 * 0.25 + 0.1 + 0.1, 1e-9);
}

// Reads a fitted curve between its samples by linear interpolation.
double Curve(const QsaChannelCurveRec& curves, int c, double x) {
  return QsaTableInterpolateLinear(curves.points.pointCount[c], curves.points.x[c], curves.points.y[c], x);
}

TEST(ChannelCurves, SmoothMethodFollowsTheDisplayAtEverySpacing) {
  DisplaySets sets = MakeDisplaySets(GridRGB(6), 0.002, 11);
  QsaCurveFitOptions options;
  // This setting selects the method with 51 samples; the default options give 11.
  options.smooth = 1;
  // With the spacing exponent 2 every value must sit at its own position x_j = (j/50)^2.
  for (double spacing : {1.0, 2.0}) {
    QsaChannelCurveRec curves{};
    ASSERT_EQ(QsaFitChannelCurves(&curves, sets.device.get(), sets.cie.get(), spacing, options, nullptr), kQsaOk);
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(curves.points.pointCount[c], 51);
      // Sample 10 of 50 lies at 0.2 with even spacing and at 0.04 with exponent 2.
      EXPECT_NEAR(curves.points.x[c][10], std::pow(0.2, spacing), 1e-12);
      // Exact equality is meant here: the end values are fixed, not merely fitted closely.
      EXPECT_EQ(curves.points.y[c][0], 0);
      EXPECT_EQ(curves.points.y[c][50], 1);
      for (int j = 0; j < 51; ++j) {
        const double x = curves.points.x[c][j];
        EXPECT_NEAR(curves.points.y[c][j], std::pow(x, 2.2), 0.03) << spacing << " " << c << " " << j;
      }
      // With exponent 2 these positions fall between samples (0.3 lies near index 27.4), so the
      // interpolated curve is checked too.
      for (double x : {0.3, 0.6, 0.9}) EXPECT_NEAR(Curve(curves, c, x), std::pow(x, 2.2), 0.03);
    }
  }
}

// Every switch of the smooth method keeps a curve from 0 to 1 near the display's.
TEST(ChannelCurves, SmoothMethodSwitches) {
  DisplaySets sets = MakeDisplaySets(GridRGB(6), 0.002, 12);
  struct Case {
    const char* name;
    bool tail, common, srgb, dark;
  };
  const Case cases[] = {{"tail", true, false, false, false},
                        {"common", false, true, false, false},
                        {"srgb-like", false, false, true, false},
                        {"dark blend", false, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QsaCurveFitOptions options;
    options.smooth = 1;
    options.tailExtrapolation = c.tail;
    options.commonCurve = c.common;
    options.srgbLike = c.srgb;
    options.darkBlend = c.dark;
    QsaChannelCurveRec curves{};
    ASSERT_EQ(QsaFitChannelCurves(&curves, sets.device.get(), sets.cie.get(), 1.0, options, nullptr), kQsaOk);
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_EQ(curves.points.y[ch][0], 0);
      // Unlike the start, the end may miss 1 slightly once a switch is on.
      EXPECT_NEAR(curves.points.y[ch][50], 1, 0.02);
      for (double x : {0.3, 0.6, 0.9}) EXPECT_NEAR(Curve(curves, ch, x), std::pow(x, 2.2), 0.06) << ch << " " << x;
    }
    if (c.common) {
      // One curve serves all channels, so red and blue must agree exactly and not just within a
      // tolerance.
      EXPECT_EQ(curves.points.y[0][20], curves.points.y[2][20]);
    }
  }
}

TEST(ChannelCurves, ScatterMethodAndResampling) {
  DisplaySets sets = MakeDisplaySets(GridRGB(6), 0.002, 5);
  // One record is reused for all three fits, so each fit has to replace the earlier points,
  // including the change from 11 samples to 51.
  QsaChannelCurveRec curves{};
  QsaCurveFitOptions options;
  for (double spacing : {1.0, 2.0}) {
    ASSERT_EQ(QsaFitChannelCurves(&curves, sets.device.get(), sets.cie.get(), spacing, options, nullptr), kQsaOk);
    EXPECT_EQ(curves.points.pointCount[0], 11);
    for (int j = 0; j < 11; ++j) {
      const double x = curves.points.x[1][j];
      EXPECT_NEAR(x, std::pow(j / 10.0, spacing), 1e-12);
      EXPECT_NEAR(curves.points.y[1][j], std::pow(x, 2.2), 0.06) << spacing << " " << j;
    }
  }
  // Resampling turns the 11 scatter points into 51 at an even distance of 0.02. The ends are now
  // checked with a tolerance, as they result from the resampling.
  options.resample = true;
  ASSERT_EQ(QsaFitChannelCurves(&curves, sets.device.get(), sets.cie.get(), 1.0, options, nullptr), kQsaOk);
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(curves.points.pointCount[c], 51);
    for (int j = 0; j < 51; ++j) EXPECT_NEAR(curves.points.x[c][j], 0.02 * j, 1e-12);
    EXPECT_NEAR(curves.points.y[c][0], 0, 1e-9);
    EXPECT_NEAR(curves.points.y[c][50], 1, 1e-9);
    EXPECT_NEAR(Curve(curves, c, 0.5), std::pow(0.5, 2.2), 0.05);
  }
}

TEST(ChannelCurves, Failures) {
  DisplaySets sets = MakeDisplaySets(GridRGB(3), 0, 5);
  SetPtr shorter(QsaMeasDataNew(kQsaSigXYZ, 2, 3));
  QsaChannelCurveRec curves{};
  QsaCurveFitOptions options;
  EXPECT_EQ(QsaFitChannelCurves(nullptr, sets.device.get(), sets.cie.get(), 1, options, nullptr), 20003);
  EXPECT_EQ(QsaFitChannelCurves(&curves, sets.device.get(), shorter.get(), 1, options, nullptr), 20719);
  // Both methods report unequal patch counts with the same status.
  options.smooth = 1;
  EXPECT_EQ(QsaFitChannelCurves(&curves, sets.device.get(), shorter.get(), 1, options, nullptr), 20719);
  // smooth is still 1 at this point, yet the unequal counts now come back as 20703 and not as
  // 20719.
  options.greyAxis = true;
  SetPtr fewDevices(QsaMeasDataNew(kQsaSigRGB, 2, 3));
  EXPECT_EQ(QsaFitChannelCurves(&curves, fewDevices.get(), sets.cie.get(), 1, options, nullptr), 20703);
}

// The greys of the synthetic display need the device value x^(1/2.2) in
// every channel, so each grey-axis curve is x^2.2; with the matrix-and-gamma
// model the inversion only carries the (here vanishing) remainder.
TEST(ChannelCurves, GreyAxisMethodFollowsTheGreys) {
  DisplaySets sets = MakeDisplaySets(GridRGB(9), 0, 5);
  struct Case {
    bool withModel, extrapolate, resample;
    int points;
    // Going through the matrix-and-gamma model allows a tolerance of 0.005, six times tighter than
    // the 0.03 of the direct cases.
    double tolerance;
  } cases[] = {{false, false, false, 51, 0.03}, {true, false, false, 51, 0.005}, {true, true, false, 51, 0.005},
               {false, false, true, 51, 0.03}};
  for (const Case& c : cases) {
    QsaCurveFitOptions options;
    options.greyAxis = true;
    options.withModel = c.withModel;
    options.extrapolate = c.extrapolate;
    options.resample = c.resample;
    QsaChannelCurveRec curves{};
    ASSERT_EQ(QsaFitChannelCurves(&curves, sets.device.get(), sets.cie.get(), 1.0, options, nullptr), kQsaOk);
    double worst = 0;
    for (int ch = 0; ch < 3; ++ch) {
      ASSERT_EQ(curves.points.pointCount[ch], c.points);
      for (int j = 0; j < c.points; ++j) {
        const double x = curves.points.x[ch][j];
        worst = std::max(worst, std::fabs(curves.points.y[ch][j] - std::pow(x, 2.2)));
      }
    }
    EXPECT_LT(worst, c.tolerance) << c.withModel << c.extrapolate << c.resample << " " << worst;
  }
}

TEST(ChannelCurves, GreyAxisModelPredictsTheDevice) {
  DisplaySets sets = MakeDisplaySets(GridRGB(5), 0, 5);
  // The caller supplies the sample positions and owns the three output arrays, each as long as the
  // count that is passed.
  double positions[11], curves[3][11];
  for (int j = 0; j < 11; ++j) positions[j] = j / 10.0;
  QsaGreyAxisModel model{};
  ASSERT_EQ(QsaFitGreyAxisCurves(sets.device.get(), sets.cie.get(), 11, positions, curves[0], curves[1], curves[2],
                                 true, false, &model),
            kQsaOk);
  for (double g : model.gammas) EXPECT_NEAR(g, 2.2, 1e-3);
  // The step of 7 shares no factor with the 5 grid levels, so the 18 patches visited still run
  // through every level of green and blue.
  for (int i = 0; i < QsaMeasDataGetCount(sets.device.get()); i += 7) {
    double device[10] = {}, xyz[10] = {}, predicted[3];
    QsaMeasDataGetPatch(sets.device.get(), i, device);
    QsaMeasDataGetPatch(sets.cie.get(), i, xyz);
    ASSERT_EQ(QsaPredictDeviceRGB(&model, kQsaSigXYZ, xyz, predicted), kQsaOk);
    // The prediction runs backwards, from XYZ to drive values, so 0.2 is measured on the 0..255
    // scale.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(predicted[c], device[c], 0.2) << i;
  }
  // The last argument may be left out when the caller does not need the model.
  EXPECT_EQ(QsaFitGreyAxisCurves(nullptr, sets.cie.get(), 11, positions, curves[0], curves[1], curves[2], true, false),
            kQsaBadArgument);
}

// The red ramp of the synthetic display adds red's XYZ times v^2.2.
TEST(ChannelResponse, DisplayRampsFollowTheirGamma) {
  DisplaySets sets = MakeDisplaySets(GridRGB(9), 0, 5);
  QsaChannelCurveRec curves{};
  ASSERT_EQ(QsaBuildChannelResponseCurves(sets.device.get(), sets.cie.get(), &curves), kQsaOk);
  EXPECT_EQ(curves.kind, kQsaCurvePoints);
  EXPECT_EQ(curves.channelCount, 3);
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(curves.points.pointCount[c], 51);
    EXPECT_EQ(curves.points.y[c][0], 0);
    EXPECT_EQ(curves.points.y[c][50], 1);
    for (int h = 5; h < 46; h += 5) {
      // Sample h holds the response at drive h / 50, but its position is that drive bent by the
      // contrast curve. The expected value therefore uses h / 50 and not x.
      EXPECT_NEAR(curves.points.x[c][h], QsaContrastCurve(h / 50.0, -0.13), 1e-12);
      EXPECT_NEAR(curves.points.y[c][h], std::pow(h / 50.0, 2.2), 0.03) << c << " " << h;
    }
  }
  QsaChannelCurveRec untouched{};
  EXPECT_EQ(QsaBuildChannelResponseCurves(sets.device.get(), nullptr, &untouched), kQsaBadArgument);
}

// On the printing chart a ramp sample that is a measured patch gives the
// share computed from the patches themselves.
TEST(ChannelResponse, PrintingChartRampsRiseFromPaperToSolid) {
  PrintingChart chart;
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(kQsaSigLab, &chart));
  const QsaMeasDataPtr& device = chart.device;
  const QsaMeasDataPtr& lab = chart.cie;
  QsaChannelCurveRec curves{};
  ASSERT_EQ(QsaBuildChannelResponseCurves(device.get(), lab.get(), &curves), kQsaOk);
  ASSERT_EQ(curves.channelCount, 4);
  // Finds the first patch with exactly these inks and returns X + Y + Z, converted from its Lab
  // values. A function that returns a value cannot use a fatal assertion, so a missing patch is
  // recorded as a failure and 0 is returned.
  auto sumXYZ = [&](const std::vector<double>& cmyk) {
    for (int i = 0; i < QsaMeasDataGetCount(device.get()); ++i) {
      double d[10] = {}, l[10] = {};
      QsaMeasDataGetPatch(device.get(), i, d);
      if (!std::equal(cmyk.begin(), cmyk.end(), d)) continue;
      QsaMeasDataGetPatch(lab.get(), i, l);
      QsaColorRec xyz;
      QsaColorConvert(kQsaSigLab, l, kQsaSigXYZ, &xyz);
      return xyz.value[0] + xyz.value[1] + xyz.value[2];
    }
    ADD_FAILURE() << "no patch";
    return 0.0;
  };
  const double paper = sumXYZ({0, 0, 0, 0});
  for (int c = 0; c < 4; ++c) {
    std::vector<double> solid(4, 0.0), forty(4, 0.0);
    solid[c] = 100;
    forty[c] = 40;
    // Ink lowers the sum, so both differences are negative and their ratio is positive. Paper maps
    // to 0 and the solid to 1.
    const double expected = (sumXYZ(forty) - paper) / (sumXYZ(solid) - paper);
    // Sample 20 of 50 is 40 percent ink, which the chart holds as a patch, so no interpolation
    // error enters and 1e-9 is enough.
    EXPECT_NEAR(curves.points.y[c][20], expected, 1e-9) << c;
    // The printing ramp bends its positions with +0.13, the display ramp with -0.13.
    EXPECT_NEAR(curves.points.x[c][20], QsaContrastCurve(0.4, 0.13), 1e-12);
    // Equal neighbours are allowed, but a fall is not.
    for (int h = 1; h < 51; ++h) EXPECT_GE(curves.points.y[c][h], curves.points.y[c][h - 1]) << c << " " << h;
  }
}

}  // namespace
