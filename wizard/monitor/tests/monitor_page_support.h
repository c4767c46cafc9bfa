#pragma once
// Helpers of the display wizard page tests under Wine: the SDK stand-in's
// simulated instruments applied afresh.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/qsa_event.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_wizard_page_win32.h"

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

// Closes and releases a page a test made.
inline void DropPage(TVxWizardPage* page) {
  page->Close();
  page->Release();
}

// A command with its parameter, as the page's windows send it.
inline void SendToPage(TVxWizardPage* page, int32_t command, uintptr_t parameter) {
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
