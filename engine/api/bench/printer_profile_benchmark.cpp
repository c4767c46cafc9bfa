// Timing of a whole printer profile calculation from the free printing
// chart (1617 CMYK patches and their Lab) through the library's calls:
// sizes 0, 1 and 2, one calculation each.  Beside colprof, with the
// profiles' accuracy: engine/bench/printer_side_by_side.py.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/api/gamut_registry.h"
#include "engine/api/tsmcore.h"
#include "engine/printer/bench/bench_chart.h"

namespace {

// The first channels of every patch of one side of the chart, row by row.
std::vector<double> ChartValues(icColorSpaceSignature space, int channels) {
  QsaMeasDataPtr set = printer_bench::LoadChart(space);
  std::vector<double> values;
  for (int i = 0; set && i < QsaMeasDataGetCount(set.get()); ++i) {
    double patch[10] = {};
    QsaMeasDataGetPatch(set.get(), i, patch);
    values.insert(values.end(), patch, patch + channels);
  }
  return values;
}

void BM_PrinterProfile(benchmark::State& state) {
  // The shared library registers its gamut mappings when it is loaded.
  static const bool registered = (TsmRegisterGamutMappings(), true);
  (void)registered;
  const std::vector<double> cmyk = ChartValues(kQsaSigCMYK, 4), lab = ChartValues(kQsaSigLab, 3);
  if (cmyk.empty() || lab.empty()) return state.SkipWithError("the chart of icc-profiles-free is missing");
  const int count = static_cast<int>(cmyk.size() / 4);
  for (auto _ : state) {
    TsmHandle* handle = TSMInit(kTsmPrinter);
    TSMSetReferenceData(handle, kQsaSigCMYK, count, cmyk.data());
    TSMSetMeasurementData(handle, kQsaSigLab, count, lab.data());
    TSMSetProfileSize(handle, static_cast<int16_t>(state.range(0)));
    const QsaStatus status = TSMCalcProfile(handle, "Benchmark", nullptr, nullptr);
    if (status != kQsaOk) state.SkipWithError(("calculation failed: status " + std::to_string(status)).c_str());
    TSMExit(handle);
  }
}
BENCHMARK(BM_PrinterProfile)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
