/*
 * Builds a screen's record name with the id in decimal: 3 gives "MonitorID3".
 */
#include "framework/core/monitor_record.h"

#include <cstdio>

std::string VxMonitorRecordName(uint32_t monitorId) {
  char name[32];
  std::snprintf(name, sizeof name, "MonitorID%lu", static_cast<unsigned long>(monitorId));
  return name;
}
