#pragma once
// Helpers of the display wizard page tests under Wine: the SDK stand-in's
// simulated instruments applied afresh, commands and pictures of the pages.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/qsa_event.h"
#include "wizard/core/tests/page_test_fixture.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_orvixio.h"

namespace monitor_test {

// The simulation's instruments, applied afresh; the device type made current.
inline void Simulate(const std::string& settings, const char* deviceType) {
  wizard_test::ConfigureSimulation(settings.c_str());
  VxSetSdkOption("DeviceType", deviceType);
}

using wizard_test::DropPage;
using wizard_test::PressInstrumentKey;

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

}  // namespace monitor_test
