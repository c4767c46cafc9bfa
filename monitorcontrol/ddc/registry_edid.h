#pragma once
// A monitor's EDID block as the system keeps it in the registry (Windows
// tree), found by the monitor's device identifier
// ("MONITOR\<model>\{class}\<instance>").
#include <cstdint>

// True when a block was read; the first 128 bytes (zero-filled when shorter).
bool ReadMonitorEdidFromRegistry(const char* deviceId, uint8_t block[128]);
