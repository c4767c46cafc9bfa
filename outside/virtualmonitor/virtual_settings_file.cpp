#include "outside/virtualmonitor/virtual_settings_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

const char* VirtualSettingsFile() {
  const char* path = std::getenv("VMONITOR_SETTINGS");
  return path && *path ? path : nullptr;
}

bool RestoreSettingsFrom(const char* path, VirtualMonitor* monitor) {
  if (!path || !monitor) return false;
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return file && monitor->RestoreKeptSettings(text.str());
}

void WriteSharedSettings(const VirtualMonitor& monitor) {
  if (const char* path = VirtualSettingsFile()) std::ofstream(path, std::ios::trunc) << monitor.KeptSettings();
}

SharedMonitorSettings::SharedMonitorSettings(VirtualMonitor* monitor) : monitor_(monitor) {
  RestoreSettingsFrom(VirtualSettingsFile(), monitor_);
  restored_ = monitor_->KeptSettings();
}

bool SharedMonitorSettings::RestoreFrom(const char* path) {
  if (!RestoreSettingsFrom(path, monitor_)) return false;
  restored_ = monitor_->KeptSettings();
  return true;
}

void SharedMonitorSettings::WriteIfChanged() const {
  if (monitor_->KeptSettings() != restored_) WriteSharedSettings(*monitor_);
}
