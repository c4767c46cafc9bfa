#pragma once
// The monitor's own settings between programs.  A monitor keeps its
// controls, preset and internal table while it is off; the virtual monitor
// does the same through the file named by VMONITOR_SETTINGS (the text of
// VirtualMonitor::KeptSettings), which every program of a run over the
// simulated devices shares, under Wine and natively.  The file also tells
// when the monitor was switched on (by the wall clock): it stays on while
// one program after the other reaches it, so its panel warms up once, from
// then, not again with every program.
#include <string>

#include "outside/virtualmonitor/virtual_clock.h"
#include "outside/virtualmonitor/virtual_monitor.h"

// The file named by VMONITOR_SETTINGS; null when it is unset or empty.
const char* VirtualSettingsFile();

// The monitor takes the settings kept in the file, and the time it has
// been on since the moment the file tells (by the wall clock given); false
// (monitor untouched) when it cannot be read or holds no such record.  A
// record that tells no such moment is a monitor on long since.
bool RestoreSettingsFrom(const char* path, VirtualMonitor* monitor, const VirtualClock& wall = TheWallClock());
// The monitor's settings and when it was switched on into the shared file,
// when one is named.
void WriteSharedSettings(const VirtualMonitor& monitor, const VirtualClock& wall = TheWallClock());

// One program's view of the shared settings.  The monitor starts as the
// shared file keeps it; without a file the program is the first to reach
// the monitor, which it switches on, and the file tells so to the programs
// after it.  At the program's end the settings go back to the file only
// when the program changed them, so a program that merely looked at the
// monitor (read its EDID, measured it) never puts back what it saw over
// what another program set meanwhile.
class SharedMonitorSettings {
 public:
  explicit SharedMonitorSettings(VirtualMonitor* monitor, const VirtualClock& wall = TheWallClock());
  // The monitor as the file at path keeps it; false (monitor untouched)
  // when it cannot be read.
  bool RestoreFrom(const char* path);
  // Into the shared file, when the settings differ from those last restored.
  void WriteIfChanged() const;

 private:
  VirtualMonitor* monitor_;
  const VirtualClock& wall_;
  std::string restored_;
};
