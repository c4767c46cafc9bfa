#pragma once
// Helpers of the display wizard page tests under Wine: the SDK stand-in's
// simulated instruments applied afresh, commands and pictures of the pages.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  wizard_test::SaveScreenPicture(host, (std::string(TEST_OUTPUT_DIR) + "/") + name);
}

// The window's pixels in a rectangle of its client area, as drawn now.
inline std::vector<COLORREF> DrawnPixels(HWND window, const RECT& rect) {
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(window);
  for (LONG y = rect.top; y < rect.bottom; ++y)
    for (LONG x = rect.left; x < rect.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return pixels;
}

// The page's items as the page's own drawing left them, and the same after
// a window (the host, the page's placeholder) and its children were
// repainted: they should not differ.
inline void ExpectDrawnAsRepainted(HWND repainted, HWND page, const std::vector<HWND>& items) {
  std::vector<RECT> rects;
  for (HWND item : items) {
    RECT rect{};
    GetWindowRect(item, &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    rects.push_back(rect);
  }
  wizard_test::Pump();
  std::vector<std::vector<COLORREF>> drawn;
  for (const RECT& rect : rects) drawn.push_back(DrawnPixels(page, rect));
  RedrawWindow(repainted, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::Pump();
  for (size_t n = 0; n < rects.size(); ++n)
    EXPECT_TRUE(drawn[n] == DrawnPixels(page, rects[n])) << "item " << GetDlgCtrlID(items[n]);
}

}  // namespace monitor_test
