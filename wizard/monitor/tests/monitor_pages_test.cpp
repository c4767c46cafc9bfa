// The display wizards' pages under Wine over the simulated instruments:
// the device configuration page calibrating with the button and the
// instrument's key and following the connection, and the display kind
// page; each page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_ambient_pages_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/monitor/vx_monitor_mode_page_win32.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"

namespace {

constexpr int16_t kWizardWindow = 501, kPageArea = 10;

class Host : public TVxDialog {
 public:
  Host() : TVxDialog(kWizardWindow) {}
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    commands.push_back(command);
    return TVxDialog::HandleCommand(event, command);
  }
  int Count(int32_t command) const { return int(std::count(commands.begin(), commands.end(), command)); }
  std::vector<int32_t> commands;
};

// The simulation's instruments, applied afresh; the device type made current.
void Simulate(const char* settings, const char* deviceType) {
  ASSERT_TRUE(VxLoadOrvixIO());
  HMODULE dll = GetModuleHandleA("OrvixIO.dll");
  ASSERT_NE(dll, nullptr);
  auto configure =
      reinterpret_cast<int (*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(dll, "OrvixIOSimulationConfigure")));
  ASSERT_NE(configure, nullptr);
  ASSERT_EQ(configure(settings), 0) << VxGetSdkOption("LastError");
  VxReleaseCurrentDevices();
  VxSetSdkOption("DeviceType", deviceType);
}

class MonitorPages : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    ASSERT_EQ(host_.Create(0, nullptr, 0, 0), kQsaOk);
    SetWindowPos(host_.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    QsaSetMainWindow(host_.GetHWND());
  }
  void TearDown() override {
    host_.Close();
    VxReleaseCurrentDevices();
  }
  template <typename Page>
  Page* Show(Page* page) {
    EXPECT_EQ(page->Create(kQsaDialogChild, host_.GetHWND(), kPageArea, 0), kQsaOk);
    page->Show();
    wizard_test::Pump();
    return page;
  }
  void Picture(const char* name) {
    wizard_test::Pump();
    RedrawWindow(host_.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::SaveScreenPicture(host_.GetHWND(), std::string(TEST_OUTPUT_DIR "/") + name);
  }
  static void Drop(TVxWizardPage* page) {
    page->Close();
    page->Release();
  }
  static void Command(TVxWizardPage* page, int32_t command, uintptr_t parameter) {
    TQsaEvent event;
    event.SetParam(parameter);
    page->HandleCommand(&event, command);
  }
  Host host_;
};

TEST_F(MonitorPages, DevicePageCalibratesWithTheKeyAndFollowsTheConnection) {
  Simulate("devices = handheld", "Orvix0");
  TVxMonitorWizardData data;
  auto* page = Show(new TVxDeviceConfigurationPage(&host_, &data, kVxPurposeDisplay, false));
  EXPECT_EQ(page->State(), kVxDeviceReady);
  EXPECT_STREQ(page->BackgroundName(), "DevicePage");
  EXPECT_EQ(page->MessageText(), QsaGetString(90040));
  EXPECT_EQ(page->CanGoNext(), 0);
  Picture("monitor_device_page_ready.jpg");
  Command(page, kVxCmdInstrumentKey, 0);
  EXPECT_EQ(page->State(), kVxDeviceCalibrated);
  EXPECT_EQ(page->MessageText(), QsaGetString(90045));
  EXPECT_EQ(page->CanGoNext(), 1);
  Picture("monitor_device_page_calibrated.jpg");
  Command(page, kVxCmdConnectionChanged, 0);
  EXPECT_EQ(page->State(), kVxDeviceMissing);
  EXPECT_EQ(page->MessageText(), QsaGetString(90046));
  Command(page, kVxCmdConnectionChanged, 1);
  EXPECT_EQ(page->State(), kVxDeviceReady);
  Drop(page);
}

TEST_F(MonitorPages, DevicePageButtonFailsOnADirtyTile) {
  Simulate("devices = handheld\ntile = dirty", "Orvix0");
  TVxMonitorWizardData data;
  auto* page = Show(new TVxDeviceConfigurationPage(&host_, &data, kVxPurposeDisplay, false));
  page->OnItemClicked(TVxDeviceConfigurationPage::kCalibrateItem);
  EXPECT_EQ(page->State(), kVxDeviceCalibrationFailed);
  EXPECT_EQ(page->MessageText(), QsaGetString(90048));
  Picture("monitor_device_page_failed.jpg");
  Drop(page);
}

TEST_F(MonitorPages, DevicePageOfTheDisplayColorimeter) {
  Simulate("devices = display_ambient", "OrvixDisplay");
  TVxMonitorWizardData data;
  const VxInstrumentFacts facts = VxCurrentInstrumentFacts();
  EXPECT_TRUE(facts.isDisplayColorimeter);
  EXPECT_TRUE(facts.hasAmbientMode);
  data.ApplyInstrument(facts);
  EXPECT_EQ(data.colorimeterHasAmbientMode, 1);
  auto* page = Show(new TVxDeviceConfigurationPage(&host_, &data, kVxPurposeAmbient, false));
  EXPECT_STREQ(page->BackgroundName(), "VxDLuminationCalib");
  EXPECT_EQ(page->MessageText(), QsaGetString(90052));
  page->OnItemClicked(TVxDeviceConfigurationPage::kCalibrateItem);
  EXPECT_EQ(page->State(), kVxDeviceCalibrated);
  Picture("monitor_ambient_device_page.jpg");
  Drop(page);
}

TEST_F(MonitorPages, ModePageChoosesTheDisplayKind) {
  TVxMonitorWizardData data;
  data.isLCDDisplay = 1;
  data.patchAreaKnown = 1;
  auto* page = Show(new TVxMonitorModeSelectPage(&host_, &data));
  EXPECT_EQ(data.patchAreaKnown, 0);
  EXPECT_EQ(page->BackgroundName(), "LCDModeSelection");
  Picture("monitor_mode_page.jpg");
  page->OnItemClicked(TVxMonitorModeSelectPage::kCRTItem);
  EXPECT_EQ(data.isLCDDisplay, 0);
  EXPECT_EQ(page->BackgroundName(), "CRTModeSelection");
  EXPECT_EQ(host_.Count(kVxCmdRepublishSteps), 1);
  data.whitePointSelection = 4;
  data.gammaSelection = 9;
  data.gamma = 1.8;
  EXPECT_EQ(page->OnItemDoubleClicked(TVxMonitorModeSelectPage::kLaptopItem), 1);
  EXPECT_EQ(data.whitePointSelection, kVxWhiteNative);  // easy mode
  EXPECT_DOUBLE_EQ(data.gamma, 2.2);
  page->OnItemClicked(TVxMonitorModeSelectPage::kLaptopItem);
  EXPECT_EQ(data.isLaptopDisplay, 1);
  EXPECT_EQ(page->BackgroundName(), "LapModeSelection");
  Drop(page);
}

TEST_F(MonitorPages, AmbientPageMeasuresTheRoomLightWithTheKey) {
  Simulate("devices = display_ambient\nambient_lux = 105\nambient_kelvin = 6000", "OrvixDisplay");
  TVxMonitorWizardData data;
  data.ApplyInstrument(VxCurrentInstrumentFacts());
  auto* page = Show(new TVxMonitorAmbientLight(&host_, &data));
  EXPECT_EQ(page->TemperatureText(), QsaGetString(90143));
  Command(page, kVxCmdInstrumentKey, 0);
  EXPECT_EQ(data.ambientMeasured, 1);
  EXPECT_NEAR(data.ambientTemperature, 6000, 100);
  EXPECT_NEAR(data.ambientLuminance, 105, 3);
  EXPECT_EQ(page->TemperatureText(), std::to_string(int(data.ambientTemperature)) + " K");
  EXPECT_EQ(page->IlluminanceText(), std::to_string(int(data.ambientLuminance)) + " lux");
  EXPECT_NEAR(page->TemperatureIndicator(), 0.65, 0.1);
  EXPECT_NEAR(page->IlluminanceIndicator(), 0.5, 0.05);
  Picture("monitor_ambient_page.jpg");
  Drop(page);
  auto* remove = Show(new TVxMonitorRemoveAmbientLightHead(&host_, &data));
  Picture("monitor_remove_ambient_head_page.jpg");
  Drop(remove);
}

}  // namespace
