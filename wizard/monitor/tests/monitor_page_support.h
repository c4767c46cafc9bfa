#pragma once
// Helpers of the display wizard page tests under Wine: the SDK stand-in's
// simulated instruments applied afresh, and the user at the instrument.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/qsa_event.h"
#include "wizard/core/tests/page_test_fixture.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"

namespace monitor_test {

// A control of the SDK stand-in's simulation (null when it is missing).
template <typename Function>
Function SimulationControl(const char* name) {
  if (!VxLoadOrvixIO()) return nullptr;
  HMODULE dll = GetModuleHandleA("OrvixIO.dll");
  return dll ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
}

// The simulation's instruments, applied afresh; the device type made current.
inline void Simulate(const std::string& settings, const char* deviceType) {
  auto configure = SimulationControl<int (*)(const char*)>("OrvixIOSimulationConfigure");
  ASSERT_NE(configure, nullptr);
  ASSERT_EQ(configure(settings.c_str()), 0) << VxGetSdkOption("LastError");
  VxReleaseCurrentDevices();
  VxSetSdkOption("DeviceType", deviceType);
}

using wizard_test::DropPage;

// A command with its parameter, as the page's windows send it.
inline void SendToPage(TDialog* page, int32_t command, uintptr_t parameter) {
  TQsaEvent event;
  event.SetParam(parameter);
  page->HandleCommand(&event, command);
}

// The pages' host window, redrawn, as a picture in the test output folder.
inline void SaveHostPicture(HWND host, const char* name) {
  wizard_test::Pump();
  RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::SaveScreenPicture(host, std::string(TEST_OUTPUT_DIR "/") + name);
}

// The user presses the instrument's key.
inline void PressInstrumentKey() {
  auto press = SimulationControl<void (*)()>("OrvixIOSimulationPressKey");
  ASSERT_NE(press, nullptr);
  press();
}

}  // namespace monitor_test
