// The colour field and the adjustment pages under Wine over the simulated
// display colorimeter, which reads what the field paints under its sensor
// through the virtual monitor.  Patches settle for a short moment only (the
// colorimeter reads the pixels at once); pictures of the screen are saved.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <thread>
#include <string>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/core/tests/dialog_watcher_win32.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/page_test_fixture.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/monitor/tests/monitor_page_support.h"
#include "wizard/core/vx_about_dialog_win32.h"
#include "wizard/core/vx_clock.h"
#include "wizard/monitor/vx_calib_quality_pages_win32.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/monitor/vx_monitor_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"
#include "wizard/monitor/vx_white_point_pages_win32.h"

namespace {

using monitor_test::Simulate;

// A short settle wait: long enough for the drawing to reach the screen.
void ShortWait(uint32_t) {
  for (int i = 0; i < 6; ++i) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(10);
  }
}

// The wizard's clock, moved by hand.
uint32_t g_now = 100000;
uint32_t Now() { return g_now; }
uint32_t Crawling() { return g_now += 9000; }  // every reading seems to take nine seconds

using wizard_test::PumpUntil;  // the pages' 10 ms timers among the messages

class AdjustmentPages : public wizard_test::PageTest {
 protected:
  void SetUp() override {
    VxSetPatchWait(ShortWait);
    PageTest::SetUp();
    Simulate("devices = display", "OrvixDisplay");
    data_.ApplyInstrument(VxCurrentInstrumentFacts());
    data_.isLCDDisplay = 1;
  }
  void TearDown() override {
    PageTest::TearDown();
    VxReleaseCurrentDevices();
    VxSetPatchWait(nullptr);
  }
  static void ClickStart(TVxMonitorCalibQualityPage* page) {
    wizard_test::Click(*page, wizard_test::CentreOf(*page, TVxMonitorCalibQualityPage::kStartItem));
  }
  void PagePicture(const char* name) {
    RedrawWindow(host_.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpUntil([] { return false; }, 150);  // the drawing on the screen before it is read back
    wizard_test::SaveScreenPicture(host_.GetHWND(), (std::string(TEST_OUTPUT_DIR) + "/") + name);
  }
  TVxMonitorColorFieldPage* OpenField() {
    auto* field = new TVxMonitorColorFieldPage(&data_, &host_);
    EXPECT_EQ(field->Create(0, nullptr, 0, 0), kQsaOk);
    return field;
  }
  static void Command(TDialog* page, int32_t command, uintptr_t parameter) {
    monitor_test::SendToPage(page, command, parameter);
  }
  static void Picture(HWND window, const char* name) {
    PumpUntil([] { return false; }, 100);
    wizard_test::SaveScreenPicture(window, (std::string(TEST_OUTPUT_DIR) + "/") + name);
  }
  static QsaRect ScreenRect() { return QsaRect{0, 0, int16_t(GetSystemMetrics(SM_CYSCREEN)), int16_t(GetSystemMetrics(SM_CXSCREEN))}; }
  // The contrast loop running, its first needle sent, every patch it
  // shows counted in patches_.
  TVxMonitorCalibContrastPage* RunContrastLoop() {
    patches_ = 0;
    VxSetPatchWait([](uint32_t wait) {
      ++patches_;
      ShortWait(wait);
    });
    auto* page = Show(new TVxMonitorCalibContrastPage(&host_, &data_));
    ClickStart(page);
    EXPECT_EQ(page->IsBusy(), 1);
    EXPECT_TRUE(PumpUntil([&] { return page->SentValues().count(kVxValueContrastNeedle) > 0; }));
    return page;
  }

  TVxMonitorWizardData data_;
  static std::atomic<int> patches_;
};
std::atomic<int> AdjustmentPages::patches_{0};

TEST_F(AdjustmentPages, ColourFieldFindsTheCentredSensorAndPaintsThere) {
  TVxMonitorColorFieldPage* field = OpenField();
  const QsaRect screen = ScreenRect();
  EXPECT_EQ(field->ShowAndLocate(), 1);
  ASSERT_EQ(data_.patchAreaKnown, 1);
  const int cx = screen.right / 2, cy = screen.bottom / 2;
  EXPECT_LT(data_.patchCorner1.h, cx - 16);
  EXPECT_LT(data_.patchCorner1.v, cy - 16);
  EXPECT_GT(data_.patchCorner2.h, cx + 16);
  EXPECT_GT(data_.patchCorner2.v, cy + 16);
  // An eighth of the screen each way, enlarged by two thirds on each side.
  EXPECT_NEAR(data_.patchCorner2.h - data_.patchCorner1.h, screen.right / 8 * 7 / 3, 3);
  EXPECT_NEAR(data_.patchCorner2.v - data_.patchCorner1.v, screen.bottom / 8 * 7 / 3, 3);

  const QsaRGB red{200, 30, 40};
  Command(field, kVxCmdShowColour, reinterpret_cast<uintptr_t>(&red));
  QsaRGB shown{};
  Command(field, kVxCmdGetShownColour, reinterpret_cast<uintptr_t>(&shown));
  EXPECT_EQ(shown.red, 200);
  EXPECT_EQ(field->PatchRect().left, data_.patchCorner1.h);
  Picture(field->GetHWND(), "monitor_color_field.jpg");
  Command(field, kVxCmdShowDefaultColour, 0);  // the default grey is not a shown colour
  Command(field, kVxCmdGetShownColour, reinterpret_cast<uintptr_t>(&shown));
  EXPECT_EQ(shown.red, 200);
  field->Close();

  // The next field, given its first colour before it shows (as a page's
  // Start does), reuses the area after a quick check; its patches are on
  // the screen once their settling starts, as the first one was nothing
  // to wait for.
  const QsaPoint corner = data_.patchCorner1;
  TVxMonitorColorFieldPage* again = OpenField();
  const QsaRGB blue{40, 30, 200};
  Command(again, kVxCmdShowColour, reinterpret_cast<uintptr_t>(&blue));
  EXPECT_EQ(again->ShowAndLocate(), 1);
  EXPECT_EQ(data_.patchAreaKnown, 1);
  EXPECT_EQ(data_.patchCorner1.h, corner.h);
  static COLORREF settling;
  VxSetPatchWait([](uint32_t wait) {
    HDC dc = GetDC(nullptr);
    settling = GetPixel(dc, GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    ReleaseDC(nullptr, dc);
    ShortWait(wait);
  });
  const QsaRGB green{30, 200, 40};
  Command(again, kVxCmdShowColour, reinterpret_cast<uintptr_t>(&green));
  EXPECT_EQ(settling, RGB(30, 200, 40)) << "the patch settles before it is on the screen";
  again->Close();
}

// The field's close while it locates the instrument, as its user closes
// it in the middle of the search: its close box, Alt+F4 typed (Alt's key
// first, then F4's with Alt held) or Escape typed.  Each stops the search
// before its next patch, and no area is kept.
TEST_F(AdjustmentPages, ColourFieldClosedWhileItLocatesStopsBeforeTheNextPatch) {
  enum How { kCloseBox, kAltF4Typed, kEscapeTyped };
  static How how;
  static HWND window;
  static int patches, afterTheClose;
  for (How h : {kCloseBox, kAltF4Typed, kEscapeTyped}) {
    SCOPED_TRACE(h);
    how = h;
    patches = afterTheClose = 0;
    data_.patchAreaKnown = 0;
    TVxMonitorColorFieldPage* field = OpenField();
    window = field->GetHWND();
    VxSetPatchWait([](uint32_t wait) {
      if (++patches > 3) ++afterTheClose;
      if (patches == 3 && how == kCloseBox) PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      if (patches == 3 && how != kCloseBox) {
        if (GetFocus() != window) SetFocus(window);
        const std::vector<WORD> typed =
            how == kAltF4Typed ? std::vector<WORD>{VK_MENU, VK_F4} : std::vector<WORD>{VK_ESCAPE};
        std::vector<INPUT> keys;
        const auto key = [&keys](WORD code, DWORD flags) {
          INPUT input{};
          input.type = INPUT_KEYBOARD;
          input.ki.wVk = code;
          input.ki.dwFlags = flags;
          keys.push_back(input);
        };
        for (WORD code : typed) key(code, 0);  // pressed in order, let go the other way round
        for (auto code = typed.rbegin(); code != typed.rend(); ++code) key(*code, KEYEVENTF_KEYUP);
        SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT));
      }
      ShortWait(wait);
    });
    EXPECT_EQ(field->ShowAndLocate(), kVxLocateStopped);
    EXPECT_EQ(afterTheClose, 0) << "patches shown after the close";
    EXPECT_EQ(data_.patchAreaKnown, 0);
    wizard_test::Pump();
    if (IsWindow(window)) field->Close();
  }
}

TEST_F(AdjustmentPages, ColourFieldOfAProjectorOrWithoutTheSensorFillsTheScreen) {
  for (const char* setting : {"projector", "devices = display\nsensor = 5000,5000,32,32"}) {
    SCOPED_TRACE(setting);
    TVxMonitorWizardData data;
    if (std::string(setting) == "projector")
      data.kind = kVxProjectorKind;
    else
      Simulate(setting, "OrvixDisplay");
    auto* field = new TVxMonitorColorFieldPage(&data, &host_);
    ASSERT_EQ(field->Create(0, nullptr, 0, 0), kQsaOk);
    EXPECT_EQ(field->ShowAndLocate(), 1);
    EXPECT_EQ(data.patchAreaKnown, 0);
    const QsaRect patch = field->PatchRect();
    EXPECT_EQ(patch.right - patch.left, ScreenRect().right);
    field->Close();
  }
}

TEST_F(AdjustmentPages, ContrastLoopMeasuresWhiteFirstAndHoldsNavigationUntilStopped) {
  auto* page = Show(new TVxMonitorCalibContrastPage(&host_, &data_));
  EXPECT_EQ(page->CanGoNext(), 1);
  PagePicture("monitor_contrast_page.jpg");
  const int updates = host_.Count(kVxCmdUpdateNavigation);
  ClickStart(page);
  ASSERT_EQ(page->IsBusy(), 1);
  EXPECT_GT(host_.Count(kVxCmdUpdateNavigation), updates);
  EXPECT_EQ(page->CanGoNext(), 0);
  EXPECT_EQ(page->CanGoBack(), 0);
  ASSERT_NE(page->ColorField(), nullptr);
  EXPECT_EQ(page->IndicatorKind(), 0);
  EXPECT_EQ(page->WhiteRef().value[0], 0.0);
  ASSERT_TRUE(PumpUntil([&] { return page->SentValues().count(kVxValueContrastNeedle) > 0; }));
  // The black started at L* 0, so the first pass rose above it and read white.
  EXPECT_GT(page->WhiteRef().value[0], 90.0);
  EXPECT_GT(page->BlackRef().value[0], 0.0);
  EXPECT_LT(page->BlackRef().value[0], 20.0);
  EXPECT_DOUBLE_EQ(page->SentValues().at(kVxValueContrastNeedle), 0.0);  // plenty of contrast, black steady
  Picture(page->ColorField()->GetHWND(), "monitor_contrast_indicator.jpg");

  Command(page, kVxCmdIndicatorStop, 0);
  EXPECT_EQ(page->IsBusy(), 0);
  EXPECT_EQ(page->CanGoNext(), 1);
  EXPECT_EQ(page->CanGoBack(), 1);
  EXPECT_EQ(page->ColorField(), nullptr);
  EXPECT_EQ(host_.Count(kVxCmdGoToStep), 0);
  // After the instrument went away, the next stop goes back to the instrument step.
  ClickStart(page);
  ASSERT_EQ(page->IsBusy(), 1);
  Command(page, kVxCmdConnectionChanged, 0);
  Command(page, kVxCmdIndicatorStop, 0);
  EXPECT_EQ(host_.Count(kVxCmdGoToStep), 1);
  Drop(page);
}

TEST_F(AdjustmentPages, BrightnessGuessMovesOnEachRequestedReading) {
  auto* page = Show(new TVxMonitorCalibBrightnessPage(&host_, &data_));
  PagePicture("monitor_brightness_page.jpg");
  ClickStart(page);
  ASSERT_EQ(page->IsBusy(), 1);
  EXPECT_EQ(page->State(), kVxBrightnessWaiting);
  EXPECT_EQ(page->CanGoNext(), 0);
  Command(page, kVxCmdIndicatorMeasure, 0);
  ASSERT_TRUE(PumpUntil([&] { return page->State() == kVxBrightnessWaiting; }));
  // The first reading is the darkest black yet: the needle is -1, up by 50.
  EXPECT_LT(page->DarkestBlack().value[0], 100.0);
  EXPECT_DOUBLE_EQ(page->SentValues().at(kVxValueBrightnessNeedle), -1.0);
  EXPECT_DOUBLE_EQ(page->SentValues().at(kVxValueBrightnessControl), 50.0);
  EXPECT_FLOAT_EQ(page->Guess().step, 25.0f);
  for (int i = 0; i < 5; ++i) {
    Command(page, kVxCmdIndicatorMeasure, 0);
    ASSERT_TRUE(PumpUntil([&] { return page->State() == kVxBrightnessWaiting; }));
  }
  EXPECT_FLOAT_EQ(page->Guess().step, 1.5625f);
  Command(page, kVxCmdIndicatorStop, 0);  // asks to stop; the next tick stops
  EXPECT_EQ(page->State(), kVxBrightnessStop);
  ASSERT_TRUE(PumpUntil([&] { return page->State() == kVxBrightnessIdle; }));
  EXPECT_EQ(page->IsBusy(), 0);
  EXPECT_EQ(page->CanGoBack(), 1);
  Drop(page);
}

TEST_F(AdjustmentPages, NoToTheUnlocatedAreaQuestionStopsTheLoop) {
  Simulate("devices = display\nsensor = 5000,5000,32,32", "OrvixDisplay");
  auto* page = Show(new TVxMonitorCalibContrastPage(&host_, &data_));
  {
    wizard_test::BoxAnswerer answerer(IDNO);
    ClickStart(page);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90050)});
  }
  EXPECT_EQ(page->IsBusy(), 0);
  EXPECT_EQ(page->ColorField(), nullptr);
  Drop(page);
}

// Answered No, the slow instrument's question sends the wizard back to the
// targets, and a box says so first, and what to do.
TEST_F(AdjustmentPages, GivingUpOnASlowInstrumentGoesBackAndLeavesThePageStartable) {
  auto* page = Show(new TVxMonitorCalibBrightnessPage(&host_, &data_));
  VxSetTickSource(Crawling);
  {
    wizard_test::BoxAnswerer answerer(IDNO);
    ClickStart(page);
    const std::string back = QsaFillInString(QsaGetString(93580), {QsaGetString(90448)});
    EXPECT_EQ(answerer.Texts(), (std::vector<std::string>{QsaGetString(90051), back})) << "a jump without a word";
  }
  VxSetTickSource(nullptr);
  EXPECT_EQ(host_.Count(kVxCmdGoToStep), 1);  // to the targets step
  EXPECT_EQ(page->IsBusy(), 0);
  EXPECT_EQ(page->ColorField(), nullptr);
  EXPECT_EQ(page->State(), kVxBrightnessIdle);  // the next click starts again
  ClickStart(page);
  ASSERT_EQ(page->IsBusy(), 1);
  // Closing the page while it runs takes its windows over the screen along.
  HWND field = page->ColorField()->GetHWND(), indicator = page->Indicator()->GetHWND();
  Drop(page);
  EXPECT_FALSE(IsWindow(field));
  EXPECT_FALSE(IsWindow(indicator));
}

// The user's close of a window over the screen (Alt+F4 in the indicator,
// the colour field's close from the window manager) is the indicator's
// stop: the loop ends and both windows go.
TEST_F(AdjustmentPages, ClosingAWindowOverTheScreenStopsTheLoop) {
  for (const bool indicatorClosed : {true, false}) {
    SCOPED_TRACE(indicatorClosed ? "the indicator closed" : "the colour field closed");
    auto* page = Show(new TVxMonitorCalibContrastPage(&host_, &data_));
    ClickStart(page);
    ASSERT_EQ(page->IsBusy(), 1);
    HWND field = page->ColorField()->GetHWND(), indicator = page->Indicator()->GetHWND();
    if (indicatorClosed)
      PostMessageA(indicator, WM_SYSKEYDOWN, VK_F4, LPARAM(KF_ALTDOWN) << 16);
    else
      PostMessageA(field, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return page->IsBusy() == 0; })) << "the loop goes on";
    EXPECT_EQ(page->ColorField(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(field) && !IsWindow(indicator); })) << "a window stays";
    Drop(page);
  }
}

TEST_F(AdjustmentPages, WhitePointPageReadsThePrimariesAfterThePauseThenWhite) {
  VxSetTickSource(Now);
  data_.kelvin = 6500;
  data_.targetLuminance = 120;
  auto* page = Show(new TVxMonitorCalibRGBPage(&host_, &data_));
  PagePicture("monitor_white_point_page.jpg");
  ClickStart(page);
  ASSERT_EQ(page->IsBusy(), 1);
  EXPECT_EQ(page->IndicatorKind(), 2);  // RGB gains on an LCD
  ASSERT_TRUE(PumpUntil([&] { return page->Timing().primariesDone == 1; }));
  EXPECT_EQ(data_.primariesMeasured, 1);
  g_now += 10;  // white is read 10 ms after the last reading
  ASSERT_TRUE(PumpUntil([&] { return page->SentValues().count(kVxValueKelvin) > 0; }));
  Picture(page->ColorField()->GetHWND(), "monitor_white_point_field.jpg");
  EXPECT_NEAR(page->SentValues().at(kVxValueKelvin), 6500, 700);
  EXPECT_DOUBLE_EQ(page->SentValues().at(kVxValueTargetKelvin), 6500);
  EXPECT_GT(page->SentValues().at(kVxValueLuminance), 50.0);
  // Presets chosen while running: the data and the picture follow, the indicator's kind waits.
  wizard_test::Click(*page, wizard_test::CentreOf(*page, TVxMonitorCalibRGBPage::kPresetItem));
  EXPECT_EQ(data_.rgbNotAvailable, 1);
  EXPECT_EQ(page->IndicatorKind(), 2);
  Command(page, kVxCmdIndicatorStop, 0);
  EXPECT_EQ(page->IsBusy(), 0);
  // A start soon after the stop waits for the rest of the two seconds.
  g_now += 1500;
  ClickStart(page);
  EXPECT_EQ(page->IndicatorKind(), 3);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(page->Timing().primariesDone, 0);
  g_now += 500;
  ASSERT_TRUE(PumpUntil([&] { return page->Timing().primariesDone == 1; }));
  Command(page, kVxCmdIndicatorStop, 0);
  Drop(page);
  VxSetTickSource(nullptr);
}

// A stop can be handled while a patch of the loop's step waits for the
// screen (a click sent from another program is taken there): at every such
// moment of the pages that read the primaries (red, green, blue, then the
// white shown), and with Start clicked in the same wait, the step ends
// there and keeps nothing it read without the colour field: the next start
// reads the primaries again and measures the white as the screen shows it,
// without a box and without leaving the page.
TEST_F(AdjustmentPages, AStopWhileAPatchWaitsEndsTheStepThereAtEveryMoment) {
  static TVxMonitorCalibQualityPage* page = nullptr;
  static int stopAt = -1, waits = 0;  // the patch of the step that stops (none before the loop runs)
  static bool startToo = false;
  VxSetPatchWait([](uint32_t wait) {
    ShortWait(wait);
    if (stopAt < 0 || waits++ != stopAt) return;
    Command(page, kVxCmdIndicatorStop, 0);
    if (startToo) ClickStart(page);
  });
  VxSetTickSource([] { return g_now += 1000; });  // no real pause before the primaries
  data_.kelvin = 6500;
  data_.targetLuminance = 120;
  for (const bool whitePoint : {true, false})
    for (int patch = 0; patch < 4; ++patch)
      for (const bool start : {false, true}) {
        startToo = start;
        SCOPED_TRACE(std::string(whitePoint ? "white point page" : "luminance page") + ", stopped at patch " +
                     std::to_string(patch) + (start ? ", Start clicked in the same wait" : ""));
        data_.primariesMeasured = 0;
        page = Show(whitePoint ? static_cast<TVxMonitorCalibQualityPage*>(new TVxMonitorCalibRGBPage(&host_, &data_))
                               : new TVxMonitorCalibLCDLumPage(&host_, &data_));
        wizard_test::BoxAnswerer answerer;
        ClickStart(page);
        ASSERT_EQ(page->IsBusy(), 1);
        waits = 0;
        stopAt = patch;
        EXPECT_TRUE(PumpUntil([&] { return waits > patch; })) << "the step did not show that many patches";
        stopAt = -1;
        EXPECT_EQ(data_.primariesMeasured, patch == 3 ? 1 : 0) << "primaries kept from readings after the stop";
        if (!start) {
          EXPECT_EQ(page->IsBusy(), 0);
          ClickStart(page);
        }
        const int value = whitePoint ? kVxValueKelvin : kVxValueLuminance;
        ASSERT_TRUE(PumpUntil([&] { return page->IsBusy() && page->SentValues().count(value) > 0; }, 30000));
        if (whitePoint) EXPECT_NEAR(page->SentValues().at(kVxValueKelvin), 6500, 700);
        EXPECT_EQ(data_.primariesMeasured, 1);
        Command(page, kVxCmdIndicatorStop, 0);
        EXPECT_EQ(host_.Count(kVxCmdGoToStep), 0);
        EXPECT_EQ(answerer.Texts(), std::vector<std::string>{});
        Drop(page);
      }
  VxSetTickSource(nullptr);
}

TEST_F(AdjustmentPages, LCDLuminanceNeedleIsTheLuminanceErrorTimes0_05) {
  VxSetTickSource(Now);
  data_.targetLuminance = 120;
  auto* page = Show(new TVxMonitorCalibLCDLumPage(&host_, &data_));
  PagePicture("monitor_lcd_luminance_page.jpg");
  ClickStart(page);
  ASSERT_EQ(page->IsBusy(), 1);
  EXPECT_EQ(page->IndicatorKind(), 10);
  ASSERT_TRUE(PumpUntil([&] { return page->Timing().primariesDone == 1; }));
  EXPECT_EQ(data_.primariesMeasured, 1);
  EXPECT_EQ(page->SentValues().count(kVxValueLuminance), 0u);  // two seconds to the next reading
  g_now += 2000;
  ASSERT_TRUE(PumpUntil([&] { return page->SentValues().count(kVxValueLuminanceNeedle) > 0; }));
  const double luminance = page->SentValues().at(kVxValueLuminance);
  EXPECT_GT(luminance, 50.0);
  EXPECT_DOUBLE_EQ(page->SentValues().at(kVxValueTargetLuminance), 120.0);
  EXPECT_DOUBLE_EQ(page->SentValues().at(kVxValueLuminanceNeedle), (luminance - 120.0) * 0.05);
  Command(page, kVxCmdIndicatorStop, 0);
  EXPECT_EQ(page->IsBusy(), 0);
  Drop(page);
  VxSetTickSource(nullptr);
}

}  // namespace

namespace {

// The ways the windows over the screen stop the page's work: the
// indicator's Stop clicked, its close and Escape in it (the dialog
// manager's cancel), the colour field's close and Escape in it.
enum class StopWay { kClick, kIndicatorClose, kIndicatorEscape, kFieldClose, kFieldEscape };
const struct {
  StopWay way;
  const char* name;
} kStopWays[] = {{StopWay::kClick, "Stop clicked"},
                 {StopWay::kIndicatorClose, "the indicator's close"},
                 {StopWay::kIndicatorEscape, "Escape in the indicator"},
                 {StopWay::kFieldClose, "the colour field's close"},
                 {StopWay::kFieldEscape, "Escape in the colour field"}};

void StopBy(StopWay way, TVxMonitorCalibQualityPage* page) {
  TVxMonitorIndicatorDlg* indicator = page->Indicator();
  const HWND field = page->ColorField()->GetHWND();
  switch (way) {
    case StopWay::kClick:
      wizard_test::Click(*indicator, wizard_test::CentreOf(*indicator, TVxMonitorIndicatorDlg::kStopItem));
      break;
    case StopWay::kIndicatorClose: PostMessageA(indicator->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case StopWay::kIndicatorEscape: PostMessageA(indicator->GetHWND(), WM_COMMAND, IDCANCEL, 0); break;
    case StopWay::kFieldClose: PostMessageA(field, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case StopWay::kFieldEscape: PostMessageA(field, WM_COMMAND, IDCANCEL, 0); break;
  }
}

// The adjustment pages of the monitor wizard's own step table, in advanced
// mode without the pre-calibration, for the display kind: made by the
// steps' factories on the data, with their step numbers.
std::vector<std::pair<int32_t, TVxMonitorCalibQualityPage*>> AdjustmentPagesOf(TQsaObject* owner,
                                                                               TVxMonitorWizardData* data) {
  const int32_t advanced = 1, monitor = 0;
  TVxMonitorWizard wizard(nullptr, &advanced, &monitor, VxMonitorPageFactories(), VxInstrumentFacts{});
  TVxMonitorWizardData& steps = wizard.MonitorData();
  steps.advancedMode = data->advancedMode = 1;
  steps.isLCDDisplay = data->isLCDDisplay;
  steps.useTargetLuminance = data->useTargetLuminance = 1;
  steps.usePrecalibration = steps.noMonitorCalibration = steps.isLaptopDisplay = steps.nativeWhiteSelected = 0;
  std::vector<std::pair<int32_t, TVxMonitorCalibQualityPage*>> pages;
  for (int i = 0; i < wizard.GetStepCount(); ++i) {
    const TVxWizardStep& step = wizard.GetStep(i);
    if (!step.IsAvailable()) continue;
    TVxPageStep* made = step.factory(data, owner);
    if (auto* page = dynamic_cast<TVxMonitorCalibQualityPage*>(made))
      pages.emplace_back(step.stepNumber, page);
    else if (auto* other = dynamic_cast<TVxWizardPage*>(made))
      other->Release();
    else
      delete made;
  }
  return pages;
}

}  // namespace

// Every adjustment page the wizard's steps offer, an LCD's and a CRT's,
// started and stopped, the ways of stopping taken in turn: both windows
// over the screen go, and the keyboard is the wizard's again, its window
// active and the focus in it.  (The monitor's display road, under a window
// manager, types keys after every way on every page of an LCD.)
TEST_F(AdjustmentPages, EveryPageOverTheScreenGivesTheKeyboardBackAtEveryStop) {
  VxSetTickSource([] { return g_now += 1000; });  // no real pause before the primaries
  int pagesSeen = 0;
  size_t way = 0;
  for (const int lcd : {1, 0}) {
    data_.isLCDDisplay = lcd;
    for (const auto& [step, page] : AdjustmentPagesOf(&host_, &data_)) {
      ++pagesSeen;
      Show(page);
      const std::string name = std::string(lcd ? "LCD, step " : "CRT, step ") + std::to_string(step);
      const auto& stop = kStopWays[way++ % std::size(kStopWays)];
      SCOPED_TRACE(name + ", " + stop.name);
      ClickStart(page);
      ASSERT_EQ(page->IsBusy(), 1);
      ASSERT_TRUE(PumpUntil([&] { return page->Indicator()->StopButton().IsEnabled() != 0; }, 30000));
      const HWND field = page->ColorField()->GetHWND(), indicator = page->Indicator()->GetHWND();
      StopBy(stop.way, page);
      EXPECT_TRUE(PumpUntil([&] { return page->IsBusy() == 0; }, 10000)) << "the work goes on";
      EXPECT_TRUE(PumpUntil([&] { return !IsWindow(field) && !IsWindow(indicator); })) << "a window stays";
      EXPECT_EQ(GetActiveWindow(), host_.GetHWND());
      EXPECT_TRUE(IsChild(host_.GetHWND(), GetFocus()) || GetFocus() == host_.GetHWND());
      Drop(page);
    }
  }
  VxSetTickSource(nullptr);
  EXPECT_EQ(pagesSeen, 6);  // contrast, colour balance, luminance; contrast, brightness, colour balance
}

// The About box opened while the contrast loop runs (as Control+A opens
// it, for none of the program's windows) lies in front of the colour
// field, which it holds: no patch is shown meanwhile, as the box may cover
// it.  Stopped from the indicator under the box, the windows go and the
// box stays, now held by the wizard's window, which takes the keyboard
// back once the box ends.
TEST_F(AdjustmentPages, TheAboutBoxOverTheRunningLoopLiesInFrontAndOutlivesTheStop) {
  auto* page = RunContrastLoop();
  ASSERT_EQ(page->IsBusy(), 1);
  const HWND field = page->ColorField()->GetHWND(), indicator = page->Indicator()->GetHWND();
  const HWND frame = host_.GetHWND();
  struct Seen {
    HWND ownerOver = nullptr, ownerAfter = nullptr;
    bool fieldHeld = false, frameHeldAfter = false, stayed = false;
    int patchesWhileOver = -1;
  } seen;
  std::atomic<int> stage{0};
  const std::string aboutText = QsaGetString(90004);
  const std::wstring aboutTitle(aboutText.begin(), aboutText.end());
  test_boxes::DialogWatcher watcher(20, [&](const std::vector<HWND>& dialogs) {
    for (HWND about : dialogs) {
      // The title read without a message to the test's thread, which waits
      // for this one at the end.
      wchar_t title[128] = {};
      InternalGetWindowText(about, title, 128);
      if (aboutTitle != title) continue;
      if (stage == 0) {
        seen.ownerOver = GetWindow(about, GW_OWNER);
        seen.fieldHeld = !IsWindowEnabled(field);
        const int before = patches_;
        Sleep(1500);  // longer than a patch and its reading
        seen.patchesWhileOver = patches_ - before;
        stage = 1;
        PostMessageA(indicator, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (stage == 1 && !IsWindow(field)) {
        seen.stayed = IsWindowVisible(about);
        seen.ownerAfter = GetWindow(about, GW_OWNER);
        seen.frameHeldAfter = !IsWindowEnabled(frame);
        stage = 2;
        PostMessageA(about, WM_KEYDOWN, VK_RETURN, 0);  // as a user closes it

      }
    }
  });
  auto* about = new TVxAboutDialog;
  about->DoModal(0, nullptr);
  about->Release();
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(seen.ownerOver, field) << "the About box lies behind the colour field";
  EXPECT_TRUE(seen.fieldHeld);
  EXPECT_EQ(seen.patchesWhileOver, 0) << "patches shown under the box";
  EXPECT_TRUE(seen.stayed) << "the box went with the windows under it";
  EXPECT_EQ(seen.ownerAfter, frame);
  EXPECT_TRUE(seen.frameHeldAfter);
  EXPECT_EQ(page->IsBusy(), 0);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(GetActiveWindow(), frame);
  Drop(page);
}

// A menu opened over the running loop (File, as Alt+F opens it from the
// windows over the screen) holds it as a box does: no patch is shown
// while it is open, as it may cover the patch, and it answers at once.
TEST_F(AdjustmentPages, AMenuOpenOverTheRunningLoopHoldsIt) {
  auto* page = RunContrastLoop();
  ASSERT_EQ(page->IsBusy(), 1);
  std::atomic<int> whileOpen{-1};
  std::thread watcher([&] {
    HWND menu = nullptr;
    while (!(menu = FindWindowA("#32768", nullptr)) || !IsWindowVisible(menu)) Sleep(10);
    const int before = patches_;
    Sleep(1500);  // longer than a patch and its reading
    whileOpen = patches_ - before;
    PostMessageA(host_.GetHWND(), WM_CANCELMODE, 0, 0);
  });
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "Quit");
  TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, host_.GetHWND(), nullptr);
  watcher.join();
  DestroyMenu(menu);
  EXPECT_EQ(whileOpen, 0) << "patches shown under the menu";
  const int after = patches_;
  EXPECT_TRUE(PumpUntil([&] { return patches_ > after; })) << "the loop does not go on after the menu";
  Command(page, kVxCmdIndicatorStop, 0);
  Drop(page);
}
