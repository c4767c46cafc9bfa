#pragma once
// Whether the scanning table is plugged in and whether an old driver of
// it is still installed.
#include <string>
#include <vector>

#include "tools/sweep/bounded_text.h"
#include "tools/sweep/device_match.h"

// The paths of the present interfaces of the USB device interface class;
// the list ends at the first interface whose details cannot be read.
std::vector<std::string> PresentUsbInterfacePaths();

// True when a device instance of the hardware id runs the driver's service
// or the driver's INF or PNF file is in the Windows folder; every hit is a
// log line.
bool IsDriverInstalled(const char* hardwareId, const DriverNames& driver, BoundedText* log);
