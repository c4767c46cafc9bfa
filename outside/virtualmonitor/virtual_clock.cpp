/*
 * Gives the time in whole milliseconds; the steady clock never runs backwards, while the wall
 * clock follows changes to the system's time.
 */
#include "outside/virtualmonitor/virtual_clock.h"

#include <chrono>

int64_t SteadyClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t WallClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const VirtualClock& TheWallClock() {
  static const WallClock wall;
  return wall;
}
