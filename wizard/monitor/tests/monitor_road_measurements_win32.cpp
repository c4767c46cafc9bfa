/*
 * Brings the virtual monitor back to the state a run left it in and writes what it then measures,
 * one text line per reading. MeasureMonitorAsLeft restores the kept settings, reads the profile's
 * 'vcgt' and opens the output last, so a refused input leaves no file behind. The measuring
 * helpers share one piece of state, the monitor's card ramp: WriteColours sets it, and the
 * readings that follow go through it. TakeBackProfile is independent of the measuring and undoes
 * the installation.
 */
#include "wizard/monitor/tests/monitor_road_measurements_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "framework/core/system_services.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/video_lut.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/vx_system_profiles.h"

namespace monitor_road {
namespace {

// VmMeasure takes levels 0..1 and returns Y, x, y in that order; the line wants XYZ, so X = xY/y
// and Z = (1 - x - y)Y/y. For Y 100, x 0.3127, y 0.3290 that gives X 95.05 and Z 108.9.
void WriteXYZ(FILE* out, const char* kind, const double rgb[3]) {
  double yxy[3];
  VmMeasure(rgb[0] / 255, rgb[1] / 255, rgb[2] / 255, yxy);
  const double X = yxy[1] * yxy[0] / yxy[2], Z = (1 - yxy[1] - yxy[2]) * yxy[0] / yxy[2];
  std::fprintf(out, "%s %.4f %.4f %.4f %.6f %.6f %.6f\n", kind, rgb[0], rgb[1], rgb[2], X, yxy[0], Z);
}

void WriteWhite(FILE* out, const char* kind) {
  double white[3];
  VmMeasure(1, 1, 1, white);
  std::fprintf(out, "%s %.5f %.6f %.6f\n", kind, white[0], white[1], white[2]);
}

// The monitor test chart: the RGB cube of six levels, then the greys in
// steps of 17 that the cube lacks.
std::vector<double> ChartPatches() {
  std::vector<double> rgb;
  // Six levels per channel give 216 patches, stored flat as three doubles each.
  for (int r = 0; r <= 255; r += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int b = 0; b <= 255; b += 51) rgb.insert(rgb.end(), {double(r), double(g), double(b)});
  // Runs from 17 to 238; 51, 102, 153 and 204 are already in the cube, which leaves 10 greys and
  // 226 patches in total.
  for (int v = 17; v < 255; v += 17)
    if (v % 51 != 0) rgb.insert(rgb.end(), {double(v), double(v), double(v)});
  return rgb;
}

// The colours a user looks at first: the primaries and secondaries, greys
// from dark to light, a skin tone and a sky blue.
constexpr double kNamedColours[][3] = {{255, 0, 0},    {0, 255, 0},     {0, 0, 255},     {0, 255, 255},
                                       {255, 0, 255},  {255, 255, 0},   {32, 32, 32},    {128, 128, 128},
                                       {200, 200, 200}, {224, 172, 140}, {110, 160, 220}};

void WriteColours(FILE* out, const QsaVideoLut& table) {
  std::vector<uint16_t> identity(256);
  // The factor 257 stretches 0..255 exactly over 0..65535, as 255 * 257 = 65535.
  for (int i = 0; i < 256; ++i) identity[size_t(i)] = uint16_t(i * 257);
  VmSetCardRamp(identity.data(), identity.data(), identity.data());
  WriteWhite(out, "NATIVE");
  // From here on the readings go through the profile's table; NATIVE has to be taken before this
  // call.
  VmSetCardRamp(table.red, table.green, table.blue);
  WriteWhite(out, "WHITE");
  // The fixed seed repeats the same colours from run to run, so two measurement files can be
  // compared.
  std::mt19937 random(48);
  std::uniform_real_distribution<double> level(0.0, 255.0);
  for (int k = 0; k < 50; ++k) {
    const double rgb[3] = {level(random), level(random), level(random)};
    WriteXYZ(out, "RANDOM", rgb);
  }
  for (const auto& rgb : kNamedColours) WriteXYZ(out, "COLOUR", rgb);
  const std::vector<double> chart = ChartPatches();
  for (size_t i = 0; i < chart.size(); i += 3) WriteXYZ(out, "CHART", &chart[i]);
}

}  // namespace

bool MeasureMonitorAsLeft(const std::string& installedProfile, const std::string& monitorSettings,
                          const std::string& target, const std::string& summaryLuminance, const std::string& path) {
  // No settings file: no program of the run changed the monitor's settings
  // (they are written only when changed), so the monitor stays as it starts.
  const bool kept = GetFileAttributesA(monitorSettings.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (kept && !VmRestoreKeptSettings(monitorSettings.c_str())) return false;
  QsaVideoLut* table = QsaNewVideoLut();
  const bool hasVcgt = table && wizard_test::ReadVcgt(installedProfile, table);
  FILE* out = hasVcgt ? std::fopen(path.c_str(), "w") : nullptr;
  if (out) {
    std::fprintf(out, "TARGET %s\n", target.c_str());
    char* end = nullptr;
    const double summary = std::strtod(summaryLuminance.c_str(), &end);
    // When strtod reads no number it leaves end at the start of the text, and the SUMMARY line is
    // left out.
    if (end != summaryLuminance.c_str()) std::fprintf(out, "SUMMARY %.2f\n", summary);
    for (int i = 0; i < 256; ++i)
      std::fprintf(out, "RAMP %d %u %u %u\n", i, table->red[i], table->green[i], table->blue[i]);
    WriteColours(out, *table);
    std::fclose(out);
  }
  QsaDisposeMemory(table);
  return out != nullptr;
}

void TakeBackProfile(const std::string& name, std::string installed) {
  // The association goes first, while the profile's file is still installed.
  wizard_test::DisassociateFromScreen({name.c_str()});
  if (installed.empty()) {
    char folder[kQsaPathSize] = {};
    QsaGetColorDirectory(folder, false);
    installed = std::string(folder) + "\\" + name;
  }
  QsaUninstallSystemProfile(installed.c_str());
}

}  // namespace monitor_road
