// The wizard's custom controls under Wine: picture buttons driven by
// window messages, text controls with real fonts, chart headers, colour
// fields, and the page's timer slices and commands.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "framework/core/object_list.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/drawing_port_win32.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_about_dialog_win32.h"
#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_prefs_dialog_win32.h"
#include "wizard/core/vx_quality_indicator_win32.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/core/vx_wizard_page_win32.h"

using wizard_test::CentreOf;
using wizard_test::Mouse;

namespace {

using WizardControls = wizard_test::ControlsDialogTest;

// Counts its redraw requests.
class CountingText : public TVxStaticTextControl {
 public:
  void Redraw() override {
    ++redraws;
    TVxStaticTextControl::Redraw();
  }
  int redraws = 0;
};

}  // namespace

TEST_F(WizardControls, ButtonPressDragOffAndBackThenRelease) {
  TVxJpegTextButton3 button;
  button.CreateButton3(&dialog, 11, "Go", QsaRect{2, 2, 2, 2});
  EXPECT_EQ(button.GetPictureWidth(), 40);
  POINT on = CentreOf(dialog, 11), off = CentreOf(dialog, 7);
  Mouse(dialog, WM_LBUTTONDOWN, on);
  EXPECT_TRUE(button.IsPressed() && button.IsArmed());
  EXPECT_EQ(button.ShownSet(), 1);
  SendMessageA(dialog.GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(off.x, off.y));
  // Moves reach the controls only while the dialog is active: the button
  // is told by hand as the dialog would.
  button.SetMouseState(kVxMouseMoved);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_TRUE(button.IsArmed());
  SendMessageA(dialog.GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(on.x, on.y));
  button.SetMouseState(kVxMouseMoved);
  EXPECT_TRUE(button.IsPressed());
  Mouse(dialog, WM_LBUTTONUP, on);
  EXPECT_FALSE(button.IsPressed() || button.IsArmed());
  EXPECT_EQ(dialog.clicks, std::vector<int16_t>{11});
}

TEST_F(WizardControls, DisabledButtonIgnoresPressesAndKeepsTheArrow) {
  TVxJpegTextButton3 button;
  button.CreateButton3(&dialog, 11, "Off", QsaRect{});
  button.SetEnabled(0);
  EXPECT_EQ(button.ShownSet(), 2);
  Mouse(dialog, WM_LBUTTONDOWN, CentreOf(dialog, 11));
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(button.UpdateCursor(), 0);
  Mouse(dialog, WM_LBUTTONUP, CentreOf(dialog, 11));
  EXPECT_TRUE(dialog.clicks.empty());
  // A toggle button is checked by its page only; greyed, it keeps its tick.
  TVxToggleButton toggle;
  toggle.CreateToggleButton(&dialog, 12, "Toggle", kVxTextLeft, QsaRect{});
  Mouse(dialog, WM_LBUTTONDOWN, CentreOf(dialog, 12));
  Mouse(dialog, WM_LBUTTONUP, CentreOf(dialog, 12));
  EXPECT_FALSE(toggle.IsChecked());
  toggle.SetChecked(1);
  EXPECT_EQ(toggle.ShownSet(), 1);
  toggle.SetEnabled(0);
  EXPECT_EQ(toggle.ShownSet(), 1) << "the tick of a greyed box";
}

// A toggle in an item taller than its pictures keeps its tick box as the
// picture draws it (10 white rows), centred on the row, not stretched to
// the item's height.
TEST_F(WizardControls, AToggleInATallItemKeepsItsTickBoxsShape) {
  dialog.Show();
  SetWindowPos(dialog.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  TVxToggleButton toggle;
  toggle.CreateToggleButton(&dialog, 12, "Tall", kVxTextLeft | kVxTextMiddle, QsaRect{});
  QsaRect item{};
  dialog.GetItemRect(12, &item);
  ASSERT_GE(item.bottom - item.top, 60);  // twice the pictures' 30 rows
  RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::Pump();
  HDC surface = GetDC(dialog.GetHWND());
  std::vector<int> whiteRows;
  for (int y = item.top; y < item.bottom; ++y) {
    const COLORREF c = GetPixel(surface, item.left + 5, y);
    if (GetRValue(c) > 235 && GetGValue(c) > 235 && GetBValue(c) > 235) whiteRows.push_back(y);
  }
  ReleaseDC(dialog.GetHWND(), surface);
  ASSERT_FALSE(whiteRows.empty());
  EXPECT_NEAR(double(whiteRows.size()), 10.0, 2.0);
  const double centre = (whiteRows.front() + whiteRows.back()) / 2.0;
  EXPECT_NEAR(centre, (item.top + item.bottom) / 2.0, 3.0);
}

TEST_F(WizardControls, TextLineBreaksAndRedraws) {
  CountingText text;
  text.Create(&dialog, 7, "one\r\ntwo", kVxTextLeft, 0, "");
  EXPECT_EQ(text.GetText(), "one\ntwo");
  text.SetText("one\ntwo", 0);  // CR-LF and LF: the same text
  EXPECT_EQ(text.redraws, 0);
  text.SetText("one\rtwo", 1);
  EXPECT_EQ(text.redraws, 1);
  text.SetText("three", 0);
  EXPECT_EQ(text.redraws, 2);
  // A path in a narrow control breaks at its backslashes, each kept at the
  // end of its line.
  QsaRect rect{};
  text.GetRect(&rect);
  const std::string path = "C:\\Program Files\\Kesa\\Screens\\English\\Pictures";
  std::string wrapped = text.WrapText(path, rect);
  EXPECT_NE(wrapped.find("\\\n"), std::string::npos);
  EXPECT_EQ(wrapped.find("\n\\"), std::string::npos);
  std::string joined = wrapped;
  joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
  EXPECT_EQ(joined, path);
  EXPECT_NE(wrapped.find("Program Files"), std::string::npos);  // the blank is no break
}

// The item windows under texts and buttons draw nothing but carry what
// the controls show, as tools that read windows find it.
TEST_F(WizardControls, ItemWindowsCarryTheControlsTexts) {
  auto itemText = [&](int16_t item) {
    char text[64] = {};
    GetWindowTextA(dialog.GetItemWindow(item), text, sizeof text);
    return std::string(text);
  };
  TVxStaticTextControl text;
  text.Create(&dialog, 7, "one\r\ntwo", kVxTextLeft, 0, "");
  EXPECT_EQ(itemText(7), "one\ntwo");
  text.SetText("three", 0);
  EXPECT_EQ(itemText(7), "three");
  TVxJpegTextButton3 button;
  button.CreateButton3(&dialog, 11, "Go", QsaRect{2, 2, 2, 2});
  EXPECT_EQ(itemText(11), "Go");
  button.SetText("Stop");
  EXPECT_EQ(itemText(11), "Stop");
  EXPECT_FALSE(IsWindowVisible(dialog.GetItemWindow(11)));
}

TEST_F(WizardControls, ScrollBarNarrowsTheTextBy16Pixels) {
  TVxStaticTextControl text;
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "A line of text that wraps in the control. ";
  text.Create(&dialog, 9, lines.c_str(), kVxTextWrap, 0, "");
  text.SetScrollBarItems(10, 0);
  QsaRect before{};
  text.GetRect(&before);
  dialog.Show();
  RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  QsaRect narrowed{};
  text.GetRect(&narrowed);
  EXPECT_TRUE(text.IsScrollBarShown());
  EXPECT_EQ(before.right - narrowed.right, 16);
  EXPECT_TRUE(IsWindowVisible(dialog.GetItemWindow(10)));
  text.SetText("Short.", 0);
  RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  QsaRect after{};
  text.GetRect(&after);
  EXPECT_FALSE(text.IsScrollBarShown());
  EXPECT_EQ(after.right, before.right);
  EXPECT_FALSE(IsWindowVisible(dialog.GetItemWindow(10)));
}

TEST_F(WizardControls, ChartHeaderFramesAndColourField) {
  // A vertical strip counted from the bottom shows its bottom frame first.
  QsaRect frame0 = VxChartHeaderFrame(20, 400, 2, 1, 1, 0);
  EXPECT_EQ(frame0.bottom, 400);
  EXPECT_EQ(frame0.top, 360);
  QsaRect horizontal = VxChartHeaderFrame(400, 20, 3, 0, 0, 2);
  EXPECT_EQ(horizontal.left, 120);
  EXPECT_EQ(horizontal.right, 180);
  TVxChartHeader header;
  header.SetupFrames(&dialog, 12, "PrinterHeaderVert", 2, 1, 1);
  EXPECT_EQ(header.GetSourceRect().bottom, 400);
  header.SelectFrame(1);
  EXPECT_EQ(header.GetSourceRect().bottom, 360);

  TVxColorField field;
  field.Attach(&dialog, 12);
  field.SetBackColor({10, 20, 30});
  auto start = std::chrono::steady_clock::now();
  field.ShowPatch({200, 100, 50}, 40, QsaRect{0, 0, 10, 10});
  // It blocks after painting (the steady clock: the tick count is too coarse).
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(35));
}

// A progress bar leaves its window's drawing port attached; a colour field
// of another window still paints its own window, and the port is put back.
TEST_F(WizardControls, ColourFieldPaintsItsOwnWindowWhileAnotherPortIsAttached) {
  dialog.Show();
  HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 600, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  QsaSetDrawingWindow(other);
  TVxColorField field;
  field.Attach(&dialog, 12);
  field.ShowPatch({200, 100, 50}, 0, QsaRect{0, 0, 10, 10});
  HDC dc = GetDC(dialog.GetHWND());
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(200, 100, 50));
  ReleaseDC(dialog.GetHWND(), dc);
  EXPECT_EQ(WindowFromDC(QsaGetDrawingDC()), other);
  QsaSetDrawingWindow(nullptr);
  DestroyWindow(other);
}

namespace {

class Owner : public TQsaObject {
 public:
  QsaStatus HandleCommand(TQsaEvent*, int32_t command) override {
    commands.push_back(command);
    return kQsaOk;
  }
  bool IsTarget(const void* key) override { return key == this; }
  std::vector<int32_t> commands;
};

class SlicePage : public TVxWizardPage {
 public:
  explicit SlicePage(TQsaObject* owner) : TVxWizardPage(owner, wizard_test::kControlsDialog) {}
  QsaStatus DoPendingWork() override { return answer; }
  QsaStatus answer = kQsaOk;
};

}  // namespace

TEST(WizardPage, APressOnAPageClosesTheSplashScreen) {
  wizard_test::SetUpPicturesAndStyles();
  Owner owner;
  SlicePage page(&owner);
  ASSERT_EQ(page.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  for (UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
    auto* splash = new TVxSplashScreen;
    ASSERT_EQ(splash->Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    HWND window = splash->GetHWND();
    wizard_test::Mouse(page, press, POINT{20, 20});
    EXPECT_FALSE(IsWindow(window)) << press;
    splash->Release();
  }
  page.Close();
}

TEST(WizardPage, SlicesCommandsAndPlacement) {
  wizard_test::SetUpPicturesAndStyles();
  Owner owner;
  SlicePage page(&owner);
  ASSERT_EQ(page.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  EXPECT_EQ(owner.commands, std::vector<int32_t>{kVxCmdUpdateNavigation});
  QsaRGB color{};
  page.GetBackColor(&color);
  EXPECT_EQ(color.red, 221);
  EXPECT_EQ(page.BeginBusy(), 0);
  EXPECT_EQ(page.BeginBusy(), 1);
  page.answer = kQsaCancelled;  // ends the tick silently
  EXPECT_EQ(page.OnTimer(nullptr), kQsaOk);
  page.answer = kQsaBadArgument;  // another status is returned
  EXPECT_EQ(page.OnTimer(nullptr), kQsaBadArgument);
  page.EndBusy();
  page.EndBusy();
  page.answer = kQsaBadArgument;
  EXPECT_EQ(page.OnTimer(nullptr), kQsaOk);  // not busy: no slice
  EXPECT_EQ(owner.commands.size(), 3u);
  int16_t item = 0;
  page.TakeItemId(&item);
  EXPECT_EQ(item, 1);
  page.AddItem(&item, 0, 0, 10, 10);
  EXPECT_EQ(item, 2);
  page.PlaceItem(5, 30, 40, 100, 20);
  QsaRect placed{};
  page.GetItemRect(5, &placed);
  EXPECT_EQ(placed.left, page.GetPageRect().left + 30);
  EXPECT_EQ(placed.top, page.GetPageRect().top + 40);
  EXPECT_EQ(placed.right - placed.left, 100);
  owner.commands.clear();
  page.OnNext();
  page.OnBack();
  page.RequestQuit();
  EXPECT_EQ(owner.commands, (std::vector<int32_t>{kVxCmdNext, kVxCmdBack, kVxCmdQuit}));
  page.BeginBusy();
  owner.commands.clear();
  page.Close();
  EXPECT_EQ(owner.commands, std::vector<int32_t>{kVxCmdUpdateNavigation});
}

namespace {

// Presses the given buttons of the preferences dialog once it is shown.
class PrefsProbe : public TVxPrefsDlg {
 public:
  explicit PrefsProbe(std::vector<int32_t> presses) : presses_(std::move(presses)) {}
  QsaStatus OnInitDialog() override {
    QsaStatus status = TVxPrefsDlg::OnInitDialog();
    for (int32_t item : {5, 6, 8, 9}) shown.push_back(GetItemValue(item));
    for (int32_t item : presses_)
      PostMessageA(GetHWND(), WM_COMMAND, MAKEWPARAM(item, BN_CLICKED), LPARAM(GetItemWindow(item)));
    return status;
  }
  std::vector<int32_t> shown;

 private:
  std::vector<int32_t> presses_;
};

}  // namespace

TEST(PreferencesDialog, DefaultsThenOkStoresVersion2AndSmallProfiles) {
  QsaLoadStrings("English");
  TMainObj main;
  main.LoadPreferences();
  QsaPropertyTree* preferences = main.GetPreferences();
  QsaSetIntegerProperty(preferences, "ICCProfileVersion", kVxIccVersion4);
  QsaSetIntegerProperty(preferences, "MonitorProfileSize", 3);
  PrefsProbe cancel({2});
  EXPECT_EQ(cancel.DoModal(0, nullptr), kQsaCancelled);
  EXPECT_EQ(cancel.shown, (std::vector<int32_t>{0, 1, 0, 1}));
  EXPECT_EQ(VxGetICCProfileVersion(), kVxIccVersion4);
  PrefsProbe defaults({3, 1});
  EXPECT_EQ(defaults.DoModal(0, nullptr), kQsaOk);
  EXPECT_EQ(VxGetICCProfileVersion(), kVxIccVersion2);
  EXPECT_EQ(VxGetMonitorProfileSize(), 0);
}

TEST_F(WizardControls, QualityIndicatorTakesItsScaleFromTheScreensFolder) {
  TVxQualityIndicatorControl quality;
  EXPECT_EQ(quality.GetScaleWidth(), 186);
  EXPECT_EQ(quality.GetScaleHeight(), 30);
  ASSERT_EQ(quality.AttachWithColor(&dialog, 12, QsaRGB{250, 220, 0}), kQsaOk);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(quality.GetBitmap(), sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 186);  // not the language folder's 20 x 10
  EXPECT_EQ(info.bmHeight, 30);
  EXPECT_EQ(quality.GetScaleWidth(), 186);
  EXPECT_EQ(quality.GetScaleHeight(), 30);

  // Attached, but the picture's status is answered when it is missing.
  VxSetScreensFolderBase(TEST_OUTPUT_DIR);
  TVxQualityIndicatorControl missing;
  EXPECT_EQ(missing.AttachWithColor(&dialog, 9, QsaRGB{}), kQsaOpenFailed);
  EXPECT_EQ(missing.GetBitmap(), nullptr);
  VxSetScreensFolderBase(TEST_SCREENS_ROOT);
  TVxQualityIndicatorControl unattached;
  EXPECT_EQ(unattached.AttachWithColor(nullptr, 9, QsaRGB{}), kQsaBadArgument);
  EXPECT_EQ(unattached.GetBitmap(), nullptr);
}
