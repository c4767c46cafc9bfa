// What watching a colour while it is read costs: one look of the patch
// area at the screen under its patch, on the screen the environment gives
// (an X screen, its scale set by Xft.dpi, QT_SCALE_FACTOR or
// QT_SCREEN_SCALE_FACTORS; see docs/building.md), beside the patch's own
// time: the looks' share of the time while a colour is watched (one every
// kWatchInterval), the largest gap between two looks that follows (from the
// start of one to the end of the next, judged against kLargestGap), and
// their milliseconds over a bright patch (on the screen 1.04 s: the display's
// 0.5 s to settle, the colorimeter's 0.5 s reading, 40 ms after it) and
// over the darkest (the reading eight times longer).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "validator/measure_area.h"
#include "validator/measure_window.h"

namespace {

constexpr double kBrightPatchMs = 500 + 500 + 40, kDarkPatchMs = 500 + 4000 + 40;

QApplication& Application() {
  static int argc = 1;
  static char name[] = "validator_watch_benchmark";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

void WatchLook(benchmark::State& state) {
  Application();
  MeasureArea area;
  area.resize(453, 386);
  area.show();
  while (!area.windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  area.setColor(QColor(255, 255, 0));
  QCoreApplication::processEvents();
  bool shown = true;
  QElapsedTimer time;
  time.start();
  for (auto _ : state) shown = shown && area.screenShowsColor();
  const double lookMs = double(time.nsecsElapsed()) / 1e6 / double(state.iterations());
  const double intervalMs = double(std::max<long long>(kWatchInterval.count(), std::llround(std::ceil(lookMs))));
  const double share = lookMs / intervalMs;
  state.counters["look_ms"] = lookMs;
  state.counters["interval_ms"] = intervalMs;
  state.counters["gap_ms"] = intervalMs + lookMs;
  state.counters["largest_gap_ms"] = double(kLargestGap.count());
  state.counters["share"] = share;
  state.counters["bright_patch_ms"] = share * kBrightPatchMs;
  state.counters["dark_patch_ms"] = share * kDarkPatchMs;
  state.counters["scale"] = area.devicePixelRatio();
  if (!shown) state.SkipWithError("the screen did not show the patch's colour");
}
BENCHMARK(WatchLook)->Unit(benchmark::kMillisecond);

}  // namespace
