#pragma once
// A measuring device that answers from a function of the patch the test
// host shows, and remembers the counts it was asked for.
#include <functional>
#include <vector>

#include "monitorcontrol/precal/measuring_device.h"

class FakeCalibrator : public CCalibrator {
 public:
  bool Open(CaldataBlock*) override { return true; }
  bool Close() override { return true; }
  bool FindDevice() override { return true; }
  bool AttachOpened(CaldataBlock*) override { return true; }
  bool MeasureYxy(YxyMeasurement* out, int count) override {
    counts.push_back(count);
    if (failing || (failAfter >= 0 && static_cast<int>(counts.size()) > failAfter)) return false;
    const YxyMeasurement light = screen ? screen() : reading;
    if (saturatedAbove > 0 && light.Y > saturatedAbove) return false;
    *out = light;
    return true;
  }
  bool SupportsCalibration(int) override { return true; }
  bool CalibrateDarkCurrent(int) override { return true; }
  bool GetIntegrationTime(double*) override { return false; }
  long GetSerialNumber() override { return 4711; }
  bool Calibrate(int) override { return true; }
  bool GetRGBFromYxy(const YxyMeasurement&, double*) override { return false; }
  bool Refresh(int) override { return true; }
  int GetCalibratorType() override { return 20; }

  YxyMeasurement reading{100, 0.3127, 0.329, 1 - 0.3127 - 0.329};
  // When set, what the screen shows now (instead of the reading).
  std::function<YxyMeasurement()> screen;
  bool failing = false;
  int failAfter = -1;  // readings that succeed before every reading fails
  double saturatedAbove = 0;  // a reading of more light fails, as a saturated sensor's (0: none)
  std::vector<int> counts;
};
