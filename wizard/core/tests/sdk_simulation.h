#pragma once
// The instruments' SDK stand-in beside the tests, loaded as the program
// loads it and set up afresh with the simulation's settings.
#include <windows.h>

#include <gtest/gtest.h>

#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"

namespace wizard_test {

// A control of the SDK stand-in's simulation by name (null when it is missing).
template <typename Function>
Function* SimulationCall(const char* name) {
  if (!VxLoadOrvixIO()) return nullptr;
  HMODULE dll = GetModuleHandleA("OrvixIO.dll");
  return dll ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
}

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

// The user presses the instrument's key.
inline void PressInstrumentKey() {
  auto press = SimulationCall<void()>("OrvixIOSimulationPressKey");
  ASSERT_NE(press, nullptr);
  press();
}

// The hand-held instrument is put on the patch of the strip.
inline void PlaceHandHeld(int patch, int strip) {
  auto place = SimulationCall<void(int, int)>("OrvixIOSimulationPlaceHandHeld");
  ASSERT_NE(place, nullptr);
  place(patch, strip);
}

}  // namespace wizard_test
