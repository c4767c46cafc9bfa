// The wizard program's own windows under Wine, driven by window messages:
// the splash screen and the About box, the help pane, the main wizard
// window's step rows, navigation and instrument watch, the Language menu
// and the main object's start and refused quit.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/core/object_list.h"
#include "framework/core/messages.h"
#include "framework/core/property_tree.h"
#include "framework/core/registry_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/tests/box_reader.h"
#include "framework/core/window_services.h"
#include "wizard/core/main_frame.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_about_dialog_win32.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_instrument.h"
#include "wizard/core/vx_main_object.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_menus.h"
#include "wizard/core/vx_profiling_data.h"
#include "wizard/core/vx_profiling_page_win32.h"

namespace fs = std::filesystem;

namespace {

uint32_t gNow = 0;
uint32_t SetClock() { return gNow; }
// Every reading is 700 ms after the one before.
uint32_t RunningClock() { return gNow += 700; }

struct ClockScope {
  explicit ClockScope(VxTickSource source) { VxSetTickSource(source); }
  ~ClockScope() { VxSetTickSource(nullptr); }
};

void Tick(HWND window, uint32_t now) {
  gNow = now;
  SendMessageA(window, WM_TIMER, 1, 0);
}

// Notes the text of every message box captioned "Test caption" that this
// process shows while it watches, and presses OK.
class BoxWatch {
 public:
  BoxWatch() : thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
  ~BoxWatch() { Stop(); }
  void Stop() {
    if (!thread_) return;
    stop_ = true;
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  std::string text;

 private:
  static DWORD WINAPI Run(LPVOID self) {
    auto* watch = static_cast<BoxWatch*>(self);
    while (!watch->stop_) {
      if (HWND box = BoxReader::OwnBox("Test caption")) {
        EnumChildWindows(box, BoxReader::FindStatic, reinterpret_cast<LPARAM>(&watch->text));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      Sleep(5);
    }
    return 0;
  }
  std::atomic<bool> stop_{false};
  HANDLE thread_;
};

// A top-level window of the frame's client size that holds the main wizard.
HWND MakeHost() {
  HWND host = CreateWindowA("STATIC", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1012, 675, nullptr, nullptr, nullptr,
                            nullptr);
  QsaSetMainWindow(host);
  return host;
}

void DropHost(HWND host) {
  QsaSetMainWindow(nullptr);
  DestroyWindow(host);
}

// The wizard whose Next button the pages press while they set themselves
// up (none: they do not).
HWND g_pressNextWhileSettingUp = nullptr;

// A bare page that refuses quitting when asked to.
class Page : public TVxWizardPage {
 public:
  Page(TQsaObject* owner, int canQuit) : TVxWizardPage(owner), canQuit_(canQuit) { ++made; }
  static inline int made = 0;  // pages made so far
  static inline std::string helpState;  // what the pages offer, for their help
  int CanQuit() override { return canQuit_; }
  std::string HelpState() const override { return helpState; }
  QsaStatus InitPage() override {
    const QsaStatus status = TVxWizardPage::InitPage();
    if (g_pressNextWhileSettingUp) {
      const LPARAM nextButton = MAKELPARAM(940, 642);
      SendMessageA(g_pressNextWhileSettingUp, WM_LBUTTONDOWN, MK_LBUTTON, nextButton);
      SendMessageA(g_pressNextWhileSettingUp, WM_LBUTTONUP, 0, nextButton);
    }
    return status;
  }

 private:
  int canQuit_;
};

TVxPageStep* StepPage(TVxProfilingData*, TQsaObject* owner) { return new Page(owner, 1); }
TVxWizardPage* RefusingStartPage(TVxWizardSelection*, TQsaObject* owner) { return new Page(owner, 0); }

// A wizard of five listed steps, 2 to 6.
class FiveStepWizard : public TVxWizard {
 public:
  explicit FiveStepWizard(TQsaObject* owner) : TVxWizard(owner) {
    for (int i = 0; i < 5; ++i) {
      TVxWizardStep step;
      step.Init(this, StepPage, 2 + i, false, 0, ("Step " + std::to_string(i + 1)).c_str(), true);
      AddStep(step);
    }
  }
  TVxProfilingData* GetWizardData() override { return nullptr; }
};
TVxWizard* MakeFiveStepWizard(TQsaObject* owner, const TVxWizardSelection&) { return new FiveStepWizard(owner); }

// The five-step wizard whose data holds readings that its step 4 took with
// the instrument of serial number 4711: a sample set of one measured patch.
class MeasuredWizard : public FiveStepWizard {
 public:
  explicit MeasuredWizard(TQsaObject* owner) : FiveStepWizard(owner) {
    ++made;
    data_.sampleData = QsaMeasDataNew(kQsaSigLab, 1, 1);
    data_.measuredFlags = {1};
    data_.readings = TVxReadings{"Reference Files\\Printer\\Chart.txt", 4711, 4};
  }
  TVxProfilingData* GetWizardData() override { return &data_; }
  static inline int made = 0;  // wizards made so far

 private:
  TVxProfilingData data_{[](TsmHandle*) {}};
};
TVxWizard* MakeMeasuredWizard(TQsaObject* owner, const TVxWizardSelection&) { return new MeasuredWizard(owner); }

class CommandRecorder : public TQsaObject {
 public:
  std::vector<std::pair<int32_t, uintptr_t>> seen;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    if (command == kVxCmdConnectionChanged || command == kVxCmdReturnToStart) seen.push_back({command, event->GetParam()});
    return kQsaOk;
  }
};

// An instrument that the test plugs in and out, of the serial number the
// test sets.
struct ConnectableInstrumentView : TVxInstrumentView {
  int connected = 1;
  int32_t serial = 4711;
  int IsConnected() override { return connected; }
  int32_t GetSerialNumber() override { return connected ? serial : 0; }
  int IsKeyPressed() override { return 0; }
  int HasShortName(const char*) override { return 0; }
  int IsDisplayLt() override { return 0; }
  int IsOnTable() override { return 0; }
};

// The measured wizard registered as the printer's and the five-step one as
// the scanner's, over the instrument; all taken back at the end of the
// scope, also after a failure.
struct MeasuredWizardKinds {
  explicit MeasuredWizardKinds(TVxInstrumentView* instrument) {
    VxSetCurrentInstrument(instrument);
    VxRegisterWizardKind(kVxPrinterWizard, MakeMeasuredWizard);
    VxRegisterWizardKind(kVxScannerWizard, MakeFiveStepWizard);
  }
  ~MeasuredWizardKinds() {
    VxRegisterWizardKind(kVxPrinterWizard, nullptr);
    VxRegisterWizardKind(kVxScannerWizard, nullptr);
    VxSetCurrentInstrument(nullptr);
  }
};

class MainWizardTest : public testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    host = MakeHost();
    ASSERT_EQ(wizard.Create(0, host, 0, 0), kQsaOk);
  }
  void TearDown() override {
    wizard.Close();
    DropHost(host);
    Page::helpState.clear();
  }
  void Send(int32_t command, uintptr_t parameter = 0) { QsaSendCommand(&wizard, command, parameter); }
  void TimerTick() { SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0); }
  // The five-step wizard chosen on the start page and Next carried out.
  void StartFiveStepWizard() {
    VxRegisterWizardKind(kVxPrinterWizard, MakeFiveStepWizard);
    wizard.Selection().wizardType = kVxPrinterWizard;
    Send(kVxCmdNext);
    TimerTick();
  }
  HWND host = nullptr;
  TVxMainWizard wizard;
};

TEST(VxpilotSplash, ClosesOnTheFirstTickPastTwoSecondsOrAtAnyCommand) {
  wizard_test::SetUpPicturesAndStyles();
  ClockScope clock(SetClock);
  gNow = 5000;
  auto* splash = new TVxSplashScreen;
  ASSERT_EQ(splash->Create(0, nullptr, 0, 0), kQsaOk);
  HWND window = splash->GetHWND();
  EXPECT_EQ(TVxSplashScreen::Current(), splash);
  EXPECT_EQ(splash->GetCloseTime(), 7000u);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, splash->GetPicture().GetImage().GetWidth());
  EXPECT_EQ(client.bottom, splash->GetPicture().GetImage().GetHeight());
  ShowWindow(window, SW_SHOW);
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(window, std::string(TEST_OUTPUT_DIR) + "/splash_screen.jpg");
  for (uint32_t now = 5000; now <= 7000; now += 100) {
    Tick(window, now);
    ASSERT_TRUE(IsWindow(window)) << now;
  }
  Tick(window, 7100);
  EXPECT_FALSE(IsWindow(window));
  splash->Release();
  EXPECT_EQ(TVxSplashScreen::Current(), nullptr);

  splash = new TVxSplashScreen;
  ASSERT_EQ(splash->Create(0, nullptr, 0, 0), kQsaOk);
  window = splash->GetHWND();
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), LPARAM(GetDlgItem(window, 3)));
  EXPECT_FALSE(IsWindow(window));
  splash->Release();
}

TEST(VxpilotAbout, PictureWithAMarginAndTheTextBelowClosesOnAClick) {
  wizard_test::SetUpPicturesAndStyles();
  QsaLoadStrings("English");
  TVxAboutDialog about;
  ASSERT_EQ(about.Create(0, nullptr, 0, 0), kQsaOk);
  const int32_t w = about.GetPicture().GetPictureWidth(), h = about.GetPicture().GetPictureHeight();
  ASSERT_GT(w, 0);
  RECT client{};
  GetClientRect(about.GetHWND(), &client);
  EXPECT_EQ(client.right, w + 10);
  EXPECT_EQ(client.bottom, h + 10 + 60 + 24 + 5) << "the text and the OK button's row";
  char title[128] = {};
  GetWindowTextA(about.GetHWND(), title, sizeof title);
  EXPECT_STREQ(title, QsaGetString(90004));
  EXPECT_NE(about.GetText().GetText().find(QsaGetString(90002)), std::string::npos);
  QsaRect text{};
  about.GetItemRect(3, &text);
  EXPECT_EQ(text.top, h + 5);
  EXPECT_EQ(text.bottom, h + 65);
  ShowWindow(about.GetHWND(), SW_SHOW);
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(about.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/about_box.jpg");
  wizard_test::Click(about, wizard_test::CentreOf(about, 1));
  EXPECT_EQ(about.GetHWND(), nullptr);
}

TEST_F(MainWizardTest, HelpPagesOneTwoAndFiveCountThreeAndTheThirdIsMissing) {
  fs::path folder = fs::path(TEST_SCREENS_ROOT) / "Screens" / "English" / "Help" / "VxUnknown" / "Start";
  fs::create_directories(folder);
  for (const char* page : {"Step1", "Step2", "Step5"}) std::ofstream(folder / (std::string(page) + ".txt")) << page;
  std::ofstream(folder / "StepTitle.txt") << "Welcome";
  wizard.UpdateHelp();
  const TVxHelpPane& help = wizard.GetHelpPane();
  EXPECT_EQ(help.GetPageCount(), 3);
  EXPECT_EQ(help.GetText().GetText(), "Step1");
  EXPECT_EQ(help.GetStepTitle().GetText(), "Welcome");
  EXPECT_FALSE(help.GetPreviousButton().IsEnabled());
  for (int page = 2; page <= 3; ++page) {
    wizard_test::Click(wizard, wizard_test::CentreOf(wizard, 1038));
    EXPECT_EQ(help.GetCurrentPage(), page - 1);
    EXPECT_EQ(help.GetPageNumber().GetText(), std::to_string(page));
  }
  EXPECT_EQ(help.GetText().GetText(), "Unknown Help File.\nHelp\\VxUnknown\\Start\\Step3.txt");
  EXPECT_FALSE(help.GetNextButton().IsEnabled());
  wizard_test::Click(wizard, wizard_test::CentreOf(wizard, 1038));
  EXPECT_EQ(help.GetCurrentPage(), 2) << "the disabled button does nothing";
  wizard_test::Click(wizard, wizard_test::CentreOf(wizard, 1036));
  EXPECT_EQ(help.GetText().GetText(), "Step2");
  fs::remove_all(folder);
}

// Where the chosen language holds no help for a step, the pane shows the
// step's English help, title and pages; where it holds it, its own.
TEST(VxpilotHelp, AStepWithoutHelpInTheLanguageShowsItsEnglishHelp) {
  const fs::path screens = fs::path(TEST_SCREENS_ROOT) / "Screens";
  const fs::path english = screens / "English" / "Help" / "VxUnknown" / "Start";
  const fs::path dutch = screens / "Dutch" / "Help" / "VxUnknown" / "Start";
  fs::create_directories(english);
  for (const char* page : {"Step1", "Step2"}) std::ofstream(english / (std::string(page) + ".txt")) << page;
  std::ofstream(english / "StepTitle.txt") << "Welcome";
  wizard_test::SetUpPicturesAndStyles();
  QsaLoadStrings("English");
  TMainObj mainObject;
  mainObject.SetName("WizardHelpLanguageTest");
  mainObject.LoadPreferences();
  QsaSetStringProperty(mainObject.GetPreferences(), "Language", "Dutch");
  struct Case {
    bool dutchHelp;
    const char* title;
    const char* text;
    int32_t pages;
  } cases[] = {{false, "Welcome", "Step1", 2}, {true, "Welkom", "Pagina 1", 1}};
  for (const Case& c : cases) {
    if (c.dutchHelp) {
      fs::create_directories(dutch);
      std::ofstream(dutch / "Step1.txt") << "Pagina 1";
      std::ofstream(dutch / "StepTitle.txt") << "Welkom";
    }
    HWND host = MakeHost();
    TVxMainWizard wizard;
    ASSERT_EQ(wizard.Create(0, host, 0, 0), kQsaOk);
    wizard.UpdateHelp();
    const TVxHelpPane& help = wizard.GetHelpPane();
    EXPECT_EQ(help.GetStepTitle().GetText(), c.title);
    EXPECT_EQ(help.GetText().GetText(), c.text);
    EXPECT_EQ(help.GetPageCount(), c.pages);
    EXPECT_EQ(help.GetNextButton().IsEnabled(), c.pages > 1) << c.title;
    wizard.Close();
    DropHost(host);
  }
  fs::remove_all(english);
  fs::remove_all(screens / "Dutch");
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Kesa\\WizardHelpLanguageTest");
}

TEST_F(MainWizardTest, FiveListedStepsHideTheOtherRowsAndOnlyTheLastRequestOfATickRuns) {
  VxRegisterWizardKind(kVxPrinterWizard, MakeFiveStepWizard);
  wizard.Selection().wizardType = kVxPrinterWizard;
  ASSERT_NE(wizard.GetCurrentPage(), nullptr);
  EXPECT_EQ(wizard.GetStepNumber(), 1);
  Send(kVxCmdNext);
  EXPECT_EQ(wizard.GetStepNumber(), 1) << "nothing happens before the tick";
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  ASSERT_NE(wizard.GetWizard(), nullptr);
  EXPECT_EQ(wizard.GetStepNumber(), 2);
  const TVxStepList& rows = wizard.GetStepList();
  for (int row = 0; row < kVxStepRows; ++row) {
    EXPECT_EQ(rows.GetTitle(row).IsVisible(), row < 5) << row;
    EXPECT_EQ(rows.GetIcon(row).IsVisible(), row < 5) << row;
  }
  EXPECT_EQ(rows.GetTitle(4).GetText(), "Step 5");
  EXPECT_EQ(rows.GetState(0), TVxStepList::kCurrent);

  Send(kVxCmdBack);
  Send(kVxCmdNext);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  EXPECT_EQ(wizard.GetStepNumber(), 3);
  EXPECT_EQ(rows.GetState(0), TVxStepList::kDone);
  EXPECT_EQ(rows.GetState(1), TVxStepList::kCurrent);
  EXPECT_EQ(rows.GetState(2), TVxStepList::kAhead);

  // A return to the start page waits for a navigation request and replaces it.
  Send(kVxCmdReturnToStart);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  EXPECT_EQ(wizard.GetStepNumber(), 3);
  Send(kVxCmdNext);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  EXPECT_EQ(wizard.GetStepNumber(), 1);
  EXPECT_EQ(wizard.GetWizard(), nullptr);
  VxRegisterWizardKind(kVxPrinterWizard, nullptr);
}

TEST_F(MainWizardTest, APressOfNextWhileAPageSetsItselfUpIsIgnored) {
  StartFiveStepWizard();
  ASSERT_EQ(wizard.GetStepNumber(), 2);
  g_pressNextWhileSettingUp = wizard.GetHWND();
  Send(kVxCmdNext);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  g_pressNextWhileSettingUp = nullptr;
  ASSERT_EQ(wizard.GetStepNumber(), 3);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  EXPECT_EQ(wizard.GetStepNumber(), 3) << "the press during the set-up did not go on past the new page";
  const LPARAM nextButton = MAKELPARAM(940, 642);
  SendMessageA(wizard.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, nextButton);
  SendMessageA(wizard.GetHWND(), WM_LBUTTONUP, 0, nextButton);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  EXPECT_EQ(wizard.GetStepNumber(), 4) << "a press afterwards goes on";
  // A quit that does not end the program (no main object answers it here)
  // leaves the buttons working.
  Send(kVxCmdQuit);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  SendMessageA(wizard.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, nextButton);
  SendMessageA(wizard.GetHWND(), WM_LBUTTONUP, 0, nextButton);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  EXPECT_EQ(wizard.GetStepNumber(), 5) << "a press after the quit goes on";
  VxRegisterWizardKind(kVxPrinterWizard, nullptr);
}

// A page whose state has help of its own shows it from the folder of that
// state inside the step's help folder; another page the step's own help.
TEST_F(MainWizardTest, APagesStateChoosesTheHelpInsideItsStepsFolder) {
  Page::helpState = "Offered";
  StartFiveStepWizard();
  ASSERT_EQ(wizard.GetStepNumber(), 2);
  const std::string& folder = wizard.GetHelpPane().GetSubFolder();
  const auto endsWith = [&folder](const std::string& tail) {
    return folder.size() >= tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(endsWith("\\PrinterWizard\\2\\Offered\\")) << folder;
  Page::helpState = "";
  Send(kVxCmdNext);
  TimerTick();
  ASSERT_EQ(wizard.GetStepNumber(), 3);
  EXPECT_TRUE(endsWith("\\PrinterWizard\\3\\")) << folder;
  VxRegisterWizardKind(kVxPrinterWizard, nullptr);
}

// A page that keeps its windows alive during long work runs a nested
// message loop: the ticks it dispatches must not replace the page below it.
TEST_F(MainWizardTest, ANavigationAskedDuringANestedLoopWaitsForTheProgramsLoop) {
  StartFiveStepWizard();
  ASSERT_EQ(wizard.GetStepNumber(), 2);
  const struct {
    int32_t command;
    uintptr_t parameter;
    int32_t step;  // where the program's own loop then goes
  } cases[] = {{kVxCmdNext, 0, 3}, {kVxCmdBack, 0, 2}, {kVxCmdGoToStep, 5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const int made = Page::made;
    const HWND working = wizard.GetCurrentPage()->GetHWND();
    Send(c.command, c.parameter);
    PostMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
    QsaPumpMessages(true);  // as the page's long work does
    EXPECT_EQ(Page::made, made) << "a page replaced the one whose handler runs the loop";
    EXPECT_TRUE(IsWindow(working));
    TimerTick();  // a tick of the program's own loop
    EXPECT_EQ(Page::made, made + 1);
    EXPECT_EQ(wizard.GetStepNumber(), c.step);
  }
  VxRegisterWizardKind(kVxPrinterWizard, nullptr);
}

TEST_F(MainWizardTest, WizardNamesAndBothEndsOfAWizardLeadBackToTheStartPage) {
  Send(kVxCmdWizardName, reinterpret_cast<uintptr_t>("ProjectorWizard"));
  EXPECT_EQ(wizard.GetWizardName().GetText(), QsaGetString(90412));
  Send(kVxCmdWizardName, reinterpret_cast<uintptr_t>("NoWizard"));
  EXPECT_EQ(wizard.GetWizardName().GetText(), "");

  VxRegisterWizardKind(kVxPrinterWizard, MakeFiveStepWizard);
  wizard.Selection().wizardType = kVxPrinterWizard;
  std::vector<int32_t> steps;
  for (int i = 0; i < 6; ++i) {
    Send(kVxCmdNext);
    SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
    steps.push_back(wizard.GetStepNumber());
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{2, 3, 4, 5, 6, 1})) << "Next on the last step ends the wizard";
  EXPECT_EQ(wizard.GetWizard(), nullptr);
  Send(kVxCmdNext);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  ASSERT_EQ(wizard.GetStepNumber(), 2);
  Send(kVxCmdBack);
  SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  EXPECT_EQ(wizard.GetStepNumber(), 1) << "Back on the first step ends it too";
  EXPECT_EQ(wizard.GetWizard(), nullptr);
  ASSERT_NE(wizard.GetCurrentPage(), nullptr);
  VxRegisterWizardKind(kVxPrinterWizard, nullptr);
}

// A wizard left for the start page with readings (by Back, or with its
// instrument gone) waits there: the same kind started again with the
// instrument that took them goes on with the same wizard; another choice
// asks first, and No keeps the start page with the wizard waiting.  A
// wizard run to its end does not wait (its last Next asks first).
TEST_F(MainWizardTest, ReadingsLeftForTheStartPageWaitForTheirWizardAndInstrument) {
  ConnectableInstrumentView instrument;
  MeasuredWizardKinds kinds(&instrument);
  const std::string question =
      "You began measuring a chart in the Printer wizard with the instrument of serial number 4711.";
  const struct {
    const char* what;
    int32_t leaveWith;  // Back, or an instrument gone
    int32_t type;       // chosen on the start page then
    int32_t serial;
    int answer;
    bool asked, sameWizard, waits;
    const char* picture;  // of the question
  } cases[] = {
      {"the same wizard and instrument", kVxCmdBack, kVxPrinterWizard, 4711, IDNO, false, true, false, nullptr},
      {"the instrument back after it went", kVxCmdReturnToStart, kVxPrinterWizard, 4711, IDNO, false, true, false,
       nullptr},
      {"another instrument, kept", kVxCmdBack, kVxPrinterWizard, 815, IDNO, true, false, true,
       "start_page_readings_question.jpg"},
      {"another wizard, kept", kVxCmdBack, kVxScannerWizard, 4711, IDNO, true, false, true, nullptr},
      {"another wizard, started", kVxCmdBack, kVxScannerWizard, 4711, IDYES, true, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wizard.Selection().wizardType = kVxPrinterWizard;
    instrument.serial = 4711;
    Send(kVxCmdNext);
    TimerTick();
    TVxWizard* measured = wizard.GetWizard();
    ASSERT_NE(measured, nullptr);
    const int made = MeasuredWizard::made;
    Send(c.leaveWith);
    if (c.leaveWith == kVxCmdReturnToStart) Send(kVxCmdNext);
    TimerTick();
    ASSERT_EQ(wizard.GetStepNumber(), 1);
    EXPECT_EQ(wizard.GetWizard(), nullptr);
    ASSERT_EQ(wizard.GetWaitingWizard(), measured);
    wizard.Selection().wizardType = c.type;
    instrument.serial = c.serial;
    {
      // A box to picture is answered once it was shown a while.
      const std::string picture = c.picture ? std::string(TEST_OUTPUT_DIR) + "/" + c.picture : "";
      wizard_test::BoxAnswerer answerer({c.answer}, 1, c.picture ? wizard_test::PictureOfBox(picture) : nullptr);
      Send(kVxCmdNext);
      TimerTick();
      const std::vector<std::string> asked = answerer.Texts();
      ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
      if (c.asked) EXPECT_EQ(asked[0].rfind(question, 0), 0u) << asked[0];
    }
    EXPECT_EQ(dynamic_cast<MeasuredWizard*>(wizard.GetWizard()) && MeasuredWizard::made == made, c.sameWizard);
    EXPECT_EQ(wizard.GetWaitingWizard() != nullptr, c.waits);
    EXPECT_EQ(wizard.GetStepNumber(), c.answer == IDNO && c.asked ? 1 : 2);
    if (c.sameWizard && wizard.GetWizard()) {
      EXPECT_TRUE(wizard.GetWizard()->GetWizardData()->HoldsReadings());
      EXPECT_EQ(wizard.GetStepList().GetTitle(0).GetText(), "Step 1") << "its steps listed again";
    }
    wizard.Close();
    ASSERT_EQ(wizard.Create(0, host, 0, 0), kQsaOk);
  }
  // To its end, once the user agrees to lose the readings no file holds:
  // nothing waits.
  wizard.Selection().wizardType = kVxPrinterWizard;
  instrument.serial = 4711;
  wizard_test::BoxAnswerer agreed(IDYES);
  for (int i = 0; i < 6; ++i) {
    Send(kVxCmdNext);
    TimerTick();
  }
  EXPECT_EQ(agreed.Texts(), std::vector<std::string>{QsaGetString(93566)});
  EXPECT_EQ(wizard.GetStepNumber(), 1);
  EXPECT_EQ(wizard.GetWaitingWizard(), nullptr);
}

// Quitting asks before readings go that no file holds: those of a wizard
// waiting on the start page, and those of the wizard shown on any of its
// pages, before the one that took them or after it.
TEST_F(MainWizardTest, QuittingAsksForReadingsLeftBehind) {
  ConnectableInstrumentView instrument;
  MeasuredWizardKinds kinds(&instrument);
  wizard.Selection().wizardType = kVxPrinterWizard;
  const std::string onThePages = QsaGetString(90090);
  const std::string onTheStartPage =
      "The measurements of the chart you began in the Printer wizard are lost when you quit. Quit anyway?";
  const struct {
    int32_t step;  // 1: the start page, the wizard waiting
    int answer;
    std::vector<std::string> asked;
    int canQuit;
  } cases[] = {
      {2, IDNO, {onThePages}, 0}, {3, IDYES, {onThePages}, 1},       {4, IDNO, {onThePages}, 0},
      {5, IDYES, {onThePages}, 1}, {1, IDNO, {onTheStartPage}, 0}, {1, IDYES, {onTheStartPage}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    for (int press = 0; press < 10 && wizard.GetStepNumber() != c.step; ++press) {
      Send(wizard.GetStepNumber() < c.step ? kVxCmdNext : kVxCmdBack);
      TimerTick();
    }
    ASSERT_EQ(wizard.GetStepNumber(), c.step);
    const std::string picture = std::string(TEST_OUTPUT_DIR) + "/start_page_quit.jpg";
    const bool pictured = c.step == 1 && c.answer == IDNO;
    wizard_test::BoxAnswerer answerer({c.answer}, 1, pictured ? wizard_test::PictureOfBox(picture) : nullptr);
    EXPECT_EQ(wizard.CanQuit(), c.canQuit);
    EXPECT_EQ(answerer.Texts(), c.asked);
  }
}

// A page that computes the profile and gets the session's query while the
// engine keeps the windows alive, as Windows sends it then; the session
// then goes on (its end comes with FALSE, which ends nothing).
class SessionQueriedWhileComputing : public TVxProfilingPage {
 public:
  using TVxProfilingPage::TVxProfilingPage;
  static inline int agreed = -1;  // the query's answer
  QsaStatus CalculateProfile() override {
    auto* main = dynamic_cast<TVxMainWizard*>(GetOwnerWindow());
    agreed = main ? main->AgreesToEndSession() : -1;
    return ProfilingProgress(this, 0.5f) ? kQsaCancelled : kQsaOk;
  }
};
TVxPageStep* ComputingStep(TVxProfilingData* data, TQsaObject* owner) {
  return new SessionQueriedWhileComputing(owner, data);
}

// Step 2 computes the profile, step 3 follows; nothing unsaved before.
class ComputingWizard : public TVxWizard {
 public:
  explicit ComputingWizard(TQsaObject* owner) : TVxWizard(owner) {
    TVxWizardStep step;
    step.Init(this, ComputingStep, 2, false, 0, "Computing", true);
    AddStep(step);
    step.Init(this, StepPage, 3, false, 0, "Done", true);
    AddStep(step);
    data_.sampleData = QsaMeasDataNew(kQsaSigLab, 1, 1);
  }
  TVxProfilingData* GetWizardData() override { return &data_; }
  TVxProfilingData data_{[](TsmHandle*) {}};
};
TVxWizard* MakeComputingWizard(TQsaObject* owner, const TVxWizardSelection&) { return new ComputingWizard(owner); }

// The session's query during the calculation only asks, whatever the
// answer: the calculation goes on to its profile and the wizard to its
// next page, the program not quitting, while the session goes on.
TEST_F(MainWizardTest, TheSessionsQueryWhileComputingOnlyAsks) {
  VxRegisterWizardKind(kVxPrinterWizard, MakeComputingWizard);
  for (const int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    wizard.Selection().wizardType = kVxPrinterWizard;
    SessionQueriedWhileComputing::agreed = -1;
    wizard_test::BoxAnswerer answerer(answer);
    Send(kVxCmdNext);
    TimerTick();
    wizard_test::PumpUntil([&] { return wizard.GetStepNumber() == 3; }, 20000, wizard.GetHWND());
    EXPECT_EQ(SessionQueriedWhileComputing::agreed, answer == IDYES ? 1 : 0);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90723)});
    EXPECT_EQ(wizard.GetStepNumber(), 3) << "the calculation went on to the next page";
    auto* computed = dynamic_cast<ComputingWizard*>(wizard.GetWizard());
    EXPECT_TRUE(computed && computed->data_.profileComputed);
    wizard.Close();
    ASSERT_EQ(wizard.Create(0, host, 0, 0), kQsaOk);
  }
  VxRegisterWizardKind(kVxPrinterWizard, nullptr);
}

TEST_F(MainWizardTest, InstrumentPolledAtMostEvery501MsAndUnpluggingOnTheStartPageOnlyTells) {
  ClockScope clock(SetClock);
  ConnectableInstrumentView instrument;
  VxSetCurrentInstrument(&instrument);
  wizard.Close();
  ASSERT_EQ(wizard.Create(0, host, 0, 0), kQsaOk);
  EXPECT_EQ(wizard.IsInstrumentConnected(), 1);
  CommandRecorder recorder;
  Tick(wizard.GetHWND(), 1000);
  instrument.connected = 0;
  Tick(wizard.GetHWND(), 1500);
  EXPECT_TRUE(recorder.seen.empty());
  EXPECT_EQ(wizard.IsInstrumentConnected(), 1);
  Tick(wizard.GetHWND(), 1501);
  EXPECT_EQ(recorder.seen, (std::vector<std::pair<int32_t, uintptr_t>>{{kVxCmdConnectionChanged, 0}}));
  EXPECT_EQ(wizard.IsInstrumentConnected(), 0);
  VxSetCurrentInstrument(nullptr);
}

TEST_F(MainWizardTest, AButtonPressClosesTheSplashScreen) {
  auto* splash = new TVxSplashScreen;
  ASSERT_EQ(splash->Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  HWND window = splash->GetHWND();
  wizard_test::Mouse(wizard, WM_RBUTTONDOWN, POINT{500, 300});
  EXPECT_FALSE(IsWindow(window));
  splash->Release();
}

TEST_F(MainWizardTest, HandOverTextForVxcheck) {
  EXPECT_EQ(VxHandOverText("zh_CN"), "niffumeulb\tChinese");
  EXPECT_EQ(VxHandOverText("German"), "niffumeulb\tGerman");
  EXPECT_EQ(VxHandOverText(std::string(80, 'x').c_str()).size(), 11u + 63u);
  EXPECT_NE(wizard.GetHandOverPath().find(".MDevice"), std::string::npos);
}

TEST(VxpilotMenus, LanguageMenuListsStringFoldersAndANewChoiceWaitsForARestart) {
  TMainObj mainObject;
  mainObject.SetName("WizardLanguageTest");
  mainObject.LoadPreferences();
  QsaPropertyTree* preferences = mainObject.GetPreferences();
  QsaSetStringProperty(preferences, "Language", "Klingon");
  QsaMenuHandle* bar = QsaCreateMenuBar();
  TVxLanguageMenu menu;
  ASSERT_EQ(menu.AttachToHandle(bar), kQsaOk);
  char text[128] = {};
  ASSERT_GE(menu.GetItemCount(), 1);
  int32_t english = 0;
  for (int32_t item = 1; item <= menu.GetItemCount(); ++item) {
    menu.GetItemText(item, text, sizeof text);
    if (std::string(text) == "English") english = item;
  }
  ASSERT_GT(english, 0);
  EXPECT_FALSE(GetMenuState(menu.GetHandle()->menu, 22200 + english, MF_BYCOMMAND) & MF_CHECKED);

  QsaSetMessageCaption("Test caption");
  {
    BoxWatch watch;
    EXPECT_EQ(menu.DoItem(nullptr, english), kQsaOk);
    watch.Stop();
    EXPECT_EQ(watch.text, kVxLanguageRestartText);
  }
  EXPECT_STREQ(QsaGetStringProperty(preferences, "Language", ""), "English");
  {
    BoxWatch watch;
    EXPECT_EQ(menu.DoItem(nullptr, english), kQsaOk);
    watch.Stop();
    EXPECT_EQ(watch.text, "") << "the language in use: nothing to say";
  }
  EXPECT_EQ(menu.DoItem(nullptr, 0), kQsaCancelled);
  EXPECT_EQ(menu.DoItem(nullptr, menu.GetItemCount() + 1), kQsaCancelled);
  QsaSetMessageCaption(nullptr);

  TVxLanguageMenu again;
  again.AttachToHandle(bar);
  EXPECT_TRUE(GetMenuState(again.GetHandle()->menu, 22200 + english, MF_BYCOMMAND) & MF_CHECKED);
  for (int32_t i = QsaCountMenuItems(bar) - 1; i >= 0; --i) RemoveMenu(bar->menu, i, MF_BYPOSITION);
  QsaDisposeMenuHandle(bar);
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Kesa\\WizardLanguageTest");
}

TEST(VxpilotMainObject, WithoutAMainWizardQuitGoesAhead) {
  wizard_test::SetUpPicturesAndStyles();
  TMainObj* mainObject = QsaCreateMainObject();
  TVxAboutDialog open;
  ASSERT_EQ(open.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
  EXPECT_EQ(QsaSendCommand(mainObject, kQsaCommandQuit, 0), kQsaOk);
  EXPECT_EQ(open.GetHWND(), nullptr) << "every window was told to close";
  mainObject->Release();
}

TEST(VxpilotMainObject, StartMakesTheDataFoldersAndARefusedQuitIsSilent) {
  wizard_test::SetUpPicturesAndStyles();
  char folder[1024];
  QsaGetProgramFolder(folder);
  const fs::path lights = fs::path(folder) / "Measurement data" / "Light Sources";
  fs::remove_all(lights);
  fs::remove_all(fs::path(folder) / "Scan Tiffs");
  HWND host = MakeHost();
  VxSetStartPageFactory(RefusingStartPage);
  ClockScope clock(RunningClock);
  wizard_test::ConfigureSimulation("devices = none");
  TMainObj* mainObject = QsaCreateMainObject();
  auto* vxpilot = static_cast<TVxTintsmithMainObj*>(mainObject);
  // The splash screen closes by itself on its third tick.
  ASSERT_EQ(mainObject->Start(), kQsaOk);
  EXPECT_EQ(TVxSplashScreen::Current(), nullptr);
  EXPECT_TRUE(fs::is_directory(lights));
  EXPECT_TRUE(fs::is_directory(fs::path(folder) / "Scan Tiffs"));
  ASSERT_NE(vxpilot->GetMainWizard(), nullptr);
  HWND wizardWindow = vxpilot->GetMainWizard()->GetHWND();
  ASSERT_TRUE(IsWindow(wizardWindow));

  QsaSetMessageCaption("Test caption");
  {
    BoxWatch watch;
    EXPECT_EQ(QsaSendCommand(mainObject, kQsaCommandQuit, 0), kQsaCancelled);
    EXPECT_EQ(VxDispatchMenuCommand(12901), kQsaCancelled);
    watch.Stop();
    EXPECT_EQ(watch.text, "");
  }
  QsaSetMessageCaption(nullptr);
  EXPECT_TRUE(IsWindow(wizardWindow));
  EXPECT_TRUE(IsWindow(host)) << "the program goes on";

  // No instrument: no preferences; an open About box takes About away.
  TQsaEvent query;
  query.SetCommandEvent(mainObject, 314, 0);
  EXPECT_FALSE(mainObject->IsCommandEnabled(&query));
  query.SetCommandEvent(mainObject, kQsaCommandAbout, 0);
  EXPECT_TRUE(mainObject->IsCommandEnabled(&query));
  {
    TVxAboutDialog about;
    ASSERT_EQ(about.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk);
    EXPECT_FALSE(mainObject->IsCommandEnabled(&query));
    about.Close();
  }
  VxSetStartPageFactory(nullptr);
  mainObject->Release();
  DropHost(host);
}

// The shut-down closes the main wizard before the preference trees are
// written and freed, also when no quit closed it before (a frame gone
// without one once left the wizards to the main object's end, and a
// printer wizard then wrote its settings into the freed tree): what the
// main wizard keeps in the preferences, the wizard chosen, reaches the
// registry.
TEST(VxpilotMainObject, ShutDownClosesTheWizardBeforeThePreferencesAreWritten) {
  constexpr const char* kUserKey = "Software\\Kesa\\Orvix Pilot";
  wizard_test::SetUpPicturesAndStyles();
  HWND host = MakeHost();
  ClockScope clock(RunningClock);
  wizard_test::ConfigureSimulation("devices = none");
  RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserKey, "WizardType");
  TMainObj* mainObject = QsaCreateMainObject();
  ASSERT_EQ(mainObject->Start(), kQsaOk);
  static_cast<TVxTintsmithMainObj*>(mainObject)->GetMainWizard()->Selection().wizardType = kVxScannerWizard;
  EXPECT_EQ(mainObject->Shutdown(), kQsaOk);
  DWORD type = 0, size = sizeof type;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kUserKey, "WizardType", RRF_RT_REG_DWORD, nullptr, &type, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(kVxScannerWizard));
  mainObject->Release();
  DropHost(host);
}

}  // namespace
