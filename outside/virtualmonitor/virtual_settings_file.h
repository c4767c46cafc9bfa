#pragma once
// The monitor's own settings between programs.  A monitor keeps its
// controls, preset and internal table while it is off; the virtual monitor
// does the same through the file named by VMONITOR_SETTINGS (the text of
// VirtualMonitor::KeptSettings), which every program of a run over the
// simulated devices shares, under Wine and natively.
#include "outside/virtualmonitor/virtual_monitor.h"

// The file named by VMONITOR_SETTINGS; null when it is unset or empty.
const char* VirtualSettingsFile();

// The monitor takes the settings kept in the file; false (monitor
// untouched) when it cannot be read or holds no such record.
bool RestoreSettingsFrom(const char* path, VirtualMonitor* monitor);
// The monitor's settings into the shared file, when one is named.
void WriteSharedSettings(const VirtualMonitor& monitor);
