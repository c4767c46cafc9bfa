// The printer data preparation on the free printing chart: the CMYK route
// with the default separation, and the output-sample builder on the same
// chart with the plain and the smooth interpolation for the solver's search
// (".MCS_SmIntForOpt").  Counters: output patches and the peak resident
// memory of the process so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "engine/printer/bench/bench_chart.h"
#include "engine/printer/output_sample_builder.h"
#include "engine/printer/printer_data_preparation.h"

namespace {

using printer_bench::LoadChart;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void BM_PrepareChart(benchmark::State& state) {
  QsaMeasDataPtr device = LoadChart(kQsaSigCMYK), lab = LoadChart(kQsaSigLab);
  if (!device || !lab) {
    state.SkipWithError("the chart of icc-profiles-free is missing");
    return;
  }
  QsaSeparationParam* separation = QsaSeparationParamNew();
  QsaMulticolorOptions ink;
  QsaInitMulticolorOptions(&ink);
  ink.useSeparation = 1;
  ink.separation = separation;
  int patches = 0;
  for (auto _ : state) {
    QsaMeasData* deviceOut = nullptr;
    QsaMeasData* cieOut = nullptr;
    if (QsaPreparePrinterData(device.get(), lab.get(), nullptr, nullptr, &ink, QsaPreparationProgress{},
                              QsaPreparedData{&deviceOut, &cieOut}, nullptr, nullptr) != kQsaOk)
      state.SkipWithError("the preparation failed");
    patches = QsaMeasDataGetCount(deviceOut);
    QsaMeasDataFree(deviceOut);
    QsaMeasDataFree(cieOut);
  }
  QsaSeparationParamFree(separation);
  state.counters["patches"] = patches;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_PrepareChart)->Unit(benchmark::kMillisecond);

// smooth: the smooth interpolation for the search.
void BM_OutputSamplesChart(benchmark::State& state) {
  QsaMeasDataPtr device = LoadChart(kQsaSigCMYK), lab = LoadChart(kQsaSigLab);
  if (!device || !lab) {
    state.SkipWithError("the chart of icc-profiles-free is missing");
    return;
  }
  McsOptions options;
  QsaInitMcsOptions(&options);
  options.SmIntForOpt = static_cast<int32_t>(state.range(0));
  int patches = 0;
  for (auto _ : state) {
    OutputSampleBuilder builder(OutputSampleBuilder::Inputs{device.get(), lab.get(), nullptr, nullptr, nullptr, 0.0,
                                                            1.0, &options, nullptr, nullptr, nullptr, false, nullptr,
                                                            0});
    QsaMeasData* deviceOut = nullptr;
    QsaMeasData* labOut = nullptr;
    if (builder.Build(&deviceOut, &labOut, nullptr) != kQsaOk) state.SkipWithError("the build failed");
    patches = QsaMeasDataGetCount(deviceOut);
    QsaMeasDataFree(deviceOut);
    QsaMeasDataFree(labOut);
  }
  state.counters["patches"] = patches;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OutputSamplesChart)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
