#pragma once
// Two virtual monitors of one panel kind on a simulated desktop, for whole
// pre-calibration runs: the first screen's monitor answers DDC/CI on a
// virtual bus bound as the driver library, the second's is reached over
// USB (bound as the monitors' USB library) and loads a table of its own;
// both have definition files.  The desktop binds the routes while it
// lives; it must outlive every session that uses its monitors.  With the
// helpers the tests compare a monitor before and after a run.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/ddc/tests/fake_display_source.h"
#include "monitorcontrol/ddc/tests/virtual_desktop.h"
#include "monitorcontrol/ddc/tests/virtual_eizo_binding.h"
#include "outside/virtualmonitor/virtual_ddc_bus.h"
#include "outside/virtualmonitor/virtual_monitor.h"

namespace two_route {

// The USB monitor's definition: the DDC/CI one's and its own table.
constexpr char kUsbTable[] = "<InternalLUTDepth>10</InternalLUTDepth><InternalLUTChannels>3</InternalLUTChannels>";

inline VirtualMonitorIdentity UsbIdentity() {
  VirtualMonitorIdentity identity;
  identity.productCode = 0x2000;
  identity.serialText = "UL200001";
  identity.modelName = "UL2000";
  identity.model = "UL2000";
  return identity;
}

inline VirtualPanel PanelOfKind(const std::string& kind) {
  VirtualPanel panel;
  VirtualPanelOfKind(kind, &panel);
  return panel;
}

struct Desktop;
inline Desktop*& Current() {
  static Desktop* desktop = nullptr;
  return desktop;
}

struct Desktop {
  explicit Desktop(const VirtualPanel& panel = VirtualPanel(), const VirtualPanel& usbPanel = PanelOfKind("office"))
      : monitor(&clock, panel), usbMonitor(&clock, usbPanel, UsbIdentity()) {
    Current() = this;
    clock.Advance(60 * 60000);  // the monitors have warmed up
    SetMonitorPauseFunction([](uint32_t ms) { Current()->clock.Advance(ms); });
    SetActiveVirtualDdcBus(&bus);
    const I2cDriverEntryPoints entryPoints{VirtualGetCardInfo, VirtualI2cDeviceIoControl};
    BindI2cDriverEntryPoints(&entryPoints);
    source.AddScreen({virtual_desktop::kControllableId}, 0, 0, 1920, 1080);
    monitor.Edid(edid.data());
    source.edids[virtual_desktop::kControllableId] = edid;
    source.AddScreen({virtual_desktop::kPlainId}, 1920, 0, 3840, 1080);
    usbMonitor.Edid(usbEdid.data());
    source.edids[virtual_desktop::kPlainId] = usbEdid;
    WriteDefinitions(true);
  }
  ~Desktop() {
    BindI2cDriverEntryPoints(nullptr);
    SetActiveVirtualDdcBus(nullptr);
    SetMonitorPauseFunction(nullptr);
    Current() = nullptr;
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The definition files; usbTable: the USB monitor's names its own table.
  bool WriteDefinitions(bool usbTable) {
    const std::string usbKeys = std::string(virtual_desktop::kDefinition) + (usbTable ? kUsbTable : "");
    return virtual_desktop::WriteDefinitionFile(edid.data(), virtual_desktop::kDefinition) &&
           virtual_desktop::WriteDefinitionFile(usbEdid.data(), usbKeys);
  }

  ManualClock clock;
  VirtualMonitor monitor;
  VirtualDdcBus bus{&monitor};
  VirtualMonitor usbMonitor;
  VirtualEizoBinding usb{&usbMonitor};
  FakeDisplaySource source;
  std::vector<uint8_t> edid = std::vector<uint8_t>(128), usbEdid = std::vector<uint8_t>(128);
};

// The monitor as its user left it: brightness, contrast, gains, biases
// and the colour preset of their own, none at a maximum.
inline void SetByHand(VirtualMonitor* monitor, int preset) {
  const int settings[][2] = {{0x10, 70},  {0x12, 37},  {0x16, 240}, {0x18, 250}, {0x1A, 245},
                             {0x6C, 120}, {0x6E, 131}, {0x70, 125}, {0x14, preset}};
  for (const auto& s : settings) monitor->SetVcp(s[0], s[1]);
}

// A table of the monitor's own: a power of the level per channel.
inline void SetOwnTable(VirtualMonitor* monitor, const double gammas[3]) {
  for (int channel = 0; channel < 3; ++channel) {
    double table[256];
    for (int i = 0; i < 256; ++i) table[i] = std::pow(i / 255.0, gammas[channel]);
    monitor->SetInternalLut(channel, table);
  }
}

// The monitor's kept settings: its controls' line ("brightness contrast
// preset red-gain red-bias ...").
inline std::string ControlsOf(const VirtualMonitor& monitor) {
  const std::string kept = monitor.KeptSettings();
  const size_t start = kept.find('\n') + 1;
  return kept.substr(start, kept.find('\n', start) - start);
}

// The white once the controls have settled.
inline VirtualYxy SettledWhite(ManualClock* clock, const VirtualMonitor& monitor) {
  clock->Advance(5000);
  return monitor.Measure(1, 1, 1);
}

// The greys 16, 32 .. 240 once the controls have settled.
inline std::vector<VirtualYxy> SettledGreys(ManualClock* clock, const VirtualMonitor& monitor) {
  clock->Advance(5000);
  std::vector<VirtualYxy> greys;
  for (int level = 16; level <= 240; level += 16)
    greys.push_back(monitor.Measure(level / 255.0, level / 255.0, level / 255.0));
  return greys;
}

// The distance of two colours in the CIE 1976 u'v' diagram.
inline double UvDistance(const VirtualYxy& a, const VirtualYxy& b) {
  const auto u = [](const VirtualYxy& c) { return 4 * c.x / (-2 * c.x + 12 * c.y + 3); };
  const auto v = [](const VirtualYxy& c) { return 9 * c.y / (-2 * c.x + 12 * c.y + 3); };
  return std::hypot(u(a) - u(b), v(a) - v(b));
}

inline std::string Figures(const VirtualYxy& c) {
  char text[80];
  std::snprintf(text, sizeof text, "x %.4f y %.4f Y %.2f", c.x, c.y, c.Y);
  return text;
}

}  // namespace two_route
