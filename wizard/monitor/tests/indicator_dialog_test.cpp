// The on-screen indicator under Wine: where it opens, its kinds, the
// values it shows and the commands it sends; pictures of some kinds are
// saved beside the test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/dialogs/window_position_win32.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/text_contrast.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"

namespace {

using Indicator = TVxMonitorIndicatorDlg;

class IndicatorDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    main_.LoadPreferences();
    QsaRemoveProperty(QsaGetSubTree(main_.GetPreferences(), "Dialogs"), "9251");
    ASSERT_EQ(host_.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    TVxMultiScreenHandler().GetScreenRect(&screen_, 0);
  }
  void TearDown() override { host_.Close(); }

  // The indicator of the kind over the host; null when no window was made.
  Indicator* Open(int32_t kind) {
    auto* indicator = new Indicator(&data_, &host_, &kind);
    if (indicator->Create(kVxIndicatorCreateFlags, host_.GetHWND(), 0, 0) != kQsaOk) return nullptr;
    indicator->TDialog::Show();
    wizard_test::Pump();
    return indicator;
  }
  static QsaRect WindowRect(Indicator* indicator) {
    QsaRect rect{};
    indicator->GetWindowRect(&rect);
    return rect;
  }
  static SIZE ClientSize(Indicator* indicator) {
    RECT client{};
    GetClientRect(indicator->GetHWND(), &client);
    return SIZE{client.right, client.bottom};
  }
  static void Picture(Indicator* indicator, const char* name) {
    RedrawWindow(indicator->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::Pump();
    wizard_test::SaveScreenPicture(indicator->GetHWND(), (std::string(TEST_OUTPUT_DIR) + "/") + name);
  }
  void ClickItem(Indicator* indicator, int16_t item) { wizard_test::Click(*indicator, wizard_test::CentreOf(*indicator, item)); }

  TMainObj main_;
  wizard_test::PagesHost host_;
  TVxMonitorWizardData data_;
  QsaRect screen_{};
};

// Without a remembered place the indicator opens 10 pixels from the right
// edge and 40 below the top of the wizard's screen; the next one opens
// where the last was left; a remembered place off the screen is not taken.
TEST_F(IndicatorDialog, OpensAtTheTopRightThenWhereItWasLeft) {
  Indicator* first = Open(kVxIndicatorPositioning);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->PlacesAtDefault(), 1);
  QsaRect rect = WindowRect(first);
  EXPECT_EQ(rect.right, screen_.right - 10);
  EXPECT_EQ(rect.top, screen_.top + 40);
  EXPECT_EQ(ClientSize(first).cx, 230);
  EXPECT_EQ(ClientSize(first).cy, 239 - 132);  // as much lower as its button moves up
  // Its button takes the position found so far: it says so, not "Stop".
  EXPECT_EQ(first->StopButton().GetLabel().GetText(), QsaGetString(90433));
  Picture(first, "monitor_indicator_positioning.jpg");
  QsaRect moved = rect;
  QsaOffsetRect(&moved, int16_t(100 - rect.left), int16_t(120 - rect.top));
  first->SetWindowRect(&moved);
  first->Close();

  Indicator* second = Open(kVxIndicatorContrast);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->PlacesAtDefault(), 0);
  rect = WindowRect(second);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 120);
  EXPECT_EQ(ClientSize(second).cy, 239);
  Picture(second, "monitor_indicator_contrast.jpg");
  second->Close();

  QsaSetStringProperty(QsaGetDialogSettings(kVxIndicatorTemplate), "Position", "9000 100 9236 368");
  Indicator* third = Open(kVxIndicatorContrast);
  ASSERT_NE(third, nullptr);
  rect = WindowRect(third);
  EXPECT_EQ(rect.right, screen_.right - 10);
  EXPECT_EQ(rect.top, screen_.top + 40);
  third->Close();
}

// The button at the bottom of every kind lies whole inside the window,
// with a margin below it (the measuring and positioning kinds shrink the
// window to their few items).
TEST_F(IndicatorDialog, ButtonLiesWholeInsideEveryKind) {
  for (int32_t kind = kVxIndicatorContrast; kind <= kVxIndicatorLuminance; ++kind) {
    SCOPED_TRACE(kind);
    Indicator* indicator = Open(kind);
    ASSERT_NE(indicator, nullptr);
    QsaRect button{};
    indicator->GetItemRect(Indicator::kStopItem, &button);
    EXPECT_GT(button.bottom, button.top);
    EXPECT_LE(button.bottom + 4, ClientSize(indicator).cy);
    indicator->Close();
  }
}

// Every kind's title stands out from the picture behind it by at least the
// 4.5 : 1 that text must have to be read easily: the strongest pixel of its
// letters against the background at the title's top left.
TEST_F(IndicatorDialog, TitleIsReadableOnEveryKind) {
  for (int32_t kind = kVxIndicatorContrast; kind <= kVxIndicatorLuminance; ++kind) {
    SCOPED_TRACE(kind);
    Indicator* indicator = Open(kind);
    ASSERT_NE(indicator, nullptr);
    RedrawWindow(indicator->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::Pump();
    const TVxStaticTextControl& title = indicator->Text(Indicator::kTitleItem);
    ASSERT_FALSE(title.GetText().empty());
    COLORREF background = 0;
    EXPECT_GE(wizard_test::TextContrast(indicator->GetHWND(), title.Rect(), &background), 4.5)
        << "\"" << title.GetText() << "\" on 0x" << std::hex << background;
    indicator->Close();
  }
}

// A kind above 10 ends the set-up with 20001, which the window reports.
TEST_F(IndicatorDialog, KindAboveTenFailsItsSetUp) {
  for (int32_t kind : {int32_t(11), int32_t(kVxIndicatorLuminance)}) {
    wizard_test::BoxAnswerer answerer;
    Indicator* indicator = Open(kind);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->GetLastStatus(), kind == 11 ? kQsaAnsweredNo : kQsaOk);
    EXPECT_EQ(answerer.Texts().size(), kind == 11 ? 1u : 0u);
    indicator->Close();
  }
}

// The brightness is at its end within a twentieth of the middle: 0.049
// shows 90548 and disables the measure button; 0.05 and -0.05 still show
// the control's position.
TEST_F(IndicatorDialog, BrightnessNeedleNearTheMiddleEndsTheAdjustment) {
  Indicator* indicator = Open(kVxIndicatorBrightness);
  ASSERT_NE(indicator, nullptr);
  const std::string position = QsaGetString(90546);
  const auto shown = [&](const char* value) {
    std::string text = position;
    text.replace(text.find("%1"), 2, value);
    return text;
  };
  EXPECT_EQ(indicator->Text(Indicator::kBrightnessTextItem).GetText(), shown("0"));
  for (double needle : {0.05, -0.05}) {
    indicator->UpdateValues({{kVxValueBrightnessNeedle, needle}, {kVxValueBrightnessControl, 37}});
    EXPECT_EQ(indicator->Text(Indicator::kBrightnessTextItem).GetText(), shown("37"));
    EXPECT_EQ(indicator->MeasureButton().IsEnabled(), 1);
  }
  indicator->UpdateValues({{kVxValueBrightnessNeedle, 0.049}, {kVxValueBrightnessControl, 40}});
  EXPECT_EQ(indicator->Text(Indicator::kBrightnessTextItem).GetText(), QsaGetString(90548));
  EXPECT_EQ(indicator->MeasureButton().IsEnabled(), 0);
  EXPECT_DOUBLE_EQ(indicator->NeedleValue(Indicator::kNeedle1Item), 0.049);
  Picture(indicator, "monitor_indicator_brightness.jpg");
  indicator->Close();
}

// The stop button tells the owning page 5012 unless 10303 disabled it;
// the brightness kind's second button tells 5013.
TEST_F(IndicatorDialog, ButtonsSendTheirCommands) {
  Indicator* indicator = Open(kVxIndicatorBrightness);
  ASSERT_NE(indicator, nullptr);
  ClickItem(indicator, Indicator::kStopItem);
  EXPECT_EQ(host_.Count(kVxCmdIndicatorStop), 1);
  ClickItem(indicator, Indicator::kMeasureButtonItem);
  EXPECT_EQ(host_.Count(kVxCmdIndicatorMeasure), 1);
  TQsaEvent event;
  indicator->HandleCommand(&event, kVxCmdDisableStop);
  EXPECT_EQ(indicator->StopButton().IsEnabled(), 0);
  ClickItem(indicator, Indicator::kStopItem);
  EXPECT_EQ(host_.Count(kVxCmdIndicatorStop), 1);
  indicator->HandleCommand(&event, kVxCmdEnableStop);
  ClickItem(indicator, Indicator::kStopItem);
  EXPECT_EQ(host_.Count(kVxCmdIndicatorStop), 2);
  indicator->Close();
}

// The user's close (Alt+F4, the close box and the window manager's close
// all send SC_CLOSE) is the stop button's click: the owning page gets 5012
// and closes the window itself; while the button is disabled nothing
// happens.
TEST_F(IndicatorDialog, UsersCloseIsTheStopButtonsClick) {
  Indicator* indicator = Open(kVxIndicatorMeasuring);
  ASSERT_NE(indicator, nullptr);
  const HWND window = indicator->GetHWND();
  PostMessageA(window, WM_SYSKEYDOWN, VK_F4, LPARAM(KF_ALTDOWN) << 16);
  wizard_test::Pump();
  EXPECT_EQ(host_.Count(kVxCmdIndicatorStop), 1);
  EXPECT_TRUE(IsWindow(window));
  TQsaEvent event;
  indicator->HandleCommand(&event, kVxCmdDisableStop);
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(host_.Count(kVxCmdIndicatorStop), 1);
  EXPECT_TRUE(IsWindow(window));
  indicator->Close();
}

// What each kind shows of the values: needles, numbers with their
// decimals, the progress; keys a kind does not show change nothing.
TEST_F(IndicatorDialog, KindsShowTheirValues) {
  const std::map<int32_t, double> values{
      {kVxValueRed, -0.4},           {kVxValueGreen, 0.2},      {kVxValueBlue, 0.9},
      {kVxValueTargetKelvin, 6500.4}, {kVxValueKelvin, 6712.6},  {kVxValueProgress, 0.5},
      {kVxValueTargetLuminance, 120}, {kVxValueLuminance, 118.26}, {kVxValueLuminanceNeedle, -0.3}};
  Indicator* rgb = Open(kVxIndicatorRgbLuminance);
  ASSERT_NE(rgb, nullptr);
  rgb->UpdateValues(values);
  EXPECT_DOUBLE_EQ(rgb->NeedleValue(Indicator::kNeedle1Item), -0.4);
  EXPECT_DOUBLE_EQ(rgb->NeedleValue(Indicator::kNeedle3Item), 0.9);
  EXPECT_EQ(rgb->Text(Indicator::kTargetKelvinValue).GetText(), "6500");
  EXPECT_EQ(rgb->Text(Indicator::kKelvinValue).GetText(), "6713");
  EXPECT_EQ(rgb->Text(Indicator::kTargetLuminanceValue).GetText(), "120.0");
  EXPECT_EQ(rgb->Text(Indicator::kLuminanceValue).GetText(), "118.3");
  EXPECT_EQ(ClientSize(rgb).cy, 239 + 102);
  Picture(rgb, "monitor_indicator_rgb.jpg");
  rgb->Close();

  Indicator* preset = Open(kVxIndicatorPreset);
  ASSERT_NE(preset, nullptr);
  preset->UpdateValues(values);
  EXPECT_EQ(preset->Text(Indicator::kKelvinValue).GetText(), "6713");
  EXPECT_EQ(preset->Text(Indicator::kLuminanceValue).GetText(), "118.3");
  EXPECT_EQ(preset->Text(Indicator::kTargetLuminanceValue).GetText(), "");  // kind 9 only
  preset->Close();

  Indicator* measuring = Open(kVxIndicatorMeasuring);
  ASSERT_NE(measuring, nullptr);
  measuring->UpdateValues(values);
  EXPECT_EQ(measuring->ProgressPosition(), 32767u);
  EXPECT_EQ(ClientSize(measuring).cy, 239 - 95);  // as much lower as its button moves up
  Picture(measuring, "monitor_indicator_measuring.jpg");
  measuring->Close();

  Indicator* luminance = Open(kVxIndicatorLuminance);
  ASSERT_NE(luminance, nullptr);
  luminance->UpdateValues(values);
  EXPECT_DOUBLE_EQ(luminance->NeedleValue(Indicator::kNeedle1Item), -0.3);
  EXPECT_EQ(luminance->Text(Indicator::kLuminanceValue).GetText(), "118.3");
  Picture(luminance, "monitor_indicator_luminance.jpg");
  luminance->Close();
}

// Shown while the measuring area is known, the indicator moves off it and
// remembers the new place.
TEST_F(IndicatorDialog, ShowingKeepsTheMeasuringAreaFree) {
  Indicator* indicator = Open(kVxIndicatorMeasuring);
  ASSERT_NE(indicator, nullptr);
  const QsaRect before = WindowRect(indicator);
  data_.patchAreaKnown = 1;
  data_.patchCorner1 = QsaPoint{int16_t(before.top + 20), int16_t(before.left - 30)};
  data_.patchCorner2 = QsaPoint{int16_t(before.top + 60), int16_t(before.right + 5)};
  indicator->Show();
  const QsaRect after = WindowRect(indicator);
  EXPECT_EQ(after.left, before.left);
  EXPECT_GE(after.top, before.top + 60 + 5);
  EXPECT_STRNE(QsaGetStringProperty(QsaGetDialogSettings(kVxIndicatorTemplate), "Position", ""), "");
  indicator->Close();
}

}  // namespace
