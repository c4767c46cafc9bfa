/*
 * Routes driver calls and protocol pauses through process-wide hooks to the objects of the running
 * test. SetUp installs the hooks and TearDown removes them, so a derived fixture that overrides
 * either must call the base version too.
 */
#pragma once
// A virtual monitor on a virtual I2C bus bound as the driver library, with
// the protocol pauses moving a manual clock instead of sleeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/monitor_pause.h"
#include "outside/virtualmonitor/virtual_ddc_bus.h"

class VirtualBusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // RecordPause is static and reaches the test's objects through these two pointers, so they are
    // set before it is installed.
    clock_ = &clock;
    pauses_ = &pauses;
    previousPause_ = SetMonitorPauseFunction(&RecordPause);
    SetActiveVirtualDdcBus(&bus);
    const I2cDriverEntryPoints entryPoints{VirtualGetCardInfo, VirtualI2cDeviceIoControl};
    BindI2cDriverEntryPoints(&entryPoints);
  }
  void TearDown() override {
    BindI2cDriverEntryPoints(nullptr);
    SetActiveVirtualDdcBus(nullptr);
    SetMonitorPauseFunction(previousPause_);
    SetBiasesReversed(false);
  }

  uint32_t PausedMs() const {
    uint32_t sum = 0;
    for (uint32_t p : pauses) sum += p;
    return sum;
  }

  // Declaration order matters: the monitor takes the clock's address and the bus the monitor's.
  ManualClock clock;
  VirtualMonitor monitor{&clock};
  VirtualDdcBus bus{&monitor};
  std::vector<uint32_t> pauses;

 private:
  static void RecordPause(uint32_t ms) {
    pauses_->push_back(ms);
    clock_->Advance(ms);
  }

  static inline ManualClock* clock_ = nullptr;
  static inline std::vector<uint32_t>* pauses_ = nullptr;
  MonitorPauseFunction previousPause_ = nullptr;
};
