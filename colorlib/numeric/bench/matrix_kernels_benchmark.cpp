// The 3 x 3 kernels that every tristimulus conversion runs per colour.
#include <benchmark/benchmark.h>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

const double kMatrix[9] = {0.4361, 0.3851, 0.1431, 0.2225, 0.7169, 0.0606, 0.0139, 0.0971, 0.7141};

// The product into a separate vector, or written over its input.
void MatrixTimesVector3(benchmark::State& state, bool inPlace) {
  double v[3], separate[3];
  double* out = inPlace ? v : separate;
  for (auto _ : state) {
    v[0] = 0.2, v[1] = 0.5, v[2] = 0.7;
    QsaMatrixTimesVector(3, kMatrix, v, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK_CAPTURE(MatrixTimesVector3, separate, false);
BENCHMARK_CAPTURE(MatrixTimesVector3, in_place, true);

void MatrixMultiply3(benchmark::State& state) {
  double c[9];
  for (auto _ : state) {
    QsaMatrixMultiply(3, kMatrix, kMatrix, c);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(MatrixMultiply3);

// The closed form behind QsaMatrixInvert and the general pivoting solver.
void MatrixInvert3(benchmark::State& state, QsaStatus (*invert)(int32_t, const double*, double*)) {
  double out[9];
  for (auto _ : state) {
    benchmark::DoNotOptimize(invert(3, kMatrix, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK_CAPTURE(MatrixInvert3, closed_form, QsaMatrixInvert);
BENCHMARK_CAPTURE(MatrixInvert3, pivoting, QsaMatrixInvertPivot);

}  // namespace
