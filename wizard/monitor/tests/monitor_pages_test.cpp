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

#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/main_object.h"
#include "framework/core/object_list.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_control_win32.h"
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
#include "wizard/print/tests/editor_test_profiles.h"

namespace {

using monitor_test::PressInstrumentKey;
using monitor_test::Simulate;

// Fixture for the tests below. Host window, page showing and page dropping are used from PageTest;
// this class adds the release of the instruments at the end and shorthands that tie the support
// helpers to the fixture's own host.
class MonitorPages : public wizard_test::PageTest {
 protected:
  void TearDown() override {
    // The base class tears down before the devices are released, the same order the loops below
    // keep: the page is dropped first, then the devices go. Turned round, a page still open could
    // be left with an instrument that has been released.
    PageTest::TearDown();
    VxReleaseCurrentDevices();
  }
  void Picture(const char* name) { monitor_test::SaveHostPicture(host_.GetHWND(), name); }
  // Needs nothing of the fixture, hence static. The parameter travels inside the event while the
  // command number is passed beside it, so a handler has to read the parameter from the event.
  static void Command(TVxWizardPage* page, int32_t command, uintptr_t parameter) {
    monitor_test::SendToPage(page, command, parameter);
  }
};

TEST_F(MonitorPages, DevicePageCalibratesWithTheKeyAndFollowsTheConnection) {
  // The instrument is set up before the page is built, because the page is expected to be ready as
  // soon as Show returns, with no later command to tell it of the device.
  Simulate("devices = handheld", "Orvix0");
  TVxMonitorWizardData data;
  auto* page = Show(new TVxDeviceConfigurationPage(&host_, &data, kVxPurposeDisplay, false));
  EXPECT_EQ(page->State(), kVxDeviceReady);
  EXPECT_STREQ(page->BackgroundName(), "DevicePage");
  EXPECT_EQ(page->MessageText(), QsaGetString(90040));
  // Next stays closed while the instrument is merely ready. The same check gives 1 after
  // calibrating, so the way forward depends on the calibration and not on the presence of a
  // device.
  EXPECT_EQ(page->CanGoNext(), 0);
  Picture("monitor_device_page_ready.jpg");
  // The key arrives as a command sent straight to the page, so this test needs no key press in the
  // simulation and no waiting: the state can be checked as soon as the call returns.
  Command(page, kVxCmdInstrumentKey, 0);
  EXPECT_EQ(page->State(), kVxDeviceCalibrated);
  EXPECT_EQ(page->MessageText(), QsaGetString(90045));
  EXPECT_EQ(page->CanGoNext(), 1);
  Picture("monitor_device_page_calibrated.jpg");
  // Parameter 0 says that the connection was lost and 1 that it is back. After the return the page
  // is ready but no longer calibrated, so a reconnected instrument has to be calibrated again.
  Command(page, kVxCmdConnectionChanged, 0);
  EXPECT_EQ(page->State(), kVxDeviceMissing);
  EXPECT_EQ(page->MessageText(), QsaGetString(90046));
  Command(page, kVxCmdConnectionChanged, 1);
  EXPECT_EQ(page->State(), kVxDeviceReady);
  Drop(page);
}

// A failed calibration says what the instrument told of its white tile:
// dirty, or the instrument not on it.  The scanning table's instrument
// calibrates on the table's own tile: the page shows the table and speaks
// of its tile.
TEST_F(MonitorPages, DevicePageSaysWhatTheFailedCalibrationWas) {
  // The rows cross two instruments with two tile faults. The ready text depends on the instrument
  // alone (90040 hand-held, 90055 table), the failure text on both: 90053 and 90054 for the
  // hand-held, 90056 and 90057 for the table. The first two rows also show that monitor and
  // printer data share the hand-held's page.
  const struct {
    const char* what;
    const char* simulation;
    const char* instrument;
    int32_t kind, purpose;
    const char* background;
    int32_t ready, failed;
    const char* readyPicture;  // null: none
    const char* failedPicture;
  } cases[] = {
      {"hand-held on a dirty tile", "devices = handheld\ntile = dirty", "Orvix0", kVxDeviceMonitor, kVxPurposeDisplay,
       "DevicePage", 90040, 90053, nullptr, "monitor_device_page_failed.jpg"},
      {"hand-held beside its tile", "devices = handheld\ntile = misplaced", "Orvix0", kVxDevicePrinter,
       kVxPurposePrinter, "DevicePage", 90040, 90054, nullptr, nullptr},
      {"table on a dirty tile", "devices = handheld, table\ntile = dirty", "Orvix1", kVxDevicePrinter,
       kVxPurposePrinter, "TableDevicePage", 90055, 90056, "printer_table_device_page_ready.jpg",
       "printer_table_device_page_failed.jpg"},
      {"table beside its tile", "devices = handheld, table\ntile = misplaced", "Orvix1", kVxDevicePrinter,
       kVxPurposePrinter, "TableDevicePage", 90055, 90057, nullptr, "printer_table_device_page_misplaced.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Simulate(c.simulation, c.instrument);
    TVxDeviceData data;
    // The kind is filled in before the page gets the pointer. The plain device data is enough for
    // this page; other tests hand it the monitor wizard's data through the same constructor
    // parameter.
    data.deviceKind = c.kind;
    auto* page = Show(new TVxDeviceConfigurationPage(&host_, &data, c.purpose, false));
    EXPECT_STREQ(page->BackgroundName(), c.background);
    EXPECT_EQ(page->MessageText(), QsaGetString(c.ready));
    if (c.readyPicture) Picture(c.readyPicture);
    // The item's handler is called directly, without mouse messages. Calibration runs inside the
    // call, so the state and the text are already final on the next lines.
    page->OnItemClicked(TVxDeviceConfigurationPage::kCalibrateItem);
    EXPECT_EQ(page->State(), kVxDeviceCalibrationFailed);
    EXPECT_EQ(page->MessageText(), QsaGetString(c.failed));
    if (c.failedPicture) Picture(c.failedPicture);
    Drop(page);
    // TearDown runs once, after the whole loop, so each case gives up its own devices here.
    // Otherwise the instrument of one row could still be current when the next row applies other
    // settings.
    VxReleaseCurrentDevices();
  }
}

TEST_F(MonitorPages, DevicePageOfTheDisplayColorimeter) {
  Simulate("devices = display_ambient", "OrvixDisplay");
  TVxMonitorWizardData data;
  // The facts describe the current instrument, so they are read after Simulate. They then go into
  // the wizard's data and from there to the page, which is why the data is checked before the page
  // is shown.
  const VxInstrumentFacts facts = VxCurrentInstrumentFacts();
  EXPECT_TRUE(facts.isDisplayColorimeter);
  EXPECT_TRUE(facts.hasAmbientMode);
  data.ApplyInstrument(facts);
  EXPECT_EQ(data.colorimeterHasAmbientMode, 1);
  // The ambient purpose, not the instrument alone, leads to this background and text: a display
  // colorimeter shown for the display purpose in the next test gets another background.
  auto* page = Show(new TVxDeviceConfigurationPage(&host_, &data, kVxPurposeAmbient, false));
  EXPECT_STREQ(page->BackgroundName(), "VxDLuminationCalib");
  EXPECT_EQ(page->MessageText(), QsaGetString(90052));
  page->OnItemClicked(TVxDeviceConfigurationPage::kCalibrateItem);
  EXPECT_EQ(page->State(), kVxDeviceCalibrated);
  Picture("monitor_ambient_device_page.jpg");
  Drop(page);
}

// The page tells the user to close the cap and press Calibrate: the click
// calibrates the colorimeter without a second question in a box.
TEST_F(MonitorPages, DevicePageOfTheDisplayColorimeterAsksForTheCapOnce) {
  Simulate("devices = display", "OrvixDisplay");
  TVxMonitorWizardData data;
  const VxInstrumentFacts facts = VxCurrentInstrumentFacts();
  ASSERT_TRUE(facts.isDisplayColorimeter);
  // An assertion that ends the test, since the text and background expected below belong to a
  // colorimeter without the ambient mode and would say nothing about another one.
  ASSERT_FALSE(facts.hasAmbientMode) << "this colorimeter calibrates in the dark";
  data.ApplyInstrument(facts);
  auto* page = Show(new TVxDeviceConfigurationPage(&host_, &data, kVxPurposeDisplay, false));
  EXPECT_STREQ(page->BackgroundName(), "DisplayDevicePage");
  EXPECT_EQ(page->MessageText(), QsaGetString(90042));
  // Answers OK to a message box and keeps its text. A box that should not appear is thus recorded
  // and fails the comparison below, where without an answer it would hold up the test.
  wizard_test::BoxAnswerer answerer(IDOK);
  // The click is sent to the middle of the button instead of calling the item's handler, so that
  // the way from the mouse to the calibration is tested as well.
  wizard_test::Click(*page, wizard_test::CentreOf(*page, TVxDeviceConfigurationPage::kCalibrateItem));
  EXPECT_EQ(page->State(), kVxDeviceCalibrated);
  EXPECT_EQ(page->MessageText(), QsaGetString(90045));
  EXPECT_EQ(answerer.Texts(), std::vector<std::string>{}) << "the page already asked for the cap";
  Drop(page);
}

// Calibrate pressed with Space, the keys coming as the frame passes them
// on (to the page, then to the dialog manager) on "Calibrate the
// instrument" of the monitor and the printer wizards: the button hides
// while the instrument calibrates and then has the focus again, shown on
// it, and Tab goes on to the window's next control (a button standing for
// the main window's Back), not to Calibrate again.
TEST_F(MonitorPages, SpaceOnCalibrateKeepsTheFocusThereAndTabGoesOn) {
  // One colorimeter and one hand-held instrument, each with its own wizard's kind and purpose,
  // because the focus has to behave alike for both ways of calibrating.
  const struct {
    const char* what;
    const char* simulation;
    const char* instrument;
    int32_t kind, purpose;
  } cases[] = {
      {"monitor, display colorimeter", "devices = display", "OrvixDisplay", kVxDeviceMonitor, kVxPurposeDisplay},
      {"printer, hand-held", "devices = handheld", "Orvix0", kVxDevicePrinter, kVxPurposePrinter},
  };
  // WS_TABSTOP makes the button a stop for Tab, and as a child of the host it lies outside the
  // page, so Tab has somewhere to go on to. It serves both cases and is destroyed after the loop.
  const HWND back = CreateWindowExA(0, "BUTTON", "Back", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 700, 640, 60, 24,
                                    host_.GetHWND(), reinterpret_cast<HMENU>(INT_PTR{1001}), nullptr, nullptr);
  // Sends one key message the way the frame does. The target is whichever window has the focus at
  // the time of the call, so a key after a Tab goes to the control that Tab reached.
  const auto press = [this](UINT message, WPARAM key) {
    MSG typed{GetFocus(), message, key, 0, 0, {}};
    // With the focus on a page's control, the control's parent is the page and it sees the key
    // first. For Back the parent is the host; when no page is found the cast gives null and only
    // the dialog manager gets the key.
    if (TVxWizardPage* page = dynamic_cast<TVxWizardPage*>(QsaFindObject(GetParent(typed.hwnd))))
      page->OnKeyMessage(message, key, 0);
    IsDialogMessageA(host_.GetHWND(), &typed);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Simulate(c.simulation, c.instrument);
    TVxMonitorWizardData monitor;
    monitor.ApplyInstrument(VxCurrentInstrumentFacts());
    TVxDeviceData printer;
    printer.deviceKind = kVxDevicePrinter;
    // Both data objects are built in each case and live until its end, but the page works on just
    // one: the monitor's, which knows the instrument's facts, or the printer's, which has only its
    // kind set.
    TVxDeviceData* data = c.kind == kVxDeviceMonitor ? static_cast<TVxDeviceData*>(&monitor) : &printer;
    auto* page = Show(new TVxDeviceConfigurationPage(&host_, data, c.purpose, false));
    // Starting from Back gives a known place, so one Tab must enter the page at Calibrate. If it
    // does not, the test ends there, as Space would then go to another control.
    SetFocus(back);
    press(WM_KEYDOWN, VK_TAB);
    ASSERT_TRUE(VxItemHasFocus(page, TVxDeviceConfigurationPage::kCalibrateItem)) << "Tab from Back to Calibrate";
    wizard_test::BoxAnswerer answerer(IDOK);
    press(WM_KEYDOWN, VK_SPACE);
    // Space comes as a key-down followed by its character, and no key-up is sent. A standard
    // button clicks on the key-up, so the calibration expected below has to come from the page's
    // handling of the key.
    press(WM_CHAR, ' ');
    EXPECT_EQ(page->State(), kVxDeviceCalibrated);
    EXPECT_TRUE(VxItemHasFocus(page, TVxDeviceConfigurationPage::kCalibrateItem)) << "the focus after calibrating";
    // Without RDW_INVALIDATE this paints only what is already marked as needing it. The focus mark
    // must therefore come from the page's own drawing; a forced full repaint could hide a button
    // left without it.
    RedrawWindow(host_.GetHWND(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const HWND calibrate = GetDlgItem(page->GetHWND(), TVxDeviceConfigurationPage::kCalibrateItem);
    RECT shown{};
    GetWindowRect(calibrate, &shown);
    // The pixels come as one flat list, so the width of the button is passed along to divide them
    // into rows. That is all the screen rectangle is used for.
    EXPECT_TRUE(wizard_test::ShowsFocusMark(wizard_test::DrawnPixelsOf(calibrate), shown.right - shown.left))
        << "the focus's mark on Calibrate";
    press(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), back) << "Tab after calibrating";
    Drop(page);
    VxReleaseCurrentDevices();
  }
  DestroyWindow(back);
}

TEST_F(MonitorPages, ModePageChoosesTheDisplayKind) {
  TVxMonitorWizardData data;
  // The flag is set beforehand so that its change can be seen: showing the page clears it, and a
  // patch area known from earlier does not outlast a new choice of the display kind.
  data.isLCDDisplay = 1;
  data.patchAreaKnown = 1;
  auto* page = Show(new TVxMonitorModeSelectPage(&host_, &data));
  EXPECT_EQ(data.patchAreaKnown, 0);
  EXPECT_EQ(page->BackgroundName(), "LCDModeSelection");
  // The separator shows its picture (grey 40 %) across the page.
  RECT separator{};
  GetWindowRect(page->GetItemWindow(TVxMonitorModeSelectPage::kSeparatorItem), &separator);
  MapWindowPoints(nullptr, page->GetHWND(), reinterpret_cast<POINT*>(&separator), 2);
  // A rectangle of one pixel, 300 to the right and 2 below the separator's corner, well inside the
  // picture. Grey at 40 % is 0.4 * 255 = 102, and the tolerance of 12 accepts 90 to 114.
  const RECT middle{separator.left + 300, separator.top + 2, separator.left + 301, separator.top + 3};
  EXPECT_NEAR(GetRValue(monitor_test::DrawnPixels(page->GetHWND(), middle).at(0)), 102, 12);
  Picture("monitor_mode_page.jpg");
  // One click has three effects: the data changes, the background follows the kind, and the host
  // is asked once to publish the wizard's steps again.
  page->OnItemClicked(TVxMonitorModeSelectPage::kCRTItem);
  EXPECT_EQ(data.isLCDDisplay, 0);
  EXPECT_EQ(page->BackgroundName(), "CRTModeSelection");
  EXPECT_EQ(host_.Count(kVxCmdRepublishSteps), 1);
  // Values unlike those expected afterwards, so that the reset by the double-click is visible: the
  // selection 4 has to become the native white and the gamma 1.8 has to become 2.2.
  data.whitePointSelection = 4;
  data.gammaSelection = 9;
  data.gamma = 1.8;
  // Called directly, the handler returns 1 and resets the targets. The laptop kind itself is
  // checked after the single click further down.
  EXPECT_EQ(page->OnItemDoubleClicked(TVxMonitorModeSelectPage::kLaptopItem), 1);
  EXPECT_EQ(data.whitePointSelection, kVxWhiteNative);  // easy mode
  EXPECT_DOUBLE_EQ(data.gamma, 2.2);
  page->OnItemClicked(TVxMonitorModeSelectPage::kLaptopItem);
  EXPECT_EQ(data.isLaptopDisplay, 1);
  EXPECT_EQ(page->BackgroundName(), "LapModeSelection");
  // A double-click on a kind, as the mouse sends it, chooses it and goes on
  // at once.
  const int nexts = host_.Count(kVxCmdNext);
  const POINT crt = wizard_test::CentreOf(*page, TVxMonitorModeSelectPage::kCRTItem);
  // Windows sends a double-click as down, up, double-click, up: the double-click message replaces
  // the second down. Click supplies the first pair and the two calls after it supply the rest.
  wizard_test::Click(*page, crt);
  wizard_test::Mouse(*page, WM_LBUTTONDBLCLK, crt);
  wizard_test::Mouse(*page, WM_LBUTTONUP, crt);
  // Messages still in the queue are handled before the host's commands are counted, so a Next that
  // was posted rather than sent is included.
  wizard_test::Pump();
  EXPECT_EQ(data.isLCDDisplay, 0);
  EXPECT_EQ(page->BackgroundName(), "CRTModeSelection");
  EXPECT_EQ(host_.Count(kVxCmdNext), nexts + 1);
  Drop(page);
}

TEST_F(MonitorPages, AmbientPageMeasuresTheRoomLightWithTheKey) {
  // Room light with known values, which the page has to find again below within 100 K and 3 lux.
  Simulate("devices = display_ambient\nambient_lux = 105\nambient_kelvin = 6000", "OrvixDisplay");
  TVxMonitorWizardData data;
  data.ApplyInstrument(VxCurrentInstrumentFacts());
  auto* page = Show(new TVxMonitorAmbientLight(&host_, &data));
  EXPECT_EQ(page->TemperatureText(), QsaGetString(90143));
  Command(page, kVxCmdInstrumentKey, 0);
  EXPECT_EQ(data.ambientMeasured, 1);
  EXPECT_NEAR(data.ambientTemperature, 6000, 100);
  EXPECT_NEAR(data.ambientLuminance, 105, 3);
  // The texts are compared with the data and not with the simulated values, so small measuring
  // errors do not matter. The fraction is cut off, not rounded: 5987.6 would show as "5987 K".
  EXPECT_EQ(page->TemperatureText(), std::to_string(int(data.ambientTemperature)) + " K");
  EXPECT_EQ(page->IlluminanceText(), std::to_string(int(data.ambientLuminance)) + " lux");
  // The indicators are positions as fractions of a scale, so these accept 0.55 to 0.75 for the
  // temperature and 0.45 to 0.55 for the illuminance.
  EXPECT_NEAR(page->TemperatureIndicator(), 0.65, 0.1);
  EXPECT_NEAR(page->IlluminanceIndicator(), 0.5, 0.05);
  // Only the values and indicators were redrawn: every item still shows
  // what a repaint of the whole page shows (no value over its old text).
  std::vector<HWND> items;
  // Relies on the item numbers running without a gap from the first to the last one named here. An
  // item numbered outside this range would not be compared.
  for (int16_t item = TVxMonitorAmbientLight::kMeasureItem; item <= TVxMonitorAmbientLight::kIlluminanceIndicator; ++item)
    items.push_back(page->GetItemWindow(item));
  monitor_test::ExpectDrawnAsRepainted(host_.GetHWND(), page->GetHWND(), items);
  Picture("monitor_ambient_page.jpg");
  Drop(page);
  auto* remove = Show(new TVxMonitorRemoveAmbientLightHead(&host_, &data));
  Picture("monitor_remove_ambient_head_page.jpg");
  Drop(remove);
}

// Drives a modal dialog once its message loop runs: the dialog is found by
// its title and handed to the step.
std::function<void(HWND)> modalStep;
// A timer callback gets no pointer of the caller's, so title and step are kept in globals. There
// is one pair, so one dialog can be awaited at a time and a second WhenShown replaces the first.
std::string modalTitle;
// Runs on each tick until a window with the title exists. The timer is stopped before the step,
// because a step may pump messages or open a box, and a further tick would then start it a second
// time inside itself.
void CALLBACK RunModalStep(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA(nullptr, modalTitle.c_str());
  if (!dialog) return;
  KillTimer(nullptr, timer);
  modalStep(dialog);
}
void WhenShown(int32_t title, std::function<void(HWND)> step) {
  modalTitle = QsaGetString(title);
  modalStep = std::move(step);
  // With no window and number 0, Windows makes up a new timer number, which the callback receives
  // and stops. Ticks arrive only through a message loop, so this must be called before the dialog
  // is opened; DoModal then brings the loop.
  SetTimer(nullptr, 0, 20, RunModalStep);
}
// Setting the position by message does not notify the parent, so the scroll message that a user's
// drag would cause is sent as well. Without it the thumb would move and the dialog's value would
// stay as it was.
void MoveSlider(HWND dialog, int item, int value) {
  HWND bar = GetDlgItem(dialog, item);
  SendMessageA(bar, TBM_SETPOS, TRUE, value);
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value), LPARAM(bar));
}
// The buffer starts zeroed, so an item that does not exist gives an empty string. Text beyond 255
// characters is cut.
std::string ItemText(HWND dialog, int item) {
  char text[256] = {};
  GetDlgItemTextA(dialog, item, text, sizeof text);
  return text;
}
// Draws at once through RDW_UPDATENOW and, unlike the host's picture, without pumping first, so
// that no queued message is handled in the middle of a step.
void Snapshot(HWND dialog, const char* name) {
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::SaveScreenPicture(dialog, (std::string(TEST_OUTPUT_DIR) + "/") + name);
}
// Sent and not posted: the call returns after the dialog has dealt with the click, boxes answered
// on the way included. The steps below can therefore read the result on the very next line.
void Press(HWND dialog, int item) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(item, BN_CLICKED), LPARAM(GetDlgItem(dialog, item)));
}
using wizard_test::Choose;
using wizard_test::EntryText;

TEST_F(MonitorPages, CalibSettingsPageTakesCustomTargetsFromTheDialogs) {
  Simulate("devices = handheld", "Orvix0");
  TVxMonitorWizardData data;
  data.advancedMode = 1;
  data.canSetVideoLut = 1;
  data.isLCDDisplay = 1;
  auto* page = Show(new TVxMonitorCalibSettingsPage(&host_, &data));
  // The choosers count from 1. Of the 11 luminance entries the first is selected at the start, and
  // the last one, 11, opens the dialog for a custom value further down.
  EXPECT_EQ(page->WhiteChooser().GetCount(), 10);
  EXPECT_EQ(page->NativeGammaIndex(), 23);
  EXPECT_EQ(page->GammaChooser().GetSelection(), 13);
  EXPECT_EQ(page->LuminanceChooser().GetCount(), 11);
  EXPECT_EQ(page->LuminanceChooser().GetSelection(), 1);
  Picture("monitor_calib_settings_page.jpg");

  using Page = TVxMonitorCalibSettingsPage;
  std::vector<std::string> shown;
  // Prepared before the choice, since choosing the custom entry opens a modal dialog and Choose
  // does not return until it is closed. For the same reason the step may safely refer to the
  // test's local variables.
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
  // The expected entry is built from the program's own format text and the number, so the test
  // does not depend on the wording of the string table.
  std::snprintf(expected, sizeof expected, QsaGetString(90155), 125);
  EXPECT_EQ(EntryText(page->LuminanceChooser(), 11), expected);

  shown.clear();
  WhenShown(90230, [&](HWND dialog) {
    Press(dialog, TCustomWhitePointDlg::kKelvinRadio);
    // The two values lie on either side of a rounding limit: the dialog rounds to whole hundreds,
    // so 4049 gives 4000 and 4050 gives 4100. The last one stays, and the data holds the rounded
    // 4100, not the slider's 4050.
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
    // A comma counts as the decimal point and a second point is dropped: "6,5.3" is taken as 6,
    // point, 5, 3 and ends as "6.53".
    SetDlgItemTextA(window, TCustomWhitePointDlg::kX, "6,5.3");
    typed = ItemText(window, TCustomWhitePointDlg::kX);
    Press(window, TCustomWhitePointDlg::kCancel);
  });
  EXPECT_EQ(dialog.DoModal(0, host_.GetHWND()), kQsaCancelled);
  EXPECT_EQ(typed, "6.53");
  // The choice of x and y can still be asked of the dialog object after it was cancelled and its
  // window is gone.
  EXPECT_TRUE(dialog.XyMode());
}

TEST_F(MonitorPages, CalibSettingsPageListsFollowTheDisplayAndInstrument) {
  using Page = TVxMonitorCalibSettingsPage;
  // Expected sizes of the lists. The Lt display cuts them to 3 whites and 2 gammas and hides the
  // luminance; the projector keeps the 23 gammas but has 8 whites and no luminance either.
  struct Case {
    int32_t kind, lt, whites, gammas;
    bool luminance;
  } cases[] = {
      {kVxMonitorKind, 0, 10, 23, true},
      {kVxMonitorKind, 1, 3, 2, false},
      {kVxProjectorKind, 0, 8, 23, false},
  };
  for (const Case& c : cases) {
    // Makes one number out of both fields, so that a failure tells the two monitor cases apart.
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
    // The whites here are not native, so the native gamma asked for above is given up: entry 13 is
    // selected and the flag is cleared in the data itself, not just in the list.
    if (!c.lt) {
      EXPECT_EQ(data.gammaSelection, 13);
      EXPECT_EQ(data.useNativeGamma, 0);
    }
    if (c.kind == kVxProjectorKind) Picture("monitor_calib_settings_page_projector.jpg");
    Drop(page);
  }
}

// The luminance list speaks of its values one way: each value entry, as
// the list box shows it, begins with its number, and the unit stands
// either in every value entry or in none of them and then in the label.
TEST_F(MonitorPages, LuminanceEntriesShowTheirValuesAlike) {
  using Page = TVxMonitorCalibSettingsPage;
  for (int32_t laptop : {0, 1}) {
    SCOPED_TRACE(laptop);
    TVxMonitorWizardData data;
    data.isLCDDisplay = 1;
    data.isLaptopDisplay = laptop;
    auto* page = Show(new Page(&host_, &data));
    HWND list = page->GetItemWindow(Page::kLuminanceItem);
    ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 11);
    int withUnit = 0;
    for (int value = 80; value <= 140; value += 10) {
      char text[128] = {};
      // The list box counts from 0 and the values start at its third entry: 80 is at (80 - 80) /
      // 10 + 2 = 2 and 140 at 8. The entries before and after these seven are not looked at.
      SendMessageA(list, CB_GETLBTEXT, (value - 80) / 10 + 2, reinterpret_cast<LPARAM>(text));
      // Searching backwards from position 0 can find the number only at the very start, so this
      // asks whether the text begins with it.
      EXPECT_EQ(std::string(text).rfind(std::to_string(value), 0), 0u) << text;
      withUnit += std::string(text).find("cd/m2") != std::string::npos;
    }
    EXPECT_TRUE(withUnit == 0 || withUnit == 7) << withUnit << " of the 7 value entries name the unit";
    char label[128] = {};
    GetWindowTextA(page->GetItemWindow(Page::kLuminanceLabelItem), label, sizeof label);
    if (withUnit == 0) EXPECT_NE(std::string(label).find("cd/m2"), std::string::npos) << label;
    // The list as the user opens it.
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    wizard_test::Pump();
    // The structure's size has to be filled in before the call. The opened list is a window of its
    // own, not part of the combo box, so its picture needs the handle found here and is taken only
    // while that window is visible.
    COMBOBOXINFO info{sizeof info};
    if (GetComboBoxInfo(list, &info) && IsWindowVisible(info.hwndList))
      wizard_test::SaveScreenPicture(info.hwndList, std::string(TEST_OUTPUT_DIR) + "/monitor_luminance_list" +
                                                         (laptop ? "_laptop.jpg" : ".jpg"));
    SendMessageA(list, CB_SHOWDROPDOWN, FALSE, 0);
    Drop(page);
  }
}

// The list shows the target the data holds (as a new run has it from the
// screen's record) as soon as the page opens.
TEST_F(MonitorPages, LuminanceListShowsTheStoredTarget) {
  using Page = TVxMonitorCalibSettingsPage;
  // The flag outranks the value: with it off, a stored 120 still shows as no target. With it on,
  // 120 and 80 find their own entries, while 125 lies between the steps of ten and shows as the
  // custom one.
  struct Case {
    int32_t use;
    double luminance;
    const char* shown;
  } cases[] = {{0, 120, "No luminance target"}, {1, 120, "120 (bright)"}, {1, 80, "80"}, {1, 125, "Custom (125)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TVxMonitorWizardData data;
    data.isLCDDisplay = 1;
    data.useTargetLuminance = c.use;
    data.targetLuminance = c.luminance;
    auto* page = Show(new Page(&host_, &data));
    char text[128] = {};
    GetWindowTextA(page->GetItemWindow(Page::kLuminanceItem), text, sizeof text);
    EXPECT_STREQ(text, c.shown);
    Drop(page);
  }
}

using wizard_test::PumpUntil;  // the dialog's key timer among the messages

// A white square on top of everything, with the display sensor on it.
class WhitePatch {
 public:
  WhitePatch() {
    WNDCLASSA type{};
    type.lpfnWndProc = DefWindowProcA;
    type.hInstance = GetModuleHandleA(nullptr);
    // DefWindowProc erases with the class brush, so the window turns white without any painting
    // code of its own.
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    type.lpszClassName = "MonitorTestWhitePatch";
    RegisterClassA(&type);
    // The square of 80 starts 100 from the right and bottom edges of the screen, which leaves a
    // margin of 20 on both sides.
    left_ = GetSystemMetrics(SM_CXSCREEN) - 100;
    top_ = GetSystemMetrics(SM_CYSCREEN) - 100;
    window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, type.lpszClassName, "", WS_POPUP | WS_VISIBLE, left_,
                              top_, 80, 80, nullptr, nullptr, type.hInstance, nullptr);
    // Painted and pumped before the constructor ends, so the white is already on the screen when a
    // sensor is put on it.
    UpdateWindow(window_);
    wizard_test::Pump();
  }
  ~WhitePatch() { DestroyWindow(window_); }
  std::string SensorSetting() const {
    // The sensor's field of 32 sits in the middle of the square: 24 + 32 + 24 = 80. The popup's
    // position is in screen coordinates, so the offsets can simply be added.
    return "sensor = " + std::to_string(left_ + 24) + ", " + std::to_string(top_ + 24) + ", 32, 32";
  }

 private:
  int left_, top_;
  HWND window_;
};

// The virtual monitor at full brightness (white: 300 cd/m2) while it lives.
class FullBrightness {
 public:
  FullBrightness() { Set(100); }
  ~FullBrightness() { Set(80); }

 private:
  static void Set(int value) {
    // The clock is taken over first, so that the change can be carried to its end at once instead
    // of waited for, and is handed back last. The destructor goes the same way to 80, the
    // brightness left for later tests.
    VmUseManualClock(1);
    VmSetVcp(0x10, value);
    VmAdvanceClock(10000);  // settled
    VmUseManualClock(0);
  }
};

// Notes each reading and whether OK, Cancel or the measure button could
// be pressed while it was taken.
class WatchedLuminanceDlg : public TCustomLuminanceDlg {
 public:
  using TCustomLuminanceDlg::TCustomLuminanceDlg;
  void MeasureLuminance() override {
    // Looked at before the base class measures, so the dialog must have disabled its buttons
    // before it calls this method. The flag gathers over the readings: once a button was found
    // enabled it stays true.
    for (int16_t item : {kOk, kCancel, kMeasure}) enabledWhileMeasuring |= IsWindowEnabled(GetItemWindow(item)) != 0;
    ++readings;
    TCustomLuminanceDlg::MeasureLuminance();
  }
  bool enabledWhileMeasuring = false;
  int readings = 0;
};

TEST_F(MonitorPages, LuminanceDialogCalibratesThenMeasuresTheScreenWhite) {
  // The patch comes first because the simulation's settings contain its position. Patch and
  // brightness last until the test ends, so both hold during the readings inside the dialog.
  WhitePatch patch;
  FullBrightness brightness;
  Simulate("devices = display\n" + patch.SensorSetting(), "OrvixDisplay");
  wizard_test::BoxAnswerer answerer(IDOK);
  int32_t luminance = 120;
  WatchedLuminanceDlg dialog(&luminance, 1);
  std::vector<std::string> shown;
  WhenShown(90170, [&](HWND window) {
    // The same button does two things in turn. The first press calibrates, which changes its text
    // and leaves the value at 120; the second takes the reading, shown as 250.
    Press(window, TCustomLuminanceDlg::kMeasure);  // calibrates
    shown.push_back(ItemText(window, TCustomLuminanceDlg::kMeasure));
    shown.push_back(ItemText(window, TCustomLuminanceDlg::kValue));
    Press(window, TCustomLuminanceDlg::kMeasure);  // measures
    shown.push_back(ItemText(window, TCustomLuminanceDlg::kValue));
    // Moves the value away from the first reading. Without this the second reading, again 250,
    // could not be told from no reading.
    MoveSlider(window, TCustomLuminanceDlg::kSlider, 100);
    shown.push_back(ItemText(window, TCustomLuminanceDlg::kValue));
    // The dialog learns of the key through its timer, so messages are pumped until the second
    // reading has been counted. The button, in contrast, has finished when Press returns.
    PressInstrumentKey();
    PumpUntil([&] { return dialog.readings == 2; });
    shown.push_back(ItemText(window, TCustomLuminanceDlg::kValue));
    shown.push_back(std::to_string(SendMessageA(GetDlgItem(window, TCustomLuminanceDlg::kSlider), TBM_GETPOS, 0, 0)));
    Snapshot(window, "monitor_custom_luminance_measured.jpg");
    Press(window, TCustomLuminanceDlg::kOk);
  });
  EXPECT_EQ(dialog.DoModal(0, host_.GetHWND()), kQsaOk);
  EXPECT_EQ(shown, (std::vector<std::string>{QsaGetString(90176), "120", "250", "100", "250", "250"}));
  EXPECT_EQ(luminance, 250);
  EXPECT_EQ(dialog.readings, 2);
  EXPECT_FALSE(dialog.enabledWhileMeasuring);
  // The dialog's question only: the colorimeter does not ask again as it takes the emissive kind.
  EXPECT_EQ(answerer.Texts(), (std::vector<std::string>{QsaGetString(90178)}));
}

// A chart of one CMYK patch for the hand-held instrument to rest on.
std::string OnePatchChart(int black) {
  // The process number and the black value keep the file apart from those of other runs and cases.
  // The caller gets the path and deletes the file.
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "monitor_tile_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(black) + ".txt";
  if (FILE* file = std::fopen(path.c_str(), "w")) {
    std::fprintf(file, "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\n"
                       "BEGIN_DATA\n1 0 0 0 %d\nEND_DATA\n", black);
    std::fclose(file);
  }
  return path;
}

TEST_F(MonitorPages, LuminanceDialogWantsTheSpectrophotometerOnItsWhiteTile) {
  const std::string ask = QsaGetString(90179), failed = QsaGetString(90048);
  // On paper one question and one OK are enough. On grey the question is confirmed, the failure is
  // confirmed, and the question comes again until Cancel ends it: three answers for the boxes ask,
  // failed, ask.
  struct Case {
    int black;  // what the instrument rests on: paper, or a grey of L* about 85
    bool white;
    std::vector<int> buttons;
    std::vector<std::string> boxes;
    bool calibrated;
  } cases[] = {
      {0, true, {IDOK}, {ask}, true},
      {20, false, {IDOK, IDOK, IDCANCEL}, {ask, failed, ask}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.black);
    const std::string chart = OnePatchChart(c.black);
    // Without noise the reading depends on the chart alone, so the limit of L* 90 below separates
    // paper from grey reliably.
    Simulate("devices = handheld\nnoise = 0\nchart = " + chart, "Orvix0");
    // The instrument was calibrated on the tile before; it reads what it rests on.
    TTarvikDevice* device = VxGetCurrentDevice(true);
    ASSERT_NE(device, nullptr);
    const int32_t reflectance = kModeSingleReflectance;
    double lab[3] = {};
    // The kind is selected before calibrating and the reading is triggered before it is fetched.
    // Each step ends the test if it fails, since the dialog's part rests on what the instrument
    // reads here.
    ASSERT_EQ(device->SelectKindQuiet(kDeviceReflectiveSecond), kQsaOk);
    ASSERT_EQ(device->Calibrate(&reflectance, 1, 1), kQsaOk);
    ASSERT_EQ(device->TriggerMeasurement(), kQsaOk);
    ASSERT_EQ(device->ReadColor(kQsaSigLab, lab), kQsaOk);
    EXPECT_EQ(lab[0] >= 90, c.white) << lab[0];
    if (!c.white) EXPECT_NEAR(lab[0], 85, 5);

    // Created after the direct calibration above, so the texts it records come from the dialog
    // alone.
    wizard_test::BoxAnswerer answerer(c.buttons);
    TCustomLuminanceDlg dialog(nullptr, 1);
    std::string measureText;
    WhenShown(90170, [&](HWND window) {
      Press(window, TCustomLuminanceDlg::kMeasure);
      // Read while the dialog is still open, as its window and the button's text are gone after
      // Cancel.
      measureText = ItemText(window, TCustomLuminanceDlg::kMeasure);
      Press(window, TCustomLuminanceDlg::kCancel);
    });
    EXPECT_EQ(dialog.DoModal(0, host_.GetHWND()), kQsaCancelled);
    EXPECT_EQ(answerer.Texts(), c.boxes);
    EXPECT_EQ(dialog.Calibrated(), c.calibrated);
    EXPECT_EQ(measureText, QsaGetString(c.calibrated ? 90176 : 90175));
    DeleteFileA(chart.c_str());
  }
}

TEST_F(MonitorPages, WhitePointDialogMeasuresTheRoomLight) {
  Simulate("devices = display_ambient\nambient_kelvin = 5000", "OrvixDisplay");
  wizard_test::BoxAnswerer answerer(IDOK);
  double kelvin = 6500, white[3] = {};
  // The white point is worked out from the same temperature, so the dialog opens with two values
  // that agree.
  QsaDaylightWhitePoint(white, kelvin);
  TCustomWhitePointDlg dialog(&kelvin, white, nullptr);
  std::vector<std::string> shown;
  WhenShown(90230, [&](HWND window) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, TCustomWhitePointDlg::kMeasure)));
    Press(window, TCustomWhitePointDlg::kMeasure);  // calibrates
    shown.push_back(ItemText(window, TCustomWhitePointDlg::kMeasure));
    Press(window, TCustomWhitePointDlg::kMeasure);  // measures
    shown.push_back(ItemText(window, TCustomWhitePointDlg::kValue));
    MoveSlider(window, TCustomWhitePointDlg::kSlider, 8000);
    shown.push_back(ItemText(window, TCustomWhitePointDlg::kValue));
    PressInstrumentKey();
    // This dialog has no counter of readings, so the wait is for the text to leave the 8000 set
    // just before. That works because the simulated light, 5000 K, is far from it.
    PumpUntil([&] { return ItemText(window, TCustomWhitePointDlg::kValue) != "8000"; });
    shown.push_back(ItemText(window, TCustomWhitePointDlg::kValue));
    Snapshot(window, "monitor_custom_white_point_measured.jpg");
    Press(window, TCustomWhitePointDlg::kOk);
  });
  EXPECT_EQ(dialog.DoModal(0, host_.GetHWND()), kQsaOk);
  // Ends the test before the list is indexed: if the step never ran, the list is empty.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], QsaGetString(90176));
  EXPECT_NEAR(std::atoi(shown[1].c_str()), 5000, 100);
  EXPECT_EQ(shown[2], "8000");
  // Key and button must give the same number, and the caller's temperature below is exactly the
  // number shown, not an unrounded reading behind it.
  EXPECT_EQ(shown[3], shown[1]);
  EXPECT_DOUBLE_EQ(kelvin, std::atoi(shown[1].c_str()));
  EXPECT_NEAR(white[1], 100, 1e-9);
  // A single box in the whole dialog, from calibrating. Neither of the two measurements asks
  // again.
  EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90237)});

  // A colorimeter without the ambient mode cannot measure the room light.
  Simulate("devices = display", "OrvixDisplay");
  TCustomWhitePointDlg plain(nullptr, nullptr, nullptr);
  // Starts as true, so a step that never ran makes the last check fail instead of passing
  // unnoticed.
  bool enabled = true;
  WhenShown(90230, [&](HWND window) {
    enabled = IsWindowEnabled(GetDlgItem(window, TCustomWhitePointDlg::kMeasure)) != 0;
    Press(window, TCustomWhitePointDlg::kCancel);
  });
  EXPECT_EQ(plain.DoModal(0, host_.GetHWND()), kQsaCancelled);
  EXPECT_FALSE(enabled);
}

TEST_F(MonitorPages, StepAfterDeviceCheckWantsTheSameInstrument) {
  Simulate("devices = handheld", "Orvix0");
  TVxMonitorWizardData data;
  auto* page = Show(new TVxMonitorRemoveAmbientLightHead(&host_, &data));
  // The step follows the data's flag for the ambient mode, 8 without it and 9 with it, as long as
  // the instrument is the one the page was shown with.
  EXPECT_EQ(page->StepAfterDeviceCheck(), 8);
  data.colorimeterHasAmbientMode = 1;
  EXPECT_EQ(page->StepAfterDeviceCheck(), 9);
  EXPECT_EQ(host_.Count(kVxCmdReturnToStart), 0);
  // With another instrument in place the host is told to return to the start. The returned step is
  // not looked at here; the command is what counts.
  Simulate("devices = display", "OrvixDisplay");  // another instrument
  page->StepAfterDeviceCheck();
  EXPECT_EQ(host_.Count(kVxCmdReturnToStart), 1);
  // A missing instrument counts as a change too, so the second command is sent. The step still
  // comes from the data and stays 9.
  Simulate("devices = none", "Orvix0");
  EXPECT_EQ(page->StepAfterDeviceCheck(), 9);
  EXPECT_EQ(host_.Count(kVxCmdReturnToStart), 2);
  Drop(page);
}

// The lowest bit of an entry's data marks it as disabled. Entries count from 1 and the combo box
// from 0, hence the minus one. An index outside the list returns CB_ERR, which is -1 with that bit
// set, and so reads as disabled.
bool EntryEnabled(TVxWizardPage* page, int16_t item, int32_t entry) {
  return (SendMessageA(page->GetItemWindow(item), CB_GETITEMDATA, WPARAM(entry - 1), 0) & 1) == 0;
}

TEST_F(MonitorPages, CalibSettingsPageOffersNativeGammaOnlyWithTheNativeWhite) {
  using Page = TVxMonitorCalibSettingsPage;
  TVxMonitorWizardData data;
  data.advancedMode = 1;
  data.canSetVideoLut = 1;
  data.isLCDDisplay = 1;
  data.whitePointSelection = 2;
  data.gammaSelection = 9;  // 1.8
  auto* page = Show(new Page(&host_, &data));
  const int32_t native = page->NativeGammaIndex();
  EXPECT_FALSE(EntryEnabled(page, Page::kGammaItem, native));
  Choose(page, page->WhiteChooser(), Page::kWhiteItem, kVxWhiteNative);
  EXPECT_TRUE(EntryEnabled(page, Page::kGammaItem, native));
  Choose(page, page->GammaChooser(), Page::kGammaItem, native);
  EXPECT_EQ(data.useNativeGamma, 1);
  // A white that is not native takes native gamma back to the entry before.
  Choose(page, page->WhiteChooser(), Page::kWhiteItem, 3);
  // The way back restores what was chosen before the native gamma: entry 9 with its 1.8, in the
  // data as well as in the list, and not a fixed default.
  EXPECT_EQ(data.useNativeGamma, 0);
  EXPECT_FALSE(EntryEnabled(page, Page::kGammaItem, native));
  EXPECT_EQ(data.gammaSelection, 9);
  EXPECT_EQ(page->GammaChooser().GetSelection(), 9);
  EXPECT_DOUBLE_EQ(data.gamma, 1.8);
  Drop(page);

  // Native gamma with the native white shows as the native entry.
  data.whitePointSelection = kVxWhiteNative;
  // The same data is changed between two pages, while none is open, and the new page takes its
  // selection from it when it is shown.
  data.useNativeGamma = 1;
  page = Show(new Page(&host_, &data));
  EXPECT_EQ(page->GammaChooser().GetSelection(), native);
  EXPECT_TRUE(EntryEnabled(page, Page::kGammaItem, native));
  Picture("monitor_calib_settings_native_gamma.jpg");
  Drop(page);
}

TEST_F(MonitorPages, CalibSettingsPageImportsTargetsThroughTheFileDialog) {
  using Page = TVxMonitorCalibSettingsPage;
  // The display profile names a temperature and a luminance but no gamma, which decides the gamma
  // expected at the end. The other profile differs in its class, printer instead of display, and
  // is to be refused for that.
  const std::string display = editor_test::WriteProfile(
      "targets.icc", "mntr", "RGB ",
      "Options = {\n\t.MntrTargetTemperature = \"5500\"\n\t.MntrTargetLuminance = \"125\"\n}\n");
  const std::string printer = editor_test::WriteProfile(
      "printer.icc", "prtr", "RGB ", "Options = {\n\t.MntrTargetTemperature = \"5000\"\n}\n");
  TVxMonitorWizardData data;
  data.advancedMode = 1;
  data.canSetVideoLut = 1;
  data.isLCDDisplay = 1;
  auto* page = Show(new Page(&host_, &data));
  {
    // Its own block ends this answerer before the next one is set up, so each import has its own
    // list of proposals and boxes.
    wizard_test::FileDialogAnswerer answerer({printer});
    // The handler returns the same value for a refused and for an accepted import, so success has
    // to be read from the data and the boxes.
    EXPECT_EQ(page->OnItemClicked(Page::kImportItem), kQsaCancelled);  // handled
    EXPECT_EQ(answerer.Proposals().size(), 1u);
    EXPECT_EQ(answerer.BoxTexts(), std::vector<std::string>{QsaGetString(90161)});
  }
  EXPECT_EQ(data.whitePointSelection, 4);  // unchanged
  Drop(page);

  page = Show(new Page(&host_, &data));
  {
    wizard_test::FileDialogAnswerer answerer({display});
    EXPECT_EQ(page->OnItemClicked(Page::kImportItem), kQsaCancelled);
    EXPECT_EQ(answerer.Proposals().size(), 1u);
  }
  EXPECT_EQ(data.kelvin, 5500);
  EXPECT_EQ(page->WhiteChooser().GetSelection(), data.whitePointSelection);
  // 125 is no entry of the list, so the custom one is selected. With no gamma in the profile, the
  // import chooses the native one.
  EXPECT_EQ(page->LuminanceChooser().GetSelection(), kVxLuminanceCustom);
  EXPECT_EQ(page->GammaChooser().GetSelection(), page->NativeGammaIndex());
  EXPECT_EQ(data.useNativeGamma, 1);
  // The file dialog closed over the page: the lists are drawn again; and
  // the page's placeholder, repainted alone, does not paint over them.
  const std::vector<HWND> lists{page->GetItemWindow(Page::kWhiteItem), page->GetItemWindow(Page::kGammaItem),
                                page->GetItemWindow(Page::kLuminanceItem)};
  monitor_test::ExpectDrawnAsRepainted(host_.GetHWND(), page->GetHWND(), lists);
  monitor_test::ExpectDrawnAsRepainted(GetDlgItem(host_.GetHWND(), wizard_test::kPageArea), page->GetHWND(), lists);
  Picture("monitor_calib_settings_imported.jpg");
  Drop(page);
  DeleteFileA(display.c_str());
  DeleteFileA(printer.c_str());
}

}  // namespace
