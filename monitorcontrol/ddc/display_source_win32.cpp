/*
 * Answers desktop queries from the Windows display functions, turning their structures into the
 * plain types of the interface. The one shared object keeps no state, so each call asks Windows
 * afresh. A context from CreateDc belongs to the caller, who passes it to the gamma ramp calls and
 * finally to DeleteDc. EDID blocks come from the registry by device identifier.
 */
#include <windows.h>

#include "framework/platform/device_gamma_ramp_win32.h"
#include "monitorcontrol/ddc/display_source.h"
#include "monitorcontrol/ddc/registry_edid.h"

namespace {

// The data argument carries the address of the vector in Monitors(). This holds because
// EnumDisplayMonitors makes its callbacks before it returns.
BOOL CALLBACK CollectMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  MONITORINFOEXA info{};
  // Windows tells from the size that this is the extended structure with the device name, so it
  // must be set before the call.
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(handle, &info)) {
    DisplayMonitorInfo m;
    m.handle = handle;
    m.deviceName = info.szDevice;
    m.left = info.rcMonitor.left;
    m.top = info.rcMonitor.top;
    m.right = info.rcMonitor.right;
    m.bottom = info.rcMonitor.bottom;
    reinterpret_cast<std::vector<DisplayMonitorInfo>*>(data)->push_back(m);
  }
  // TRUE keeps the enumeration going, so a monitor whose details cannot be read is left out
  // without losing those after it.
  return TRUE;
}

class SystemDisplays : public DisplaySource {
 public:
  std::vector<DisplayMonitorInfo> Monitors() override {
    std::vector<DisplayMonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
  }
  bool Device(const char* parent, int index, DisplayDeviceInfo* out) override {
    DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    // On failure out keeps its former contents; callers can count index up from 0 until false
    // comes back.
    if (!EnumDisplayDevicesA(parent, static_cast<DWORD>(index), &device, 0)) return false;
    *out = DisplayDeviceInfo{device.DeviceName, device.DeviceString, device.DeviceID, device.DeviceKey,
                             device.StateFlags};
    return true;
  }
  int BitsPerPixel(const char* adapter) override {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    return EnumDisplaySettingsA(adapter, ENUM_CURRENT_SETTINGS, &mode) ? static_cast<int>(mode.dmBitsPerPel) : 0;
  }
  void* CreateDc(const char* adapter) override { return CreateDCA(adapter, nullptr, nullptr, nullptr); }
  void DeleteDc(void* dc) override {
    if (dc) DeleteDC(static_cast<HDC>(dc));
  }
  bool SetGammaRamp(void* dc, const RgbLut& ramp) override {
    // Windows takes the ramp as three rows of 256 words in the order red, green, blue.
    WORD words[3][256];
    for (int i = 0; i < 256; ++i) {
      words[0][i] = ramp.red[i];
      words[1][i] = ramp.green[i];
      words[2][i] = ramp.blue[i];
    }
    return dc && QsaSetDeviceGammaRamp(static_cast<HDC>(dc), words);
  }
  bool GetGammaRamp(void* dc, RgbLut* ramp) override {
    WORD words[3][256];
    // The ramp is written after a successful read, so a null context or a failure leaves it as it
    // was.
    if (!dc || !QsaGetDeviceGammaRamp(static_cast<HDC>(dc), words)) return false;
    for (int i = 0; i < 256; ++i) {
      ramp->red[i] = words[0][i];
      ramp->green[i] = words[1][i];
      ramp->blue[i] = words[2][i];
    }
    return true;
  }
  bool ReadEdid(const char* deviceId, uint8_t block[128]) override {
    return ReadMonitorEdidFromRegistry(deviceId, block);
  }
};

}  // namespace

DisplaySource& SystemDisplaySource() {
  static SystemDisplays source;
  return source;
}
