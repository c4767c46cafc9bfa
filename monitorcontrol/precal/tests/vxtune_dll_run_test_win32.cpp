// A timer-driven host loads Vxtune.dll and pre-calibrates the virtual
// monitor: the I2C driver stand-in and the virtual monitor behind it, the
// monitor's EDID in the registry, the host measuring through the
// simulated monitor's light.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "colorimeter/tests/dll_exports_win32.h"
#include "monitorcontrol/ddc/tests/driver_library_install.h"
#include "monitorcontrol/ddc/tests/virtual_desktop.h"
#include "monitorcontrol/precal/host_bridge.h"
#include "monitorcontrol/precal/report_files.h"
#include "monitorcontrol/precal/tests/host_run.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "outside/virtualmonitor/vmonitor_api.h"

namespace {

// The patch last asked for, in levels 0 to 255; MeasurePatch reads the light of this one.
int g_shown[3];
// The results reported so far. It is cleared before each later run, so comparing it with a
// one-element vector also catches a run that reports twice or not at all.
std::vector<int> g_finished;
// The host cancels at the first patch once this is set.
int (*g_cancel)() = nullptr;
bool (*g_running)() = nullptr;
// Starts true, so the check after the cancelled run fails as well if ShowPatch never got to
// cancel.
bool g_runningAfterCancel = true;

// Cancels from inside the library's own callback, once: g_cancel is cleared after the call, and
// the running state is read before control returns to the library.
void ShowPatch(int r, int g, int b) {
  g_shown[0] = r;
  g_shown[1] = g;
  g_shown[2] = b;
  if (!g_cancel) return;
  g_cancel();
  g_cancel = nullptr;
  g_runningAfterCancel = g_running();
}

// Levels are scaled to 0..1 for the virtual monitor, so 255 becomes 1; the reading comes back in
// the order Y, x, y.
int MeasurePatch(double* Y, double* x, double* y) {
  VmAdvanceClock(2000);  // the controls settle
  double yxy[3];
  VmMeasure(g_shown[0] / 255.0, g_shown[1] / 255.0, g_shown[2] / 255.0, yxy);
  *Y = yxy[0];
  *x = yxy[1];
  *y = yxy[2];
  return 1;
}

void Finished(int result) { g_finished.push_back(result); }

TEST(VxtuneDllRun, AHostCalibratesTheVirtualMonitorThroughTheLibrary) {
  TempFolders folders;
  folders.MakeFolders();
  VmUseManualClock(1);
  ASSERT_TRUE(InstallDriverLibrary());
  ASSERT_GE(VmSeedRegistryEdid(), 1);
  uint8_t edid[128];
  VmEdid(edid);
  ASSERT_TRUE(virtual_desktop::WriteDefinitionFile(edid, virtual_desktop::kDefinition));

  HMODULE dll = LoadLibraryA("Vxtune.dll");
  ASSERT_NE(nullptr, dll);
  auto init = Export<int (*)(int, bool, bool)>(dll, "VxtuneInit");
  auto setPointers = Export<void (*)(void (*)(int, int, int), void (*)(int), void (*)(int), void (*)(int),
                                     int (*)(double*, double*, double*))>(dll, "VxtuneSetFunctionPointers");
  auto count = Export<int (*)()>(dll, "VxtuneGetMonitorsCount");
  auto digital = Export<bool (*)(int)>(dll, "VxtuneGetMonitorDigitallyEnabled");
  auto select = Export<int (*)(int)>(dll, "VxtuneSelectMonitor");
  auto parameters = Export<void (*)(double, double, int, double)>(dll, "VxtuneSetParameters");
  auto start = Export<bool (*)()>(dll, "VxtuneStartPrecalibration");
  auto running = Export<bool (*)()>(dll, "VxtuneIsRunning");
  auto next = Export<bool (*)()>(dll, "VxtuneExecuteNextStep");
  auto dsdbName = Export<void (*)(int, char*, int)>(dll, "VxtuneGetMonitorDSDBFileName");

  setPointers(ShowPatch, nullptr, nullptr, Finished, MeasurePatch);
  ASSERT_EQ(1, init(1, true, false));
  ASSERT_GE(count(), 1);
  int id = -1;
  // Takes the first digitally enabled monitor, as the list may hold others; id stays -1 if there
  // is none, and the assertion below stops the test before a selection.
  for (int i = 0; i < count() && id < 0; ++i) {
    if (digital(i)) id = i;
  }
  ASSERT_GE(id, 0) << "the virtual monitor is not digitally enabled";
  ASSERT_EQ(1, select(id));
  // Asks for a 6500 K white at 120 cd/m2; the checks after the run look for x 0.3127, y 0.3290 and
  // a luminance within 6 of 120, which is 5 %.
  parameters(2.2, 6500, 1, 120);
  ASSERT_TRUE(start());
  EXPECT_TRUE(host_run::ServeWhileRunning(std::chrono::seconds(240), running, next)) << "the run's end (240 s)";
  EXPECT_EQ(std::vector<int>{1}, g_finished);
  const auto folder = std::filesystem::current_path();
  EXPECT_TRUE(std::filesystem::exists(folder / kCalibrationReportFile));
  EXPECT_TRUE(std::filesystem::exists(folder / kColorDebugFileName));
  char dsdb[256];
  dsdbName(id, dsdb, sizeof dsdb);
  EXPECT_TRUE(std::filesystem::exists(folders.data / dsdb)) << dsdb;
  double white[3];
  // Full white is measured directly, apart from the host's patches, once the controls have had 5 s
  // of the monitor's clock to settle.
  VmAdvanceClock(5000);
  VmMeasure(1, 1, 1, white);
  EXPECT_NEAR(0.3127, white[1], 0.005);
  EXPECT_NEAR(0.3290, white[2], 0.005);
  EXPECT_NEAR(120, white[0], 6);

  // A cancel turns the run off at once; the host, still polling, hears 0.
  g_finished.clear();
  // Set before g_cancel, because ShowPatch calls g_running as soon as it finds g_cancel set.
  g_running = running;
  g_cancel = Export<int (*)()>(dll, "VxtuneCancelPrecalibration");
  ASSERT_NE(nullptr, g_cancel);
  ASSERT_TRUE(host_run::RunUntilFinished(g_finished, std::chrono::seconds(120), start, next))
      << "the cancelled run's end (120 s)";
  EXPECT_FALSE(g_runningAfterCancel);
  EXPECT_FALSE(running());
  EXPECT_EQ(std::vector<int>{0}, g_finished);

  // A monitor that no longer answers DDC/CI: the run says the monitor did
  // not take what it was sent.
  g_finished.clear();
  VmSetDdcFault(5, -1, 0);  // silent
  const bool ended = host_run::RunUntilFinished(g_finished, std::chrono::seconds(120), start, next);
  // The fault is cleared before the assertion, which would otherwise leave the test with the
  // monitor still silent.
  VmSetDdcFault(0, 0, 0);
  ASSERT_TRUE(ended) << "the run's end with the monitor silent (120 s)";
  EXPECT_EQ(std::vector<int>{kRunMonitorRefused}, g_finished);
}

}  // namespace
