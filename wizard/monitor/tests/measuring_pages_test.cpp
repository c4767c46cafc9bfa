// The positioning and measuring pages under Wine over the simulated
// display colorimeter, an in-test Vxtune and stand-ins of the colour field
// and the indicator: the pre-calibration set-up after 700 ms, the
// projector's position checks, the pre-calibration run served by the
// page's own timer, the calibration greys, the chart and the profile, and
// every way out of a running pre-calibration.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "colorlib/icc/tests/recorded_gamma_ramps.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/platform_services.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/tests/test_paths.h"
#include "framework/platform/tests/host_commands_win32.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/gamma_ramps.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/core/tests/page_test_fixture.h"
#include "wizard/core/tests/screen_picture.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/tests/fake_vxtune.h"
#include "wizard/monitor/tests/monitor_page_support.h"
#include "engine/api/tsmcore.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_display_windows_win32.h"
#include "wizard/monitor/vx_monitor_measuring_page_win32.h"
#include "wizard/monitor/vx_monitor_position_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"
#include "wizard/monitor/vx_precalibration_run.h"

namespace {

using wizard_test::kPageArea;
constexpr int16_t kPlainPopup = 9290;

// A popup that paints every colour it is told at once over its whole area.
class ColourFieldStandIn : public TDialog {
 public:
  ColourFieldStandIn() : TDialog(kPlainPopup) {}
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    if (command != kVxCmdShowColour || !event || !event->GetParam()) return TDialog::HandleCommand(event, command);
    const QsaRGB colour = *reinterpret_cast<const QsaRGB*>(event->GetParam());
    shown.push_back(colour);
    HDC dc = GetDC(GetHWND());
    RECT area{};
    ::GetClientRect(GetHWND(), &area);
    HBRUSH brush = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    ReleaseDC(GetHWND(), dc);
    WaitUntilOnScreen(RGB(colour.red, colour.green, colour.blue));
    if (onShown) onShown(colour);
    return kQsaOk;
  }
  std::vector<QsaRGB> shown;
  // Called once each colour shows, while it settles.
  static std::function<void(QsaRGB)> onShown;

 private:
  // Under Wine a painted window reaches the screen, where the colorimeter
  // reads, only when its surface is flushed, which an idle message check
  // does: the check asks for a message nobody posts, so the page's own
  // timer messages stay queued.  Waits until the centre of the screen,
  // under the sensor, shows the colour.
  static void WaitUntilOnScreen(COLORREF colour) {
    constexpr UINT kNeverPosted = WM_APP + 0x3FF0;
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    const DWORD start = GetTickCount();
    COLORREF seen = CLR_INVALID;
    while (GetTickCount() - start < 10000) {
      GdiFlush();
      MSG message;
      PeekMessageA(&message, nullptr, kNeverPosted, kNeverPosted, PM_NOREMOVE);
      HDC screen = GetDC(nullptr);
      seen = GetPixel(screen, x, y);
      ReleaseDC(nullptr, screen);
      if (seen == colour) return;
      Sleep(2);
    }
    ADD_FAILURE() << "the colour field did not show 0x" << std::hex << colour << " under the sensor within 10 s (0x"
                  << seen << " there)";
  }
};

std::function<void(QsaRGB)> ColourFieldStandIn::onShown;

struct Windows {
  ColourFieldStandIn* field = nullptr;
  TDialog* indicator = nullptr;
  int32_t locateAnswer = 1;
  std::vector<int32_t> indicatorKinds;
  std::vector<double> progress;
  int profiles = 0;
  QsaStatus profileStatus = kQsaOk;
} g_windows;

TDialog* OpenField(TVxMonitorWizardData*, TVxWizardPage*) {
  g_windows.field = new ColourFieldStandIn;
  g_windows.field->Create(0, nullptr, 0, 0);
  SetWindowPos(g_windows.field->GetHWND(), HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), SWP_NOACTIVATE);
  return g_windows.field;
}
int32_t ShowAndLocate(TDialog* field) {
  field->Show();
  return g_windows.locateAnswer;
}
TDialog* OpenIndicator(TVxMonitorWizardData*, TVxWizardPage*, int32_t kind, HWND parent) {
  g_windows.indicatorKinds.push_back(kind);
  g_windows.indicator = new TDialog(kPlainPopup);
  g_windows.indicator->Create(0, parent, 0, 0);
  SetWindowPos(g_windows.indicator->GetHWND(), HWND_TOPMOST, 10, 10, 120, 60, SWP_NOACTIVATE);
  return g_windows.indicator;
}
void ShowProgress(TDialog*, double fraction) { g_windows.progress.push_back(fraction); }
QsaStatus ComputeProfile(TVxMonitorWizardData*) {
  ++g_windows.profiles;
  return g_windows.profileStatus;
}

// The main window's stand-in: every command with its parameter.
class RecordingHost : public wizard_test::PagesHost {
 public:
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    sent.emplace_back(command, event ? event->GetParam() : 0);
    return PagesHost::HandleCommand(event, command);
  }
  std::vector<std::pair<int32_t, uintptr_t>> sent;
  uintptr_t LastParameter(int32_t command) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->first == command) return it->second;
    return ~uintptr_t(0);
  }
};

uint32_t g_ticks = 0;
uint32_t TestTicks() { return g_ticks; }

struct AdvancedMonitor : TVxMonitorWizardData {
  AdvancedMonitor() {
    kind = kVxMonitorKind;
    advancedMode = 1;
  }
};

class MeasuringPages : public wizard_test::PageTestOn<RecordingHost> {
 protected:
  void SetUp() override {
    PageTestOn::SetUp();
    g_windows = Windows{};
    VxSetDisplayWindows(TVxDisplayWindows{OpenField, ShowAndLocate, OpenIndicator, ShowProgress, ComputeProfile});
    vxtune_.outputFolder = std::string(TEST_OUTPUT_DIR) + "/";
  }
  void TearDown() override {
    ColourFieldStandIn::onShown = nullptr;
    PageTestOn::TearDown();
    VxEndPrecalibration(0);
    VxSetDisplayWindows(TVxDisplayWindows{});
    VxBindVxtune(nullptr);
    VxSetTickSource(nullptr);
    VxReleaseCurrentDevices();
  }
  // The display colorimeter with its own ambient mode (it asks nothing
  // before measuring) ready for emission, the virtual card's ramp linear.
  void Instrument(const char* settings) {
    monitor_test::Simulate((std::string("devices = display_ambient\n") + settings).c_str(), "OrvixDisplay");
    TTarvikDevice* device = VxGetCurrentDevice(true);
    ASSERT_NE(device, nullptr);
    device->SetScreenType(kScreenLCD);
    device->SetBeep(0);
    ASSERT_EQ(device->SelectKindQuiet(kDeviceEmissive), kQsaOk);
    uint16_t ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = uint16_t(i * 257);
    VmSetCardRamp(ramp, ramp, ramp);
  }
  // The page's own timer runs its work while the messages are pumped.
  static bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 20000) {
    return wizard_test::PumpUntil(done, milliseconds);
  }
  static void Command(TVxWizardPage* page, int32_t command, uintptr_t parameter) {
    monitor_test::SendToPage(page, command, parameter);
  }
  void Picture(const char* name) { monitor_test::SaveHostPicture(host_.GetHWND(), name); }
  // A measuring page over the data, entered and set to start its
  // pre-calibration at the first tick; null (a failure noted) when the
  // page could not be entered.
  TVxMonitorMeasuringPage* EnteredPrecalibrationPage(AdvancedMonitor* data) {
    data->SetUsePrecalibration(1);
    data->patchAreaKnown = 1;
    auto* page = new TVxMonitorMeasuringPage(&host_, data);
    if (page->OnEnterPage(0, &host_) != kQsaOk) {
      ADD_FAILURE() << "the measuring page could not be entered (the monitor test chart)";
      page->Release();
      return nullptr;
    }
    page->SetStartDelay(0);
    return page;
  }
  // The positioning page of an advanced run on an LCD with the
  // pre-calibration on, the test's clock at 0.
  TVxMonitorPositionVxPage* ShowPrecalibratingPositionPage(AdvancedMonitor* data) {
    Instrument("");
    g_ticks = 0;
    VxSetTickSource(TestTicks);
    data->isLCDDisplay = 1;
    data->SetUsePrecalibration(1);
    return Show(new TVxMonitorPositionVxPage(&host_, data));
  }
  FakeVxtune& vxtune_ = InstallFakeVxtune();
};


TEST_F(MeasuringPages, PositioningSetsUpThePrecalibrationOnceAfter700Milliseconds) {
  AdvancedMonitor data;
  auto* page = ShowPrecalibratingPositionPage(&data);
  EXPECT_TRUE(page->IsBusy());
  EXPECT_EQ(page->StatusText(), QsaGetString(90464));
  // While the controls are looked for, the greyed box shows the choice
  // kept from before, which the step list already follows.
  EXPECT_TRUE(page->Toggle().IsVisible());
  EXPECT_FALSE(page->Toggle().IsEnabled());
  EXPECT_EQ(page->Toggle().IsChecked(), 1);
  EXPECT_EQ(page->Toggle().ShownSet(), 1) << "the tick drawn";
  Picture("monitor_position_page_setting_up.jpg");
  g_ticks = 700;
  page->DoPendingWork();
  EXPECT_TRUE(vxtune_.calls.empty());
  g_ticks = 701;
  page->DoPendingWork();
  wizard_test::Pump();
  EXPECT_EQ(vxtune_.Count("init"), 1u);
  EXPECT_EQ(vxtune_.calls.front(), "init 1 1 0");
  EXPECT_EQ(vxtune_.Count("select 2"), 1u);
  EXPECT_FALSE(page->IsBusy());
  EXPECT_EQ(page->StatusText(), "");
  EXPECT_TRUE(page->Toggle().IsVisible());
  EXPECT_EQ(page->Toggle().IsChecked(), 1);
  const int republished = host_.Count(kVxCmdRepublishSteps);
  EXPECT_GE(republished, 1);
  g_ticks = 5000;
  page->DoPendingWork();
  EXPECT_EQ(vxtune_.Count("init"), 1u);
  Picture("monitor_position_page.jpg");
  page->OnItemClicked(TVxMonitorPositionVxPage::kToggleItem);
  EXPECT_FALSE(data.UsesPrecalibration());
  EXPECT_EQ(page->Toggle().IsChecked(), 0);
  EXPECT_GT(host_.Count(kVxCmdRepublishSteps), republished);
  Drop(page);
}

// Each visit of one run looks for the monitor's controls afresh: the box
// stays greyed until they answered, also on a visit after one that found
// them, and takes clicks again once they have answered.
TEST_F(MeasuringPages, PrecalibrationBoxIsGreyedWhileTheControlsAreLookedForOnEveryVisit) {
  AdvancedMonitor data;
  const char* const pictures[] = {nullptr, "monitor_position_page_setting_up_second_visit.jpg"};
  for (const char* picture : pictures) {
    SCOPED_TRACE(picture ? "second visit" : "first visit");
    auto* page = ShowPrecalibratingPositionPage(&data);
    ASSERT_TRUE(page->IsBusy());
    EXPECT_EQ(page->StatusText(), QsaGetString(90464));
    EXPECT_TRUE(page->Toggle().IsVisible());
    EXPECT_FALSE(page->Toggle().IsEnabled());
    EXPECT_EQ(page->Toggle().IsChecked(), 1);
    if (picture) Picture(picture);
    g_ticks = 701;
    page->DoPendingWork();
    wizard_test::Pump();
    EXPECT_FALSE(page->IsBusy());
    EXPECT_EQ(data.monitorControllable, 1);
    EXPECT_TRUE(page->Toggle().IsEnabled());
    Drop(page);
  }
}

// The pre-calibration toggle's label is bold while it is ticked and while
// the mouse is over it: clicked off and the mouse gone from the page, it
// is plain again; clicked on, it stays bold.
TEST_F(MeasuringPages, PrecalibrationToggleIsBoldOnlyTickedOrUnderTheMouse) {
  AdvancedMonitor data;
  auto* page = ShowPrecalibratingPositionPage(&data);
  g_ticks = 701;
  page->DoPendingWork();
  wizard_test::Pump();
  ASSERT_TRUE(page->Toggle().IsVisible());
  const POINT toggle = wizard_test::CentreOf(*page, TVxMonitorPositionVxPage::kToggleItem);
  const auto bold = [page] { return (page->Toggle().GetLabel().GetStyle().styleFlags & kQsaTextBold) != 0; };
  const auto leave = [page] {
    SendMessageA(page->GetHWND(), WM_MOUSELEAVE, 0, 0);
    wizard_test::Pump();
  };
  struct Case {
    int32_t ticked;
    bool boldUnderTheMouse, boldOnceLeft;
  } cases[] = {{0, true, false}, {1, true, true}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticked);
    wizard_test::Click(*page, toggle);
    wizard_test::Pump();
    EXPECT_EQ(page->Toggle().IsChecked(), c.ticked);
    EXPECT_EQ(data.UsesPrecalibration(), c.ticked != 0);
    EXPECT_EQ(bold(), c.boldUnderTheMouse);
    leave();
    EXPECT_EQ(bold(), c.boldOnceLeft);
    if (c.ticked) Picture("monitor_position_page_precalibration_ticked.jpg");
  }
  Picture("monitor_position_page_precalibration_unticked.jpg");
  Drop(page);
}

TEST_F(MeasuringPages, PositioningInEasyModeOrBackwardsMakesNoVxtuneCall) {
  Instrument("");
  g_ticks = 0;
  VxSetTickSource(TestTicks);
  for (int backwards : {0, 1}) {
    AdvancedMonitor data;
    data.advancedMode = backwards;  // easy mode, or advanced mode reached with Back
    data.SetUsePrecalibration(1);
    auto* page = new TVxMonitorPositionVxPage(&host_, &data);
    page->OnEnterPage(backwards, &host_);
    Show(page);
    EXPECT_FALSE(page->IsBusy());
    g_ticks += 5000;  // long past when a set-up would be due
    page->DoPendingWork();
    wizard_test::Pump();
    EXPECT_TRUE(vxtune_.calls.empty()) << backwards;
    EXPECT_EQ(data.UsesPrecalibration(), backwards == 1);
    EXPECT_EQ(data.usePrecalibration, 1);  // the stored choice is kept
    Drop(page);
  }
}

// The window's X window destroyed on the screen by another X client (the
// host's), as a tool's "close" destroys it; then the program's message
// waits until the window shows nowhere, as the program sees it once its
// X connection has told it.
void DestroyOnScreen(HWND window) {
  const auto number = reinterpret_cast<uintptr_t>(GetPropA(window, "__wine_x11_whole_window"));
  ASSERT_NE(number, 0u) << "the window has no X window";
  const std::string script = host_commands::HostPath(SuitePath(SuiteRoot::kSource, "scripts/x_window.py"));
  ASSERT_TRUE(host_commands::RunOnHost("python3 '" + script + "' \"$DISPLAY\" " + std::to_string(number)));
  const DWORD begun = GetTickCount();
  while (!QsaWindowShowsNowhere(window) && GetTickCount() - begun < 60000)
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  ASSERT_TRUE(QsaWindowShowsNowhere(window)) << "the program does not see its window gone";
}

// Destroys the positioning picture's X window from a timer of the thread
// once the picture shows white over the screen: the white the place found
// is read with, among the messages the place's readings take.
struct DestroyedAtThePlacesWhite {
  static HWND picture;
  static void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD) {
    HDC screen = GetDC(nullptr);
    const COLORREF seen = GetPixel(screen, GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    ReleaseDC(nullptr, screen);
    if (seen != RGB(255, 255, 255) || !IsWindowVisible(picture)) return;
    KillTimer(nullptr, timer);
    DestroyOnScreen(picture);
  }
};
HWND DestroyedAtThePlacesWhite::picture = nullptr;

// The projector's positioning picture clicked as a user clicks it while
// the indicator has the keyboard (the system's own input, so the click
// activates the picture), once each plain colour shows in it, and then asked
// by the window system to erase its background, as an expose asks; and what
// the picture shows under the instrument whenever nothing waits to be
// painted, against the colour its control shows.  Each action waits for the
// one before to have been painted, which the window system does before the
// next tick of the dialog's timer, the one that reads the colour.
class PlainColoursClicked {
 public:
  PlainColoursClicked(TVxPilotPosDlg* dialog, HWND indicator) : dialog_(dialog), indicator_(indicator) {
    GetCursorPos(&cursor_);
  }
  ~PlainColoursClicked() { SetCursorPos(cursor_.x, cursor_.y); }
  // Looks at the picture and acts on it; true.
  bool Look() {
    if (!QsaFindObject(dialog_) || dialog_->IsModelComplete() || !IsWindowVisible(dialog_->GetHWND())) return true;
    const HWND picture = dialog_->GetHWND();
    if (GetUpdateRect(picture, nullptr, FALSE) || HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT))) return true;
    const QsaRGB colour = dialog_->GetControl().GetBackgroundColor();
    const COLORREF wanted = RGB(colour.red, colour.green, colour.blue), shown = Shown(picture);
    const std::pair<COLORREF, COLORREF> seen{wanted, shown};
    if (shown != wanted && std::find(wrong_.begin(), wrong_.end(), seen) == wrong_.end()) wrong_.push_back(seen);
    if (shown != wanted || !Plain(wanted)) return true;
    if (wanted != clicked_) {
      clicked_ = wanted;
      Click(picture);
    } else if (wanted != erased_ && GetActiveWindow() == picture) {
      erased_ = wanted;
      ++activated_;
      RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    }
    return true;
  }
  // The colour the control showed and what the picture showed instead.
  const std::vector<std::pair<COLORREF, COLORREF>>& Wrong() const { return wrong_; }
  // The clicks that activated the picture.
  int Activated() const { return activated_; }

 private:
  static bool Plain(COLORREF colour) {
    for (COLORREF plain : {RGB(0, 0, 0), RGB(128, 0, 0), RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 255, 0),
                           RGB(0, 0, 128), RGB(0, 0, 255)})
      if (colour == plain) return true;
    return false;
  }
  // The window's own pixel under the instrument (the screen's middle), as
  // painted, whether or not the screen shows it yet.
  static COLORREF Shown(HWND picture) {
    POINT middle{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    ScreenToClient(picture, &middle);
    HDC dc = GetDC(picture);
    const COLORREF pixel = GetPixel(dc, middle.x, middle.y);
    ReleaseDC(picture, dc);
    return pixel;
  }
  // A quarter of the way across the screen, away from the instrument and
  // the indicator.
  void Click(HWND picture) {
    SetForegroundWindow(indicator_);
    ASSERT_NE(GetActiveWindow(), picture);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 4, GetSystemMetrics(SM_CYSCREEN) / 2);
    INPUT input[2] = {};
    for (INPUT& i : input) i.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
  }

  TVxPilotPosDlg* dialog_;
  HWND indicator_;
  POINT cursor_{};
  COLORREF clicked_ = CLR_INVALID, erased_ = CLR_INVALID;
  int activated_ = 0;
  std::vector<std::pair<COLORREF, COLORREF>> wrong_;
};

// The green value of a bitmap's pixel.
int GreenAt(HBITMAP bitmap, int x, int y) {
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, size.bmWidth, -size.bmHeight, 1, 32, BI_RGB};
  std::vector<uint32_t> row(size_t(size.bmWidth));
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, UINT(y), 1, row.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return int((row[size_t(x)] >> 8) & 0xFF);
}

TEST_F(MeasuringPages, ProjectorCutsASaturatedIntegration) {
  Instrument("saturation = 1");
  TVxMonitorWizardData data;
  data.kind = kVxProjectorKind;
  auto* page = Show(new TVxMonitorPositionVxPage(&host_, &data));
  EXPECT_FALSE(page->Toggle().IsVisible());
  Picture("monitor_position_page_projector.jpg");
  ASSERT_EQ(page->OnItemClicked(TVxMonitorPositionVxPage::kPositionItem), kQsaOk);
  ASSERT_NE(page->PositionDialog(), nullptr);
  EXPECT_EQ(g_windows.indicatorKinds, std::vector<int32_t>{kVxIndicatorPositioning});
  // The logo (black on white) lies in the gradient's centre: green there
  // is 255 minus the logo's value, 100 outside it.
  HBITMAP gradient = page->PositionDialog()->GetControl().GetBitmap();
  ASSERT_NE(gradient, nullptr);
  BITMAP size{};
  GetObjectA(gradient, sizeof size, &size);
  EXPECT_GT(GreenAt(gradient, size.bmWidth / 2, size.bmHeight / 2), 200);
  EXPECT_EQ(GreenAt(gradient, 0, 0), 100);
  ASSERT_TRUE(VxSetSdkOption("2009", "5"));
  double spectrum[36];
  EXPECT_EQ(page->PositionDialog()->MeasureAtPosition(spectrum), kQsaSensorSaturated);
  EXPECT_DOUBLE_EQ(VxGetCurrentDevice(true)->GetOption2009(), 0.5);
  EXPECT_EQ(page->PositionDialog()->MeasureAtPosition(spectrum), kQsaSensorSaturated);
  EXPECT_EQ(page->PositionDialog()->MeasureAtPosition(spectrum), kQsaSensorSaturated);
  EXPECT_DOUBLE_EQ(VxGetCurrentDevice(true)->GetOption2009(), 0.1);
  Drop(page);
}

// The positioning window's close (the window manager's) is the indicator's
// stop.  Once the gradient was read it takes the place found so far, and
// one near the screen's edge is refused; before that (closed at once,
// while the plain colours show, or once they are learnt) the user only
// stopped: no box, and the page as before Start.  So too when a second
// close comes while the place found is read (white, black, the disc):
// no further reading is taken there.  The plain colours are
// learnt one a tick of the dialog's timer: a stop while they show is
// handled after the reading in hand, not after all seven.  The picture's
// X window destroyed by another X client, once the gradient was read or
// while the place found is read, is a stop that takes no place: nothing of
// the picture lies under the instrument any more.
TEST_F(MeasuringPages, AProjectorStopTakesThePlaceOnlyOnceTheGradientWasRead) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const std::string nearTheEdge = "sensor = " + std::to_string(width / 20) + ", " + std::to_string(height / 2 - 16) + ", 32, 32";
  enum When {
    kAtOnce, kWhilePlainColoursShow, kPlainColoursLearnt, kGradientRead, kWhileThePlaceIsRead,
    kDestroyedOnceTheGradientWasRead, kDestroyedWhileThePlaceIsRead
  };
  struct Case {
    When when;
    std::vector<std::string> boxes;
  } cases[] = {
      {kAtOnce, {}},
      {kWhilePlainColoursShow, {}},
      {kPlainColoursLearnt, {}},
      {kGradientRead, {QsaGetString(90184)}},
      {kWhileThePlaceIsRead, {}},
      {kDestroyedOnceTheGradientWasRead, {}},
      {kDestroyedWhileThePlaceIsRead, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const bool centred = c.when >= kWhileThePlaceIsRead;
    Instrument(centred ? "" : nearTheEdge.c_str());
    TVxMonitorWizardData data;
    data.kind = kVxProjectorKind;
    const QsaPoint before{int16_t(height / 2), int16_t(width / 2)};
    data.sensorPoint = before;
    auto* page = Show(new TVxMonitorPositionVxPage(&host_, &data));
    const std::string untouched = page->StatusText();
    wizard_test::BoxAnswerer answerer;
    ASSERT_EQ(page->OnItemClicked(TVxMonitorPositionVxPage::kPositionItem), kQsaOk);
    TVxPilotPosDlg* dialog = page->PositionDialog();
    ASSERT_NE(dialog, nullptr);
    if (c.when == kWhilePlainColoursShow) {
      ASSERT_TRUE(PumpUntil([&] { return dialog->GetModel().stored[kPositionBlack] != 0; }, 60000)) << "black read";
      ASSERT_FALSE(dialog->IsModelComplete()) << "the messages wait for all seven plain colours";
    }
    if (c.when == kPlainColoursLearnt)
      ASSERT_TRUE(PumpUntil([&] { return dialog->IsModelComplete() != 0; }, 60000)) << "the seven plain colours";
    QsaPoint read{};
    // (Found already, the place refused, the dialog is gone.)
    if (c.when == kGradientRead)
      ASSERT_TRUE(PumpUntil([&] { return !page->PositionDialog() || dialog->SensorPosition(&read); }));
    if (c.when == kWhileThePlaceIsRead) {
      ASSERT_TRUE(PumpUntil([&] { return dialog->SensorPosition(&read); }, 60000)) << "the gradient read";
      // The first close ends the positioning, which reads the place; the
      // second is taken between those readings.
      PostMessageA(dialog->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
      PostMessageA(dialog->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
      ASSERT_TRUE(PumpUntil([&] { return !page->PositionDialog(); })) << "the positioning did not end";
    }
    if (c.when == kDestroyedOnceTheGradientWasRead) {
      ASSERT_TRUE(PumpUntil([&] { return dialog->SensorPosition(&read); }, 60000)) << "the gradient read";
      DestroyOnScreen(dialog->GetHWND());
    }
    if (c.when == kDestroyedWhileThePlaceIsRead) {
      DestroyedAtThePlacesWhite::picture = dialog->GetHWND();
      SetTimer(nullptr, 0, 10, DestroyedAtThePlacesWhite::Look);
    }
    if (c.when >= kDestroyedOnceTheGradientWasRead)
      ASSERT_TRUE(PumpUntil([&] { return !page->PositionDialog(); }, 60000)) << "the positioning did not end";
    if (page->PositionDialog()) SendMessageA(dialog->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    if (!c.boxes.empty()) EXPECT_TRUE(PumpUntil([&] { return !answerer.Texts().empty(); })) << "no box";
    wizard_test::Pump();
    EXPECT_EQ(answerer.Texts(), c.boxes);
    EXPECT_EQ(page->PositionDialog(), nullptr);
    EXPECT_FALSE(page->IsBusy());
    EXPECT_FALSE(page->PositionKnown());
    if (c.when != kGradientRead) {
      EXPECT_EQ(page->StatusText(), untouched);
    }
    if (c.when != kGradientRead && c.when != kWhileThePlaceIsRead && c.when != kDestroyedWhileThePlaceIsRead) {
      EXPECT_EQ(data.sensorPoint.h, before.h);
      EXPECT_EQ(data.sensorPoint.v, before.v);
    }
    Drop(page);
  }
}

// Every way out of the projector's positioning, taken at moments 100 ms
// apart from its start until one after its end, so across every stage
// and every change between them (the plain colours, the gradient, the
// place's white, black and disc): the picture's close button, Alt+F4 and
// Escape in it, the indicator's stop, the instrument gone, and the page
// left as the wizard leaves it when the program quits.  Each ends the work
// as the stop does: the picture and the indicator gone, no box, the page
// no longer busy and either as before Start or with the place found, the
// card still holding the identity ramp the positioning measures through
// (the wizard gives the ramp before it back as it ends).  The colours
// settle for 50 ms here, so that the moments cover the whole positioning
// in a few seconds.
TEST_F(MeasuringPages, EveryWayOutAtEveryMomentOfAProjectorsPositioningEndsIt) {
  enum Way { kPictureClosed, kAltF4, kEscape, kIndicatorStop, kInstrumentGone, kPageLeft, kWays };
  const char* const names[] = {"close button", "Alt+F4", "Escape", "indicator's stop", "instrument gone", "page left"};
  Instrument("");
  RecordedGammaRamps card;
  bool over = false;
  for (int moment = 0; !over; ++moment) {
    const Way way = Way(moment % kWays);
    SCOPED_TRACE(std::to_string(moment * 100) + " ms, " + names[way]);
    ASSERT_LT(moment, 300) << "the positioning did not end by itself within 30 s";
    for (int i = 0; i < 768; ++i) card.current[i] = uint16_t((i % 256) * (i % 256));
    TVxMonitorWizardData data;
    data.kind = kVxProjectorKind;
    data.canSetVideoLut = 1;
    auto* page = Show(new TVxMonitorPositionVxPage(&host_, &data));
    const std::string untouched = page->StatusText();
    wizard_test::BoxAnswerer answerer;
    ASSERT_EQ(page->OnItemClicked(TVxMonitorPositionVxPage::kPositionItem), kQsaOk);
    ASSERT_NE(page->PositionDialog(), nullptr);
    page->PositionDialog()->SetSettleTime(50);
    const HWND picture = page->PositionDialog()->GetHWND(), indicator = g_windows.indicator->GetHWND();
    PumpUntil([] { return false; }, DWORD(moment) * 100);
    over = !page->PositionDialog();
    constexpr LPARAM kAltDown = LPARAM(1) << 29;
    if (way == kPictureClosed) PostMessageA(picture, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (way == kAltF4) PostMessageA(picture, WM_SYSKEYDOWN, VK_F4, kAltDown | 1);
    if (way == kEscape) PostMessageA(picture, WM_COMMAND, IDCANCEL, 0);
    if (way == kIndicatorStop) Command(page, kVxCmdIndicatorStop, 0);
    if (way == kInstrumentGone) Command(page, kVxCmdConnectionChanged, 0);
    if (way == kPageLeft) Drop(page);
    if (way != kPageLeft) {
      EXPECT_TRUE(PumpUntil([&] { return !page->PositionDialog(); })) << "the positioning goes on";
      wizard_test::Pump();
      EXPECT_FALSE(page->IsBusy());
      const std::string status = page->StatusText();
      EXPECT_TRUE(status == untouched || status == QsaGetString(90431)) << status;
    }
    EXPECT_FALSE(IsWindowVisible(picture));
    EXPECT_FALSE(IsWindowVisible(indicator));
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{});
    for (int i = 0; i < 768; ++i) ASSERT_EQ(card.current[i], (i % 256) * 257) << "the card's ramp at entry " << i;
    if (way != kPageLeft) Drop(page);
  }
}

// An instrument whose aperture needs a patch wider than the screen holds
// around it (a tall sensor near the screen's left edge) is told so once,
// over the page once the picture is gone, the patch kept as measured.  The
// user's close of the picture or Escape in it, taken while that
// box is up, finds the positioning ending: no second box, and the dialog
// closed once (a stop taken again closed it under the first box's caller).
TEST_F(MeasuringPages, APatchTooLargeIsToldOnceAndAStopMeanwhileIsNotTakenAgain) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const std::string tall = "sensor = 0, " + std::to_string(height / 5) + ", " + std::to_string(width / 4) + ", " +
                           std::to_string(height * 3 / 5);
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "the picture closed" : "Escape in the picture");
    Instrument(tall.c_str());
    TVxMonitorWizardData data;
    data.kind = kVxProjectorKind;
    auto* page = Show(new TVxMonitorPositionVxPage(&host_, &data));
    ASSERT_EQ(page->OnItemClicked(TVxMonitorPositionVxPage::kPositionItem), kQsaOk);
    ASSERT_NE(page->PositionDialog(), nullptr);
    const HWND picture = page->PositionDialog()->GetHWND();
    bool picturedOrGone = true;
    std::atomic<int> told{0};
    wizard_test::BoxAnswerer answerer({IDOK}, 0, [&](const std::string&) {
      if (told++) return;
      picturedOrGone = !IsWindowVisible(picture);
      if (closed)
        PostMessageA(picture, WM_SYSCOMMAND, SC_CLOSE, 0);
      else
        PostMessageA(picture, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(PumpUntil([&] { return !page->PositionDialog(); }, 120000)) << "the positioning did not end";
    wizard_test::Pump();
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90182)});
    EXPECT_TRUE(picturedOrGone) << "the box showed over the picture";
    EXPECT_FALSE(IsWindow(picture));
    EXPECT_TRUE(page->PositionKnown());
    EXPECT_FALSE(page->IsBusy());
    EXPECT_LT(data.patchCorner1.h, 0) << "the patch kept as measured, wider than the room left of the sensor";
    EXPECT_NEAR(data.sensorPoint.h, width / 8, 24);
    Drop(page);
  }
}

// A positioning that never finds the instrument says what to check and to
// press again the button the page shows.
TEST_F(MeasuringPages, AProjectorNotFoundIsToldToPressTheButtonOnThePage) {
  Instrument("");
  TVxMonitorWizardData data;
  data.kind = kVxProjectorKind;
  auto* page = Show(new TVxMonitorPositionVxPage(&host_, &data));
  char button[64] = {};
  GetWindowTextA(GetDlgItem(page->GetHWND(), TVxMonitorPositionVxPage::kPositionItem), button, sizeof button);
  ASSERT_STRNE(button, "");
  ASSERT_EQ(page->OnItemClicked(TVxMonitorPositionVxPage::kPositionItem), kQsaOk);
  ASSERT_NE(page->PositionDialog(), nullptr);
  {
    wizard_test::BoxAnswerer answerer(
        {IDOK}, 1, wizard_test::PictureOfBox(std::string(TEST_OUTPUT_DIR) + "/monitor_position_projector_not_found.jpg"));
    page->FinishPositioning(TVxPilotPosDlg::kNotFound);
    ASSERT_TRUE(PumpUntil([&] { return !answerer.Texts().empty(); })) << "no box about the instrument not found";
    const std::string said = answerer.Texts().front();
    EXPECT_NE(said.find(std::string("press ") + button + " again"), std::string::npos) << said;
  }
  EXPECT_FALSE(page->PositionKnown());
  EXPECT_EQ(page->PositionDialog(), nullptr);
  Drop(page);
}

// The projector's positioning runs on the dialog's own timer and ends by
// itself once the instrument is found: the position is taken, the patch
// size measured, and the page says so.  Before that, Next asks whether to
// measure over the whole screen.  It finds the instrument under the
// scatter of every display colorimeter offered as its maker states it
// (the place then within three sigmas of a mean of five readings of the
// exact one's); the picture covers the whole screen without a frame, as
// the colour field does.  A click on the picture while each plain colour
// shows (to bring it forward, or by chance) and an erase the window system
// asks of it change nothing read: the picture shows only the colour of the
// moment, and the place is found as without them.
TEST_F(MeasuringPages, ProjectorPositioningEndsByItselfWhereTheInstrumentHangs) {
  struct Case {
    const char* instrument;
    int within;  // pixels from the screen's middle
    bool clicked = false;
  } cases[] = {
      {"", 24},
      {"repeatability = stated", 45},
      {"devices = display_lt\nrepeatability = stated", 67},
      {"", 24, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.instrument) + (c.clicked ? ", the picture clicked" : ""));
    Instrument(c.instrument);
    TVxMonitorWizardData data;
    data.kind = kVxProjectorKind;
    auto* page = Show(new TVxMonitorPositionVxPage(&host_, &data));
    {
      wizard_test::BoxAnswerer answerer(IDNO);
      const int nexts = host_.Count(5000);
      page->OnNext();
      EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90050)});
      EXPECT_EQ(host_.Count(5000), nexts) << "No keeps the page";
    }
    wizard_test::BoxAnswerer unexpected(IDOK);
    wizard_test::Click(*page, wizard_test::CentreOf(*page, TVxMonitorPositionVxPage::kPositionItem));
    ASSERT_NE(page->PositionDialog(), nullptr);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT window{}, client{};
    GetWindowRect(page->PositionDialog()->GetHWND(), &window);
    GetClientRect(page->PositionDialog()->GetHWND(), &client);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(client.right, width) << "a frame around the picture";
    EXPECT_EQ(client.bottom, height) << "a frame around the picture";
    PlainColoursClicked clicks(page->PositionDialog(), g_windows.indicator->GetHWND());
    ASSERT_TRUE(PumpUntil([&] { return (!c.clicked || clicks.Look()) && !page->IsBusy(); }, 120000))
        << "the positioning did not end by itself";
    if (c.clicked) {
      EXPECT_EQ(clicks.Wrong(), (std::vector<std::pair<COLORREF, COLORREF>>{}))
          << "the picture showed another colour under the instrument than its control's";
      EXPECT_EQ(clicks.Activated(), 7) << "the clicks that activated the picture, one a plain colour";
    }
    EXPECT_EQ(unexpected.Texts(), std::vector<std::string>{});
    EXPECT_TRUE(page->PositionKnown());
    EXPECT_EQ(page->StatusText(), QsaGetString(90431));
    // The simulated sensor is centred on the screen.
    EXPECT_NEAR(data.sensorPoint.h, width / 2, c.within);
    EXPECT_NEAR(data.sensorPoint.v, height / 2, c.within);
    EXPECT_GT(data.patchCorner2.h, data.patchCorner1.h);
    if (!*c.instrument) Picture("monitor_position_page_projector_found.jpg");
    const int nexts = host_.Count(5000);
    page->OnNext();
    EXPECT_EQ(host_.Count(5000), nexts + 1) << "Next goes on without asking";
    Drop(page);
  }
}

// A projector whose white saturates the instrument, though its primaries
// and the positioning picture do not, is told so at the positioning, where
// the white is first measured once the instrument was found, and the
// wizard goes back to the instrument's step: not after the positioning
// ended as if nothing were wrong and the measuring started.
TEST_F(MeasuringPages, AProjectorWhiteThatSaturatesIsToldAtThePositioning) {
  double white[3] = {};
  VmMeasure(1, 1, 1, white);
  Instrument(("saturation = " + std::to_string(0.95 * white[0])).c_str());
  TVxMonitorWizardData data;
  data.kind = kVxProjectorKind;
  auto* page = Show(new TVxMonitorPositionVxPage(&host_, &data));
  wizard_test::BoxAnswerer answerer(IDOK);
  ASSERT_EQ(page->OnItemClicked(TVxMonitorPositionVxPage::kPositionItem), kQsaOk);
  ASSERT_TRUE(PumpUntil([&] { return !page->IsBusy(); }, 120000)) << "the positioning did not end by itself";
  EXPECT_TRUE(PumpUntil([&] { return !answerer.Texts().empty(); })) << "no box about the saturated sensor";
  EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90181)});
  EXPECT_FALSE(page->PositionKnown());
  EXPECT_EQ(host_.LastParameter(kVxCmdGoToStep), uintptr_t(kVxMonitorDeviceStep));
  EXPECT_EQ(page->PositionDialog(), nullptr);
  Drop(page);
}

// The chart is measured through real timer messages; the profile
// computation's stand-in ends the run.
TEST_F(MeasuringPages, PrecalibrationServedByTheTimerThenTheChartAndTheProfile) {
  Instrument("");
  const std::string ddc = std::string(TEST_OUTPUT_DIR) + "/DDCMeasurements.txt";
  std::remove(ddc.c_str());
  AdvancedMonitor data;
  data.gamma = 2.2;
  data.kelvin = 6500;
  auto* page = EnteredPrecalibrationPage(&data);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(vxtune_.Count("callbacks"), 1u);
  EXPECT_EQ(vxtune_.Count("parameters 2.20 6500 0"), 1u);
  vxtune_.requests = {{1, 255, 255, 255}, {5}, {1, 0, 0, 0}, {5}, {4, kVxtuneCompleted}};
  Show(page);
  EXPECT_EQ(g_windows.indicatorKinds, std::vector<int32_t>{kVxIndicatorMeasuring});
  ASSERT_TRUE(PumpUntil([&] { return page->State() >= kVxMeasureShowChartPatch; }));
  EXPECT_EQ(data.precalibrationHeld, 1) << "the monitor holds the pre-calibration's settings";
  EXPECT_EQ(host_.Count(kVxCmdSuspendPolling), 1);
  EXPECT_EQ(vxtune_.Count("start"), 1u);
  EXPECT_EQ(vxtune_.measureResults, (std::vector<int>{1, 1}));
  ASSERT_GE(vxtune_.measured.size(), 6u);
  EXPECT_GT(vxtune_.measured[0], 10 * vxtune_.measured[3]);  // white far above black
  QsaMeasData* file = nullptr;
  ASSERT_EQ(QsaMeasDataLoad(ddc.c_str(), kQsaSigYxy, true, false, &file), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(file), 2);
  QsaMeasDataFree(file);
  Picture("monitor_measuring_page.jpg");
  ASSERT_TRUE(PumpUntil([&] { return page->State() == kVxMeasureDone; }, 60000));
  EXPECT_EQ(g_windows.profiles, 1);
  EXPECT_EQ(host_.Count(5000), 1);  // on to the done page
  EXPECT_EQ(data.whiteMeasured, 1);
  EXPECT_EQ(data.minLuminanceMeasured, 1);
  EXPECT_EQ(page->ProgressValue(), 2 + 233);  // no settable ramp: no calibration greys between
  ASSERT_FALSE(g_windows.progress.empty());
  EXPECT_NEAR(g_windows.progress.back(), 1.0, 0.02);
  double white[10], grey[10];
  QsaMeasDataGetPatch(data.sampleData, 215, white);
  QsaMeasDataGetPatch(data.sampleData, 216 + 5, grey);  // grey 136
  EXPECT_GT(white[0], grey[0]);
  Drop(page);
}

TEST_F(MeasuringPages, CalibrationGreysShowAsTheirCutBytes) {
  Instrument("");
  TVxMonitorWizardData data;
  data.kind = kVxProjectorKind;  // no optimiser
  data.canSetVideoLut = 1;
  auto* page = new TVxMonitorMeasuringPage(&host_, &data);
  ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
  page->SetStartDelay(0);
  wizard_test::BoxAnswerer answerer;
  Show(page);
  ASSERT_TRUE(PumpUntil([&] { return page->State() >= kVxMeasureOptimise; }));
  const int greys[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
  ASSERT_GE(g_windows.field->shown.size(), 14u);
  EXPECT_EQ(g_windows.field->shown[0].red, 255);
  EXPECT_EQ(g_windows.field->shown[1].green, 255);
  EXPECT_EQ(g_windows.field->shown[2].blue, 255);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(g_windows.field->shown[3 + i].green, greys[i]) << i;
  const double whiteY = page->CalibrationMeasurement(13).value[1];
  EXPECT_GT(whiteY, 100 * page->CalibrationMeasurement(3).value[1]);  // white over black
  EXPECT_GT(page->CalibrationMeasurement(1).value[1], page->CalibrationMeasurement(0).value[1]);  // green over red
  for (int i = 4; i < 14; ++i)
    EXPECT_GT(page->CalibrationMeasurement(i).value[1], page->CalibrationMeasurement(i - 1).value[1]) << i;
  Drop(page);
}

// A box of the program that comes in front of the colour field while a
// patch settles there (as the question of the session's end comes, its
// loop running inside the patch's wait) may lie over the patch, and the
// screen may still show it there once it has gone: the patch is shown
// again and read once the box has gone, on every road of the measuring
// (a calibration patch, a patch of the chart, a patch the pre-calibration
// asks for), and the reading kept is the patch's own.
TEST_F(MeasuringPages, AReadingABoxCameOverIsTakenAgainOnceItHasGone) {
  enum Road { kCalibrationPatch, kChartPatch, kPrecalibrationPatch };
  const struct {
    Road road;
    bool first;    // a box comes over the first patch shown,
    QsaRGB boxed;  // else over this one
  } cases[] = {{kCalibrationPatch, false, {0, 0, 255}}, {kChartPatch, true, {}}, {kPrecalibrationPatch, false, {0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.road);
    Instrument("");
    AdvancedMonitor data;
    if (c.road != kPrecalibrationPatch) data.kind = kVxProjectorKind;  // no optimiser, no locating
    data.canSetVideoLut = c.road == kCalibrationPatch;
    QsaRGB boxed = c.boxed;
    TVxMonitorMeasuringPage* page = nullptr;
    if (c.road == kPrecalibrationPatch) {
      page = EnteredPrecalibrationPage(&data);
      ASSERT_NE(page, nullptr);
      vxtune_.requests = {{1, 0, 0, 0}, {5}, {4, kVxtuneCompleted}};
    } else {
      page = new TVxMonitorMeasuringPage(&host_, &data);
      ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
      page->SetStartDelay(0);
    }
    wizard_test::BoxAnswerer answerer;
    int boxes = 0;
    const auto same = [](QsaRGB a, QsaRGB b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    ColourFieldStandIn::onShown = [&](QsaRGB colour) {
      if (c.first && !boxes) boxed = colour;
      if (!boxes && same(colour, boxed) && ++boxes)
        QsaMessageBox("A box over the patch", kQsaBoxInformation, nullptr, g_windows.field->GetHWND(), 0);
    };
    Show(page);
    // The patches shown from the one the box came over on.
    const auto from = [&] {
      const auto& shown = g_windows.field->shown;
      const auto at = std::find_if(shown.begin(), shown.end(), [&](QsaRGB s) { return same(s, boxed); });
      return std::vector<QsaRGB>(at, shown.end());
    };
    ASSERT_TRUE(PumpUntil([&] { return from().size() >= 2 || page->State() == kVxMeasureDone; }, 60000));
    EXPECT_EQ(boxes, 1);
    ASSERT_GE(from().size(), 2u);
    EXPECT_TRUE(same(from()[1], boxed)) << "the patch shown again after the box, before any other";
    if (c.road == kCalibrationPatch) {
      ASSERT_TRUE(PumpUntil([&] { return page->State() >= kVxMeasureOptimise; }));
      EXPECT_GT(page->CalibrationMeasurement(2).value[2], 10 * page->CalibrationMeasurement(2).value[1]) << "blue read";
    }
    if (c.road == kPrecalibrationPatch) {
      ASSERT_TRUE(PumpUntil([&] { return vxtune_.measured.size() >= 3; }));
      EXPECT_LT(vxtune_.measured[0], 2) << "black read";
    }
    const std::vector<std::string> told = answerer.Texts();
    EXPECT_EQ(std::count(told.begin(), told.end(), "A box over the patch"), 1);
    ColourFieldStandIn::onShown = nullptr;
    Drop(page);
  }
}

// A video card that takes every ramp and gives none back.
class UnreadableRamps : public QsaGammaRamps {
 public:
  QsaStatus Read(int, uint16_t*) override { return kQsaNotImplemented; }
  QsaStatus Write(int, const uint16_t*) override { return kQsaOk; }
};

// The optimiser cannot start from the screen's ramp: the user is told what
// failed and what to do before the wizard goes back, rather than finding
// the previous page again without a word.
TEST_F(MeasuringPages, AnOptimiserThatFailsSaysWhatFailedBeforeGoingBack) {
  Instrument("");
  UnreadableRamps ramps;
  QsaGammaRamps* card = QsaInstallGammaRamps(&ramps);
  AdvancedMonitor data;
  data.canSetVideoLut = 1;
  data.patchAreaKnown = 1;
  auto* page = new TVxMonitorMeasuringPage(&host_, &data);
  ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
  page->SetStartDelay(0);
  std::vector<std::string> boxes;
  {
    wizard_test::BoxAnswerer answerer;
    Show(page);
    EXPECT_TRUE(PumpUntil([&] { return host_.Count(5001) > 0; })) << "the page did not go back after the optimiser";
    boxes = answerer.Texts();
  }
  QsaInstallGammaRamps(card);
  EXPECT_EQ(boxes, std::vector<std::string>{QsaGetString(90188)});
  EXPECT_EQ(page->State(), kVxMeasureOptimise);
  EXPECT_FALSE(page->IsBusy());
  EXPECT_EQ(host_.Count(5000), 0);
  Drop(page);
}

TEST_F(MeasuringPages, SaturatedSensorShows90181AndGoesBackToTheInstrumentStep) {
  Instrument("saturation = 1");
  for (int32_t ambient : {0, 1}) {
    host_.sent.clear();
    host_.commands.clear();  // the first pass's step change is not the second's
    TVxMonitorWizardData data;
    data.kind = kVxProjectorKind;
    data.colorimeterHasAmbientMode = ambient;
    auto* page = new TVxMonitorMeasuringPage(&host_, &data);
    ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
    page->SetStartDelay(0);
    wizard_test::BoxAnswerer answerer;
    Show(page);
    ASSERT_TRUE(PumpUntil([&] { return host_.Count(kVxCmdGoToStep) > 0; }));
    EXPECT_EQ(host_.LastParameter(kVxCmdGoToStep), ambient ? 9u : 8u);
    EXPECT_TRUE(PumpUntil([&] { return !answerer.Texts().empty(); })) << "no box about the saturated sensor";
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90181)});
    EXPECT_FALSE(page->IsBusy());
    Drop(page);
  }
}

TEST_F(MeasuringPages, NoToTheUnknownPositionQuestionGoesBack) {
  Instrument("");
  AdvancedMonitor data;
  auto* page = new TVxMonitorMeasuringPage(&host_, &data);
  ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
  {
    wizard_test::BoxAnswerer answerer(IDNO);
    Show(page);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90050)});
  }
  EXPECT_EQ(host_.Count(5001), 1);  // back one page
  EXPECT_EQ(host_.Count(5000), 0);
  EXPECT_FALSE(page->IsBusy());
  Drop(page);
}

// What the monitor did not get back when a run stopped: its colour preset,
// which over USB it cannot be put into (the library names it as the
// monitor's menu does).
const char kPresetNotBack[] =
    "The monitor could not be put back into its colour preset \"6500 K\", which it had before its automatic "
    "adjustment: choose \"6500 K\" again in the monitor's own menu.";

// What became of each thing the monitor did not get back, as told: the
// controls with the values to set again, and the monitor's own table as it
// now is.
TEST_F(MeasuringPages, WhatTheMonitorDidNotGetBackIsToldAsItHappened) {
  const char kAdvice[] = " Reset the monitor's colour settings in its own menu, or load its table again with the "
                         "program that made it.";
  const struct {
    int notGivenBack;
    std::string told;
  } cases[] = {
      {kVxtuneNotBackControls,
       "The monitor did not take back these settings it had before its automatic adjustment: Brightness 70, "
       "Contrast 37. Set each again to the value given in the monitor's own menu."},
      {kVxtuneNotBackTable,
       std::string("The monitor's own table could not be read, so it could not be set back: the monitor now has the "
                   "identity table.") + kAdvice},
      {kVxtuneNotBackTable | kVxtuneNotBackTableKnown,
       std::string("The monitor did not take back its own table, which it had before its automatic adjustment: it "
                   "keeps the table the adjustment left in it.") + kAdvice},
      {kVxtuneNotBackTable | kVxtuneNotBackTableKept,
       std::string("The monitor's own table could not be read, so it could not be set back, and the monitor did "
                   "not take the identity table in its place either: it keeps the table its automatic "
                   "adjustment left in it.") + kAdvice},
  };
  for (const auto& c : cases) {
    vxtune_.notGivenBack = c.notGivenBack;
    vxtune_.notBackControls = "Brightness 70, Contrast 37";
    EXPECT_EQ(VxNotGivenBackNote(), c.told) << c.notGivenBack;
  }
}

// A run that Vxtune ends by itself (a failed measurement, a monitor that
// did not take what it was sent, or stopped) is explained in a box saying
// why and what to do before the wizard goes back to the positioning; the
// stop button's ending is the user's own and goes back without one.  A measurement that saturates the sensor (the run starts
// at the monitor's brightest) would fail again at every try: whatever the
// run then reports, it is told as a saturation, the pre-calibration
// switched off, and the wizard goes to the positioning, where Next goes on
// by hand.  What the monitor could not get back is told in the same box.
TEST_F(MeasuringPages, APrecalibrationThatStopsByItselfIsExplainedBeforeGoingBack) {
  const struct {
    const char* instrument;
    int32_t result;
    int32_t text;
    bool switchedOff;
    int notGivenBack;
  } cases[] = {{"", kVxtuneMeasurementFailed, 90071, false, 0},
               {"", kVxtuneStopped, 90072, false, 0},
               {"", kVxtuneMonitorRefused, 93579, false, 0},
               {"", kVxtuneStopped, 90072, false, kVxtuneNotBackPreset},
               {"saturation = 1", kVxtuneMeasurementFailed, 90073, true, 0},
               {"saturation = 1", kVxtuneStopped, 90073, true, 0},
               {"saturation = 1", kVxtuneMeasurementFailed, 93575, true, kVxtuneNotBackPreset}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << ", result " << c.result << ", not given back " << c.notGivenBack);
    Instrument(c.instrument);
    host_.commands.clear();
    host_.sent.clear();
    AdvancedMonitor data;
    auto* page = EnteredPrecalibrationPage(&data);
    ASSERT_NE(page, nullptr);
    vxtune_.requests = {{1, 255, 255, 255}, {5}, {4, c.result}};
    vxtune_.notGivenBack = c.notGivenBack;
    vxtune_.notBackPreset = "6500 K";
    const std::string picture = std::string(TEST_OUTPUT_DIR) + "/monitor_precalibration_" + std::to_string(c.text) +
                                (c.notGivenBack ? "_not_given_back" : "") + ".jpg";
    wizard_test::BoxAnswerer answerer({IDOK}, 1, wizard_test::PictureOfBox(picture));
    Show(page);
    ASSERT_TRUE(PumpUntil([&] { return host_.Count(5001) + host_.Count(kVxCmdGoToStep) > 0; }));
    const std::string told = std::string(QsaGetString(c.text)) + (c.notGivenBack ? std::string(" ") + kPresetNotBack : "");
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{told});
    if (c.notGivenBack) EXPECT_EQ(told.find("set back as it was"), std::string::npos) << told;
    EXPECT_FALSE(page->IsBusy());
    EXPECT_EQ(data.UsesPrecalibration(), !c.switchedOff);
    EXPECT_EQ(data.precalibrationHeld, 0);
    if (c.switchedOff) {
      EXPECT_EQ(host_.LastParameter(kVxCmdGoToStep), uintptr_t(kVxMonitorPositionStep));
      EXPECT_GE(host_.Count(kVxCmdRepublishSteps), 1) << "the steps by hand come back";
    }
    Drop(page);
  }
}

// Unplugging, Back, the stop button and closing while Vxtune's worker
// waits for its next request: the worker is served to its end, the page is
// no longer reachable from the callbacks, and a new page starts a new run.
// What the stop could not give the monitor back is told, once.
TEST_F(MeasuringPages, EveryWayOutEndsARunningPrecalibration) {
  Instrument("");
  const std::function<void(TVxMonitorMeasuringPage*)> ways[] = {
      [](TVxMonitorMeasuringPage* p) { Command(p, kVxCmdConnectionChanged, 0); },
      [](TVxMonitorMeasuringPage* p) { p->OnBack(); },  // Back asks first while measuring
      [](TVxMonitorMeasuringPage* p) { Command(p, kVxCmdIndicatorStop, 0); },
      [](TVxMonitorMeasuringPage* p) { Drop(p); },
  };
  for (size_t way = 0; way < std::size(ways); ++way) {
    AdvancedMonitor data;
    auto* page = EnteredPrecalibrationPage(&data);
    ASSERT_NE(page, nullptr);
    Show(page);
    ASSERT_TRUE(PumpUntil([&] { return page->State() == kVxMeasurePrecalibrating; })) << way;
    vxtune_.requests = {{1, 128, 128, 128}};  // the worker waits for the host
    vxtune_.notGivenBack = kVxtuneNotBackPreset;
    vxtune_.notBackPreset = "6500 K";
    wizard_test::BoxAnswerer answerer(IDYES);
    ways[way](page);
    if (way == 2) {  // the stop button cancels; the run ends through Vxtune's report
      EXPECT_EQ(vxtune_.Count("cancel"), way + 1);
      ASSERT_TRUE(PumpUntil([&] { return !vxtune_.workerAlive; })) << way;
      EXPECT_EQ(page->State(), kVxMeasureShowChartPatch);
    }
    EXPECT_TRUE(PumpUntil([&] { return answerer.Texts().size() == (way == 1 ? 2u : 1u); })) << way;
    const std::vector<std::string> told =
        way == 1 ? std::vector<std::string>{QsaGetString(93567), kPresetNotBack} : std::vector<std::string>{kPresetNotBack};
    EXPECT_EQ(answerer.Texts(), told) << way;
    EXPECT_FALSE(vxtune_.workerAlive) << way;
    EXPECT_TRUE(VxPrecalibrationEnded()) << way;
    EXPECT_NE(VxPrecalibrationHost(), static_cast<TVxPrecalibrationHost*>(page)) << way;
    if (way < 3) {
      EXPECT_FALSE(page->IsBusy()) << way;
      Drop(page);
    }
    EXPECT_EQ(VxPrecalibrationHost(), nullptr) << way;
  }
  EXPECT_EQ(vxtune_.Count("cancel"), std::size(ways));
  EXPECT_EQ(vxtune_.Count("start"), std::size(ways));  // each a run of its own, none refused
}

// The testers' entry: "QA-Features" holding "enabled" and Shift and
// Control held open a file dialog; a chart measurement file in 'Lab ' (or
// spectral, converted) stands for the measuring, the profile is computed
// and the wizard moves on; any other file, or no keys, leaves the page to
// measure.
void HoldShiftAndControl(bool held) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = keys[VK_CONTROL] = held ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The chart's 234 patches as one colour set written as a measurement file.
std::string ChartFile(const char* name, icColorSpaceSignature space) {
  const int n = 234;
  QsaMeasData* set = QsaMeasDataNew(space, n, 0);
  for (int i = 0; i < n; ++i) {
    if (space == kQsaSigLab) {
      double lab[10] = {20 + 0.3 * i, 1, -2};
      QsaMeasDataSetPatch(set, i, lab);
    } else {
      double spectrum[36];
      for (double& v : spectrum) v = 0.2 + 0.003 * i;  // a neutral reflectance
      QsaMeasDataSetRow(set, i, spectrum);
    }
  }
  const std::string path = std::string(TEST_OUTPUT_DIR) + "/" + std::string(name);
  QsaMeasDataSaveFile(set, nullptr, path.c_str());
  QsaMeasDataFree(set);
  return path;
}

TEST_F(MeasuringPages, TestersEntryComputesTheProfileFromAMeasurementFile) {
  Instrument("");
  char folder[1024] = {};
  ASSERT_EQ(QsaGetProgramFolder(folder), kQsaOk);
  const std::string config = std::string(folder) + QsaGetPathSeparator() + "Config";
  ASSERT_FALSE(std::ifstream(config).good()) << "a Config of the program folder is in the way";
  const std::string lab = ChartFile("monitor_test_entry_lab.txt", kQsaSigLab);
  const std::string spectral = ChartFile("monitor_test_entry_spectral.txt", kQsaSigSpectrum);
  const std::string other = std::string(TEST_OUTPUT_DIR) + "/monitor_test_entry_other.txt";
  std::ofstream(other) << "no measurements\n";
  const struct {
    const char* config;
    bool keys;
    std::string file;
    bool dialog, done;
  } cases[] = {
      {"QA-Features=enabled\n", true, lab, true, true},
      {"QA-Features=enabled\n", true, spectral, true, true},
      {"QA-Features=enabled\n", true, other, true, false},
      {"QA-Features=enabled\n", true, "", true, false},  // cancelled
      {"QA-Features=enabled\n", false, lab, false, false},
      {"QA-Features=disabled\n", true, lab, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config + std::string(c.keys ? " keys " : " no keys ") + c.file);
    std::ofstream(config) << c.config;
    g_windows = Windows{};
    host_.commands.clear();
    TVxMonitorWizardData data;
    data.kind = kVxMonitorKind;
    data.patchAreaKnown = 1;
    auto* page = new TVxMonitorMeasuringPage(&host_, &data);
    ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
    HoldShiftAndControl(c.keys);
    std::vector<std::string> proposals;
    {
      wizard_test::FileDialogAnswerer answerer({c.file});
      Show(page);
      proposals = answerer.Proposals();
    }
    HoldShiftAndControl(false);
    EXPECT_EQ(proposals.size(), c.dialog ? 1u : 0u);
    EXPECT_EQ(g_windows.profiles, c.done ? 1 : 0);
    EXPECT_EQ(page->State() == kVxMeasureDone, c.done);
    EXPECT_EQ(host_.Count(5000), c.done ? 1 : 0);  // on to the done page without measuring
    EXPECT_EQ(page->IsBusy(), !c.done);
    double first[10] = {};
    QsaMeasDataGetPatch(data.sampleData, 0, first);
    if (c.done && c.file == lab) EXPECT_NEAR(first[0], 20, 1e-3);
    if (c.done && c.file == spectral) EXPECT_NEAR(first[0], 51.8, 0.5);  // L* of a 20 % neutral reflectance
    if (c.done) EXPECT_EQ(data.whiteMeasured, 1);  // the chart's white patch read from the file
    Drop(page);
  }
  std::remove(config.c_str());
}

// The measuring road with the program's own colour field and profile
// computation on the virtual monitor: the field finds the sensor, every
// chart patch is shown and measured through the page's timer, and the
// engine computes the profile.  In place of the field's second, a painted
// patch is waited for until the screen under the sensor (its middle) shows
// the colour the field's window holds at that point.  The program's own
// indicator stays over the field and redraws its progress bar between the
// patches.
const TVxMonitorMeasuringPage* g_measuring = nullptr;

void PatchUnderTheSensor(uint32_t) {
  constexpr DWORD kLimit = 10000;
  constexpr UINT kNeverPosted = WM_APP + 0x3FF0;  // looking at the queue flushes the window's surface
  const TDialog* field = g_measuring ? g_measuring->PatchWindow() : nullptr;
  if (!field || !field->GetHWND()) return ADD_FAILURE() << "a patch waited for without a colour field";
  POINT sensor{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2}, inField = sensor;
  ScreenToClient(field->GetHWND(), &inField);
  HDC window = GetDC(field->GetHWND());
  const COLORREF painted = GetPixel(window, inField.x, inField.y);
  ReleaseDC(field->GetHWND(), window);
  COLORREF seen = CLR_INVALID;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kLimit) {
    GdiFlush();
    MSG message;
    PeekMessageA(&message, nullptr, kNeverPosted, kNeverPosted, PM_NOREMOVE);
    HDC screen = GetDC(nullptr);
    seen = GetPixel(screen, sensor.x, sensor.y);
    ReleaseDC(nullptr, screen);
    if (seen == painted) return;
    Sleep(2);
  }
  ADD_FAILURE() << "the screen under the sensor did not show the field's patch 0x" << std::hex << painted
                << " within " << std::dec << kLimit << " ms (0x" << std::hex << seen << " there)";
}

// The colour the indicator's window shows in the first tenth of its bar.
COLORREF ProgressBarPixel(TVxMonitorIndicatorDlg& indicator) {
  QsaRect bar{};
  indicator.GetItemRect(TVxMonitorIndicatorDlg::kProgressItem, &bar);
  POINT at{bar.left + (bar.right - bar.left) / 10, (bar.top + bar.bottom) / 2};
  ClientToScreen(indicator.GetHWND(), &at);
  RECT frame{};
  GetWindowRect(indicator.GetHWND(), &frame);
  HDC surface = GetDCEx(indicator.GetHWND(), nullptr, DCX_WINDOW | DCX_CACHE);
  const COLORREF colour = GetPixel(surface, at.x - frame.left, at.y - frame.top);
  ReleaseDC(indicator.GetHWND(), surface);
  return colour;
}

TEST_F(MeasuringPages, MeasuringRoadWithTheProgramsWindowsAndTheEngine) {
  Instrument("");
  VxSetDisplayWindows(VxMonitorDisplayWindows());
  VxSetPatchWait(PatchUnderTheSensor);
  TVxMonitorWizardData data;
  data.kind = kVxMonitorKind;
  auto* page = new TVxMonitorMeasuringPage(&host_, &data);
  ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
  page->SetStartDelay(0);
  wizard_test::BoxAnswerer answerer(IDYES);
  g_measuring = page;
  Show(page);
  EXPECT_EQ(data.patchAreaKnown, 1);
  ASSERT_NE(page->Indicator(), nullptr);
  Picture("monitor_measuring_road.jpg");
  // The indicator's bar as it moves, and what its window shows of it once
  // a fifth of the work is done.
  std::vector<uint32_t> positions;
  COLORREF shownAtAFifth = CLR_INVALID;
  auto watchProgress = [&] {
    auto* indicator = dynamic_cast<TVxMonitorIndicatorDlg*>(page->Indicator());
    if (!indicator || !indicator->GetHWND()) return;
    const uint32_t position = indicator->ProgressPosition();
    if (positions.empty() || position != positions.back()) positions.push_back(position);
    if (shownAtAFifth == CLR_INVALID && position > 65535 / 5) shownAtAFifth = ProgressBarPixel(*indicator);
  };
  const bool done = PumpUntil([&] {
    watchProgress();
    return page->State() == kVxMeasureDone || !page->IsBusy();
  }, 180000);
  std::string said;
  for (const std::string& text : answerer.Texts()) said += text + "|";
  std::string sent;
  for (auto& c : host_.sent) sent += std::to_string(c.first) + ":" + std::to_string(c.second) + " ";
  ASSERT_TRUE(done && page->State() == kVxMeasureDone)
      << page->State() << " " << page->PatchIndex() << " busy " << page->IsBusy() << " boxes " << said << " sent " << sent;
  EXPECT_TRUE(answerer.Texts().empty()) << "boxes: " << said;
  EXPECT_GE(positions.size(), 10u) << "the indicator's bar moves all through the measuring";
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(shownAtAFifth, GetSysColor(COLOR_HIGHLIGHT)) << "the bar is seen on the indicator";
  EXPECT_EQ(host_.Count(5000), 1);
  EXPECT_EQ(page->PatchWindow(), nullptr);
  ASSERT_NE(data.engineHandle, nullptr);
  const std::string path = std::string(TEST_OUTPUT_DIR) + "/monitor_measuring_road.icm";
  EXPECT_EQ(TSMExportProfile(data.engineHandle, path.c_str()), kQsaOk);
  std::ifstream profile(path, std::ios::binary | std::ios::ate);
  EXPECT_GT(int(profile.tellg()), 1000);
  EXPECT_EQ(data.whiteMeasured, 1);
  EXPECT_GT(data.measuredWhiteXYZ[1], 50.0);
  VxSetPatchWait(nullptr);
  g_measuring = nullptr;
  Drop(page);
}

// How the windows of this process lie on the screen while a box asks:
// whether the box is the front one, and whether a window over the whole
// screen shows.
struct Stacking {
  bool boxInFront = false, screenCovered = false;
};

Stacking StackingNow() {
  std::vector<HWND> shown;  // the front one first
  EnumWindows(
      [](HWND window, LPARAM list) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      LPARAM(&shown));
  Stacking seen;
  seen.boxInFront = !shown.empty() && GetDlgItem(shown.front(), 0xFFFF) != nullptr;
  for (HWND window : shown) {
    RECT r{};
    GetWindowRect(window, &r);
    if (r.right - r.left >= GetSystemMetrics(SM_CXSCREEN) && r.bottom - r.top >= GetSystemMetrics(SM_CYSCREEN))
      seen.screenCovered = true;
  }
  return seen;
}

// A sensor that the display's light saturates, with the program's own
// colour field and indicator: the user is told so at once (a monitor's
// locating reads the white first, a projector's first patch), not asked
// first about a place the instrument was not found at, and the box lies in
// front of every window of the program (the field over the whole screen
// hidden before it); then the wizard goes back to the instrument's step.
// The screen as the box showed is pictured (monitor_measuring_saturated_*).
TEST_F(MeasuringPages, ASaturatedSensorIsToldAtOnceInFrontOfTheWindows) {
  const struct {
    const char* name;
    int32_t kind;
    const char* settings;  // the light above which the sensor saturates (cd/m2)
  } cases[] = {{"monitor", kVxMonitorKind, "saturation = 100"}, {"projector", kVxProjectorKind, "saturation = 1"}};
  VxSetDisplayWindows(VxMonitorDisplayWindows());
  VxSetPatchWait(PatchUnderTheSensor);
  for (const auto& c : cases) {
    Instrument(c.settings);
    host_.sent.clear();
    host_.commands.clear();
    TVxMonitorWizardData data;
    data.kind = c.kind;
    auto* page = new TVxMonitorMeasuringPage(&host_, &data);
    ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
    page->SetStartDelay(0);
    g_measuring = page;
    std::vector<Stacking> stacking;  // as each box asked
    const std::string picture = std::string(TEST_OUTPUT_DIR) + "/monitor_measuring_saturated_" + c.name + ".jpg";
    {
      wizard_test::BoxAnswerer answerer({IDOK}, 300, [&](const std::string&) {
        stacking.push_back(StackingNow());
        wizard_test::SaveScreenPicture(GetDesktopWindow(), picture);
      });
      Show(page);
      EXPECT_TRUE(PumpUntil([&] { return host_.Count(kVxCmdGoToStep) > 0 && !answerer.Texts().empty(); }, 60000))
          << c.name;
      EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90181)}) << c.name;
    }
    EXPECT_EQ(host_.LastParameter(kVxCmdGoToStep), 8u) << c.name << ": back to the instrument's step";
    for (const Stacking& seen : stacking) {
      EXPECT_TRUE(seen.boxInFront) << c.name << ": a window lies in front of the box";
      EXPECT_FALSE(seen.screenCovered) << c.name << ": the colour field still covers the screen under the box";
    }
    EXPECT_FALSE(page->IsBusy()) << c.name;
    g_measuring = nullptr;
    Drop(page);
  }
  VxSetPatchWait(nullptr);
}

}  // namespace
