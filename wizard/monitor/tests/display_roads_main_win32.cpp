// vxpilot_display_roads ROAD WORK_FOLDER PROFILE_NAME [--close-at STEP:MOMENT[:quit]]:
// one road of the display wizards through Vxpilot's windows
// (display_roads_win32.h), ROAD being monitor-easy or projector, or monitor
// (the advanced one with the pre-calibration, monitor_road_driver_win32.h),
// or monitor-usb (the same with the monitor's USB cable plugged in, so that
// Vxtune reaches it over USB).
// The installed profile is copied to WORK_FOLDER\ROAD.icm and the virtual
// monitor measured through its 'vcgt' into WORK_FOLDER\ROAD_measurements.txt
// (monitor_road_measurements_win32.h; TARGET kelvin gamma, 0 for the
// display's native white), for an independent engine to judge; then the
// installed profile is taken back (its association with the screen and its
// file), as the other tests expect the screen without it.  With --close-at
// the road closes the program at that moment of a long step instead
// (vxpilot_driver::Closing) and measures nothing.  Exit code 0 when the
// road and the measurements succeeded, 2 for a wrong command line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "wizard/monitor/tests/display_roads_win32.h"
#include "wizard/monitor/tests/monitor_road_measurements_win32.h"

namespace {

monitor_road::RoadResult RunRoad(const std::string& road, const monitor_road::RoadOptions& options) {
  if (road == "projector") return monitor_road::RunProjectorRoad(options);
  if (road == "monitor" || road == "monitor-usb") return monitor_road::RunMonitorRoad(options);
  return monitor_road::RunMonitorEasyRoad(options);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string road = argc >= 4 ? argv[1] : "";
  const bool closing = argc == 6 && std::string(argv[4]) == "--close-at";
  if ((road != "monitor-easy" && road != "projector" && road != "monitor" && road != "monitor-usb") ||
      (argc != 4 && !closing)) {
    std::fprintf(stderr, "usage: vxpilot_display_roads monitor-easy|projector|monitor|monitor-usb WORK_FOLDER "
                         "PROFILE_NAME [--close-at STEP:MOMENT[:quit]]\n");
    return 2;
  }
  monitor_road::RoadOptions options;
  options.usb = road == "monitor-usb";
  options.workFolder = argv[2];
  std::replace(options.workFolder.begin(), options.workFolder.end(), '/', '\\');
  options.profileName = argv[3];
  if (closing) options.closing = vxpilot_driver::Closing::Parse(argv[5]);
  CreateDirectoryA(options.workFolder.c_str(), nullptr);
  monitor_road::TakeBackProfile(options.profileName, "");  // what a run that was stopped may have left
  const monitor_road::RoadResult result = RunRoad(road, options);
  std::printf("%s road: %s in %.0f s, %zu boxes answered\n", road.c_str(), result.ok ? "done" : result.failure.c_str(),
              result.seconds, result.boxes.size());
  for (const std::string& box : result.boxes) std::printf("  box: %s\n", box.c_str());
  if (!result.ok) return 1;
  if (closing) return 0;
  const std::string base = options.workFolder + "\\" + road;
  const bool copied = CopyFileA(result.installedProfile.c_str(), (base + ".icm").c_str(), FALSE);
  const bool measured = copied && monitor_road::MeasureMonitorAsLeft(result.installedProfile, result.monitorSettings,
                                                                     road == "monitor-easy" ? "0 2.2" : "6500 2.2",
                                                                     result.summaryLuminance, base + "_measurements.txt");
  monitor_road::TakeBackProfile(options.profileName, result.installedProfile);
  if (!measured) std::printf("%s road: the installed profile has no 'vcgt' or the monitor's settings are missing\n",
                             road.c_str());
  return measured ? 0 : 1;
}
