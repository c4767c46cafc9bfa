/*
 * Reads a monitor's EDID value from the registry's display enumeration. The device identifier is
 * split into a model, which names the key to open, and a driver key, which picks one instance
 * below it; the value is then read from that instance's parameters.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/registry_edid.h"

namespace {

const char kDisplayEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";

// The first instance sub-key whose "Driver" is driverKey (with no driver
// key, the first whose "Driver" can be read); empty when none.
std::string FindInstance(HKEY modelKey, const std::string& driverKey) {
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    // Any failure ends the walk, including the normal one when the index passes the last sub-key.
    if (RegEnumKeyExA(modelKey, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    char driver[129] = {};
    DWORD size = 128;
    if (RegGetValueA(modelKey, name, "Driver", RRF_RT_REG_SZ, nullptr, driver, &size) != ERROR_SUCCESS) continue;
    if (driverKey.empty() || driverKey == driver) return name;
  }
  return std::string();
}

bool ReadEdidValue(HKEY modelKey, const std::string& instance, uint8_t block[128]) {
  const std::string parameters = instance + "\\Device Parameters";
  DWORD size = 0;
  // The first call has no buffer and only asks for the size; the second fetches the value.
  if (RegGetValueA(modelKey, parameters.c_str(), "EDID", RRF_RT_REG_BINARY, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<uint8_t> value(size);
  if (RegGetValueA(modelKey, parameters.c_str(), "EDID", RRF_RT_REG_BINARY, nullptr, value.data(), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::memset(block, 0, 128);
  std::memcpy(block, value.data(), size < 128 ? size : 128);
  return true;
}

}  // namespace

bool ReadMonitorEdidFromRegistry(const char* deviceId, uint8_t block[128]) {
  std::string id = deviceId ? deviceId : "";
  const size_t brace = id.find('{');
  const std::string driverKey = brace == std::string::npos ? std::string() : id.substr(brace);
  // An identifier without a brace falls back to the default monitor's key, and the empty driver
  // key then accepts the first instance with a readable driver.
  if (brace == std::string::npos) id = "\\Default_Monitor\\";
  const size_t first = id.find('\\');
  const size_t second = id.find('\\', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  HKEY modelKey = nullptr;
  // The model lies between the first two backslashes: "MONITOR\MDL0001\{class}\0001" gives
  // MDL0001, with "{class}\0001" as the driver key.
  const std::string path = kDisplayEnum + id.substr(first + 1, second - first - 1);
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &modelKey) != ERROR_SUCCESS) return false;
  const std::string instance = FindInstance(modelKey, driverKey);
  const bool ok = !instance.empty() && ReadEdidValue(modelKey, instance, block);
  RegCloseKey(modelKey);
  return ok;
}
