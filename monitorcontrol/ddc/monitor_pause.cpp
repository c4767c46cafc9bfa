/*
 * Routes protocol pauses through one process-wide function pointer, which starts at the system
 * sleep and returns to it when null is installed.
 */
#include "monitorcontrol/ddc/monitor_pause.h"

#include "framework/core/platform_services.h"

namespace {

void SystemPause(uint32_t milliseconds) { QsaSleep(milliseconds); }

MonitorPauseFunction g_pause = SystemPause;

}  // namespace

void MonitorPause(uint32_t milliseconds) { g_pause(milliseconds); }

MonitorPauseFunction SetMonitorPauseFunction(MonitorPauseFunction function) {
  MonitorPauseFunction previous = g_pause;
  g_pause = function ? function : SystemPause;
  return previous;
}
