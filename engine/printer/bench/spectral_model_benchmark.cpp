// The spectral printer model on the free printing chart.  The chart holds
// colorimetry only, so every patch gets the smooth reflectance estimate of
// its XYZ (which gives its Lab back); the model is fitted to those spectra
// and its predicted Lab of every patch is compared with the measured one.
// Counters: mean and largest CIEDE2000 over the chart; times of the fit and
// of one prediction.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "colorlib/spaces/spectral.h"
#include "engine/printer/bench/bench_chart.h"
#include "engine/printer/spectral_printer_model.h"
#include "metrics/ochra/ochra_calculator.h"

namespace {

using printer_bench::LoadChart;

// Row r means the same patch in all three matrices: four CMYK values, kQsaSpectrumBands
// reflectances and three Lab values.
struct ChartSamples {
  qsaMatrixG<double> device, spectra, lab;
};

bool LoadSamples(ChartSamples& out) {
  QsaMeasDataPtr device = LoadChart(kQsaSigCMYK), lab = LoadChart(kQsaSigLab);
  if (!device || !lab) return false;
  const int n = QsaMeasDataGetCount(device.get());
  out.device = qsaMatrixG<double>(n, 4);
  out.spectra = qsaMatrixG<double>(n, kQsaSpectrumBands);
  out.lab = qsaMatrixG<double>(n, 3);
  for (int r = 0; r < n; ++r) {
    double d[10], c[10];
    QsaMeasDataGetPatch(device.get(), r, d);
    QsaMeasDataGetPatch(lab.get(), r, c);
    for (int k = 0; k < 4; ++k) out.device(r, k) = d[k];
    for (int k = 0; k < 3; ++k) out.lab(r, k) = c[k];
    // The estimate is written straight into row r, so this relies on the matrix keeping its rows
    // one after another without gaps. The cast makes the offset a 64-bit product.
    QsaColorToSpectrum(kQsaSigLab, c, out.spectra.Data() + static_cast<int64_t>(r) * kQsaSpectrumBands);
  }
  return true;
}

// Installing comes first; its failure is returned at once and Prepare is then not run.
QsaStatus FitModel(SpectralPrinterModel& model, const ChartSamples& chart) {
  QsaStatus status = model.InstallSamples(chart.device, chart.spectra, qsaMatrixG<double>(), qsaMatrixG<double>(),
                                          nullptr, nullptr);
  return status == kQsaOk ? model.Prepare() : status;
}

void BM_SpectralModelFitOnChart(benchmark::State& state) {
  ChartSamples chart;
  if (!LoadSamples(chart)) return state.SkipWithError("the chart of icc-profiles-free is missing");
  QsaStatus status = kQsaOk;
  // Each pass builds a new model, so no pass can profit from an earlier fit. Loading the chart
  // stays outside the timed loop.
  for (auto _ : state) {
    SpectralPrinterModel model;
    status = FitModel(model, chart);
  }
  if (status != kQsaOk) return state.SkipWithError("the fit failed");
  // The models of the loop are gone by now, so the fit is repeated untimed for the accuracy
  // counters.
  SpectralPrinterModel model;
  FitModel(model, chart);
  qsaMatrixG<double> predicted;
  model.PredictLabRows(chart.device, predicted);
  const Norvane::Ochra::Internals::OchraCalculator calculator;
  const Norvane::Ochra::KvMeasureConditions conditions;
  double sum = 0.0, largest = 0.0;
  for (int r = 0; r < chart.lab.Rows(); ++r) {
    const Norvane::Ochra::KvColorVector measured(chart.lab(r, 0), chart.lab(r, 1), chart.lab(r, 2), conditions);
    // Inside this loop the name model is the predicted colour and hides the fitted printer model.
    const Norvane::Ochra::KvColorVector model(predicted(r, 0), predicted(r, 1), predicted(r, 2), conditions);
    const double de = calculator.GetDeltaE_2000(measured, model, 1.0, 1.0, 1.0);
    sum += de;
    largest = std::max(largest, de);
  }
  state.counters["mean dE00"] = sum / chart.lab.Rows();
  state.counters["max dE00"] = largest;
  state.counters["patches"] = chart.lab.Rows();
}
// The fixed count keeps the library from repeating the fit until its usual minimum time is
// reached.
BENCHMARK(BM_SpectralModelFitOnChart)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpectralModelPrediction(benchmark::State& state) {
  ChartSamples chart;
  if (!LoadSamples(chart)) return state.SkipWithError("the chart of icc-profiles-free is missing");
  SpectralPrinterModel model;
  if (FitModel(model, chart) != kQsaOk) return state.SkipWithError("the fit failed");
  qsaMatrixG<double> spectra;
  // One pass predicts the whole chart; DoNotOptimize keeps the compiler from dropping the result
  // as unused.
  for (auto _ : state) benchmark::DoNotOptimize(model.PredictRows(chart.device, spectra));
  // The count is multiplied by the passes, divided by the time and inverted, which gives seconds
  // per colour: 1000 patches at 2 ms a pass show as 2 microseconds.
  state.counters["per colour"] = benchmark::Counter(chart.device.Rows(), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpectralModelPrediction)->Unit(benchmark::kMillisecond);

}  // namespace
