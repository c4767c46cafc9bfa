// vxpilot_monitor_road WORK_FOLDER [PROFILE_NAME [keep]]: runs the monitor road through
// Vxpilot's windows (monitor_road_driver_win32.h; the profile is
// installed as PROFILE_NAME, "Monitor Road.icm" without), copies the installed
// profile to WORK_FOLDER\monitor_road.icm and measures the virtual monitor
// as the program left it, with the profile's 'vcgt' in its card ramp,
// into WORK_FOLDER\monitor_road_measurements.txt:
//   TARGET kelvin luminance gamma
//   RAMP i red green blue        (256 lines, the ramp loaded, 0..65535)
//   WHITE Y x y                  (cd/m2)
//   RANDOM r g b X Y Z           (50 random device values 0..255, cd/m2)
//   CHART r g b X Y Z            (the monitor test chart's patches)
// An independent engine then judges the profile against them.  The
// installed profile is then taken back (its association with the screen
// and its file), as the other tests expect the screen without it, unless
// "keep" asks to leave it for the programs that follow.  Exit code 0 when
// the road and the measurements succeeded.
// vxpilot_monitor_road --by-hand WORK_FOLDER [ARGUMENT ...]: the monitor as
// the road sets it up (controllable over DDC/CI, its settings kept in
// WORK_FOLDER), then Vxpilot.exe with the arguments for a person to go
// the wizard; the exit code is Vxpilot's.
#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_vcgt.h"
#include "framework/core/system_services.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/paths.h"
#include "framework/platform/video_lut.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/vx_system_profiles.h"
#include "wizard/monitor/tests/monitor_road_driver_win32.h"

namespace {

// The profile's 'vcgt' as 256 entries per channel; false without one.
bool ReadVcgt(const std::string& path, QsaVideoLut* table) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return false;
  QsaICCLoadAllTags(profile);
  const uint32_t vcgt = 0x76636774;
  const void* tag = QsaICCGetTagData(profile, vcgt);
  const bool read = tag && QsaParseVcgtTable(tag, QsaICCGetTagSize(profile, vcgt), table) == kQsaOk;
  QsaICCFreeProfile(profile);
  return read;
}

void WriteXYZ(FILE* out, const char* kind, const double rgb[3]) {
  double yxy[3];
  VmMeasure(rgb[0] / 255, rgb[1] / 255, rgb[2] / 255, yxy);
  const double X = yxy[1] * yxy[0] / yxy[2], Z = (1 - yxy[1] - yxy[2]) * yxy[0] / yxy[2];
  std::fprintf(out, "%s %.4f %.4f %.4f %.6f %.6f %.6f\n", kind, rgb[0], rgb[1], rgb[2], X, yxy[0], Z);
}

// The monitor test chart: the RGB cube of six levels, then the greys in
// steps of 17 that the cube lacks.
std::vector<double> ChartPatches() {
  std::vector<double> rgb;
  for (int r = 0; r <= 255; r += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int b = 0; b <= 255; b += 51) rgb.insert(rgb.end(), {double(r), double(g), double(b)});
  for (int v = 17; v < 255; v += 17)
    if (v % 51 != 0) rgb.insert(rgb.end(), {double(v), double(v), double(v)});
  return rgb;
}

bool Measure(const monitor_road::RoadResult& road, const std::string& path) {
  if (!VmRestoreKeptSettings(road.monitorSettings.c_str())) return false;
  QsaVideoLut* table = QsaNewVideoLut();
  const bool hasVcgt = table && ReadVcgt(road.installedProfile, table);
  if (hasVcgt) VmSetCardRamp(table->red, table->green, table->blue);
  FILE* out = hasVcgt ? std::fopen(path.c_str(), "w") : nullptr;
  if (out) {
    std::fprintf(out, "TARGET 6500 120 2.2\n");
    for (int i = 0; i < 256; ++i)
      std::fprintf(out, "RAMP %d %u %u %u\n", i, table->red[i], table->green[i], table->blue[i]);
    double white[3];
    VmMeasure(1, 1, 1, white);
    std::fprintf(out, "WHITE %.5f %.6f %.6f\n", white[0], white[1], white[2]);
    std::mt19937 random(48);
    std::uniform_real_distribution<double> level(0.0, 255.0);
    for (int k = 0; k < 50; ++k) {
      const double rgb[3] = {level(random), level(random), level(random)};
      WriteXYZ(out, "RANDOM", rgb);
    }
    const std::vector<double> chart = ChartPatches();
    for (size_t i = 0; i < chart.size(); i += 3) WriteXYZ(out, "CHART", &chart[i]);
    std::fclose(out);
  }
  QsaDisposeMemory(table);
  return out != nullptr;
}

// The profile's association with the screen and its installed file.
void TakeBack(const std::string& name, std::string installed) {
  wizard_test::DisassociateFromScreen({name.c_str()});
  if (installed.empty()) {
    char folder[kQsaPathSize] = {};
    QsaGetColorDirectory(folder, false);
    installed = std::string(folder) + "\\" + name;
  }
  QsaUninstallSystemProfile(installed.c_str());
}

// Vxpilot over the road's monitor until the person quits it.
int ByHand(const std::string& work, int argc, char** argv) {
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
  TakeBack(options.profileName, "");  // what a run that was stopped may have left
  const monitor_road::RoadResult road = monitor_road::RunMonitorRoad(options);
  std::printf("monitor road: %s in %.0f s, %zu boxes answered\n", road.ok ? "done" : road.failure.c_str(), road.seconds,
              road.boxes.size());
  if (!road.ok) return 1;
  const std::string copy = options.workFolder + "\\monitor_road.icm";
  if (!CopyFileA(road.installedProfile.c_str(), copy.c_str(), FALSE)) return 1;
  const std::string measurements = options.workFolder + "\\monitor_road_measurements.txt";
  if (!Measure(road, measurements)) {
    std::printf("monitor road: the profile has no 'vcgt' or the monitor's settings are missing\n");
    return 1;
  }
  std::printf("monitor road: installed %s, measurements in %s\n", road.installedProfile.c_str(), measurements.c_str());
  if (argc > 3 && std::string(argv[3]) == "keep") return 0;
  TakeBack(options.profileName, road.installedProfile);
  return 0;
}
