// The output-table colour solver on a small analytic ink model and on the
// measured printing chart of the free ICC profiles.
#include "engine/printer/b2a_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/metamerism_difference.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::InkModel;

// An evaluator that calls the stand-in printer.
PrinterModelEvaluator InkModelEvaluator() {
  // External mode routes evaluations to the callback, so these tests need no measured data or
  // fitted model.
  PrinterModelEvaluator evaluator;
  evaluator.externalMode = true;
  evaluator.callback = InkModel;
  evaluator.user = 1;
  return evaluator;
}

// The braces zero the remaining values, including the node marker in the tenth.
QsaColorRec Lab(double l, double a, double b) {
  QsaColorRec colour{};
  colour.value[0] = l, colour.value[1] = a, colour.value[2] = b;
  colour.space = kQsaSigLab;
  return colour;
}

McsOptions Defaults() {
  McsOptions options;
  QsaInitMcsOptions(&options);
  return options;
}

// Folding combines each ink c with black k as c + k * (100 - c) / 100. For black 50, ink 20
// becomes 20 + 50 * 0.8 = 60, 40 becomes 70 and 60 becomes 80. Without folding black is simply
// left out.
TEST(B2ASolverTest, TheStartFoldsOrDropsBlackWithASeparation) {
  printer_test::SeparationPtr separation(QsaSeparationParamNew());
  const McsOptions options = Defaults();
  const PrinterModelEvaluator evaluator = InkModelEvaluator();
  // Two 3 x 3 unit matrices back to back, which leave colours unchanged.
  const double identity[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    double start[10];
    bool foldBlack;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {{0, 0, 0, 50}, true, {50, 50, 50}},
      {{20, 40, 60, 50}, true, {60, 70, 80}},
      {{20, 40, 60, 50}, false, {20, 40, 60}},
  };
  for (const Case& c : cases) {
    // With a separation, black is no variable of the search, so four inks give three start values.
    B2ASolver solver({4, kQsaSigCMYK, &options, true, nullptr, -1.0, separation.get(), identity, &evaluator});
    const QsaColorRec target = Lab(50, 0, 0);
    ASSERT_EQ(kQsaOk, solver.SetStart(c.start, c.foldBlack, &target, nullptr));
    EXPECT_EQ(c.expected, solver.StartValues());
  }
}

TEST(B2ASolverTest, ExtraInksStartBelowTheChromaThreshold) {
  // Six inks with a separation: five variables, two of them extra inks.
  printer_test::SeparationPtr separation(QsaSeparationParamNew());
  const McsOptions options = Defaults();
  const PrinterModelEvaluator evaluator = InkModelEvaluator();
  // The start below lists black fourth, at index 3, and the two extra inks at indices 4 and 5.
  const double identity[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  B2ASolver solver({6, kQsaSig6Color, &options, true, nullptr, -1.0, separation.get(), identity, &evaluator});
  const double start[10] = {10, 10, 10, 0, 30, 1};
  const QsaColorRec target = Lab(60, 6, 8);  // chroma 10
  // The call order matters: SetTargets is refused on a solver that has no start yet, as the
  // out-of-order test shows.
  ASSERT_EQ(kQsaOk, solver.SetStart(start, true, &target, nullptr));
  const double upper[10] = {100, 100, 100, 100, 100, 100};
  ASSERT_EQ(kQsaOk, solver.SetBounds(upper));
  ASSERT_EQ(kQsaOk, solver.SetTargets(false, 40.0, nullptr));
  EXPECT_DOUBLE_EQ(2.5, solver.ExtraInkThreshold());
  // Black has no slot among the variables, so index 3 is the first extra ink. Its start of 30 lies
  // above the threshold of 2.5 and is pulled down to 0.9 * 2.5 = 2.25.
  EXPECT_DOUBLE_EQ(2.25, solver.StartValues()[3]);
  // The second extra ink starts at 1, already below the threshold, and is kept as it is.
  EXPECT_DOUBLE_EQ(1.0, solver.StartValues()[4]);
  // Six inks less black.
  EXPECT_EQ(5, solver.Variables());
  EXPECT_EQ(13, solver.Components());
}

TEST(B2ASolverTest, DarkTargetsWeighColourLessAndTheInkLimitMore) {
  const McsOptions options = Defaults();
  const PrinterModelEvaluator evaluator = InkModelEvaluator();
  const double identity[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  // No separation is passed here, which is why the separation weight checked below must be zero.
  B2ASolver solver({4, kQsaSigCMYK, &options, true, nullptr, -1.0, nullptr, identity, &evaluator});
  const double start[10] = {};
  const QsaColorRec target = Lab(5, 0, 0);
  // The weights depend on the target's lightness, so the target has to be set before SetWeights.
  ASSERT_EQ(kQsaOk, solver.SetStart(start, false, &target, nullptr));
  ASSERT_EQ(kQsaOk, solver.SetWeights(false, false, true));
  const std::vector<double>& w = solver.Weights();
  // A single factor, 5.8 for this target of L 5, divides the colour weight and multiplies the
  // others: the ink limit weight is 5 * 5.8 = 29.
  EXPECT_DOUBLE_EQ(1.0 / 5.8, w[0]);
  EXPECT_DOUBLE_EQ(29.0, w[3]);
  EXPECT_DOUBLE_EQ(0.0, w[4]);         // no separation
  EXPECT_DOUBLE_EQ(0.01 * 5.8, w[5]);  // preferences
}

TEST(B2ASolverTest, ANegativeTotalInkLimitIsNoLimit) {
  const McsOptions options = Defaults();
  const PrinterModelEvaluator evaluator = InkModelEvaluator();
  const double identity[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Without a separation black is a variable of its own, so x holds four inks, here 400 percent in
  // total.
  const double x[4] = {100, 100, 100, 100};
  for (double limit : {-1.0, 300.0}) {
    B2ASolver solver({4, kQsaSigCMYK, &options, true, nullptr, limit, nullptr, identity, &evaluator});
    std::vector<double> components(solver.Components());
    // Evaluating the components works straight after construction, without a start, targets or
    // weights.
    ASSERT_EQ(kQsaOk, solver.EvaluateComponents(x, components.data()));
    // Slot 3 holds the ink above the limit: 400 - 300 = 100. If -1 were taken as a real limit, the
    // excess would be 401 instead of 0.
    EXPECT_DOUBLE_EQ(limit < 0 ? 0.0 : 100.0, components[3]) << limit;
  }
}

TEST(B2ASolverTest, SetUpOutOfOrderIsRefused) {
  const McsOptions options = Defaults();
  const PrinterModelEvaluator evaluator = InkModelEvaluator();
  const double identity[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Nothing but the constructor has run, so each of the three calls below lacks the start it
  // depends on.
  B2ASolver solver({4, kQsaSigCMYK, &options, true, nullptr, -1.0, nullptr, identity, &evaluator});
  double out[10] = {}, error = 0;
  EXPECT_EQ(kQsaBadArgument, solver.SetTargets(false, 40.0, nullptr));
  EXPECT_EQ(kQsaBadArgument, solver.SetWeights(false, false, false));
  EXPECT_EQ(kQsaBadArgument, solver.Solve(out, &error, 5));

  B2ASolverSetup setup(nullptr, kQsaSigCMYK, nullptr, &evaluator);
  // With neither a result array nor a colour the call has nothing to do and reports success.
  EXPECT_EQ(kQsaOk, setup.SolveColor(nullptr, nullptr, &error, nullptr, false, false, false));
  B2ASolverSetup noModel(nullptr, kQsaSigCMYK, nullptr, nullptr);
  // A missing evaluator is an error, even though no colour is given here either.
  EXPECT_EQ(kQsaBadArgument, noModel.SolveColor(out, nullptr, &error, nullptr, false, false, false));
}

// Every method reaches a reproducible colour of the stand-in printer, and a
// solve gives the same numbers again, also after a different solve.
TEST(B2ASolverTest, EachMethodSolvesAndRepeatsItselfExactly) {
  const PrinterModelEvaluator evaluator = InkModelEvaluator();
  for (int method : {kQsaMcsBoundedLeastSquares, kQsaMcsSimplex, kQsaMcsDirectionSet, kQsaMcsConjugateGradient}) {
    // Built anew for each method, so no setting carries over. The leastSquares flag has to agree
    // with the chosen algorithm, hence the two are set together.
    McsOptions options = Defaults();
    options.OptAlg = method;
    options.leastSquares = method == kQsaMcsBoundedLeastSquares;
    // One setup serves all four solves below; that sharing is what lets the test notice state left
    // behind by an earlier solve.
    B2ASolverSetup setup(nullptr, kQsaSigCMYK, &options, &evaluator);
    // The target is computed from a real ink mix, so an exact solution exists and a large
    // remaining error can only come from the search.
    const double ink[10] = {40, 20, 60, 10};
    double target[10];
    InkModel(kQsaSigCMYK, ink, kQsaSigLab, target, 1);
    const QsaColorRec wanted = Lab(target[0], target[1], target[2]);
    auto solve = [&](const QsaColorRec& colour) {
      // Ten ink values and the error in the eleventh, so comparing two results compares the inks
      // and the error together.
      std::vector<double> result(11, 0.0);
      result[0] = result[1] = result[2] = result[3] = 30.0;
      // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
      // used in a lambda that returns one.
      EXPECT_EQ(kQsaOk, setup.SolveColor(result.data(), &colour, &result[10], nullptr, false, false, false));
      return result;
    };
    const std::vector<double> first = solve(wanted);
    const std::vector<double> again = solve(wanted);
    // An unrelated colour in between; the next solve must not start from anything this one left.
    solve(Lab(30, 20, -30));
    const std::vector<double> after = solve(wanted);
    // Exact equality is intended: a tolerance would hide small dependencies on previous solves.
    EXPECT_EQ(first, again) << method;
    EXPECT_EQ(first, after) << method;
    double reached[10];
    InkModel(kQsaSigCMYK, first.data(), kQsaSigLab, reached, 1);
    // Colours are compared, not inks: four inks describe three Lab values, so different mixes can
    // reach the same colour.
    EXPECT_LT(QsaVectorDistance(3, reached, target), 1.0) << method;
    EXPECT_LT(first[10], 1.0) << method;
  }
}

// The measured-data model of the printing chart, with its smooth
// interpolation for the search: the neighbour selection of the checked
// interpolation jumps between neighbour sets over steps far smaller than
// the solver's finite differences.
struct ChartModel {
  // The order of the members matters: simple and the evaluator are given raw pointers into the
  // chart, so the chart must be built first and destroyed last.
  printer_test::Chart chart = printer_test::LoadChart();
  std::unique_ptr<SimplePrinterModel> simple{new SimplePrinterModel(chart.device.get(), chart.lab.get(), 0)};
  PrinterModelEvaluator evaluator;
  ChartModel() {
    evaluator.Init(simple.get(), chart.device.get(), chart.lab.get(), nullptr, true, nullptr, 0);
    // Makes Evaluate use the chart model set by Init and not a callback.
    evaluator.externalMode = false;
  }
};

TEST(B2ASolverTest, ReproducibleChartColoursAreSolvedWithinOneDeltaE) {
  ChartModel model;
  const McsOptions options = Defaults();
  B2ASolverSetup setup(nullptr, kQsaSigCMYK, &options, &model.evaluator);
  // A fixed seed makes the engine's sequence repeatable, so a failing index can be reproduced with
  // the same standard library.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> ink(0.0, 80.0);
  // Black is drawn at half scale, 0 to 40 percent, while the other inks range from 0 to 80.
  for (int i = 0; i < 60; ++i) {
    // The colour of a device colour inside the chart is reproducible.
    double device[10] = {ink(random), ink(random), ink(random), 0.5 * ink(random)};
    double wanted[10] = {};
    // The target comes from the same evaluator the solver uses, so differences between models play
    // no part in the result.
    ASSERT_EQ(kQsaOk, model.evaluator.Evaluate(device, wanted, nullptr, 0.0, nullptr, false));
    const QsaColorRec target = Lab(wanted[0], wanted[1], wanted[2]);
    double solution[10] = {30, 30, 30, 30}, error = -1;
    ASSERT_EQ(kQsaOk, setup.SolveColor(solution, &target, &error, nullptr, false, false, false));
    double reached[10] = {};
    // The solution is evaluated again, so the check does not rest on the error the solver itself
    // reports.
    ASSERT_EQ(kQsaOk, model.evaluator.Evaluate(solution, reached, nullptr, 0.0, nullptr, false));
    EXPECT_LT(QsaVectorDistance(3, reached, wanted), 1.0) << i;
    EXPECT_LT(error, 1.0) << i;
  }
}

}  // namespace

namespace {

TEST(MetamerismDifferenceTest, GreysMatchUnderBothLightsAndColoursMoveApart) {
  double lights[2 * kQsaLightBands], same[2 * kQsaLightBands];
  // Both lights lie in one array, the first in the lower half and the second in the upper.
  std::copy(QsaIlluminantD50Spectrum, QsaIlluminantD50Spectrum + kQsaLightBands, lights);
  std::copy(kQsaLightTL84, kQsaLightTL84 + kQsaLightBands, lights + kQsaLightBands);
  std::copy(QsaIlluminantD50Spectrum, QsaIlluminantD50Spectrum + kQsaLightBands, same);
  std::copy(QsaIlluminantD50Spectrum, QsaIlluminantD50Spectrum + kQsaLightBands, same + kQsaLightBands);
  const double identity[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  double grey[kQsaLightBands], green[kQsaLightBands];
  for (int i = 0; i < kQsaLightBands; ++i) {
    grey[i] = 0.4;
    // Indices 11 to 19 are the raised bands; with 10 nm steps, index 0 is therefore 380 nm.
    green[i] = i > 10 && i < 20 ? 0.6 : 0.05;  // a band of 490..570 nm
  }
  // A flat spectrum scales each light evenly and so stays neutral under both.
  EXPECT_NEAR(0.0, QsaMetamerismDifference(grey, lights, nullptr, true), 1e-9);
  // With the same light twice even a strongly coloured spectrum must not shift.
  EXPECT_NEAR(0.0, QsaMetamerismDifference(green, same, identity, true), 1e-12);
  const double shift = QsaMetamerismDifference(green, lights, nullptr, false);
  EXPECT_GT(shift, 1.0);
  // The last argument selects the squared difference, which saves the root where only comparisons
  // are needed.
  EXPECT_DOUBLE_EQ(shift * shift, QsaMetamerismDifference(green, lights, nullptr, true));
}

}  // namespace
