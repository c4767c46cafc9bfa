// Timings of the engine's numerics: the least-squares solve of a device
// model, the singular value decomposition, and spline table lookups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/numerics/least_squares.h"
#include "engine/numerics/singular_value_decomposition.h"
#include "engine/numerics/spline_lookup_table.h"

namespace {

// The fixed seed repeats the same inputs on each run, so timings stay comparable.
std::vector<double> RandomValues(size_t count, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = value(engine);
  return v;
}

void BM_WeightedLeastSquares(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  const int basis = kQsaBasisTable3Count;
  const std::vector<double> points = RandomValues(static_cast<size_t>(samples) * 3, 1);
  std::vector<double> design(static_cast<size_t>(basis) * samples), y(samples), coef(basis);
  for (int g = 0; g < samples; ++g) {
    // Column after column: term j of sample g sits at j * samples + g. The design is filled before
    // the timed loop, so only the solve is measured.
    for (int j = 0; j < basis; ++j) design[static_cast<size_t>(j) * samples + g] = QsaBasisTable3[j](&points[g * 3]);
    // The three factors add up to 1, which keeps the target within 0..100; the power gives the fit
    // a smooth curve that its terms can only approximate.
    y[g] = 100.0 * std::pow(points[g * 3] * 0.4 + points[g * 3 + 1] * 0.5 + points[g * 3 + 2] * 0.1, 0.45);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        QsaWeightedLeastSquares(basis, samples, design.data(), y.data(), nullptr, coef.data(), false, true));
  }
}
BENCHMARK(BM_WeightedLeastSquares)->Arg(100)->Arg(1000);

void BM_SingularValueDecomposition(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Twice as many rows as columns, so the largest case is 400 by 200.
  const int m = 2 * n;
  const std::vector<double> a = RandomValues(static_cast<size_t>(m) * n, 2);
  std::vector<double> u(a.size()), w(n), v(static_cast<size_t>(n) * n);
  for (auto _ : state) {
    // The decomposition works in place, so each pass needs a fresh copy; the copying is part of
    // the measured time.
    u = a;
    benchmark::DoNotOptimize(QsaSvdDecompose(m, n, u.data(), w.data(), v.data()));
  }
}
BENCHMARK(BM_SingularValueDecomposition)->Arg(10)->Arg(50)->Arg(200);

void BM_SplineLookup1D(benchmark::State& state) {
  const std::vector<double> samples = RandomValues(256, 3);
  splineLookupTable1D table;
  table.SetFromSamples(samples.data(), 256);
  const std::vector<double> inputs = RandomValues(4096, 4);
  for (auto _ : state) {
    double sum = 0.0;
    for (double x : inputs) sum += table.EvaluateClamped(x);
    // Consuming the sum stops the compiler from removing the lookups.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_SplineLookup1D);

void BM_SplineLookup2D(benchmark::State& state) {
  const int size = 203;
  const std::vector<double> coefficients = RandomValues(static_cast<size_t>(size) * size, 5);
  splineLookupTable2D table;
  table.SetFromArray(coefficients.data(), size, size);
  table.SetInputRanges(1.0, 1.0);
  // Two values per lookup, which makes 4096 lookups per pass, the number reported as items below.
  const std::vector<double> inputs = RandomValues(2 * 4096, 6);
  for (auto _ : state) {
    double sum = 0.0;
    for (size_t i = 0; i < inputs.size(); i += 2) sum += table.EvaluateClamped(inputs[i], inputs[i + 1]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_SplineLookup2D);

}  // namespace
