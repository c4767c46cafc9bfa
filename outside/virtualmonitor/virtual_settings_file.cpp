/*
 * Restoring reads the whole file into one string, which the monitor parses first and SwitchedOnAt
 * then scans for its own word. Writing puts out the monitor's text followed by that word and the
 * moment. SharedMonitorSettings restores in its constructor and keeps the monitor's text as the
 * baseline that WriteIfChanged later compares with.
 */
#include "outside/virtualmonitor/virtual_settings_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The word before the wall-clock moment (ms) the monitor was switched on.
constexpr char kSwitchedOn[] = "switched-on";

// The moment the file's text tells the monitor was switched on; false when
// it tells none.
bool SwitchedOnAt(const std::string& text, int64_t* at) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word == kSwitchedOn) return static_cast<bool>(in >> *at);
  }
  return false;
}

}  // namespace

const char* VirtualSettingsFile() {
  const char* path = std::getenv("VMONITOR_SETTINGS");
  return path && *path ? path : nullptr;
}

bool RestoreSettingsFrom(const char* path, VirtualMonitor* monitor, const VirtualClock& wall) {
  if (!path || !monitor) return false;
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file || !monitor->RestoreKeptSettings(text.str())) return false;
  int64_t switchedOn = 0;
  // With 1000000 in the file and the wall clock at 1060000, the monitor has been on for 60000 ms;
  // WriteSharedSettings subtracts the same way and so gets 1000000 back.
  if (SwitchedOnAt(text.str(), &switchedOn)) monitor->SwitchedOnAgo(wall.NowMs() - switchedOn);
  return true;
}

void WriteSharedSettings(const VirtualMonitor& monitor, const VirtualClock& wall) {
  if (const char* path = VirtualSettingsFile())
    std::ofstream(path, std::ios::trunc) << monitor.KeptSettings() << kSwitchedOn << ' '
                                         << wall.NowMs() - monitor.OnForMs() << '\n';
}

SharedMonitorSettings::SharedMonitorSettings(VirtualMonitor* monitor, const VirtualClock& wall)
    : monitor_(monitor), wall_(wall) {
  const char* path = VirtualSettingsFile();
  // Only a file that cannot be opened is created here; one that opens but is refused keeps its
  // content.
  if (!RestoreSettingsFrom(path, monitor_, wall_) && path && !std::ifstream(path))
    WriteSharedSettings(*monitor_, wall_);
  // Taken from the monitor, not from the file, whose text also holds the switched-on moment and
  // would never compare equal.
  restored_ = monitor_->KeptSettings();
}

bool SharedMonitorSettings::RestoreFrom(const char* path) {
  if (!RestoreSettingsFrom(path, monitor_, wall_)) return false;
  restored_ = monitor_->KeptSettings();
  return true;
}

void SharedMonitorSettings::WriteIfChanged() const {
  if (monitor_->KeptSettings() != restored_) WriteSharedSettings(*monitor_, wall_);
}
