// Reading and writing the CGATS/IT8 text of a 1617-patch chart.
#include <benchmark/benchmark.h>

#include <cstring>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_reader.h"
#include "colorlib/measure/meas_text_writer.h"
#include "framework/core/memory.h"

namespace {

constexpr int kPatches = 1617;

QsaMeasData* MakeChart() {
  QsaMeasData* ds = QsaMeasDataNew(kQsaSigLab, kPatches, 0);
  for (int i = 0; i < kPatches; ++i) {
    // Lightness climbs from 0 to just under 100, so no two patches are alike; the seven unnamed
    // slots are zero.
    double lab[10] = {100.0 * i / kPatches, (i % 41) - 20.0, (i % 37) - 18.0};
    QsaMeasDataSetPatch(ds, i, lab);
  }
  QsaMeasDataSetKeyword(ds, "INSTRUMENTATION", "Benchmark");
  return ds;
}

void BM_WriteText(benchmark::State& state) {
  QsaMeasData* ds = MakeChart();
  // The chart is built before the loop and stays out of the timing; freeing each text is part of
  // it.
  for (auto _ : state) {
    char* text = QsaMeasDataToText(ds, nullptr);
    benchmark::DoNotOptimize(text);
    QsaFreeMemory(text);
  }
  QsaMeasDataFree(ds);
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMicrosecond);

void BM_ReadText(benchmark::State& state) {
  // The text is made once, so the loop times parsing and freeing the result.
  QsaMeasData* ds = MakeChart();
  char* text = QsaMeasDataToText(ds, nullptr);
  size_t length = std::strlen(text);
  for (auto _ : state) {
    // Reset on each pass, because every successful read hands over a new set that is freed below.
    QsaMeasData* read = nullptr;
    if (QsaMeasDataFromText(text, length, 0, true, false, &read) != kQsaOk || read->count != kPatches)
      state.SkipWithError("the chart does not read back");
    QsaMeasDataFree(read);
  }
  QsaFreeMemory(text);
  QsaMeasDataFree(ds);
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMicrosecond);

}  // namespace
