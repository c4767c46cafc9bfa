// The printer model evaluator, the simple ink model and the operations
// that turn device colours into samples.
#include "engine/printer/printer_model_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colorlib/adapt/channel_curves.h"
#include "engine/models/color_difference.h"
#include "engine/printer/printer_model.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::LoadChart;
using printer_test::MakeSet;
using printer_test::SetPtr;

// The D50 white point, scaled so that Y is 100. WhiteRatios divides by it, so a ratio of 1 in all
// three channels means the reference white.
constexpr double kWhite[3] = {96.42, 100.0, 82.49};

// Four inks at 100 add up to 400. A limit of 300 scales each by 300 / 400, giving 75; a limit of
// 400 is met exactly and changes nothing. Zero and negative limits mean no limit, not no ink.
TEST(LimitTotalInk, ScalesOnlyAboveThePositiveLimit) {
  struct Case {
    double limit;
    double expected;
  } cases[] = {{300, 75}, {400, 100}, {500, 100}, {0, 100}, {-1, 100}};
  for (const Case& c : cases) {
    double values[4] = {100, 100, 100, 100};
    EXPECT_EQ(LimitTotalInk(values, 4, c.limit), kQsaOk);
    for (double v : values) EXPECT_DOUBLE_EQ(v, c.expected) << c.limit;
  }
}

// The Lab of a patch as ratios to the reference white.
void WhiteRatios(const QsaMeasData* lab, int patch, double* ratios) {
  // Ten zeroed entries although Lab needs three: patch buffers in these tests have one common
  // size, and any entry the read does not fill stays 0.
  double values[10] = {};
  QsaMeasDataGetPatch(lab, patch, values);
  QsaColorRec xyz;
  // ASSERT_EQ returns from the enclosing function, so it compiles only where that function returns
  // void. The result therefore goes out through ratios.
  ASSERT_EQ(QsaColorConvert(kQsaSigLab, values, kQsaSigXYZ, &xyz), kQsaOk);
  for (int j = 0; j < 3; ++j) ratios[j] = xyz.value[j] / kWhite[j];
}

// No ink is the paper (x 0.995 + 0.005); a solid of the first ink alone is
// that solid; later inks are moved towards 1 by the ink before them.
TEST(SimplePrinterModel, PaperAndSolidsFromTheChart) {
  // The chart is declared before the model and so destroyed after it, which keeps the raw set
  // pointers handed to the model valid for its whole life.
  printer_test::Chart chart = LoadChart();
  SimplePrinterModel model(chart.device.get(), chart.lab.get(), 0);
  ASSERT_EQ(model.BuildStatus(), kQsaOk);
  ASSERT_TRUE(model.HasRatios());
  EXPECT_EQ(model.Channels(), 4);
  EXPECT_EQ(model.Dimension(), 3);
  double paper[3], cyan[3], result[3];
  WhiteRatios(chart.lab.get(), 0, paper);  // patch 1: no ink
  const double none[10] = {};
  model.EvaluateRatios(none, result);
  // The scaling leaves a ratio of 1 at 1 and lifts 0 to 0.005, so no ratio reaches zero. A paper
  // ratio of 0.8, for example, comes out as 0.8 * 0.995 + 0.005 = 0.801.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(result[j], paper[j] * 0.995 + 0.005, 1e-12);

  // The position of the solid is searched for rather than assumed. The loop stops at the first
  // match, and -1 is left when the chart has none, which the assertion after it catches.
  int cyanPatch = -1;
  for (int i = 0; i < QsaMeasDataGetCount(chart.device.get()) && cyanPatch < 0; ++i) {
    double d[10] = {};
    QsaMeasDataGetPatch(chart.device.get(), i, d);
    if (d[0] == 100 && d[1] == 0 && d[2] == 0 && d[3] == 0) cyanPatch = i;
  }
  ASSERT_GE(cyanPatch, 0);
  WhiteRatios(chart.lab.get(), cyanPatch, cyan);
  // Only the first entry is given; the language sets the remaining nine to 0, so this is the first
  // ink at full strength with no other ink.
  const double solid[10] = {100};
  model.EvaluateRatios(solid, result);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(result[j], cyan[j] * 0.995 + 0.005, 1e-12);

  // Colours: the model's Lab for no ink is the paper's Lab, nearly.
  double lab[10], measured[10] = {};
  ASSERT_EQ(model.Evaluate(none, lab, nullptr), kQsaOk);
  QsaMeasDataGetPatch(chart.lab.get(), 0, measured);
  EXPECT_LT(QsaDistance3(lab, measured), 0.5);

  // Half-tone coverage follows the contrast curve.
  const double half[10] = {0, 50};
  double magenta[3];
  const double solidM[10] = {0, 100};
  model.EvaluateRatios(solidM, magenta);
  model.EvaluateRatios(half, result);
  // The coverage goes in as a fraction, 50 / 100 = 0.5, and e is the share of the area that the
  // ink then counts for. The 0.13 has to agree with the curve the model applies to this second
  // ink, since the comparison allows only 1e-9.
  const double e = QsaContrastCurve(0.5, 0.13);
  for (int j = 0; j < 3; ++j) {
    // Undoes the 0.995 and 0.005 scaling and divides by the paper, which leaves the solid's ratio
    // relative to paper. The expected value then mixes ink and bare paper by area: with e = 0.6
    // and f = 0.5 it is 0.6 * 0.5 + 0.4 = 0.7 of the paper.
    const double f = ((magenta[j] - 0.005) / 0.995) / paper[j];
    EXPECT_NEAR(result[j], paper[j] * (e * f + 1 - e) * 0.995 + 0.005, 1e-9);
  }
}

// A model whose primaries cannot be predicted keeps no ratios and
// predicts 1.0 (times 0.995 plus 0.005) throughout.
TEST(SimplePrinterModel, WithoutPrimariesPredictsWhite) {
  // The colour set is shorter than the device set: a neighbour's colour
  // cannot be read.
  SetPtr device = MakeSet(kQsaSigCMYK, {{0, 0, 0, 0}, {100, 100, 100, 100}});
  SetPtr lab = MakeSet(kQsaSigLab, {{95, 0, 0}});
  SimplePrinterModel model(device.get(), lab.get(), 0);
  // The constructor cannot return a status, so a failed build is reported here. The object can
  // still be evaluated afterwards.
  EXPECT_EQ(model.BuildStatus(), kQsaMissingData);
  EXPECT_FALSE(model.HasRatios());
  double result[3];
  const double ink[10] = {50, 50, 50, 50};
  model.EvaluateRatios(ink, result);
  for (double r : result) EXPECT_DOUBLE_EQ(r, 1.0);
}

// External model with a recognisable answer: it ignores the device values and both colour spaces
// and returns the user value as the first channel, so a 42 in a result shows that this callback
// ran and that its user value was passed through.
QsaStatus FixedColour(icColorSpaceSignature, const double*, icColorSpaceSignature, double* colour, intptr_t user) {
  colour[0] = static_cast<double>(user);
  colour[1] = colour[2] = 0;
  return kQsaOk;
}

// After Init the external and the measured-data mode are both on and smoothForOpt is off. Tests
// reach the other models by switching modes off.
class Evaluator : public ::testing::Test {
 protected:
  void SetUp() override {
    chart = LoadChart();
    simple = std::make_unique<SimplePrinterModel>(chart.device.get(), chart.lab.get(), 0);
    evaluator.Init(simple.get(), chart.device.get(), chart.lab.get(), nullptr, false, FixedColour, 42);
  }
  // The order of these members matters. They are destroyed in reverse, so the evaluator goes
  // before the simple model and the chart whose raw pointers it was given.
  printer_test::Chart chart;
  std::unique_ptr<SimplePrinterModel> simple;
  PrinterModelEvaluator evaluator;
};

// The modes have a fixed precedence: external first, then measured data, then the simple ink
// model. Switching off one at a time uncovers the next, and each result is compared with a direct
// call of the model expected to answer.
TEST_F(Evaluator, ChoosesTheModelByItsModes) {
  const double device[10] = {30, 20, 10, 0};
  double colour[10] = {}, simpleColour[10] = {};
  bool inGamut = false;
  ASSERT_EQ(evaluator.Evaluate(device, colour, nullptr, 1, &inGamut, true), kQsaOk);
  EXPECT_EQ(colour[0], 42);  // the external model
  EXPECT_TRUE(inGamut);

  evaluator.externalMode = false;
  double expected[10] = {};
  ASSERT_EQ(QsaFindDeviceColor(chart.device.get(), chart.lab.get(), device, expected), kQsaOk);
  ASSERT_EQ(evaluator.Evaluate(device, colour, nullptr, 1, &inGamut, true), kQsaOk);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(colour[k], expected[k]);
  EXPECT_TRUE(inGamut);
  // Far outside the measured inks the measured-data model says so.
  const double beyond[10] = {150, 150, 150, 150};
  ASSERT_EQ(evaluator.Evaluate(beyond, colour, nullptr, 1, &inGamut, true), kQsaOk);
  EXPECT_FALSE(inGamut);

  evaluator.measuredMode = false;
  ASSERT_EQ(evaluator.Evaluate(device, colour, nullptr, 1, &inGamut, true), kQsaOk);
  ASSERT_EQ(simple->Evaluate(device, simpleColour, nullptr), kQsaOk);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(colour[k], simpleColour[k]);
  // A null colour pointer is accepted here and the call still succeeds.
  EXPECT_EQ(evaluator.Evaluate(device, nullptr, nullptr, 1, &inGamut, true), kQsaOk);
}

// The last argument of Evaluate tells a trial evaluation (false) from a final one (true). With
// smoothForOpt on, the two may interpolate differently, so they are only required to agree within
// 2.0. A null in-gamut pointer is allowed.
TEST_F(Evaluator, SmoothInterpolationForTrialEvaluations) {
  evaluator.externalMode = false;
  evaluator.smoothForOpt = true;
  const double device[10] = {35, 25, 15, 5};
  double trial[10] = {}, final[10] = {};
  ASSERT_EQ(evaluator.Evaluate(device, trial, nullptr, 1, nullptr, false), kQsaOk);
  ASSERT_EQ(evaluator.Evaluate(device, final, nullptr, 1, nullptr, true), kQsaOk);
  EXPECT_LT(QsaDistance3(trial, final), 2.0);
}

// The two kinds of refusal differ. External mode, smoothForOpt, measured mode switched off and
// null pointers give kQsaBadArgument; a call that passes all of these checks still ends in
// kQsaUnsupportedOperation.
TEST_F(Evaluator, DerivativeIsNeverAnalytic) {
  const double device[10] = {30, 20, 10, 0};
  double colour[10], jacobian[40];
  const bool final = true;
  EXPECT_EQ(evaluator.Derivative(device, colour, jacobian, &final), kQsaBadArgument);  // external model
  evaluator.externalMode = false;
  EXPECT_EQ(evaluator.Derivative(device, colour, jacobian, &final), kQsaUnsupportedOperation);
  EXPECT_EQ(evaluator.Derivative(device, colour, jacobian, nullptr), kQsaBadArgument);
  EXPECT_EQ(evaluator.Derivative(device, nullptr, jacobian, &final), kQsaBadArgument);
  evaluator.smoothForOpt = true;
  EXPECT_EQ(evaluator.Derivative(device, colour, jacobian, &final), kQsaBadArgument);
  // Switched back off so that the last refusal comes from measuredMode alone.
  evaluator.smoothForOpt = false;
  evaluator.measuredMode = false;
  EXPECT_EQ(evaluator.Derivative(device, colour, jacobian, &final), kQsaBadArgument);
}

TEST_F(Evaluator, EvaluateAndAppendAddsOnlyNewColours) {
  evaluator.externalMode = false;
  SetPtr devices(QsaMeasDataNew(kQsaSigCMYK, 8, 0)), colours(QsaMeasDataNew(kQsaSigLab, 8, 0)),
      seeds(QsaMeasDataNew(kQsaSigCMYK, 8, 0));
  // Starts each set at zero patches, so that the counts below are exactly the patches appended.
  for (QsaMeasData* s : {devices.get(), colours.get(), seeds.get()}) QsaMeasDataSetCount(s, 0);
  const double seed[10] = {1, 2, 3, 4};
  // The inks add up to 400 against a limit of 300 and are scaled before they are stored, which is
  // why row 0 holds 75 in each channel. The 0 before the limit is the minimum distance.
  QsaInkSample sample{seed, {100, 100, 100, 100}, &evaluator, devices.get(), colours.get(), 0, 300};
  ASSERT_EQ(EvaluateAndAppend(&sample, kQsaSigCMYK, seeds.get()), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(devices.get()), 1);
  EXPECT_EQ(QsaMeasDataGetCount(colours.get()), 1);
  EXPECT_EQ(QsaMeasDataGetCount(seeds.get()), 1);
  double stored[10] = {};
  QsaMeasDataGetPatch(devices.get(), 0, stored);
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(stored[k], 75);
  // The same colour again is not added, even at minimum distance 0.
  QsaInkSample again{seed, {75, 75, 75, 75}, &evaluator, devices.get(), colours.get(), 0, -1};
  // The limit of -1 leaves the inks at 75, equal to the stored row. A rejected duplicate still
  // returns kQsaOk, so only the count shows that nothing was added.
  ASSERT_EQ(EvaluateAndAppend(&again, kQsaSigCMYK, seeds.get()), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(devices.get()), 1);
  // A different one is, unless it lies within the minimum distance.
  QsaInkSample other{nullptr, {20, 0, 0, 0}, &evaluator, devices.get(), colours.get(), 0, -1};
  ASSERT_EQ(EvaluateAndAppend(&other, kQsaSigCMYK, seeds.get()), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(devices.get()), 2);
  // A sample without a seed adds a device and a colour row but no seed row, so seeds can be
  // shorter than the other two sets.
  EXPECT_EQ(QsaMeasDataGetCount(seeds.get()), 1);
  QsaInkSample near{nullptr, {21, 0, 0, 0}, &evaluator, devices.get(), colours.get(), 10, -1};
  ASSERT_EQ(EvaluateAndAppend(&near, kQsaSigCMYK, seeds.get()), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(devices.get()), 2);
}

TEST(AddInkCombinations, CornersAndTintsOnce) {
  SetPtr set(QsaMeasDataNew(kQsaSigCMYK, 100, 0));
  SetPtr initial = MakeSet(kQsaSigCMYK, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  int32_t count = 0;
  ASSERT_EQ(AddInkCombinations(set.get(), initial.get(), 4, 300, &count), kQsaOk);
  // 16 corners and 60 tints, less the paper and the 10% cyan already there.
  EXPECT_EQ(count, 2 + 15 + 59);
  EXPECT_EQ(QsaMeasDataGetCount(set.get()), count);
  bool limited = false;
  for (int i = 0; i < count; ++i) {
    double d[10] = {};
    QsaMeasDataGetPatch(set.get(), i, d);
    // The 1e-9 allows for rounding in the scaled values.
    EXPECT_LE(d[0] + d[1] + d[2] + d[3], 300 + 1e-9);
    // The corner with all four inks at 100 is scaled by 300 / 400. The factor 0.75 is exact in
    // binary, so comparing with == works.
    limited = limited || (d[0] == 75 && d[1] == 75 && d[2] == 75 && d[3] == 75);
  }
  EXPECT_TRUE(limited);

  SetPtr empty(QsaMeasDataNew(kQsaSigCMYK, 100, 0));
  QsaMeasDataSetCount(empty.get(), 0);
  // With no initial set and a limit of 0, meaning none, all 16 corners and 60 tints are added and
  // none is scaled.
  ASSERT_EQ(AddInkCombinations(empty.get(), nullptr, 4, 0, &count), kQsaOk);
  EXPECT_EQ(count, 16 + 60);
  SetPtr small(QsaMeasDataNew(kQsaSigCMYK, 10, 0));
  QsaMeasDataSetCount(small.get(), 0);
  // Room for 10 patches cannot take the 76 combinations, which is reported as an error.
  EXPECT_EQ(AddInkCombinations(small.get(), nullptr, 4, 0, &count), kQsaMissingData);
}

TEST(MeasDataCopyValues, CountIsTheRowsCopied) {
  SetPtr source = MakeSet(kQsaSigCMYK, {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}});
  SetPtr target(QsaMeasDataNew(kQsaSigCMYK, 2, 0));
  // Two of the three source rows fill the target, and its count becomes the number copied, not the
  // size of the source.
  ASSERT_EQ(QsaMeasDataCopyValues(source.get(), target.get(), 2), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(target.get()), 2);
  double d[10] = {};
  QsaMeasDataGetPatch(target.get(), 1, d);
  EXPECT_EQ(d[0], 2);
  EXPECT_EQ(QsaMeasDataCopyValues(source.get(), target.get(), -1), kQsaMissingData);
}

}  // namespace
