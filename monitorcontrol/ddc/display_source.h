#pragma once
// Where the monitor manager learns about the desktop: the monitors with
// their rectangles, the display devices (adapters and, below each, its
// monitors), the display mode, device contexts, gamma ramps and the EDID
// blocks the system keeps.  The system's source answers from the Windows
// display functions and registry; another source may stand in for it.
#include <cstdint>
#include <string>
#include <vector>

#include "monitorcontrol/precal/calibration_parameters.h"

struct DisplayDeviceInfo {
  std::string name;    // such as \\.\DISPLAY1
  std::string string;  // the description
  std::string id;
  std::string key;
  uint32_t flags = 0;
};

struct DisplayMonitorInfo {
  void* handle = nullptr;
  std::string deviceName;  // the adapter's device name
  int left = 0, top = 0, right = 0, bottom = 0;
};

class DisplaySource {
 public:
  virtual ~DisplaySource() = default;
  virtual std::vector<DisplayMonitorInfo> Monitors() = 0;
  // The index-th device below parent (null parent: the adapters); false past the last.
  virtual bool Device(const char* parent, int index, DisplayDeviceInfo* out) = 0;
  virtual int BitsPerPixel(const char* adapter) = 0;
  virtual void* CreateDc(const char* adapter) = 0;
  virtual void DeleteDc(void* dc) = 0;
  virtual bool SetGammaRamp(void* dc, const RgbLut& ramp) = 0;
  virtual bool GetGammaRamp(void* dc, RgbLut* ramp) = 0;
  // The first 128 bytes of the monitor's EDID by its device identifier.
  virtual bool ReadEdid(const char* deviceId, uint8_t block[128]) = 0;
};

// The system's desktop (in the native tree: a desktop without monitors).
DisplaySource& SystemDisplaySource();
