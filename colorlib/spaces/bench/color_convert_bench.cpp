// Throughput of the colour converter on the paths the profile builders use
// most: Lab to XYZ and back, monitor RGB to Lab, and CIECAM02.
#include <benchmark/benchmark.h>

#include "colorlib/spaces/color_convert.h"

namespace {

void ConvertRoundTrip(benchmark::State& state, icColorSpaceSignature src, icColorSpaceSignature via) {
  double values[kQsaColorValues] = {52.5, 18.25, -30.75};
  QsaColorRec there, back;
  for (auto _ : state) {
    QsaColorConvert(src, values, via, &there);
    QsaColorConvert(via, there.value, src, &back);
    benchmark::DoNotOptimize(back.value[0]);
    values[1] = back.value[1];
  }
}

void LabToXYZToLab(benchmark::State& state) { ConvertRoundTrip(state, kQsaSigLab, kQsaSigXYZ); }
void LabToJMhToLab(benchmark::State& state) { ConvertRoundTrip(state, kQsaSigLab, kQsaSigJMh); }

void RGBToLab(benchmark::State& state) {
  const double rgb[kQsaColorValues] = {200, 120, 40};
  QsaColorRec lab;
  for (auto _ : state) {
    QsaColorConvert(kQsaSigRGB, rgb, kQsaSigLab, &lab);
    benchmark::DoNotOptimize(lab.value[0]);
  }
}

}  // namespace

BENCHMARK(LabToXYZToLab);
BENCHMARK(LabToJMhToLab);
BENCHMARK(RGBToLab);
