// A host drives a whole pre-calibration of the virtual monitor through the
// exports: the monitor answers DDC/CI on a virtual bus bound as the driver
// library, and the host shows patches and measures their light.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/precalibration_session.h"
#include "monitorcontrol/precal/report_files.h"
#include "monitorcontrol/precal/tests/host_run.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "monitorcontrol/precal/tests/two_route_desktop.h"
#include "monitorcontrol/precal/vxtune_exports.h"

namespace {

using namespace two_route;

// The desktop of two_route_desktop.h and the host's side of a run on it.
struct Host {
  VirtualMonitor* measured = nullptr;
  int shown[3] = {};
  std::vector<int> finished;
  // The host cancels at the first patch it is asked to show once the run's
  // trace holds this text (empty: never).
  std::string cancelAfter;
  bool runningAfterCancel = true;
  // The monitor stops answering DDC/CI when the host is asked for this
  // many patches (0: never).
  int silentAtPatch = 0;
  int patches = 0;
};
Desktop* g_desktop = nullptr;
Host* g_host = nullptr;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ShowPatch(int r, int g, int b) {
  g_host->shown[0] = r;
  g_host->shown[1] = g;
  g_host->shown[2] = b;
  if (++g_host->patches == g_host->silentAtPatch) g_desktop->bus.SetFault(VirtualDdcFault::kSilent);
  std::string& after = g_host->cancelAfter;
  if (after.empty() || FileText(kColorDebugFileName).find(after) == std::string::npos) return;
  after.clear();
  VxtuneCancelPrecalibration();
  g_host->runningAfterCancel = VxtuneIsRunning();
}

// The controls a run sets, named as the monitor's menu names them, each
// with its value.
std::vector<std::pair<std::string, int>> MenuValues(const VirtualMonitor& monitor) {
  const std::pair<const char*, int> kControls[] = {
      {"Brightness", 0x10}, {"Contrast", 0x12}, {"Red Gain", 0x16}, {"Green Gain", 0x18},
      {"Blue Gain", 0x1A},  {"Red Bias", 0x6C}, {"Green Bias", 0x6E}, {"Blue Bias", 0x70}};
  std::vector<std::pair<std::string, int>> values;
  for (const auto& [name, code] : kControls) {
    int top = 0, value = 0;
    monitor.GetVcp(code, &top, &value);
    values.emplace_back(name, value);
  }
  return values;
}

// The controls whose value differs from the one they had, each with the
// value it had: "Brightness 70, Contrast 37".
std::string DifferingValues(const std::vector<std::pair<std::string, int>>& had,
                            const std::vector<std::pair<std::string, int>>& now) {
  std::string text;
  for (size_t i = 0; i < had.size(); ++i)
    if (had[i].second != now[i].second)
      text += (text.empty() ? "" : ", ") + had[i].first + " " + std::to_string(had[i].second);
  return text;
}

// The light of the patch on the screen, once the controls have settled.
int MeasurePatch(double* Y, double* x, double* y) {
  g_desktop->clock.Advance(2000);
  const VirtualYxy light =
      g_host->measured->Measure(g_host->shown[0] / 255.0, g_host->shown[1] / 255.0, g_host->shown[2] / 255.0);
  *Y = light.Y;
  *x = light.x;
  *y = light.y;
  return 1;
}

void Finished(int result) { g_host->finished.push_back(result); }

// The 250 grey keeps at least half the distance from the white that the
// panel's own response gives it: the contrast does not push the top levels
// into the panel's limit, where they show as one.
bool TopGreysDistinct(const VirtualMonitor& monitor, const VirtualPanel& panel) {
  const double grey = 250.0 / 255.0;
  const double own = 1 - VirtualToneLight(panel.tone[1], grey);
  return 1 - monitor.Measure(grey, grey, grey).Y / monitor.Measure(1, 1, 1).Y > own / 2;
}

// The panel's own white: a monitor of that panel as it comes, its gains
// full, warmed up.
VirtualYxy PanelsOwnWhite(const VirtualPanel& panel) {
  ManualClock clock;
  clock.Advance(60 * 60000);
  return VirtualMonitor(&clock, panel).Measure(1, 1, 1);
}

TEST(VxtuneRunTest, AHostCalibratesTheVirtualMonitorToItsTargets) {
  TempFolders folders;
  folders.MakeFolders();
  static Desktop desktop;  // outlives the library's session
  static Host host;
  g_desktop = &desktop;
  g_host = &host;
  host.measured = &desktop.monitor;
  const auto previous = std::filesystem::current_path();
  ASSERT_TRUE(desktop.WriteDefinitions(true));
  VxtuneSession().SetDisplaySource(&desktop.source);

  VxtuneSetFunctionPointers(ShowPatch, nullptr, nullptr, Finished, MeasurePatch);
  ASSERT_EQ(1, VxtuneInit(1, true, false));
  VxtuneSession().Process()->SetPatchSettleMilliseconds(0);  // the host measures settled light
  ASSERT_EQ(2, VxtuneGetMonitorsCount());
  ASSERT_TRUE(VxtuneGetMonitorDigitallyEnabled(0));
  ASSERT_EQ(1, VxtuneSelectMonitor(0));
  VxtuneSetParameters(2.2, 6500, 1, 120);
  ASSERT_TRUE(VxtuneStartPrecalibration());
  EXPECT_FALSE(VxtuneStartPrecalibration());  // one run at a time
  EXPECT_TRUE(host_run::ServeWhileRunning(std::chrono::seconds(120), VxtuneIsRunning, VxtuneExecuteNextStep))
      << "the run's end (120 s)";
  EXPECT_EQ(std::vector<int>{1}, host.finished);

  const auto folder = std::filesystem::current_path();
  EXPECT_TRUE(std::filesystem::exists(folder / kCalibrationReportFile));
  EXPECT_TRUE(std::filesystem::exists(folder / kColorDebugFileName));
  char dsdb[256];
  VxtuneGetMonitorDSDBFileName(0, dsdb, sizeof dsdb);
  EXPECT_TRUE(std::filesystem::exists(folders.data / dsdb)) << dsdb;
  // The saved record brings the monitor back; once deleted it cannot.
  EXPECT_EQ(1, VxtuneUpdateDSDB(0));
  EXPECT_TRUE(VxtuneResetMonitorFromDSDB(0, nullptr));
  EXPECT_TRUE(VxtuneDeleteMonitorDSDBFile(0));
  EXPECT_FALSE(std::filesystem::exists(folders.data / dsdb));
  EXPECT_FALSE(VxtuneResetMonitorFromDSDB(0, nullptr));
  EXPECT_FALSE(VxtuneDeleteMonitorDSDBFile(0));
  EXPECT_EQ(1, VxtuneUpdateDSDB(0));
  VxtuneCancelPrecalibration();  // the run was kept: leaving it now changes nothing
  const VirtualYxy white = desktop.monitor.Measure(1, 1, 1);
  EXPECT_NEAR(0.3127, white.x, 0.005);
  EXPECT_NEAR(0.3290, white.y, 0.005);
  EXPECT_NEAR(120, white.Y, 6);
  EXPECT_TRUE(TopGreysDistinct(desktop.monitor, VirtualPanel()));

  // The run starts at the highest contrast, where the panel clips its top
  // levels.  Without a luminance target, or with one the panel reaches
  // only by clipping, the run lowers the contrast until the top greys are
  // distinct again, and its report says so, with the contrast its user
  // had set (lower still).
  const struct {
    int useLuminance;
    double luminance;
  } clipping[] = {{0, 0}, {1, 400}};
  for (const auto& c : clipping) {
    desktop.monitor.SetVcp(0x12, 37);
    VxtuneSetParameters(2.2, 6500, c.useLuminance, c.luminance);
    host.finished.clear();
    ASSERT_TRUE(host_run::RunUntilFinished(host.finished, std::chrono::seconds(120)))
        << "the run's end with luminance " << c.luminance << " (120 s)";
    EXPECT_EQ(std::vector<int>{1}, host.finished) << c.luminance;
    EXPECT_TRUE(TopGreysDistinct(desktop.monitor, VirtualPanel())) << c.luminance;
    const std::string report = FileText(folder / kCalibrationReportFile);
    EXPECT_NE(report.find("clips its top levels"), std::string::npos) << c.luminance << "\n" << report;
    EXPECT_EQ(report.find("reached only by clipping") != std::string::npos, c.useLuminance == 1) << report;
    int top = 0, contrast = 0;
    desktop.monitor.GetVcp(0x12, &top, &contrast);
    const std::string said = "Contrast set to " + std::to_string(contrast) + " (before the run 37)";
    EXPECT_NE(report.find(said + ": the run started at 100"), std::string::npos) << report;
  }
  VxtuneSetParameters(2.2, 6500, 1, 120);
  host.finished.clear();
  ASSERT_TRUE(host_run::RunUntilFinished(host.finished, std::chrono::seconds(120)));

  // The monitor reached over USB, at the settings its user left, is
  // pre-calibrated to the targets too: its gains start at their range,
  // not at 0, and the white it is left with is the target's.
  host.measured = &desktop.usbMonitor;
  SetByHand(&desktop.usbMonitor, kVirtualPresetUser);
  ASSERT_EQ(1, VxtuneSelectMonitor(1));
  VxtuneSetParameters(2.2, 6500, 1, 120);
  host.finished.clear();
  ASSERT_TRUE(host_run::RunUntilFinished(host.finished, std::chrono::seconds(120))) << "the USB run's end (120 s)";
  EXPECT_EQ(std::vector<int>{1}, host.finished);
  const VirtualYxy usbWhite = SettledWhite(&desktop.clock, desktop.usbMonitor);
  EXPECT_NEAR(0.3127, usbWhite.x, 0.005);
  EXPECT_NEAR(0.3290, usbWhite.y, 0.005);
  EXPECT_NEAR(120, usbWhite.Y, 6);
  EXPECT_TRUE(TopGreysDistinct(desktop.usbMonitor, PanelOfKind("office")));

  // With the monitor's own white chosen, a run after one that aimed at
  // 5500 K leaves the panel's own white, over DDC/CI and over USB, at the
  // luminance asked for, and its report names the native white.
  const struct {
    int monitor;
    VirtualPanel panel;
  } natives[] = {{0, VirtualPanel()}, {1, PanelOfKind("office")}};
  for (const auto& c : natives) {
    const std::string label = "the native white on monitor " + std::to_string(c.monitor);
    VirtualMonitor* monitor = c.monitor == 0 ? &desktop.monitor : &desktop.usbMonitor;
    host.measured = monitor;
    ASSERT_EQ(1, VxtuneSelectMonitor(c.monitor));
    for (const double kelvin : {5500.0, 0.0}) {
      VxtuneSetParameters(2.2, kelvin, 1, 120);
      host.finished.clear();
      ASSERT_TRUE(host_run::RunUntilFinished(host.finished, std::chrono::seconds(120)))
          << label << ": the run's end at " << kelvin << " K (120 s)";
      EXPECT_EQ(std::vector<int>{1}, host.finished) << label << ", " << kelvin << " K";
    }
    const VirtualYxy white = SettledWhite(&desktop.clock, *monitor), own = PanelsOwnWhite(c.panel);
    EXPECT_LT(UvDistance(white, own), 0.002) << label << ": " << Figures(white) << ", the panel's own " << Figures(own);
    EXPECT_NEAR(120, white.Y, 6) << label;
    const std::string report = FileText(kCalibrationReportFile);
    EXPECT_NE(report.find("   Color Temp.: Native\n"), std::string::npos) << label << "\n" << report;
  }

  // A cancel turns the run off at once, whatever the run is doing; the
  // host, still polling, hears 0, or 9 in the characterisation of the
  // monitor that loads its own table (its next reading fails).  A run that
  // ended (1) is held until its host keeps it: a cancel then leaves it.
  // Every control the run changed is back as the run found it (in a
  // factory colour preset as well, which writing a gain leaves), the
  // monitor's own table too, also on its first run, when the suite holds
  // none of it (a run that ended loaded its own: the table read from the
  // monitor before goes back), and so its white and its greys; a run left
  // after its end puts back the monitor's DSDB file too.  Over USB
  // the monitor can be put only into its user preset: the report names the
  // preset it is in and the one before as its menu does, and once its user
  // has chosen the one before again on the monitor, everything is as before.
  const struct {
    const char* moment;
    int monitor;
    const char* trace;  // the run's trace holds this once it is there; null: the run's end
    int preset;
    int useLuminance;
    int result;
    bool firstRun;  // no table of the monitor's stored yet (the last row of its monitor)
    bool presetBack;
  } stops[] = {
      {"after its end", 0, nullptr, kVirtualPreset6500, 1, 1, false, true},
      {"after its end", 1, nullptr, kVirtualPresetUser, 1, 1, false, true},
      {"after its end in preset 5", 1, nullptr, kVirtualPreset6500, 1, 1, false, false},
      {"white loop", 0, "Setting Gains(RGB)", kVirtualPreset6500, 1, 0, false, true},
      {"luminance steps", 0, "FINAL LoopCount:", kVirtualPresetUser, 1, 0, false, true},
      {"the end's contrast search", 0, "WARNING: the top greys merge", kVirtualPreset6500, 0, 0, false, true},
      {"after the grey-scale step, no table stored yet", 0, "Display does not support hardware LUTs",
       kVirtualPresetUser, 1, 0, true, true},
      {"white loop", 1, "Setting Gains(RGB)", kVirtualPresetUser, 1, 0, false, true},
      {"luminance steps", 1, "FINAL LoopCount:", kVirtualPresetUser, 1, 0, false, true},
      {"grey characterisation", 1, "Begin Non-Digital Loop", kVirtualPresetUser, 1, 9, false, true},
      {"the end's contrast search", 1, "WARNING: the top greys merge", kVirtualPresetUser, 0, 0, false, true},
      {"white loop in preset 5", 1, "Setting Gains(RGB)", kVirtualPreset6500, 1, 0, false, false},
      {"after the grey-scale step, no table stored yet", 1, "} End Non-Digital Loop", kVirtualPresetUser, 1, 0, true,
       true},
      {"after its end, no table stored yet", 1, nullptr, kVirtualPresetUser, 1, 1, true, true},
  };
  for (const auto& c : stops) {
    const std::string label = std::string(c.moment) + " on monitor " + std::to_string(c.monitor);
    VirtualMonitor* monitor = c.monitor == 0 ? &desktop.monitor : &desktop.usbMonitor;
    host.measured = monitor;
    SetByHand(monitor, c.preset);
    if (c.firstRun) {
      // A monitor new to the suite: its own table as it came, no record of
      // it saved and none held by the session.
      double identity[256];
      for (int i = 0; i < 256; ++i) identity[i] = i / 255.0;
      for (int channel = 0; channel < 3; ++channel) monitor->SetInternalLut(channel, identity);
      VxtuneDeleteMonitorDSDBFile(c.monitor);
      VxtuneSession().MonitorById(c.monitor)->Data()->SetCurvesValid(false);
    }
    const std::string before = ControlsOf(*monitor), keptBefore = monitor->KeptSettings();
    const VirtualYxy whiteBefore = SettledWhite(&desktop.clock, *monitor);
    const std::vector<VirtualYxy> greysBefore = SettledGreys(&desktop.clock, *monitor);
    ASSERT_EQ(1, VxtuneSelectMonitor(c.monitor));
    EXPECT_EQ(before, ControlsOf(*monitor)) << label << ": the selection changed the monitor";
    char dsdb[256];
    VxtuneGetMonitorDSDBFileName(c.monitor, dsdb, sizeof dsdb);
    const std::string dsdbBefore = FileText(folders.data / dsdb);
    VxtuneSetParameters(2.2, 6500, c.useLuminance, 120);
    host.finished.clear();
    host.cancelAfter = c.trace ? c.trace : "";
    host.runningAfterCancel = c.trace != nullptr;
    ASSERT_TRUE(host_run::RunUntilFinished(host.finished, std::chrono::seconds(120)))
        << "the cancelled run's end, " << label << " (120 s)";
    EXPECT_TRUE(host.cancelAfter.empty()) << label << ": the run never got there";
    EXPECT_EQ(std::vector<int>{c.result}, host.finished) << label;
    if (!c.trace) {
      const VirtualYxy adjusted = SettledWhite(&desktop.clock, *monitor);
      EXPECT_NEAR(120, adjusted.Y, 6) << label << ": the run did not adjust the monitor";
      // While the run is held its host is told, as often as it asks, what
      // leaving it will not set back: the preset over USB.
      for (int asked = 0; asked < 2; ++asked) {
        char controls[256], presetName[256];
        EXPECT_EQ(c.presetBack ? 0 : 2, VxtuneGetNotGivenBack(controls, presetName, 256)) << label << ": foretold";
        EXPECT_STREQ(c.presetBack ? "" : "6500 K", presetName) << label << ": foretold";
      }
      VxtuneCancelPrecalibration();  // the host leaves the run
    }
    EXPECT_FALSE(host.runningAfterCancel) << label;
    EXPECT_FALSE(VxtuneIsRunning());
    const std::string report = FileText(kCalibrationReportFile);
    const char* ending = c.trace ? "The run stopped before its end" : "its settings were left before their profile";
    EXPECT_NE(report.find(ending), std::string::npos) << label << "\n" << report;
    EXPECT_EQ(report.find("The colour preset could not be set back") == std::string::npos, c.presetBack)
        << label << ": " << ControlsOf(*monitor) << "\n" << report;
    int top = 0, preset = 0;
    monitor->GetVcp(0x14, &top, &preset);
    EXPECT_EQ(preset == c.preset, c.presetBack) << label << ": preset " << preset;
    if (!c.presetBack) {
      // As the monitor's menu and DDC/CI name them, not the USB item's numbers.
      const std::string said = "the monitor is in preset " + std::to_string(preset) + " (User 1), before the run " +
                               std::to_string(c.preset) + " (6500 K)";
      EXPECT_NE(report.find(said), std::string::npos) << label << "\n" << report;
    }
    if (c.monitor == 1) {
      // A table the suite holds gives way to the identity at the run's start.
      const char* table = c.firstRun && c.trace ? "own table is as it was before the run"
                                                : "own table is set back to the one it had before the run";
      EXPECT_NE(report.find(table), std::string::npos) << label << "\n" << report;
    }
    if (!c.trace) EXPECT_TRUE(dsdbBefore == FileText(folders.data / dsdb)) << label << ": the DSDB file is not as before";
    // The host is told, once, what the monitor did not get back: its
    // preset, as the monitor's menu names it.
    char controls[256], presetName[256];
    EXPECT_EQ(c.presetBack ? 0 : 2, VxtuneGetNotGivenBack(controls, presetName, 256)) << label;
    EXPECT_STREQ(c.presetBack ? "" : "6500 K", presetName) << label;
    EXPECT_EQ(0, VxtuneGetNotGivenBack(controls, presetName, 256)) << label << ": told twice";
    if (!c.presetBack) monitor->SetVcp(0x14, c.preset);  // as its user chooses it again on the monitor
    EXPECT_EQ(before, ControlsOf(*monitor)) << label;
    // The table a monitor new to the suite gets back after a run's end goes
    // through the table's own 10-bit words (the monitor came with an exact
    // identity): within half a step, its greys within the steps' light.
    const bool stepped = !c.trace && c.firstRun;
    EXPECT_LE(KeptTablesDifference(keptBefore, monitor->KeptSettings()), stepped ? 0.5 / 1023 : 0.0)
        << label << ": the monitor's own table is not the one it had";
    const double uv = stepped ? 1e-3 : 1e-9, share = stepped ? 0.01 : 1e-9;
    const VirtualYxy whiteAfter = SettledWhite(&desktop.clock, *monitor);
    EXPECT_NEAR(whiteBefore.Y, whiteAfter.Y, 1e-9) << label;
    EXPECT_NEAR(whiteBefore.x, whiteAfter.x, 1e-12) << label;
    EXPECT_NEAR(whiteBefore.y, whiteAfter.y, 1e-12) << label;
    const std::vector<VirtualYxy> greysAfter = SettledGreys(&desktop.clock, *monitor);
    for (size_t i = 0; i < greysBefore.size(); ++i) {
      EXPECT_LT(UvDistance(greysBefore[i], greysAfter[i]), uv)
          << label << ", grey " << 16 * (i + 1) << ": " << Figures(greysAfter[i]) << ", before "
          << Figures(greysBefore[i]);
      EXPECT_NEAR(greysBefore[i].Y, greysAfter[i].Y, share * greysBefore[i].Y) << label << ", grey " << 16 * (i + 1);
    }
  }

  // Over USB, in the factory preset "6500 K" with a table of its own, new
  // to the suite: a run that ended is left (the measuring after it
  // stopped), and the pre-calibration runs again and is stopped in its
  // middle.  Each time the monitor gets back the table and controls it had
  // before the first run, and its host is told that its preset could not
  // be set back; once its user chooses it in the monitor's menu, the
  // monitor is as it was, and so are its white and greys.
  host.measured = &desktop.usbMonitor;
  SetByHand(&desktop.usbMonitor, kVirtualPreset6500);
  const double own[3] = {1.05, 1.00, 0.97};
  SetOwnTable(&desktop.usbMonitor, own);
  desktop.usb.device.RoundTablesToWords();
  VxtuneDeleteMonitorDSDBFile(1);
  VxtuneSession().MonitorById(1)->Data()->SetCurvesValid(false);
  ASSERT_EQ(1, VxtuneSelectMonitor(1));
  VxtuneSetParameters(2.2, 6500, 1, 120);
  const std::string keptBefore = desktop.usbMonitor.KeptSettings();
  const VirtualYxy whiteBefore = SettledWhite(&desktop.clock, desktop.usbMonitor);
  const std::vector<VirtualYxy> greysBefore = SettledGreys(&desktop.clock, desktop.usbMonitor);
  for (const char* trace : {static_cast<const char*>(nullptr), "Setting Gains(RGB)"}) {
    const std::string label = trace ? "the second run, stopped" : "the first run, left after its end";
    host.finished.clear();
    host.cancelAfter = trace ? trace : "";
    ASSERT_TRUE(host_run::RunUntilFinished(host.finished, std::chrono::seconds(120))) << label << " (120 s)";
    EXPECT_EQ(std::vector<int>{trace ? 0 : 1}, host.finished) << label;
    char controls[256], presetName[256];
    if (!trace) {
      EXPECT_EQ(2, VxtuneGetNotGivenBack(controls, presetName, 256)) << label << ": foretold";
      VxtuneCancelPrecalibration();
    }
    EXPECT_EQ(2, VxtuneGetNotGivenBack(controls, presetName, 256)) << label;
    EXPECT_STREQ("6500 K", presetName) << label;
    EXPECT_EQ(0, KeptTablesDifference(keptBefore, desktop.usbMonitor.KeptSettings())) << label;
  }
  desktop.usbMonitor.SetVcp(0x14, kVirtualPreset6500);  // its user chooses "6500 K" in the monitor's menu
  EXPECT_EQ(keptBefore, desktop.usbMonitor.KeptSettings());
  const VirtualYxy whiteAfter = SettledWhite(&desktop.clock, desktop.usbMonitor);
  EXPECT_LT(UvDistance(whiteBefore, whiteAfter), 1e-9) << Figures(whiteAfter) << ", before " << Figures(whiteBefore);
  EXPECT_NEAR(whiteBefore.Y, whiteAfter.Y, 1e-9 * whiteBefore.Y);
  const std::vector<VirtualYxy> greysAfter = SettledGreys(&desktop.clock, desktop.usbMonitor);
  for (size_t i = 0; i < greysBefore.size(); ++i) EXPECT_NEAR(greysBefore[i].Y, greysAfter[i].Y, 1e-9) << 16 * (i + 1);

  // The monitor stops answering in the middle of the white loop: the run
  // ends as one whose monitor did not take what it was sent (10), with the
  // white off target.  The next run, with the monitor answering again,
  // adjusts it and reaches the target.
  host.measured = &desktop.monitor;
  ASSERT_EQ(1, VxtuneSelectMonitor(0));
  desktop.monitor.SetVcp(0x16, 60);  // a reddish white to be mended
  for (const int silentAt : {4, 0}) {
    VxtuneSetParameters(2.2, 6500, 1, 120);
    host.finished.clear();
    host.patches = 0;
    host.silentAtPatch = silentAt;
    const auto found = MenuValues(desktop.monitor);
    const bool ended = host_run::RunUntilFinished(host.finished, std::chrono::seconds(120));
    desktop.bus.ClearFault();
    ASSERT_TRUE(ended) << "the run's end with the monitor silent at patch " << silentAt << " (120 s)";
    EXPECT_EQ(std::vector<int>{silentAt ? kRunMonitorRefused : kRunCompleted}, host.finished) << silentAt;
    EXPECT_GE(host.patches, silentAt) << silentAt;
    if (!silentAt) continue;
    // The silent monitor took nothing back: its host is told each control
    // the run changed with the value the monitor had before the run.
    char controls[256], presetName[256];
    EXPECT_NE(0, VxtuneGetNotGivenBack(controls, presetName, 256) & 1);
    EXPECT_EQ(DifferingValues(found, MenuValues(desktop.monitor)), controls);
  }
  const VirtualYxy mended = desktop.monitor.Measure(1, 1, 1);
  EXPECT_NEAR(0.3127, mended.x, 0.005);
  EXPECT_NEAR(0.3290, mended.y, 0.005);
  EXPECT_NEAR(120, mended.Y, 6);

  std::filesystem::current_path(previous);
  folders.RemoveFolders();
}

}  // namespace
