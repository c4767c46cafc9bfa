// Reading property-tree texts of many flat items and of deep nesting; the
// time per item stays flat as the texts grow.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/property_text.h"

namespace {

std::string FlatText(int items) {
  std::string text;
  for (int i = 0; i < items; ++i) text += "item" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  return text;
}

// Each opened brace is closed again after the single leaf, so the depth equals the number of
// levels.
std::string NestedText(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "level = {\n";
  text += "leaf = 1\n";
  for (int i = 0; i < levels; ++i) text += "}\n";
  return text;
}

void ReadText(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    // A new tree for each pass keeps items of the previous pass out of the reading; making and
    // disposing of it count towards the measured time.
    QsaPropertyTree* tree = QsaNewPropertyTree();
    benchmark::DoNotOptimize(QsaReadPropertyTreeFromMemory(tree, text.data(), text.size()));
    QsaDisposePropertyTree(tree, true);
  }
  // The benchmark's argument is the item count: lines of the flat text, levels of the nested one
  // without its leaf.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The text is built before the timed loop starts, so only the reading side is measured.
void ReadFlat(benchmark::State& state) { ReadText(state, FlatText(static_cast<int>(state.range(0)))); }
BENCHMARK(ReadFlat)->Arg(1000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadNested(benchmark::State& state) { ReadText(state, NestedText(static_cast<int>(state.range(0)))); }
BENCHMARK(ReadNested)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
