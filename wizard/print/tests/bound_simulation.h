#pragma once
// The simulated instruments (outside/orvixio) bound as the device SDK of
// the test's own process, in the native tree where no SDK library is
// loaded: the wizard's devices reach them through the entry points as
// they reach "OrvixIO.dll" under Windows.  One at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "outside/orvixio/simulated_sdk.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"

namespace printer_test {

class BoundSimulation {
 public:
  // The simulation of these setting items over the defaults.
  explicit BoundSimulation(const std::string& settings) {
    OrvixIOSettings parsed;
    std::string error;
    EXPECT_TRUE(OrvixIOParseSettings(settings, &parsed, &error)) << error;
    sdk_ = std::make_unique<SimulatedSdk>(parsed);
    Current() = sdk_.get();
    VxBindOrvixIO(&kEntryPoints);
  }
  ~BoundSimulation() {
    VxReleaseCurrentDevices();
    VxBindOrvixIO(nullptr);
    Current() = nullptr;
  }
  BoundSimulation(const BoundSimulation&) = delete;
  BoundSimulation& operator=(const BoundSimulation&) = delete;

  SimulatedSdk& Sdk() { return *sdk_; }

 private:
  static SimulatedSdk*& Current() {
    static SimulatedSdk* current = nullptr;
    return current;
  }
  static SimulatedSdk& S() { return *Current(); }
  static void Run(SimKeyCallback callback) {
    if (callback) callback(1, 0);
  }

  static constexpr OrvixIOEntryPoints kEntryPoints = {
      [] { return int32_t(S().Calibrate()); },
      [] { return int32_t(S().TriggerMeasurement()); },
      [] { return int32_t(S().SampleCount()); },
      [](float* out, int32_t sample) { return int32_t(S().GetSpectrum(out, sample)); },
      [](float* out, int32_t sample) { return int32_t(S().GetTristimulus(out, sample)); },
      [](const char* key, const char* value) { return int32_t(S().SetOption(key, value)); },
      [](const char* key) { return S().Options().Hand(S().GetOption(key)); },
      [] {
        SimKeyCallback pressed = nullptr;
        const int32_t result = S().CheckKey(&pressed);
        Run(pressed);
        return result;
      },
      [] { return int32_t(S().CheckDevice()); },
      [](OrvixIOKeyCallback callback) { return S().SetKeyCallback(callback); },
      [](float* x, float* y) { return int32_t(S().GetTablePosition(x, y)); },
      [](float x, float y) { return int32_t(S().MoveTable(x, y)); },
      [] { return int32_t(S().ParkTable()); },
      [](float x1, float y1, float x2, float y2) { return int32_t(S().ScanTableRow(x1, y1, x2, y2)); },
      [] { return int32_t(S().CheckTable()); },
  };

  std::unique_ptr<SimulatedSdk> sdk_;
};

}  // namespace printer_test
