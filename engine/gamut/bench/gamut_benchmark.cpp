// Growth of the Delaunay tetrahedralisation's insertion time with the
// number of points (expected close to n log n), and the facet hull's build
// time in its Delaunay and hull modes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "engine/gamut/delaunay_tree.h"
#include "engine/gamut/facet_hull.h"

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

// Random points in a Lab-sized box; range(0) is the mode, range(1) the count.
void BM_FacetHullBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(1));
  std::mt19937 engine(1);
  std::uniform_real_distribution<double> value(0.0, 100.0);
  QsaMeasDataPtr set(QsaMeasDataNew(kQsaSigLab, count, 0));
  for (int i = 0; i < count; ++i) {
    const double v[kQsaColorValues] = {value(engine), value(engine) - 50, value(engine) - 50};
    QsaMeasDataSetPatch(set.get(), i, v);
  }
  for (auto _ : state) {
    QsaFacetHull* hull = nullptr;
    benchmark::DoNotOptimize(QsaFacetHullBuild(set.get(), &hull, 0.1, static_cast<int16_t>(state.range(0))));
    QsaFacetHullFree(hull);
  }
}
BENCHMARK(BM_FacetHullBuild)->Args({0, 500})->Args({2, 2000})->Unit(benchmark::kMillisecond);

}  // namespace
