// vxpilot_monitor_road WORK_FOLDER [PROFILE_NAME [keep]]: runs the monitor road through
// Vxpilot's windows (monitor_road_driver_win32.h; the profile is
// installed as PROFILE_NAME, "Monitor Road.icm" without), copies the installed
// profile to WORK_FOLDER\monitor_road.icm and measures the virtual monitor
// as the program left it, with the profile's 'vcgt' in its card ramp,
// into WORK_FOLDER\monitor_road_measurements.txt (TARGET 6500 120 2.2:
// kelvin, luminance, gamma; monitor_road_measurements_win32.h).  An
// independent engine then judges the profile against them.  The installed
// profile is then taken back (its association with the screen
// and its file), as the other tests expect the screen without it, unless
// "keep" asks to leave it for the programs that follow.  Exit code 0 when
// the road and the measurements succeeded.
// vxpilot_monitor_road --by-hand WORK_FOLDER [ARGUMENT ...]: the monitor as
// the road sets it up (controllable over DDC/CI, its settings kept in
// WORK_FOLDER), the road's instruments (the devices ORVIXIO_SIMULATION
// names, the display colorimeter without, scattering as the road's do),
// then Vxpilot.exe with the arguments for a person to go the wizard; the
// exit code is Vxpilot's.  The road itself starts Vxpilot this way.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/core/system_services.h"
#include "wizard/monitor/tests/monitor_road_driver_win32.h"
#include "wizard/monitor/tests/monitor_road_measurements_win32.h"

namespace {

// The devices the caller names, with the road's repeatability unless they
// name one.
void UseRoadInstruments() {
  const char* given = std::getenv("ORVIXIO_SIMULATION");
  const std::string devices = given && *given ? given : "devices = display";
  if (devices.find("repeatability") == std::string::npos)
    _putenv_s("ORVIXIO_SIMULATION", monitor_road::RoadInstruments(devices).c_str());
}

// Vxpilot over the road's monitor until the person quits it.
int ByHand(const std::string& work, int argc, char** argv) {
  UseRoadInstruments();
  const std::string failure = monitor_road::SetUpControllableMonitor(work);
  if (!failure.empty()) {
    std::printf("monitor set-up: %s\n", failure.c_str());
    return 1;
  }
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  std::string line = "\"" + std::string(folder) + "\\Vxpilot.exe\"";
  for (int i = 0; i < argc; ++i) line += " \"" + std::string(argv[i]) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) return 1;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return int(code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--by-hand") return ByHand(argv[2], argc - 3, argv + 3);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  monitor_road::RoadOptions options;
  options.workFolder = argc > 1 ? argv[1] : std::string(temp) + "kesa_monitor_road";
  if (argc > 2) options.profileName = argv[2];
  monitor_road::TakeBackProfile(options.profileName, "");  // what a run that was stopped may have left
  const monitor_road::RoadResult road = monitor_road::RunMonitorRoad(options);
  std::printf("monitor road: %s in %.0f s, %zu boxes answered\n", road.ok ? "done" : road.failure.c_str(), road.seconds,
              road.boxes.size());
  if (!road.ok) return 1;
  const std::string copy = options.workFolder + "\\monitor_road.icm";
  if (!CopyFileA(road.installedProfile.c_str(), copy.c_str(), FALSE)) return 1;
  const std::string measurements = options.workFolder + "\\monitor_road_measurements.txt";
  if (!monitor_road::MeasureMonitorAsLeft(road.installedProfile, road.monitorSettings, "6500 120 2.2",
                                           road.summaryLuminance, measurements)) {
    std::printf("monitor road: the profile has no 'vcgt' or the monitor's settings are missing\n");
    return 1;
  }
  std::printf("monitor road: installed %s, measurements in %s\n", road.installedProfile.c_str(), measurements.c_str());
  if (argc > 3 && std::string(argv[3]) == "keep") return 0;
  monitor_road::TakeBackProfile(options.profileName, road.installedProfile);
  return 0;
}
