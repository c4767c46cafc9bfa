#pragma once
// The pauses of the monitor protocols (DDC/CI timing, USB settling).  They
// go through one replaceable function so that a simulated monitor and its
// clock can take the place of real time.
#include <cstdint>

using MonitorPauseFunction = void (*)(uint32_t milliseconds);

// Pauses through the installed function (the system sleep by default).
void MonitorPause(uint32_t milliseconds);
// Installs a function (null: the system sleep again); returns the previous one.
MonitorPauseFunction SetMonitorPauseFunction(MonitorPauseFunction function);
