// A host drives a whole pre-calibration of the virtual monitor through the
// exports: the monitor answers DDC/CI on a virtual bus bound as the driver
// library, and the host shows patches and measures their light.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/ddc/tests/fake_display_source.h"
#include "monitorcontrol/ddc/tests/virtual_eizo_binding.h"
#include "monitorcontrol/ddc/tests/virtual_desktop.h"
#include "monitorcontrol/precal/precalibration_session.h"
#include "monitorcontrol/precal/report_files.h"
#include "monitorcontrol/precal/tests/host_run.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "monitorcontrol/precal/vxtune_exports.h"
#include "outside/virtualmonitor/virtual_ddc_bus.h"

namespace {

VirtualMonitorIdentity UsbIdentity() {
  VirtualMonitorIdentity identity;
  identity.productCode = 0x2000;
  identity.serialText = "UL200001";
  identity.modelName = "UL2000";
  identity.model = "UL2000";
  return identity;
}

// The desktop outlives the library's session: it is made first.  The
// first screen's monitor answers DDC/CI, the second's is reached over USB
// and loads a table of its own.
struct Desktop {
  ManualClock clock;
  VirtualMonitor monitor{&clock};
  VirtualDdcBus bus{&monitor};
  VirtualMonitor usbMonitor{&clock, VirtualPanel(), UsbIdentity()};
  VirtualEizoBinding usb{&usbMonitor};
  VirtualMonitor* measured = &monitor;
  FakeDisplaySource source;
  int shown[3] = {};
  std::vector<int> finished;
  // The host cancels when it is asked to show this patch.
  int cancelAt[3] = {-1, -1, -1};
  bool runningAfterCancel = true;
  // The monitor stops answering DDC/CI when the host is asked for this
  // many patches (0: never).
  int silentAtPatch = 0;
  int patches = 0;
};
Desktop* g_desktop = nullptr;

void AdvanceClock(uint32_t ms) { g_desktop->clock.Advance(ms); }

void ShowPatch(int r, int g, int b) {
  g_desktop->shown[0] = r;
  g_desktop->shown[1] = g;
  g_desktop->shown[2] = b;
  if (++g_desktop->patches == g_desktop->silentAtPatch) g_desktop->bus.SetFault(VirtualDdcFault::kSilent);
  int* at = g_desktop->cancelAt;
  if (r != at[0] || g != at[1] || b != at[2]) return;
  at[0] = -1;
  VxtuneCancelPrecalibration();
  g_desktop->runningAfterCancel = VxtuneIsRunning();
}

// The light of the patch on the screen, once the controls have settled.
int MeasurePatch(double* Y, double* x, double* y) {
  g_desktop->clock.Advance(2000);
  const VirtualYxy light =
      g_desktop->measured->Measure(g_desktop->shown[0] / 255.0, g_desktop->shown[1] / 255.0, g_desktop->shown[2] / 255.0);
  *Y = light.Y;
  *x = light.x;
  *y = light.y;
  return 1;
}

void Finished(int result) { g_desktop->finished.push_back(result); }

// The 250 grey keeps at least half the distance from the white that the
// panel's own response gives it: the contrast does not push the top levels
// into the panel's limit, where they show as one.
bool TopGreysDistinct(const VirtualMonitor& monitor, const VirtualPanel& panel) {
  const double grey = 250.0 / 255.0;
  const double own = 1 - VirtualToneLight(panel.tone[1], grey);
  return 1 - monitor.Measure(grey, grey, grey).Y / monitor.Measure(1, 1, 1).Y > own / 2;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(VxtuneRunTest, AHostCalibratesTheVirtualMonitorToItsTargets) {
  static Desktop desktop;
  g_desktop = &desktop;
  TempFolders folders;
  folders.MakeFolders();
  const auto previous = std::filesystem::current_path();
  SetMonitorPauseFunction(AdvanceClock);
  SetActiveVirtualDdcBus(&desktop.bus);
  const I2cDriverEntryPoints entryPoints{VirtualGetCardInfo, VirtualI2cDeviceIoControl};
  BindI2cDriverEntryPoints(&entryPoints);
  desktop.source.AddScreen({virtual_desktop::kControllableId}, 0, 0, 1920, 1080);
  std::vector<uint8_t> edid(128);
  desktop.monitor.Edid(edid.data());
  desktop.source.edids[virtual_desktop::kControllableId] = edid;
  ASSERT_TRUE(virtual_desktop::WriteDefinitionFile(edid.data(), virtual_desktop::kDefinition));
  desktop.source.AddScreen({virtual_desktop::kPlainId}, 1920, 0, 3840, 1080);
  desktop.usbMonitor.Edid(edid.data());
  desktop.source.edids[virtual_desktop::kPlainId] = edid;
  ASSERT_TRUE(virtual_desktop::WriteDefinitionFile(
      edid.data(), std::string(virtual_desktop::kDefinition) +
                       "<InternalLUTDepth>10</InternalLUTDepth><InternalLUTChannels>3</InternalLUTChannels>"));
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
  EXPECT_EQ(std::vector<int>{1}, desktop.finished);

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
  const VirtualYxy white = desktop.monitor.Measure(1, 1, 1);
  EXPECT_NEAR(0.3127, white.x, 0.005);
  EXPECT_NEAR(0.3290, white.y, 0.005);
  EXPECT_NEAR(120, white.Y, 6);
  EXPECT_TRUE(TopGreysDistinct(desktop.monitor, VirtualPanel()));

  // The run starts at the highest contrast, where the panel clips its top
  // levels.  Without a luminance target, or with one the panel reaches
  // only by clipping, the run lowers the contrast until the top greys are
  // distinct again, and its report says so.
  const struct {
    int useLuminance;
    double luminance;
  } clipping[] = {{0, 0}, {1, 400}};
  for (const auto& c : clipping) {
    VxtuneSetParameters(2.2, 6500, c.useLuminance, c.luminance);
    desktop.finished.clear();
    ASSERT_TRUE(host_run::RunUntilFinished(desktop.finished, std::chrono::seconds(120)))
        << "the run's end with luminance " << c.luminance << " (120 s)";
    EXPECT_EQ(std::vector<int>{1}, desktop.finished) << c.luminance;
    EXPECT_TRUE(TopGreysDistinct(desktop.monitor, VirtualPanel())) << c.luminance;
    const std::string report = FileText(folder / kCalibrationReportFile);
    EXPECT_NE(report.find("clips its top levels"), std::string::npos) << c.luminance << "\n" << report;
    EXPECT_EQ(report.find("reached only by clipping") != std::string::npos, c.useLuminance == 1) << report;
  }
  VxtuneSetParameters(2.2, 6500, 1, 120);
  desktop.finished.clear();
  ASSERT_TRUE(host_run::RunUntilFinished(desktop.finished, std::chrono::seconds(120)));

  // A cancel turns the run off at once; the host, still polling, hears 0
  // in the white loop, 9 in the characterisation of the monitor that loads
  // its own table (its next reading fails).
  const struct {
    int monitor, patch[3], result;
  } cancels[] = {{0, {255, 255, 255}, 0}, {1, {255, 0, 0}, 9}};
  for (const auto& c : cancels) {
    desktop.measured = c.monitor == 0 ? &desktop.monitor : &desktop.usbMonitor;
    ASSERT_EQ(1, VxtuneSelectMonitor(c.monitor));
    VxtuneSetParameters(2.2, 6500, 1, 120);
    desktop.finished.clear();
    std::copy(c.patch, c.patch + 3, desktop.cancelAt);
    desktop.runningAfterCancel = true;
    ASSERT_TRUE(host_run::RunUntilFinished(desktop.finished, std::chrono::seconds(120)))
        << "the cancelled run's end on monitor " << c.monitor << " (120 s)";
    EXPECT_FALSE(desktop.runningAfterCancel) << c.monitor;
    EXPECT_FALSE(VxtuneIsRunning());
    EXPECT_EQ(std::vector<int>{c.result}, desktop.finished) << c.monitor;
    // Stopped in its white loop, the run gives the monitor back the
    // contrast it had rather than the starting maximum.
    if (c.monitor == 0) {
      desktop.clock.Advance(2000);  // the monitor settles
      int maximum = 0, contrast = 0;
      ASSERT_TRUE(desktop.monitor.GetVcp(0x12, &maximum, &contrast));
      EXPECT_LT(contrast, maximum);
      EXPECT_TRUE(TopGreysDistinct(desktop.monitor, VirtualPanel())) << "contrast " << contrast;
    }
  }

  // The monitor stops answering in the middle of the white loop: the run
  // fails (9) with the white off target.  The next run, with the monitor
  // answering again, adjusts it and reaches the target.
  desktop.measured = &desktop.monitor;
  ASSERT_EQ(1, VxtuneSelectMonitor(0));
  desktop.monitor.SetVcp(0x16, 60);  // a reddish white to be mended
  for (const int silentAt : {4, 0}) {
    VxtuneSetParameters(2.2, 6500, 1, 120);
    desktop.finished.clear();
    desktop.patches = 0;
    desktop.silentAtPatch = silentAt;
    const bool ended = host_run::RunUntilFinished(desktop.finished, std::chrono::seconds(120));
    desktop.bus.ClearFault();
    ASSERT_TRUE(ended) << "the run's end with the monitor silent at patch " << silentAt << " (120 s)";
    EXPECT_EQ(std::vector<int>{silentAt ? 9 : 1}, desktop.finished) << silentAt;
    EXPECT_GE(desktop.patches, silentAt) << silentAt;
  }
  const VirtualYxy mended = desktop.monitor.Measure(1, 1, 1);
  EXPECT_NEAR(0.3127, mended.x, 0.005);
  EXPECT_NEAR(0.3290, mended.y, 0.005);
  EXPECT_NEAR(120, mended.Y, 6);

  std::filesystem::current_path(previous);
  folders.RemoveFolders();
}

}  // namespace
