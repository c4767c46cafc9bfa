#pragma once
// Helpers of the display wizard page tests under Wine: the SDK stand-in's
// simulated instruments applied afresh.
#include <windows.h>

#include <gtest/gtest.h>

#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"

namespace monitor_test {

// The simulation's instruments, applied afresh; the device type made current.
inline void Simulate(const char* settings, const char* deviceType) {
  ASSERT_TRUE(VxLoadOrvixIO());
  HMODULE dll = GetModuleHandleA("OrvixIO.dll");
  ASSERT_NE(dll, nullptr);
  auto configure =
      reinterpret_cast<int (*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(dll, "OrvixIOSimulationConfigure")));
  ASSERT_NE(configure, nullptr);
  ASSERT_EQ(configure(settings), 0) << VxGetSdkOption("LastError");
  VxReleaseCurrentDevices();
  VxSetSdkOption("DeviceType", deviceType);
}

}  // namespace monitor_test
