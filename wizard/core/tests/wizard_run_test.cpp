// A wizard of three pages in a main wizard window under Wine: Next, Back
// and Cancel pressed with window messages on the window's picture
// buttons; the page with every kind of control is saved as a picture of
// the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/core/object_list.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/core/vx_wizard_page_win32.h"

using wizard_test::CentreOf;

namespace {

using wizard_test::kPageArea;
using wizard_test::kWizardWindow;
enum : int16_t { kBack = 1, kNext = 2, kCancel = 3 };
// Messages from WM_APP up to 0xBFFF are left to applications, so this one cannot be taken for a
// system message. Its wParam carries the navigation command.
constexpr UINT kNavigate = WM_APP + 1;

class TextPage : public TVxWizardPage {
 public:
  // Only the pointer to the text is kept, so the text must live until InitPage has used it; the
  // factories below pass string literals.
  TextPage(TQsaObject* owner, int16_t id, const char* text) : TVxWizardPage(owner, id), text_(text) {}
  QsaStatus InitPage() override {
    QsaStatus status = TVxWizardPage::InitPage();
    caption_.Create(this, 1, text_, kVxTextLeft | kVxTextWrap, 1, "");
    caption_.SetTextStyle(2);
    return status;
  }

 private:
  const char* text_;
  TVxStaticTextControl caption_;
};

// The page with a control of every kind.
class ControlsPage : public TVxWizardPage {
 public:
  explicit ControlsPage(TQsaObject* owner) : TVxWizardPage(owner, 1002) {
    // The page owns this data: it is created here, lent to chart_control_ in InitPage and freed in
    // the destructor.
    chart_ = QsaMeasDataNew(kQsaSigRGB, 24, 6);
    for (int i = 0; i < 24; ++i) {
      // Gives each patch its own colour by column, row and index. Patch 7 is in column 1 of row 1
      // and gets 50, 80, 185; the last one, 23, gets 250, 240, 25, so the values stay within 0 to
      // 255. The other seven entries are zero.
      double values[10] = {double(i % 6) * 50, double(i / 6) * 80, double(255 - i * 10)};
      QsaMeasDataSetPatch(chart_, i, values);
    }
  }
  ~ControlsPage() override { QsaMeasDataFree(chart_); }
  QsaStatus InitPage() override {
    QsaStatus status = TVxWizardPage::InitPage();
    SetBackgroundImage("PageBack");
    caption_.Create(this, 1, "Every control of a wizard page", kVxTextLeft, 1, "");
    caption_.SetTextStyle(0);
    caption_.SetFontSize(14);
    picture_.Create(this, 2, "Photo");
    toggle_.CreateToggleButton(this, 3, "Toggle", kVxTextCentred | kVxTextMiddle, QsaRect{});
    toggle_.SetChecked(1);
    radio_.CreateWithLayout(this, 4, "Radio", kVxTextLeft | kVxTextMiddle, QsaRect{});
    chart_control_.Create(this, 5, chart_, "UnknownTestChart");
    chart_control_.SetFramed(1);
    chart_control_.SetHighlightedRow(1);
    header_.SetupFrames(this, 6, "PrinterHeaderHorz", 10, 0, 0);
    field_.Attach(this, 7);
    field_.SetBackColor({40, 40, 40});
    button_.CreateButton3(this, 8, "Button", QsaRect{2, 2, 2, 2});
    std::string long_text;
    // Twelve copies make 660 characters, meant to be more than the item can show at once so that
    // the scroll bar has work to do.
    for (int i = 0; i < 12; ++i) long_text += "Wrapped text with its own scroll bar, line after line. ";
    scrolled_.Create(this, 9, long_text.c_str(), kVxTextWrap, 0, "");
    scrolled_.SetBackColor({255, 255, 230});
    scrolled_.SetScrollBarItems(10, 0);
    // Created with null instead of chart data, unlike chart_control_ above.
    placeholder_.Create(this, 11, nullptr, "UnknownTestChart");
    return status;
  }
  QsaStatus OnDraw(TQsaEvent* event) override {
    QsaStatus status = TVxWizardPage::OnDraw(event);
    QsaRect area{};
    field_.GetRect(&area);
    // Drawn after the base class so that the patch ends up on top. It is inset by 15 on each side:
    // a field 100 wide and 60 high gets a patch of 70 by 30.
    field_.ShowPatch({230, 60, 40}, 0,
                     QsaRect{int16_t(area.top + 15), int16_t(area.left + 15), int16_t(area.bottom - 15),
                             int16_t(area.right - 15)});
    return status;
  }

 private:
  QsaMeasData* chart_;
  TVxStaticTextControl caption_, scrolled_;
  TVxJpegControl picture_;
  TVxToggleButton toggle_;
  TVxRadioButton3 radio_;
  TVxTestChartControl chart_control_, placeholder_;
  TVxChartHeader header_;
  TVxColorField field_;
  TVxJpegTextButton3 button_;
};

TVxPageStep* FirstPage(TVxProfilingData*, TQsaObject* owner) {
  return new TextPage(owner, 1001, "First page: the wizard begins.");
}
TVxPageStep* SecondPage(TVxProfilingData*, TQsaObject* owner) { return new ControlsPage(owner); }
TVxPageStep* ThirdPage(TVxProfilingData*, TQsaObject* owner) {
  return new TextPage(owner, 1003, "Last page: Next ends the wizard.");
}

class ThreePageWizard : public TVxWizard {
 public:
  explicit ThreePageWizard(TQsaObject* owner) : TVxWizard(owner) {
    TVxWizardPageFactory factories[] = {FirstPage, SecondPage, ThirdPage};
    for (int i = 0; i < 3; ++i) {
      TVxWizardStep step;
      // Steps are numbered from 2 while their titles count from 1, so "Step 1" is step 2 and "Step
      // 3" is step 4. The tests compare the numbers, not the titles.
      step.Init(this, factories[i], 2 + i, false, 0, ("Step " + std::to_string(i + 1)).c_str(), true);
      AddStep(step);
    }
  }
  // Null is enough here because the three page factories ignore their first argument.
  TVxProfilingData* GetWizardData() override { return nullptr; }
};

// The main wizard window of the test: carries out the pages' navigation
// requests after the message that made them.
class WizardWindow : public TVxDialog {
 public:
  WizardWindow() : TVxDialog(kWizardWindow) {}
  QsaStatus OnInitDialog() override {
    QsaStatus status = TVxDialog::OnInitDialog();
    SetBackColor({180, 190, 205});
    back_.CreateButton3(this, kBack, "Back", QsaRect{2, 2, 2, 2});
    next_.CreateButton3(this, kNext, "Next", QsaRect{2, 2, 2, 2});
    cancel_.CreateButton3(this, kCancel, "Cancel", QsaRect{2, 2, 2, 2});
    return status;
  }
  // Needs a window that has already been created, since Show makes the page a child of it.
  // NextPage moves step_ on from the start value to the first step, 2.
  void Start() {
    wizard_ = std::make_unique<ThreePageWizard>(this);
    step_ = kVxStartPageStep;
    Show(wizard_->NextPage(&step_), false);
  }
  QsaStatus OnItemClicked(int16_t item) override {
    if (!page_) return kQsaOk;
    // Next and Back go through the page, which may refuse; Cancel posts its request without asking
    // it.
    if (item == kNext && page_->CanGoNext()) page_->OnNext();
    if (item == kBack && page_->CanGoBack()) page_->OnBack();
    if (item == kCancel) Request(kVxCmdQuit);
    return kQsaOk;
  }
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    // Only queues the request. The command still goes on to the base class below, as every other
    // command does.
    if (command == kVxCmdNext || command == kVxCmdBack || command == kVxCmdQuit) Request(command);
    if (command == kVxCmdUpdateNavigation && page_) {
      back_.SetEnabled(page_->CanGoBack());
      next_.SetEnabled(page_->CanGoNext());
    }
    return TVxDialog::HandleCommand(event, command);
  }
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kNavigate) return TVxDialog::DialogProc(message, wParam, lParam);
    Navigate(int32_t(wParam));
    return TRUE;
  }
  TVxWizardPage* Page() const { return page_; }
  int32_t Step() const { return step_; }
  bool Ended() const { return ended_; }
  std::vector<int32_t> shown;

 private:
  // Posted rather than sent, so the click handler of the page has returned before Navigate closes
  // and releases that page.
  void Request(int32_t command) { PostMessageA(GetHWND(), kNavigate, WPARAM(command), 0); }
  void Navigate(int32_t command) {
    // A request still in the queue after the wizard has ended finds no wizard and is dropped.
    if (!wizard_) return;
    TVxPageStep* next = nullptr;
    if (command == kVxCmdNext) next = wizard_->NextPage(&step_);
    if (command == kVxCmdBack) next = wizard_->PreviousPage(&step_);
    // Quit calls neither move and leaves next null. A move with no page to go to gives null as
    // well, and Show ends the wizard in both cases.
    Show(next, command == kVxCmdBack);
  }
  void Show(TVxPageStep* step, bool backwards) {
    auto* page = dynamic_cast<TVxWizardPage*>(step);
    // The new page is entered while the old one is still open; only then is the old one closed and
    // released.
    if (page) page->OnEnterPage(backwards, this);
    if (page_) {
      page_->Close();
      page_->Release();
      page_ = nullptr;
    }
    if (!page) {
      // Reached with the old page already gone, so no page of this window outlives the wizard that
      // made it.
      wizard_.reset();
      ended_ = true;
      return;
    }
    // Set before Create, so navigation updates that arrive while the page is being created are
    // answered for the new page.
    page_ = page;
    page_->Create(kQsaDialogChild, GetHWND(), kPageArea, 0);
    page_->Show();
    shown.push_back(page_->GetStepNumber());
  }

  std::unique_ptr<ThreePageWizard> wizard_;
  // The page on display, null before Start and after the end. It is given up with Close and
  // Release, not with delete.
  TVxWizardPage* page_ = nullptr;
  int32_t step_ = 0;
  bool ended_ = false;
  TVxJpegTextButton3 back_, next_, cancel_;
};

// Presses and releases the window's button with messages, then lets the
// window carry out what the page asked for.
void Press(WizardWindow& window, int16_t button) {
  POINT at = CentreOf(window, button);
  // SendMessageA returns only when the message has been handled, so move, press and release run
  // strictly in order. The navigation they lead to is posted and waits for Pump.
  SendMessageA(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  SendMessageA(window.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(window.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  wizard_test::Pump();
}

}  // namespace

TEST(WizardRun, ThreePagesWithNextBackAndCancel) {
  wizard_test::SetUpPicturesAndStyles();
  WizardWindow window;
  ASSERT_EQ(window.Create(0, nullptr, 0, 0), kQsaOk);
  // The window has to be visible and in front because the picture below is taken from the screen.
  // SWP_NOSIZE keeps the size it was created with.
  SetWindowPos(window.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  QsaSetMainWindow(window.GetHWND());
  SetForegroundWindow(window.GetHWND());
  window.Start();
  wizard_test::Pump();
  ASSERT_NE(window.Page(), nullptr);
  EXPECT_EQ(window.Step(), 2);

  Press(window, kNext);
  EXPECT_EQ(window.Step(), 3);
  ASSERT_NE(dynamic_cast<ControlsPage*>(window.Page()), nullptr);
  // RDW_UPDATENOW paints the window and its children before the call returns, so the saved picture
  // does not show a half-drawn page.
  RedrawWindow(window.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(window.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/wizard_controls_page.jpg");

  Press(window, kBack);
  EXPECT_EQ(window.Step(), 2);
  Press(window, kNext);
  Press(window, kNext);
  EXPECT_EQ(window.Step(), 4);
  Press(window, kCancel);
  EXPECT_TRUE(window.Ended());
  EXPECT_EQ(window.Page(), nullptr);
  // Start shows 2, then Next 3, Back 2, Next 3 and Next 4. Cancel shows no page and so adds no
  // entry.
  EXPECT_EQ(window.shown, (std::vector<int32_t>{2, 3, 2, 3, 4}));
  // Cleared before the window closes, so the framework does not keep the handle of a destroyed
  // window for later tests.
  QsaSetMainWindow(nullptr);
  window.Close();
}

TEST(WizardRun, NextOnTheLastPageEndsTheWizard) {
  wizard_test::SetUpPicturesAndStyles();
  WizardWindow window;
  // The window can stay hidden because the clicks are messages sent straight to it and no picture
  // is taken.
  ASSERT_EQ(window.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  window.Start();
  // The first two presses lead from step 2 to 3 and 4; the third finds no further step, gets null
  // and ends the wizard.
  for (int i = 0; i < 3; ++i) Press(window, kNext);
  EXPECT_TRUE(window.Ended());
  EXPECT_EQ(window.shown, (std::vector<int32_t>{2, 3, 4}));
  window.Close();
}
