// The CIECAM02 mapping on a real printing chart: its preparation, and the
// mapping of 10^5 colours spread over the sRGB-like Lab range.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "colorlib/measure/meas_loaders.h"
#include "engine/gamut/ciecam_mapping.h"

namespace {

// Times preparation and mapping separately: one benchmark repeats the setup through Prepare, the
// other prepares once before timing and then repeats MapColorFull. Both load the same text file
// twice, as colorimetric and as CMYK device data, and set both before Prepare.
const char kChart[] = "/usr/share/color/icc/FOGRA39L.ti3";

// Owns both sets through raw pointers, so a copy would free them twice.
struct Chart {
  QsaMeasData* cie = nullptr;
  QsaMeasData* device = nullptr;
  Chart() {
    QsaMeasDataLoadText(kChart, 0, false, false, &cie);
    QsaMeasDataLoadText(kChart, kQsaSigCMYK, false, false, &device);
  }
  ~Chart() {
    QsaMeasDataFree(cie);
    QsaMeasDataFree(device);
  }
};

void BM_CiecamPrepare(benchmark::State& state) {
  Chart chart;
  for (auto _ : state) {
    // A new mapping per iteration keeps earlier results from being reused; its construction and
    // setters are timed too, the chart loading is not.
    TCIECAMGamutMapping mapping;
    mapping.SetColorimetricData(chart.cie);
    mapping.SetDeviceData(chart.device);
    benchmark::DoNotOptimize(mapping.Prepare());
  }
}
BENCHMARK(BM_CiecamPrepare)->Unit(benchmark::kMillisecond);

std::vector<QsaColorRec> RandomLabColours() {
  // The fixed seed gives both arguments the same colours.
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> L(0, 100), ab(-100, 100);
  std::vector<QsaColorRec> colours(100000);
  for (QsaColorRec& c : colours) {
    c = QsaColorRec{};
    c.space = kQsaSigLab;
    c.value[0] = L(engine);
    c.value[1] = ab(engine);
    c.value[2] = ab(engine);
  }
  return colours;
}

// Colours only (state.range(0) 0), or also their device values through the
// chart (1).
void BM_CiecamMap100k(benchmark::State& state) {
  Chart chart;
  TCIECAMGamutMapping mapping;
  mapping.SetColorimetricData(chart.cie);
  mapping.SetDeviceData(chart.device);
  mapping.Prepare();
  const std::vector<QsaColorRec> colours = RandomLabColours();
  QsaMeasData* deviceSet = state.range(0) ? chart.device : nullptr;
  for (auto _ : state) {
    QsaColorRec out;
    double device[kQsaColorValues], distance;
    for (const QsaColorRec& c : colours)
      benchmark::DoNotOptimize(mapping.MapColorFull(c, &out, &distance, deviceSet, device, nullptr));
  }
}
// One iteration is a whole pass of 100000 colours, so 1 ms reported means 10 ns per colour.
BENCHMARK(BM_CiecamMap100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
