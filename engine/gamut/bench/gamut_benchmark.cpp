// Growth of the Delaunay tetrahedralisation's insertion time with the
// number of points (expected close to n log n).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/gamut/delaunay_tree.h"

namespace {

void BM_DelaunayInsert(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::mt19937 engine(1);
  std::uniform_real_distribution<double> value(0.0, 100.0);
  std::vector<TsmDelaunayVertex> points(count);
  for (int i = 0; i < count; ++i) points[i] = {value(engine), value(engine), value(engine), i};
  for (auto _ : state) {
    TsmDelaunayTree tree;
    for (const TsmDelaunayVertex& p : points) benchmark::DoNotOptimize(tree.Insert(p));
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_DelaunayInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace
