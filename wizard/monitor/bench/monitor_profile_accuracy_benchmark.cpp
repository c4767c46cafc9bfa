// How well a monitor profile computed from the virtual monitor's measured
// chart predicts its colours: average and largest CIEDE2000 over 50 random
// RGB values, read through lcms2, for the wizard's profile and, from the
// same measurements, for ArgyllCMS colprof's shaper/matrix and cLUT
// profiles.  The monitors: panels whose (bluish) black is 0.12, 0.30 and
// 0.60 cd/m2 at a white of 120 cd/m2 (the argument, in hundredths), and
// (argument 0) the monitor as its pre-calibration leaves it (full
// backlight, contrast and gains down, a black of 0.30 cd/m2 at a white
// near 117) behind the ramp the calibration optimiser loads for D65 and
// gamma 2.2.  One iteration each; the figures are the counters.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/api/tsmcore.h"
#include "wizard/monitor/tests/virtual_monitor_accuracy.h"
#include "wizard/monitor/vx_monitor_profile.h"

namespace {

namespace fs = std::filesystem;

// The chart's measurements as a display .ti3, normalised to white Y = 100.
void WriteTi3(const monitor_test::VirtualMonitorChart& chart, const fs::path& path) {
  const double white[3] = {255, 255, 255};
  double w[3];
  chart.ui.Measure(white, w);
  FILE* file = std::fopen(path.c_str(), "w");
  std::fprintf(file, "CTI3\n\nDESCRIPTOR \"Virtual monitor\"\nORIGINATOR \"Kesa bench\"\nDEVICE_CLASS \"DISPLAY\"\n"
                     "COLOR_REP \"RGB_XYZ\"\nLUMINANCE_XYZ_CDM2 \"%.4f %.4f %.4f\"\nNORMALIZED_TO_Y_100 \"YES\"\n\n"
                     "NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n"
                     "END_DATA_FORMAT\n\n",
               w[0], w[1], w[2]);
  const std::vector<double> levels = monitor_test::ChartLevels();
  std::fprintf(file, "NUMBER_OF_SETS %zu\nBEGIN_DATA\n", levels.size() * levels.size() * levels.size());
  int id = 0;
  for (double r : levels)
    for (double g : levels)
      for (double b : levels) {
        const double rgb[3] = {r, g, b};
        double xyz[3];
        chart.ui.Measure(rgb, xyz);
        std::fprintf(file, "%d %.4f %.4f %.4f %.5f %.5f %.5f\n", ++id, r / 2.55, g / 2.55, b / 2.55,
                     xyz[0] * 100 / w[1], xyz[1] * 100 / w[1], xyz[2] * 100 / w[1]);
      }
  std::fprintf(file, "END_DATA\n");
  std::fclose(file);
}

monitor_test::ProfileAccuracy Evaluate(const monitor_test::VirtualMonitorChart& chart, const fs::path& path) {
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  if (!profile) return {};
  const monitor_test::ProfileAccuracy accuracy = monitor_test::PredictionAccuracy(chart, profile);
  cmsCloseProfile(profile);
  return accuracy;
}

void Report(benchmark::State& state, const monitor_test::ProfileAccuracy& a) {
  state.counters["mean_dE00"] = a.mean;
  state.counters["max_dE00"] = a.max;
}

fs::path WorkFolder() {
  const fs::path folder = fs::temp_directory_path() / "kesa_monitor_accuracy";
  fs::create_directories(folder);
  return folder;
}

// The monitor of the benchmark's argument.
std::unique_ptr<monitor_test::VirtualMonitorChart> Monitor(const benchmark::State& state, int argument) {
  const int64_t black = state.range(argument);
  if (black > 0) return std::make_unique<monitor_test::VirtualMonitorChart>(black / 100.0);
  auto chart = std::make_unique<monitor_test::VirtualMonitorChart>(VirtualPanel());
  monitor_test::PreCalibrate(chart.get());
  return chart;
}

void BM_WizardMonitorProfile(benchmark::State& state) {
  const auto monitor = Monitor(state, 0);
  const monitor_test::VirtualMonitorChart& chart = *monitor;
  const fs::path path = WorkFolder() / "wizard.icc";
  for (auto _ : state) {
    TVxMonitorWizardData data;
    data.canSetVideoLut = 1;
    chart.Measure(&data);
    TVxMonitorProfileHooks hooks;
    hooks.optionsPath = "/nonexistent/ProfilingOptions.txt";
    if (VxComputeMonitorProfile(&data, hooks) != kQsaOk || TSMExportProfile(data.engineHandle, path.c_str()) != kQsaOk)
      state.SkipWithError("calculation failed");
  }
  Report(state, Evaluate(chart, path));
}
BENCHMARK(BM_WizardMonitorProfile)->Arg(0)->Arg(12)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

// colprof of the same measurements; algorithm 0 shaper/matrix, 1 cLUT.
void BM_ColprofMonitorProfile(benchmark::State& state) {
  const auto monitor = Monitor(state, 1);
  const monitor_test::VirtualMonitorChart& chart = *monitor;
  const char* algorithm = state.range(0) == 0 ? "s" : "X";
  const fs::path base = WorkFolder() / ("colprof_" + std::string(algorithm) + std::to_string(state.range(1)));
  WriteTi3(chart, base.string() + ".ti3");
  const std::string command = "colprof -qm -a" + std::string(algorithm) + " \"" + base.string() + "\" > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("colprof failed (Debian package argyll)");
  Report(state, Evaluate(chart, base.string() + ".icc"));
}
BENCHMARK(BM_ColprofMonitorProfile)
    ->ArgsProduct({{0, 1}, {0, 12, 30, 60}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
