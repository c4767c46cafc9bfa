// Seeds the virtual monitor's EDID where the system keeps a monitor's EDID:
// HKLM "SYSTEM\CurrentControlSet\Enum\DISPLAY\<model>\<instance>" with the
// monitor's driver key in "Driver" and the block in "Device Parameters\EDID".
#include <windows.h>

#include <cstdint>
#include <string>

#include "outside/virtualmonitor/vmonitor_api.h"

namespace {

const char kDisplayEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";

// The instance key whose "Driver" is driverKey, made when there is none.
HKEY OpenInstance(HKEY modelKey, const std::string& driverKey) {
  char name[256];
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyExA overwrites length with the length of the name it found, so the full buffer
    // size is set again for each key.
    DWORD length = sizeof name;
    if (RegEnumKeyExA(modelKey, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    char driver[128] = {};
    DWORD size = sizeof driver - 1;
    if (RegGetValueA(modelKey, name, "Driver", RRF_RT_REG_SZ, nullptr, driver, &size) == ERROR_SUCCESS &&
        driverKey == driver) {
      HKEY instance = nullptr;
      // When the matching key cannot be opened, instance stays null and the caller fails; no
      // second key is made for the same driver.
      RegOpenKeyExA(modelKey, name, 0, KEY_ALL_ACCESS, &instance);
      return instance;
    }
  }
  HKEY instance = nullptr;
  const std::string fresh = "VirtualMonitor" + std::to_string(GetTickCount());
  if (RegCreateKeyExA(modelKey, fresh.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &instance, nullptr) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  // The size counts the terminating null, as REG_SZ data must. This value is what lets the loop
  // above find the key again on a later call.
  RegSetValueExA(instance, "Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(driverKey.c_str()),
                 static_cast<DWORD>(driverKey.size() + 1));
  return instance;
}

// Splits an identifier such as MONITOR\ABC1234\{class}\0001: the model ABC1234 lies between the
// first two backslashes, and the driver key {class}\0001 runs from the brace to the end. An
// identifier without these parts is refused before the registry is touched. The block must hold
// 128 bytes.
bool Seed(const std::string& deviceId, const uint8_t* edid) {
  const size_t first = deviceId.find('\\');
  const size_t second = deviceId.find('\\', first + 1);
  const size_t brace = deviceId.find('{');
  if (first == std::string::npos || second == std::string::npos || brace == std::string::npos) return false;
  HKEY modelKey = nullptr;
  const std::string path = kDisplayEnum + deviceId.substr(first + 1, second - first - 1);
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &modelKey,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  HKEY instance = OpenInstance(modelKey, deviceId.substr(brace));
  RegCloseKey(modelKey);
  HKEY parameters = nullptr;
  // Each step runs only if the one before it succeeded, so parameters stays null without an
  // instance and the closing below skips it.
  const bool ok = instance &&
                  RegCreateKeyExA(instance, "Device Parameters", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parameters,
                                  nullptr) == ERROR_SUCCESS &&
                  RegSetValueExA(parameters, "EDID", 0, REG_BINARY, edid, 128) == ERROR_SUCCESS;
  if (parameters) RegCloseKey(parameters);
  if (instance) RegCloseKey(instance);
  return ok;
}

}  // namespace

extern "C" int VmSeedMonitorEdid(const char* deviceId, const uint8_t* edid) {
  return deviceId && edid && Seed(deviceId, edid) ? 1 : 0;
}

extern "C" int VmSeedRegistryEdid() {
  uint8_t edid[128];
  VmEdid(edid);
  int seeded = 0;
  DISPLAY_DEVICEA adapter{};
  adapter.cb = sizeof adapter;
  // Both enumerations count up from 0 until the system reports no further device; cb has to be set
  // before the first call.
  for (DWORD a = 0; EnumDisplayDevicesA(nullptr, a, &adapter, 0); ++a) {
    DISPLAY_DEVICEA monitor{};
    monitor.cb = sizeof monitor;
    for (DWORD m = 0; EnumDisplayDevicesA(adapter.DeviceName, m, &monitor, 0); ++m) {
      // A monitor that cannot be seeded is left out of the count and does not stop the others.
      seeded += Seed(monitor.DeviceID, edid) ? 1 : 0;
    }
  }
  return seeded;
}
