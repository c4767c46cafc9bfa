// The display wizards' pages under Wine over the simulated instruments:
// the device configuration page calibrating with the button and the
// instrument's key and following the connection, and the display kind
// page; each page is saved as a picture of the screen.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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
#include "wizard/monitor/vx_calib_settings_page_win32.h"
#include "wizard/monitor/vx_custom_target_dialogs_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/monitor/vx_monitor_mode_page_win32.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"
#include "wizard/monitor/tests/monitor_page_support.h"

namespace {

using wizard_test::kPageArea;
using Host = wizard_test::PagesHost;
using monitor_test::Simulate;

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
  void Picture(const char* name) { monitor_test::SaveHostPicture(host_.GetHWND(), name); }
  static void Drop(TVxWizardPage* page) { monitor_test::DropPage(page); }
  static void Command(TVxWizardPage* page, int32_t command, uintptr_t parameter) {
    monitor_test::SendToPage(page, command, parameter);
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

// Drives a modal dialog once its message loop runs: the dialog is found by
// its title and handed to the step.
std::function<void(HWND)> modalStep;
std::string modalTitle;
void CALLBACK RunModalStep(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA(nullptr, modalTitle.c_str());
  if (!dialog) return;
  KillTimer(nullptr, timer);
  modalStep(dialog);
}
void WhenShown(int32_t title, std::function<void(HWND)> step) {
  modalTitle = QsaGetString(title);
  modalStep = std::move(step);
  SetTimer(nullptr, 0, 20, RunModalStep);
}
void MoveSlider(HWND dialog, int item, int value) {
  HWND bar = GetDlgItem(dialog, item);
  SendMessageA(bar, TBM_SETPOS, TRUE, value);
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value), LPARAM(bar));
}
std::string ItemText(HWND dialog, int item) {
  char text[256] = {};
  GetDlgItemTextA(dialog, item, text, sizeof text);
  return text;
}
void Snapshot(HWND dialog, const char* name) {
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::SaveScreenPicture(dialog, std::string(TEST_OUTPUT_DIR "/") + name);
}
void Press(HWND dialog, int item) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(item, BN_CLICKED), LPARAM(GetDlgItem(dialog, item)));
}
// Picks a chooser entry as the combo box reports a choice.
void Choose(TVxWizardPage* page, TChooser& chooser, int16_t item, int32_t entry) {
  HWND combo = page->GetItemWindow(item);
  SendMessageA(page->GetHWND(), WM_COMMAND, MAKEWPARAM(item, CBN_SETFOCUS), LPARAM(combo));
  chooser.Select(entry);
  SendMessageA(page->GetHWND(), WM_COMMAND, MAKEWPARAM(item, CBN_SELENDOK), LPARAM(combo));
}
std::string EntryText(const TChooser& chooser, int32_t entry) {
  char text[256] = {};
  chooser.GetItemText(entry, text, sizeof text);
  return text;
}

TEST_F(MonitorPages, CalibSettingsPageTakesCustomTargetsFromTheDialogs) {
  Simulate("devices = handheld", "Orvix0");
  TVxMonitorWizardData data;
  data.advancedMode = 1;
  data.canSetVideoLut = 1;
  data.isLCDDisplay = 1;
  auto* page = Show(new TVxMonitorCalibSettingsPage(&host_, &data));
  EXPECT_EQ(page->WhiteChooser().GetCount(), 10);
  EXPECT_EQ(page->NativeGammaIndex(), 23);
  EXPECT_EQ(page->GammaChooser().GetSelection(), 13);
  EXPECT_EQ(page->LuminanceChooser().GetCount(), 11);
  EXPECT_EQ(page->LuminanceChooser().GetSelection(), 1);
  Picture("monitor_calib_settings_page.jpg");

  using Page = TVxMonitorCalibSettingsPage;
  std::vector<std::string> shown;
  WhenShown(90170, [&](HWND dialog) {
    MoveSlider(dialog, TCustomLuminanceDlg::kSlider, 125);
    shown.push_back(ItemText(dialog, TCustomLuminanceDlg::kValue));
    Snapshot(dialog, "monitor_custom_luminance_dialog.jpg");
    Press(dialog, TCustomLuminanceDlg::kOk);
  });
  Choose(page, page->LuminanceChooser(), Page::kLuminanceItem, 11);
  EXPECT_EQ(shown, std::vector<std::string>{"125"});
  EXPECT_EQ(data.useTargetLuminance, 1);
  EXPECT_DOUBLE_EQ(data.targetLuminance, 125);
  EXPECT_EQ(page->LuminanceChooser().GetSelection(), 11);
  char expected[64];
  std::snprintf(expected, sizeof expected, QsaGetString(90155), 125);
  EXPECT_EQ(EntryText(page->LuminanceChooser(), 11), expected);

  shown.clear();
  WhenShown(90230, [&](HWND dialog) {
    Press(dialog, TCustomWhitePointDlg::kKelvinRadio);
    for (int value : {4049, 4050}) {
      MoveSlider(dialog, TCustomWhitePointDlg::kSlider, value);
      shown.push_back(ItemText(dialog, TCustomWhitePointDlg::kValue));
    }
    Snapshot(dialog, "monitor_custom_white_point_dialog.jpg");
    Press(dialog, TCustomWhitePointDlg::kOk);
  });
  Choose(page, page->WhiteChooser(), Page::kWhiteItem, 10);
  EXPECT_EQ(shown, (std::vector<std::string>{"4000", "4100"}));
  EXPECT_EQ(data.whitePointSelection, 10);
  EXPECT_DOUBLE_EQ(data.kelvin, 4100);
  std::snprintf(expected, sizeof expected, QsaGetString(90112), 4100);
  EXPECT_EQ(EntryText(page->WhiteChooser(), 10), expected);
  Drop(page);
}

TEST_F(MonitorPages, CustomWhitePointDialogFiltersTypedNumbersAndCancels) {
  double kelvin = 6500, white[3] = {95.04, 100, 108.88};
  TCustomWhitePointDlg dialog(&kelvin, white, nullptr);
  std::string typed;
  WhenShown(90230, [&](HWND window) {
    Press(window, TCustomWhitePointDlg::kXyRadio);
    SetDlgItemTextA(window, TCustomWhitePointDlg::kX, "6,5.3");
    typed = ItemText(window, TCustomWhitePointDlg::kX);
    Press(window, TCustomWhitePointDlg::kCancel);
  });
  EXPECT_EQ(dialog.DoModal(0, host_.GetHWND()), kQsaCancelled);
  EXPECT_EQ(typed, "6.53");
  EXPECT_TRUE(dialog.XyMode());
}

TEST_F(MonitorPages, CalibSettingsPageListsFollowTheDisplayAndInstrument) {
  using Page = TVxMonitorCalibSettingsPage;
  struct Case {
    int32_t kind, lt, whites, gammas;
    bool luminance;
  } cases[] = {
      {kVxMonitorKind, 0, 10, 23, true},
      {kVxMonitorKind, 1, 3, 2, false},
      {kVxProjectorKind, 0, 8, 23, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.lt);
    TVxMonitorWizardData data;
    data.kind = c.kind;
    data.isDisplayLt = c.lt;
    data.useNativeGamma = 1;  // native gamma with a white that is not native falls back to 2.2
    if (c.lt) data.whitePointSelection = 2;
    auto* page = Show(new Page(&host_, &data));
    EXPECT_EQ(page->WhiteChooser().GetCount(), c.whites);
    EXPECT_EQ(page->GammaChooser().GetCount(), c.gammas);
    EXPECT_EQ(IsWindowVisible(page->GetItemWindow(Page::kLuminanceItem)) != 0, c.luminance);
    if (!c.lt) {
      EXPECT_EQ(data.gammaSelection, 13);
      EXPECT_EQ(data.useNativeGamma, 0);
    }
    if (c.kind == kVxProjectorKind) Picture("monitor_calib_settings_page_projector.jpg");
    Drop(page);
  }
}

}  // namespace
