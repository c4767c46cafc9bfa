#include "monitorcontrol/precal/calibration_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/report_files.h"
#include "monitorcontrol/precal/tests/fake_calibrator.h"
#include "monitorcontrol/precal/tests/fake_monitor_controller.h"
#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

std::vector<int> g_results;
int Finished(int result) {
  g_results.push_back(result);
  return 0;
}

// The patch shown last: black reads as the display's black, any other
// patch as the device's reading.
bool g_blackShown = false;
int ShowPatch(uint16_t red, uint16_t green, uint16_t blue) {
  g_blackShown = red == 0 && green == 0 && blue == 0;
  return 0;
}

std::shared_future<void> g_finishReleased;
int FinishedOnRelease(int result) {
  g_results.push_back(result);
  g_finishReleased.wait();
  return 0;
}

class CalibrationWorkerTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
    previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    g_results.clear();
    controller = new FakeMonitorController(&monitor);
    monitor.SetController(controller);
    selection.monitor = &monitor;
    selection.device = &device;
    selection.data = monitor.Data();
    process.SetSelection(&selection);
    process.SetFinishedCallback(Finished);
    process.SetPatchCallback(ShowPatch);
    process.SetPatchSettleMilliseconds(0);
    device.screen = [this] {
      return g_blackShown ? YxyMeasurement{0.2, 0.3127, 0.329, 1 - 0.3127 - 0.329} : device.reading;
    };
    process.Prepare();
    CalibrationParametersRecord* t = process.Targets();
    t->whitePointKelvin = 6500;
    t->gamma = 2.2;
  }
  void TearDown() override {
    temp_folders::SetVariable("BYPASS_CALIBRATION", "");
#ifndef _WIN32
    unsetenv("BYPASS_CALIBRATION");
#endif
    std::filesystem::current_path(previous);
    TempFoldersFixture::TearDown();
  }
  void GiveControls(std::initializer_list<int> indexes) {
    for (int index : indexes) {
      VcpControl& c = process.Record()->controls[index];
      c.present = 1;
      c.maximum = 255;
    }
  }
  std::string Trace() {
    std::string text;
    for (char c : temp_folders::ReadBytes(root / kColorDebugFileName)) {
      if (c != '\r') text.push_back(c);
    }
    return text;
  }
  std::filesystem::path previous;
  CVesaMonitorBase monitor;
  FakeMonitorController* controller = nullptr;
  FakeCalibrator device;
  CMonitorSelection selection;
  CCalibrationProcess process;
};

TEST_F(CalibrationWorkerTest, BypassSetsTheStartingControlsAndSucceedsWithoutSavingTheRecord) {
  temp_folders::SetVariable("BYPASS_CALIBRATION", "1");
  GiveControls({kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain});
  process.Record()->colorimetry.limits[0] = 240;
  EXPECT_EQ(0, RunCalibration(&process));
  EXPECT_EQ(std::vector<int>{1}, g_results);
  EXPECT_EQ(240, controller->values[0x16]);
  EXPECT_NE(static_cast<uint32_t>(kRecordLengthStamp), process.Record()->length);
  EXPECT_FALSE(std::filesystem::exists(root / "Norvane"));
  EXPECT_TRUE(std::filesystem::exists(root / kCalibrationReportFile));
}

// A white the gains cannot move ends the run as a failure (0) once the
// passes are used up: the white it leaves is not its target.
TEST_F(CalibrationWorkerTest, WithoutBrightnessFivePassesShareTwentyIterations) {
  GiveControls({kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain});
  for (int c = 0; c < 3; ++c) process.Record()->colorimetry.limits[c] = 200;  // the starting gains
  device.reading = YxyMeasurement{100, 0.28, 0.29, 0.43};  // far too blue, and it stays so
  EXPECT_EQ(1, RunCalibration(&process));
  EXPECT_EQ(std::vector<int>{0}, g_results);
  const std::string trace = Trace();
  EXPECT_NE(std::string::npos, trace.find("Main loop:::Loop Count: 0\n"));
  const size_t final = trace.find("FINAL LoopCount:0\n");
  ASSERT_NE(std::string::npos, final);
  EXPECT_EQ(std::string::npos, trace.find("FINAL LoopCount:", final + 1));
  EXPECT_EQ(std::string::npos, trace.find("Main loop:::Loop Count: -1"));
  EXPECT_NE(std::string::npos, trace.find("WARNING: the white stays away from its target"));
  EXPECT_NE(static_cast<uint32_t>(kRecordLengthStamp), process.Record()->length);
}

// A run whose display shows its white no brighter than its black (the gains
// at 0, say) is no success: it ends with 0 and the monitor gets back the
// controls it had, its colour preset last.
TEST_F(CalibrationWorkerTest, ADisplayLeftDarkIsNoSuccessAndGetsItsControlsBack) {
  GiveControls({kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain});
  const std::map<int, int16_t> found{{0x14, 11}, {0x16, 240}, {0x18, 250}, {0x1A, 245}};
  controller->values = found;
  device.screen = [] { return YxyMeasurement{0.21, 0.27, 0.28, 0.45}; };
  EXPECT_EQ(1, RunCalibration(&process));
  EXPECT_EQ(std::vector<int>{0}, g_results);
  EXPECT_NE(std::string::npos, Trace().find("WARNING: the run leaves the display dark\n"));
  EXPECT_EQ(found, controller->values);
  EXPECT_NE(static_cast<uint32_t>(kRecordLengthStamp), process.Record()->length);
}

TEST_F(CalibrationWorkerTest, AFailedCharacterisationEndsWithNineAndANativeGammaSkipsIt) {
  controller->hardwareLut = true;
  device.failAfter = 5;
  EXPECT_EQ(1, RunCalibration(&process));
  EXPECT_EQ(std::vector<int>{9}, g_results);
  EXPECT_EQ(0, process.State().valid);

  g_results.clear();
  device.counts.clear();
  process.Prepare();
  process.SetStopRequest(false);
  process.Targets()->nativeGamma = 1;
  EXPECT_EQ(0, RunCalibration(&process));
  EXPECT_EQ(std::vector<int>{1}, g_results);
  EXPECT_EQ((std::vector<int>{5, 10}), device.counts);  // only the white and the black the run leaves
  EXPECT_NE(std::string::npos, Trace().find("} End Non-Digital Loop (Monitor supports HW LUTs)\n"));
}

TEST_F(CalibrationWorkerTest, AMonitorThatCannotBeOpenedEndsWithSevenAndASecondStartIsRefused) {
  controller->openFails = true;
  EXPECT_EQ(0, RunCalibration(&process));
  EXPECT_EQ(std::vector<int>{7}, g_results);

  g_results.clear();
  controller->openFails = false;
  // The first run is held in its finished callback until the second start
  // has been tried, so that it is still running then however fast it is.
  std::promise<void> release;
  g_finishReleased = release.get_future().share();
  process.SetFinishedCallback(FinishedOnRelease);
  const bool first = StartWorker(&process);
  const bool second = StartWorker(&process);
  release.set_value();
  ASSERT_TRUE(first);
  EXPECT_FALSE(second);  // refused while the first one runs
  JoinWorker();
  EXPECT_EQ(std::vector<int>{1}, g_results);
  EXPECT_FALSE(IsWorkerActive());
}

}  // namespace

#include <chrono>

#include "monitorcontrol/precal/host_bridge.h"

namespace {

int g_hostMeasurements = 0;
int g_hostPatches = 0;
int g_measurementsAtCancel = -1;
int g_cancelAfter = 0;
CCalibrationProcess* g_running = nullptr;
bool g_runningAfterCancel = true;

// The host: measures a bluish white, and cancels as the cancel export does
// when it is asked to show a certain patch.
int HostMeasure(double* Y, double* x, double* y) {
  *Y = 100;
  *x = 0.30;
  *y = 0.31;
  ++g_hostMeasurements;
  return 1;
}

void HostPatch(int, int, int) {
  if (++g_hostPatches != g_cancelAfter) return;
  SetHostRunning(false);
  g_running->RequestStop(true, false);
  g_runningAfterCancel = IsHostRunning();
  g_measurementsAtCancel = g_hostMeasurements;
}

int ForwardFinished(int result) {
  g_results.push_back(result);
  return PostFinishedToHost(result);
}

TEST_F(CalibrationWorkerTest, ACancelStopsTheRunAtOnceAndTheHostStillHearsTheResult) {
  const struct {
    bool hardwareLut;
    int cancelAfter;
    int result;
  } cases[] = {{false, 2, 0}, {true, 3, 9}};  // in the white loop; in the characterisation, whose
                                               // next reading then fails
  CHostCalibrator host;
  for (const auto& c : cases) {
    g_results.clear();
    g_hostMeasurements = g_hostPatches = 0;
    g_measurementsAtCancel = -1;
    g_cancelAfter = c.cancelAfter;
    g_running = &process;
    controller->hardwareLut = c.hardwareLut;
    GiveControls({kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain});
    for (int i = 0; i < 3; ++i) process.Record()->controls[kVcpIndexRedGain + i].present = !c.hardwareLut;
    selection.device = &host;
    process.Prepare();
    process.SetStopRequest(false);
    process.SetFinishedCallback(ForwardFinished);
    process.SetPatchCallback(PostPatchToHost);
    SetHostCallbacks({HostPatch, nullptr, nullptr, nullptr, HostMeasure});
    SetHostRunning(true);
    ASSERT_TRUE(StartWorker(&process));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (IsWorkerActive() && std::chrono::steady_clock::now() < deadline) ExecuteNextHostStep();
    JoinWorker();
    EXPECT_FALSE(g_runningAfterCancel);
    EXPECT_EQ(std::vector<int>{c.result}, g_results) << c.hardwareLut;
    EXPECT_EQ(g_measurementsAtCancel, g_hostMeasurements) << "no measurement after the cancel";
    SetHostCallbacks({});
  }
}

}  // namespace
