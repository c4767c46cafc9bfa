/*
 * Answers display queries from an in-memory list of screens, so that code written against
 * DisplaySource runs without real hardware. AddScreen fills the list, Monitors and Device read it
 * back, and ReadEdid looks in a separate map that a test fills by device id. Both containers are
 * public, so a test may change an entry before it enumerates. Device contexts and gamma ramps are
 * refused here; a subclass overrides those calls when it needs them.
 */
#pragma once
// A desktop made of given adapters, each with its monitors, their
// rectangles and EDID blocks: what the system's display functions would
// report.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/display_source.h"

class FakeDisplaySource : public DisplaySource {
 public:
  struct Screen {
    DisplayDeviceInfo adapter;
    std::vector<DisplayDeviceInfo> monitors;
    DisplayMonitorInfo rect;
  };

  // Adds adapter \\.\DISPLAYn (n = position + 1) with its monitors.
  void AddScreen(const std::vector<std::string>& monitorIds, int left, int top, int right, int bottom) {
    Screen s;
    const std::string n = std::to_string(screens.size() + 1);
    s.adapter = DisplayDeviceInfo{"\\\\.\\DISPLAY" + n, "Virtual Adapter " + n, "PCI\\VEN_0000", "adapter" + n, 1};
    for (size_t i = 0; i < monitorIds.size(); ++i) {
      s.monitors.push_back(DisplayDeviceInfo{s.adapter.name + "\\Monitor" + std::to_string(i), "Virtual Monitor",
                                             monitorIds[i], "monitor", 3});
    }
    // The position plus one keeps the first screen's handle from being null. It is a mere number
    // and must never be dereferenced.
    s.rect.handle = reinterpret_cast<void*>(screens.size() + 1);
    s.rect.deviceName = s.adapter.name;
    s.rect.left = left;
    s.rect.top = top;
    s.rect.right = right;
    s.rect.bottom = bottom;
    screens.push_back(s);
  }

  std::vector<DisplayMonitorInfo> Monitors() override {
    std::vector<DisplayMonitorInfo> rects;
    for (const Screen& s : screens) rects.push_back(s.rect);
    return rects;
  }
  // A null parent makes index count the adapters, any other parent the monitors of the adapter
  // with that name. False ends an enumeration and also answers an unknown name; out is then left
  // untouched.
  bool Device(const char* parent, int index, DisplayDeviceInfo* out) override {
    if (!parent) {
      if (index < 0 || index >= static_cast<int>(screens.size())) return false;
      *out = screens[index].adapter;
      return true;
    }
    for (const Screen& s : screens) {
      if (s.adapter.name != parent) continue;
      if (index < 0 || index >= static_cast<int>(s.monitors.size())) return false;
      *out = s.monitors[index];
      return true;
    }
    return false;
  }
  int BitsPerPixel(const char*) override { return 32; }
  void* CreateDc(const char*) override { return nullptr; }
  void DeleteDc(void*) override {}
  bool SetGammaRamp(void*, const RgbLut&) override { return false; }
  bool GetGammaRamp(void*, RgbLut*) override { return false; }
  bool ReadEdid(const char* deviceId, uint8_t block[128]) override {
    const auto it = edids.find(deviceId);
    if (it == edids.end()) return false;
    // Copies 128 bytes whatever the vector's size, so a stored block must hold at least that many.
    std::memcpy(block, it->second.data(), 128);
    return true;
  }

  std::vector<Screen> screens;
  std::map<std::string, std::vector<uint8_t>> edids;
};
