// Natively there is no desktop to read; the monitor is a virtual monitor
// of the library's own.
#include "outside/orvixio/display_sensor.h"
#include "outside/virtualmonitor/virtual_monitor.h"

namespace {

// Reading fails for any rectangle, yet Size still gives fixed, non-zero dimensions to callers that
// work out a position on the screen.
class NoScreen : public ScreenSource {
 public:
  bool ReadMean(const int*, double*) override { return false; }
  void Size(int* width, int* height) override {
    *width = 1280;
    *height = 1024;
  }
};

class OwnVirtualMonitor : public MonitorSource {
 public:
  void Light(const double rgb[3], double yxy[3]) override {
    uint16_t ramp[768];
    // The ramp is three tables of 256 entries, one per channel; when it cannot be read, the
    // monitor keeps the one it had.
    if (OrvixIOReadCardRamp(ramp)) monitor_.SetCardRamp(ramp, ramp + 256, ramp + 512);
    const VirtualYxy light = monitor_.Measure(rgb[0], rgb[1], rgb[2]);
    yxy[0] = light.Y;
    yxy[1] = light.x;
    yxy[2] = light.y;
  }

 private:
  SteadyClock clock_;
  // Must stay declared after clock_, whose address it takes: members are constructed in this order
  // and destroyed in reverse.
  VirtualMonitor monitor_{&clock_};
};

}  // namespace

ScreenSource& OrvixIOSystemScreen() {
  static NoScreen screen;
  return screen;
}

MonitorSource& OrvixIOSystemMonitor() {
  static OwnVirtualMonitor monitor;
  return monitor;
}
