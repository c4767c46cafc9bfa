#pragma once
// The instruments' SDK stand-in beside the tests, loaded as the program
// loads it and set up afresh with the simulation's settings.
#include <windows.h>

#include <gtest/gtest.h>

#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"

namespace wizard_test {

inline void ConfigureSimulation(const char* settings) {
  ASSERT_TRUE(VxLoadOrvixIO());
  HMODULE dll = GetModuleHandleA("OrvixIO.dll");
  ASSERT_NE(dll, nullptr);
  auto configure = reinterpret_cast<int (*)(const char*)>(
      reinterpret_cast<void*>(GetProcAddress(dll, "OrvixIOSimulationConfigure")));
  ASSERT_NE(configure, nullptr);
  ASSERT_EQ(configure(settings), 0) << VxGetSdkOption("LastError");
  VxReleaseCurrentDevices();
}

}  // namespace wizard_test
