// The 3 x 3 kernels that every tristimulus conversion runs per colour.
#include <benchmark/benchmark.h>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

const double kMatrix[9] = {0.4361, 0.3851, 0.1431, 0.2225, 0.7169, 0.0606, 0.0139, 0.0971, 0.7141};

void MatrixTimesVector3(benchmark::State& state) {
  double v[3] = {0.2, 0.5, 0.7}, out[3];
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    QsaMatrixTimesVector(3, kMatrix, v, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(MatrixTimesVector3);

// The product written over its input.
void MatrixTimesVector3InPlace(benchmark::State& state) {
  double v[3];
  for (auto _ : state) {
    v[0] = 0.2, v[1] = 0.5, v[2] = 0.7;
    QsaMatrixTimesVector(3, kMatrix, v, v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(MatrixTimesVector3InPlace);

void MatrixMultiply3(benchmark::State& state) {
  double c[9];
  for (auto _ : state) {
    QsaMatrixMultiply(3, kMatrix, kMatrix, c);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(MatrixMultiply3);

void MatrixInvert3(benchmark::State& state) {
  double out[9];
  for (auto _ : state) {
    benchmark::DoNotOptimize(QsaMatrixInvert(3, kMatrix, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(MatrixInvert3);

void MatrixInvertPivot3(benchmark::State& state) {
  double out[9];
  for (auto _ : state) {
    benchmark::DoNotOptimize(QsaMatrixInvertPivot(3, kMatrix, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(MatrixInvertPivot3);

}  // namespace
