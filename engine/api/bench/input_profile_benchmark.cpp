// Timing of a whole scanner and camera profile calculation with 25-point
// tables (size 2) from the ColorChecker's 24 references "scanned" by a
// wide-gamut device of gamma 2.2 (as compare_input_profiles.py scans them,
// without its noise): the scanner by the mixed method, the camera by its
// default one.
#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

#include "colorlib/spaces/color_space_codes.h"
#include "engine/api/tsmcore.h"

namespace {

struct ScannedPatch {
  double lab[3];
  double rgb[3];
};

constexpr ScannedPatch kScannedColorChecker[] = {
    {{37.99, 13.56, 14.06}, {102.96, 85.01, 70.91}},   {{65.71, 18.13, 17.81}, {178.43, 150.69, 130.13}},
    {{49.93, -4.88, -21.93}, {104.87, 121.43, 151.78}}, {{43.14, -13.10, 21.91}, {97.49, 103.81, 70.56}},
    {{55.11, 8.84, -25.40}, {128.09, 130.70, 171.32}},  {{70.72, -33.40, -0.20}, {141.38, 180.83, 171.19}},
    {{62.66, 36.07, 57.10}, {190.14, 133.80, 64.44}},   {{40.02, 10.41, -45.96}, {79.89, 96.90, 163.90}},
    {{51.12, 48.24, 16.25}, {162.35, 101.68, 98.16}},   {{30.33, 22.98, -21.59}, {82.42, 68.26, 102.83}},
    {{72.53, -23.71, 57.26}, {170.14, 180.02, 83.10}},  {{71.94, 19.36, 67.86}, {204.66, 164.25, 67.19}},
    {{28.78, 14.18, -50.30}, {52.80, 72.04, 141.14}},   {{55.26, -38.34, 31.37}, {109.19, 138.89, 83.02}},
    {{42.10, 53.38, 28.19}, {143.58, 76.85, 62.27}},    {{81.73, 4.04, 79.82}, {222.07, 196.01, 68.70}},
    {{51.94, 49.99, -14.57}, {158.86, 105.82, 146.39}}, {{51.04, -28.63, -28.64}, {80.36, 130.59, 165.17}},
    {{96.54, -0.43, 1.19}, {244.73, 244.72, 242.50}},   {{81.26, -0.64, -0.34}, {199.82, 200.78, 201.11}},
    {{66.77, -0.73, -0.50}, {160.13, 161.20, 161.74}},  {{50.87, -0.15, -0.27}, {120.11, 120.38, 120.72}},
    {{35.66, -0.42, -1.23}, {83.95, 84.82, 86.31}},     {{20.46, -0.08, -0.97}, {52.31, 52.70, 53.79}},
};

void BM_InputProfile(benchmark::State& state) {
  std::vector<double> lab, rgb;
  for (const ScannedPatch& p : kScannedColorChecker) {
    lab.insert(lab.end(), p.lab, p.lab + 3);
    rgb.insert(rgb.end(), p.rgb, p.rgb + 3);
  }
  const int count = static_cast<int>(std::size(kScannedColorChecker));
  const bool camera = state.range(0) == kTsmCamera;
  for (auto _ : state) {
    TsmHandle* handle = TSMInit(static_cast<int16_t>(state.range(0)));
    TSMSetReferenceData(handle, kQsaSigLab, count, lab.data());
    TSMSetMeasurementData(handle, kQsaSigRGB, count, rgb.data());
    TSMSetProfileSize(handle, 2);
    // The scanner by the mixed method; the camera's chart has no neutral
    // border to correct the light by.
    if (camera) TSMSetOption(handle, ".DCCompensation", "No");
    else TSMSetOption(handle, ".Method", "2");
    if (TSMCalcProfile(handle, "Benchmark", nullptr, nullptr) != kQsaOk) state.SkipWithError("calculation failed");
    TSMExit(handle);
  }
}
BENCHMARK(BM_InputProfile)->Arg(kTsmScanner)->Arg(kTsmCamera)->Unit(benchmark::kMillisecond);

}  // namespace
