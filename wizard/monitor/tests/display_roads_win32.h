#pragma once
// The display wizards' roads besides the advanced monitor road, driven
// from outside Vxpilot as a user goes them, over the simulated display
// colorimeter (the environment's ORVIXIO_SIMULATION) and the virtual
// monitor of the kind VMONITOR_PANEL names, set up as the monitor road
// sets it up (monitor_road_driver_win32.h):
// - the monitor wizard in easy mode: an LCD, the instrument calibrated on
//   its page, placed, the measuring run, the profile saved and installed
//   with Next;
// - the projector wizard in advanced mode: D65 and gamma 2.2 chosen, the
//   instrument calibrated, found in the projected image by the positioning,
//   the measuring run, the profile saved and installed with Next.
// Each quits through File > Quit (exit code 0) and leaves the installed
// profile in the system's colour folder.
#include "wizard/monitor/tests/monitor_road_driver_win32.h"

namespace monitor_road {

RoadResult RunMonitorEasyRoad(const RoadOptions& options);
RoadResult RunProjectorRoad(const RoadOptions& options);

}  // namespace monitor_road
