// The output-table colour solver on the measured-data model of the free
// printing chart: 10^4 reproducible targets (colours of random device
// values) solved one after another.  Counters: time per target, mean and
// worst colour error of the solutions, share of targets above 1 delta E.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/b2a_solver.h"
#include "engine/printer/bench/bench_chart.h"

namespace {

using printer_bench::LoadChart;

// Measures speed and accuracy of the solver in one run. The targets are predicted from known ink
// values by the same evaluator that the solver is set up with, so an ink combination exists for
// each of them. Only the solving loop is timed; the solutions are predicted again afterwards to
// get their colour errors.
constexpr int kTargets = 10000;

struct Target {
  QsaColorRec lab;
};

// smooth: the smooth interpolation for the search (".MCS_SmIntForOpt").
void BM_SolveColorChart(benchmark::State& state) {
  const bool smooth = state.range(0) != 0;
  QsaMeasDataPtr device = LoadChart(kQsaSigCMYK), lab = LoadChart(kQsaSigLab);
  if (!device || !lab) {
    state.SkipWithError("the chart of icc-profiles-free is missing");
    return;
  }
  SimplePrinterModel simple(device.get(), lab.get(), 0);
  PrinterModelEvaluator evaluator;
  evaluator.Init(&simple, device.get(), lab.get(), nullptr, smooth, nullptr, 0);
  evaluator.externalMode = false;
  McsOptions options;
  QsaInitMcsOptions(&options);
  options.SmIntForOpt = smooth;
  // Without ink parameters there is no separation and no total limit below 400, so the solver has
  // 4 variables and 12 components.
  const B2ASolverSetup setup(nullptr, kQsaSigCMYK, &options, &evaluator);

  // The fixed seed repeats the same targets in each run, so the results of two runs can be
  // compared.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> ink(0.0, 80.0);
  std::vector<QsaColorRec> targets(kTargets);
  for (QsaColorRec& t : targets) {
    // Black is halved and reaches at most 40, so the ink sum stays below 280.
    const double values[10] = {ink(random), ink(random), ink(random), 0.5 * ink(random)};
    t = QsaColorRec{};
    t.space = kQsaSigLab;
    evaluator.Evaluate(values, t.value, nullptr, 0.0, nullptr, false);
  }
  std::vector<std::vector<double>> solutions(kTargets, std::vector<double>(10));
  for (auto _ : state) {
    for (int i = 0; i < kTargets; ++i) {
      double* start = solutions[i].data();
      // SolveColor overwrites the start with the solution, so it is reset to 30 % of each ink; a
      // further iteration would otherwise begin at the answer.
      std::fill(start, start + 10, 0.0);
      std::fill(start, start + 4, 30.0);
      double error = 0.0;
      setup.SolveColor(start, &targets[i], &error, nullptr, false, false, false);
      benchmark::DoNotOptimize(error);
    }
  }
  double total = 0.0, worst = 0.0;
  int above = 0;
  for (int i = 0; i < kTargets; ++i) {
    double reached[10] = {};
    evaluator.Evaluate(solutions[i].data(), reached, nullptr, 0.0, nullptr, false);
    const double dE = QsaVectorDistance(3, reached, targets[i].value);
    total += dE;
    worst = std::max(worst, dE);
    above += dE >= 1.0 ? 1 : 0;
  }
  state.counters["targets"] = kTargets;
  // Rate and inversion together give time per target: 10000 targets in 20 seconds show as 0.002.
  state.counters["seconds_per_target"] =
      benchmark::Counter(static_cast<double>(kTargets) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
  state.counters["mean_dE"] = total / kTargets;
  state.counters["worst_dE"] = worst;
  state.counters["share_above_1dE"] = static_cast<double>(above) / kTargets;
}
BENCHMARK(BM_SolveColorChart)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
