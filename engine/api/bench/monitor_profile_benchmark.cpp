// Timing of a whole monitor profile calculation from the synthetic
// display's 125 patches: matrix/TRC (size 0) and with 25-point tables (size 2).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/api/tests/synthetic_display.h"
#include "colorlib/spaces/color_space_codes.h"
#include "engine/api/tsmcore.h"

namespace {

// The patches are flattened once before the timed loop, while each iteration sets up, fills and
// frees its own handle, so that work is part of the time.
void BM_MonitorProfile(benchmark::State& state) {
  const auto patches = SyntheticDisplayPatches();
  std::vector<double> rgb, xyz;
  for (const SyntheticPatch& p : patches) {
    rgb.insert(rgb.end(), p.rgb, p.rgb + 3);
    xyz.insert(xyz.end(), p.xyz, p.xyz + 3);
  }
  // Counts patches, not values: 125 patches leave 375 doubles in each vector.
  const int count = static_cast<int>(patches.size());
  for (auto _ : state) {
    TsmHandle* handle = TSMInit(kTsmMonitor);
    TSMSetReferenceData(handle, kQsaSigRGB, count, rgb.data());
    TSMSetMeasurementData(handle, kQsaSigXYZ, count, xyz.data());
    TSMSetProfileSize(handle, static_cast<int16_t>(state.range(0)));
    // SkipWithError does not leave the loop body, so TSMExit still runs for a failed calculation.
    if (TSMCalcProfile(handle, "Benchmark", nullptr, nullptr) != kQsaOk) state.SkipWithError("calculation failed");
    TSMExit(handle);
  }
}
BENCHMARK(BM_MonitorProfile)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
