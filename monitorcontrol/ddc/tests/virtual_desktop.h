#pragma once
// Two screens on two adapters for the monitor manager: the virtual monitor
// (DDC/CI through the driver library) at the left, a second virtual
// monitor without DDC/CI at the right; and the virtual monitor's
// definition file with its controls and the permission.
#include <string>
#include <vector>

#include "monitorcontrol/ddc/tests/fake_display_source.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "outside/virtualmonitor/virtual_monitor.h"

namespace virtual_desktop {

constexpr char kControllableId[] = "MONITOR\\KSA2460\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
constexpr char kPlainId[] = "MONITOR\\PLN1900\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002";
constexpr char kDefinition[] =
    "<VxtuneSupport>1</VxtuneSupport><Technology>1</Technology>"
    "<VCP><code>0x10</code></VCP><VCP><code>0x12</code></VCP><VCP><code>0x14</code></VCP>"
    "<VCP><code>0x16</code></VCP><VCP><code>0x18</code></VCP><VCP><code>0x1A</code></VCP>"
    "<VCP><code>0x6C</code></VCP><VCP><code>0x6E</code></VCP><VCP><code>0x70</code></VCP>";

inline std::vector<uint8_t> PlainMonitorEdid() {
  VirtualMonitorIdentity identity;
  identity.model = "PL1900";
  identity.modelName = "Plain 1900";
  identity.serialText = "PL19000001";
  identity.productCode = 0x1900;
  ManualClock clock;
  std::vector<uint8_t> edid(128);
  VirtualMonitor(&clock, VirtualPanel(), identity).Edid(edid.data());
  return edid;
}

// The two screens; the EDID blocks are the caller's.
inline void AddScreens(FakeDisplaySource* source) {
  source->AddScreen({kControllableId}, 0, 0, 1920, 1080);
  source->AddScreen({kPlainId}, 1920, 0, 3200, 1024);
}

// Writes keys as the definition file of the monitor with that EDID block
// into the calibration resources folder.
inline bool WriteDefinitionFile(const uint8_t* edid128, const std::string& keys) {
  CVesaMonitorBase m;
  uint8_t edid[kEdidBufferSize] = {};
  std::memcpy(edid, edid128, 128);
  m.SetEdid(edid);
  char path[1024];
  if (!m.BuildDefinitionFileName(path, sizeof path)) return false;
  temp_folders::WriteBytes(path, keys);
  return true;
}

}  // namespace virtual_desktop
