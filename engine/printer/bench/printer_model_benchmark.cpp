// The printer model on the free printing chart: the forward model (CMYK to
// Lab with the global regression), one output-table node (Lab to CMYK
// through the default gamut mapping, as the table builders evaluate it) and
// the local affine fit of device values.  Time per colour.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/api/engine_data_set.h"
#include "engine/gamut/mapping_methods.h"
#include "engine/printer/bench/bench_chart.h"
#include "engine/printer/local_device_fit.h"
#include "engine/printer/printer_model_evaluation.h"

namespace {

using printer_bench::LoadChart;

// Times three calls on the same chart, each over a fixed list of random colours. The chart, the
// models and the colours are prepared before the timed loop, so one iteration is kColours calls
// and nothing else. The order of the two chart sides sets the direction: device values first for
// the forward model, Lab first for the other two.
constexpr int kColours = 1000;

// The first channel has its own range because L* runs from 0 to 100 while a* and b* are signed.
// Channels from the given count up to the tenth stay 0, and the fixed seed gives equal lists for
// equal arguments.
std::vector<std::vector<double>> RandomColours(double lo0, double hi0, double lo, double hi, int channels) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> first(lo0, hi0), other(lo, hi);
  std::vector<std::vector<double>> colours(kColours, std::vector<double>(10, 0.0));
  for (auto& c : colours) {
    c[0] = first(random);
    for (int k = 1; k < channels; ++k) c[k] = other(random);
  }
  return colours;
}

struct Models {
  QsaMeasDataPtr device, lab;
  QsaPrinterModel* model = nullptr;
  // The body runs before the members are destroyed, so the model goes before the chart data it was
  // set up with. On the early return for a missing chart the model is still null here.
  ~Models() { QsaFreePrinterModel(model); }
};

void BM_ForwardModel(benchmark::State& state) {
  Models m{LoadChart(kQsaSigCMYK), LoadChart(kQsaSigLab)};
  if (!m.device || !m.lab) return state.SkipWithError("the chart of icc-profiles-free is missing");
  QsaNewPrinterModel(&m.model);
  QsaSetupPrinterModel(m.model, m.device.get(), m.lab.get(), nullptr);
  const auto colours = RandomColours(0, 100, 0, 100, 4);
  for (auto _ : state) {
    for (const auto& c : colours) {
      double out[10];
      benchmark::DoNotOptimize(QsaEvaluatePrinterModel(m.model, c.data(), out, nullptr, nullptr));
    }
  }
  // The library multiplies the count by the iterations and inverts the rate: 1000 colours in 5 ms
  // show as 5 microseconds each.
  state.counters["per colour"] = benchmark::Counter(kColours, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ForwardModel)->Unit(benchmark::kMillisecond);

void BM_OutputTableNode(benchmark::State& state) {
  QsaMeasDataPtr device = LoadChart(kQsaSigCMYK), lab = LoadChart(kQsaSigLab);
  if (!device || !lab) return state.SkipWithError("the chart of icc-profiles-free is missing");
  TDefaultGamutMapping mapping;
  mapping.SetColorimetricData(lab.get());
  mapping.Prepare();
  QsaPrinterModel* model = nullptr;
  QsaNewPrinterModel(&model);
  // The mapping is a local object passed by address, and the model is freed at the end of the
  // function while it still exists. A new return before that point would have to free the model
  // too.
  QsaSetupPrinterModel(model, lab.get(), device.get(), &mapping);
  const auto colours = RandomColours(0, 100, -128, 128, 3);
  for (auto _ : state) {
    for (const auto& c : colours) {
      double out[10];
      benchmark::DoNotOptimize(QsaPrinterModelNodeCallback(kQsaSigLab, c.data(), kQsaSigCMYK, out, model));
    }
  }
  state.counters["per node"] = benchmark::Counter(kColours, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
  QsaFreePrinterModel(model);
}
BENCHMARK(BM_OutputTableNode)->Unit(benchmark::kMillisecond);

void BM_FitLocalDeviceValues(benchmark::State& state) {
  QsaMeasDataPtr device = LoadChart(kQsaSigCMYK), lab = LoadChart(kQsaSigLab);
  if (!device || !lab) return state.SkipWithError("the chart of icc-profiles-free is missing");
  // A narrower range than for the table nodes, which leaves out very dark, very light and highly
  // saturated colours.
  const auto colours = RandomColours(20, 90, -60, 60, 3);
  for (auto _ : state) {
    for (const auto& c : colours) {
      double out[10];
      benchmark::DoNotOptimize(QsaFitLocalDeviceValues(lab.get(), device.get(), c.data(), out, 1.0, nullptr));
    }
  }
  state.counters["per colour"] = benchmark::Counter(kColours, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_FitLocalDeviceValues)->Unit(benchmark::kMillisecond);

}  // namespace
