// What watching a colour while it is read costs, on the screen the
// environment gives (an X screen, its scale set by Xft.dpi,
// QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS; see docs/building.md): one
// look of the patch area at the screen under its patch from the window's
// own thread, and the watch of a bright patch's reading (the colorimeter's
// 0.5 s) from the watch's thread: by the X server's reports of the drawing
// on the screen where it gives them (by_server 1), else by looks (their
// number, the largest gap between two of them, judged against
// kLargestGap), and the processor time it takes, as a share of one
// processor.
#include <benchmark/benchmark.h>

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <chrono>

#include "validator/measure_area.h"
#include "validator/measure_window.h"

namespace {

constexpr std::chrono::milliseconds kBrightReading(500);

QApplication& Application() {
  static int argc = 1;
  static char name[] = "validator_watch_benchmark";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A patch area shown in yellow on the screen.
struct ShownArea {
  ShownArea() {
    area.resize(453, 386);
    area.show();
    while (!area.windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    area.setColor(QColor(255, 255, 0));
    QCoreApplication::processEvents();
  }
  QApplication& application = Application();
  MeasureArea area;
};

void WatchLook(benchmark::State& state) {
  ShownArea shown;
  bool seen = true;
  QElapsedTimer time;
  time.start();
  for (auto _ : state) seen = seen && shown.area.screenShowsColor();
  state.counters["look_ms"] = double(time.nsecsElapsed()) / 1e6 / double(state.iterations());
  state.counters["scale"] = shown.area.devicePixelRatio();
  if (!seen) state.SkipWithError("the screen did not show the patch's colour");
}
BENCHMARK(WatchLook)->Unit(benchmark::kMillisecond);

void WatchedReading(benchmark::State& state) {
  ShownArea shown;
  ScreenWatch watch;
  double looks = 0, largest = 0, processor = 0, wall = 0;
  WatchedBy by = WatchedBy::Caller;
  for (auto _ : state) {
    const double before = ProcessorSeconds();
    const auto start = LookGaps::Clock::now();
    by = watch.Start(shown.area.winId(), shown.area.patchDevicePixels(), shown.area.color(), kWatchInterval, start);
    if (by != WatchedBy::Looks && by != WatchedBy::Server) {
      state.SkipWithError("no watch from a thread of its own on this platform");
      return;
    }
    QThread::msleep(kBrightReading.count());
    watch.End();
    while (!watch.Told()) QThread::msleep(1);
    const bool lost = watch.Found() != WatchFinding::Shown;
    const LookGaps gaps = watch.Stop();
    processor += ProcessorSeconds() - before;
    wall += std::chrono::duration<double>(LookGaps::Clock::now() - start).count();
    looks += gaps.Looks();
    largest = std::max(largest, std::chrono::duration<double, std::milli>(gaps.Largest()).count());
    if (lost) state.SkipWithError("the screen did not show the patch's colour");
  }
  state.counters["by_server"] = by == WatchedBy::Server ? 1 : 0;
  state.counters["looks_per_reading"] = looks / double(state.iterations());
  state.counters["largest_gap_ms"] = largest;
  state.counters["allowed_gap_ms"] = double(kLargestGap.count());
  state.counters["processor_percent"] = 100.0 * processor / wall;
  state.counters["scale"] = shown.area.devicePixelRatio();
}
BENCHMARK(WatchedReading)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
