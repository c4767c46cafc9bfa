// The devices over "OrvixIO.dll", loaded by ordinal as the program loads
// it: the display colorimeter measures what the positioning dialog paints
// through the video card's ramp and the virtual monitor, and the scanning
// table scans strips of the printed chart.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outside/orvixio/tests/fogra_reference.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/core/vx_positioning_dialog_win32.h"

namespace {

void LinearCardRamp() {
  uint16_t ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = uint16_t(i * 257);
  VmSetCardRamp(ramp, ramp, ramp);
}

// The display colorimeter, ready for emission (it measures ambient light
// itself, so it asks nothing before measuring).
TTarvikDevice* DisplayColorimeter() {
  VxSetSdkOption("DeviceType", "OrvixDisplay");
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device) return nullptr;
  device->SetScreenType(kScreenLCD);
  device->SetBeep(0);
  EXPECT_EQ(device->SelectKindQuiet(kDeviceEmissive), kQsaOk);
  return device;
}

class VirtualDisplay : public testing::Test {
 protected:
  void SetUp() override {
    wizard_test::ConfigureSimulation("devices = handheld, table, display_ambient");
    LinearCardRamp();
    device = DisplayColorimeter();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->GetId(), kDeviceVxDisplay);
    dialog = std::make_unique<TVxPositioningDlg>(device, 0, nullptr);
    ASSERT_EQ(dialog->Create(0, nullptr, 0, 0), kQsaOk);
    dialog->SetSettleTime(100);
    dialog->Show();
    SetWindowPos(dialog->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    wizard_test::Pump();
  }
  void TearDown() override {
    if (dialog) dialog->Close();
    VxReleaseCurrentDevices();
  }
  TTarvikDevice* device = nullptr;
  std::unique_ptr<TVxPositioningDlg> dialog;
};

TEST_F(VirtualDisplay, APaintedPatchMeasuresAsTheVirtualMonitorShowsIt) {
  // White is brighter than 200 cd/m2, where XYZ leaves the colour library's relative scale.
  const QsaRGB patches[] = {{200, 120, 60}, {255, 255, 255}, {30, 200, 90}, {128, 128, 128}};
  for (const QsaRGB& rgb : patches) {
    dialog->SelectReferencePoint(rgb);
    ASSERT_EQ(device->TriggerMeasurement(), kQsaOk) << VxGetSdkOption("LastError");
    double Yxy[3];
    ASSERT_EQ(device->GetColorValue(kQsaSigYxy, Yxy), kQsaOk);
    double expected[3];
    VmMeasure(rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, expected);
    EXPECT_NEAR(Yxy[0], expected[0], 2e-3 * expected[0]) << int(rgb.red) << " " << int(rgb.green);
    EXPECT_NEAR(Yxy[1], expected[1], 2e-4) << int(rgb.red) << " " << int(rgb.green);
    EXPECT_NEAR(Yxy[2], expected[2], 2e-4);
  }
}

TEST_F(VirtualDisplay, ThePositioningDialogFindsTheSensor) {
  // The colours learnt one a tick, each once it has settled.
  QsaStatus status = kQsaOk;
  ASSERT_TRUE(wizard_test::PumpUntil([&] {
    status = dialog->TrackPosition();
    return status != kQsaOk || dialog->IsModelComplete();
  }, 60000));
  ASSERT_EQ(status, kQsaOk);
  ASSERT_EQ(dialog->IsModelComplete(), 1);
  RedrawWindow(dialog->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  wizard_test::Pump();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, 0);
  ASSERT_EQ(dialog->TrackPosition(), kQsaOk);
  // The sensor sits in the middle of the screen.
  QsaPoint centre{static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN) / 2),
                  static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN) / 2)};
  dialog->ScreenToClient(&centre);
  QsaRect item{};
  dialog->GetItemRect(kPositioningControlItem, &item);
  const QsaPoint marker = dialog->GetControl().GetMarker();
  EXPECT_NEAR(marker.h, centre.h, 4.0 * item.right / 255);
  EXPECT_NEAR(marker.v, centre.v, 4.0 * item.bottom / 255);
  wizard_test::Pump();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, 0);
  wizard_test::SaveScreenPicture(dialog->GetHWND(), std::string(TEST_OUTPUT_DIR) + "/positioning_dialog_virtual_display.jpg");
}

// The table's spectrophotometer over the chart of 40-patch strips: the
// chart's column is the patch along a strip (10 mm apart from y = 30), its
// row the strip (10 mm apart from x = 40).
TOrvixIODevice* TableOverTheChart() {
  VxSetSdkOption("DeviceType", "Orvix1");
  auto* table = dynamic_cast<TOrvixIODevice*>(VxGetCurrentDevice(true));
  if (!table) return nullptr;
  table->SetBeep(0);
  EXPECT_EQ(table->SelectKindQuiet(kDeviceReflective), kQsaOk);
  const int32_t mode = kModeScanningReflectance;
  EXPECT_EQ(table->Calibrate(&mode, 1, 0), kQsaOk);
  const int16_t a[2] = {0, 0}, b[2] = {0, 1}, c[2] = {39, 0};
  const double ta[2] = {40, 30}, tb[2] = {50, 30}, tc[2] = {40, 420};
  EXPECT_EQ(table->SetChartGeometry(a, b, c, ta, tb, tc, 0), kQsaOk);
  return table;
}

// The chart's colours as the simulated press printed them, without the
// instrument's scatter.
std::vector<FograPatch> PrintedColours() {
  PrintedChart printed;
  std::vector<FograPatch> chart;
  if (printed.Load("", "", 40) != kQsaOk) return chart;
  chart.resize(size_t(printed.PatchCount()));
  for (size_t i = 0; i < chart.size(); ++i) printed.PatchLab(int(i), chart[i].lab);
  return chart;
}

// Mean and largest CIELAB distance of a scanned strip from the chart's colours.
void ExpectStripLab(const double (*lab)[3], const std::vector<FograPatch>& chart, int first) {
  double sum = 0, worst = 0;
  for (int i = 0; i < 40; ++i) {
    const double d = DeltaE76(lab[i], chart[first + i].lab);
    sum += d;
    worst = std::max(worst, d);
  }
  EXPECT_LT(sum / 40, 0.5) << "strip from patch " << first;
  EXPECT_LT(worst, 1.6) << "strip from patch " << first;
}

TEST(ChartScan, StripsOfTheChartGiveTheirLabInEitherDirection) {
  const std::vector<FograPatch> chart = PrintedColours();
  ASSERT_EQ(chart.size(), 1617u);
  wizard_test::ConfigureSimulation("devices = handheld, table; strip = 40; noise = 0.15; seed = 21");
  TOrvixIODevice* table = TableOverTheChart();
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetId(), kDeviceVxIO);

  // From the far end of strip 3 the table scans backwards.
  const double farEnd[2] = {70, 420};
  ASSERT_EQ(table->MoveTo(farEnd, 0), kQsaOk);
  ASSERT_EQ(table->ScanRow(3), kQsaOk) << VxGetSdkOption("LastError");
  EXPECT_EQ(table->IsReversed(), 1);
  double lab[40][3];
  double spectra[40][kDeviceSpectrumBands];
  int32_t count = 0;
  ASSERT_EQ(table->ReadScan(kQsaSigLab, lab, spectra, 40, &count), kQsaOk);
  ASSERT_EQ(count, 40);
  ExpectStripLab(lab, chart, 3 * 40);

  // Now at the start of the chart's rows: strip 4 runs forwards.
  ASSERT_EQ(table->ScanRow(4), kQsaOk);
  EXPECT_EQ(table->IsReversed(), 0);
  ASSERT_EQ(table->ReadScan(kQsaSigLab, lab, spectra, 40, &count), kQsaOk);
  ASSERT_EQ(count, 40);
  ExpectStripLab(lab, chart, 4 * 40);
  EXPECT_EQ(table->Park(), kQsaOk);
  VxReleaseCurrentDevices();
}

}  // namespace
