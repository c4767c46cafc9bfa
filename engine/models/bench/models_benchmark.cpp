// Timings of the device-model fits on the 1617-patch CMYK characterisation
// chart of the free ICC profiles: the polynomial model (on its first three
// channels) and the layered local-regression model.
#include <benchmark/benchmark.h>

#include "colorlib/measure/meas_loaders.h"
#include "engine/models/local_regression_model.h"
#include "engine/models/polynomial_model.h"

namespace {

const char kChart[] = "/usr/share/color/icc/FOGRA39L.ti3";

// The chart file is read twice, with signature 0 for the colour values and as CMYK for the device
// values; the destructor frees both sets, also when a benchmark is skipped.
struct Chart {
  QsaMeasData* device = nullptr;
  QsaMeasData* cie = nullptr;
  Chart() {
    QsaMeasDataLoadText(kChart, 0, false, false, &cie);
    QsaMeasDataLoadText(kChart, kQsaSigCMYK, false, false, &device);
  }
  ~Chart() {
    QsaMeasDataFree(device);
    QsaMeasDataFree(cie);
  }
  // The constructor drops what the loads return, so a pointer that is still null is the only sign
  // of failure.
  bool Loaded() const { return device && cie; }
};

void BM_PolynomialModelFit(benchmark::State& state) {
  Chart chart;
  if (!chart.Loaded()) return state.SkipWithError("the package icc-profiles-free is missing");
  // The chart is loaded before the loop, so reading it is not timed, while making and freeing the
  // model is.
  for (auto _ : state) {
    QsaPolynomialModel* model = QsaNewPolynomialModel(0, static_cast<int16_t>(state.range(0) - 1));
    benchmark::DoNotOptimize(QsaFitPolynomialModel(chart.device, chart.cie, model, state.range(1) != 0, nullptr));
    QsaFreePolynomialModel(model);
  }
  state.counters["patches"] = QsaMeasDataGetCount(chart.device);
}
// QsaNewPolynomialModel receives the first argument less one, so 4 and 19 pass 3 and 18; the
// second switches a flag of the fit.
BENCHMARK(BM_PolynomialModelFit)->Args({4, 0})->Args({19, 0})->Args({19, 1})->Unit(benchmark::kMillisecond);

void BM_LocalRegressionModelBuild(benchmark::State& state) {
  Chart chart;
  if (!chart.Loaded()) return state.SkipWithError("the package icc-profiles-free is missing");
  int layers = 0;
  for (auto _ : state) {
    QsaLocalRegressionModel* model = QsaNewLocalRegressionModel();
    QsaLocalRegressionBuild build;
    build.maxLayers = static_cast<int>(state.range(0));
    benchmark::DoNotOptimize(QsaBuildLocalRegressionModel(chart.device, chart.cie, model, build));
    // Must be read before the model is freed; the counter reports the last round.
    layers = model->layers->count;
    QsaFreeLocalRegressionModel(model);
  }
  state.counters["layers"] = layers;
}
BENCHMARK(BM_LocalRegressionModelBuild)->Arg(1)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace
