// The start page in the main wizard window under Wine, over the simulated
// instruments of the SDK stand-in, driven by window messages: unplugging,
// no instrument, the table's spectrophotometer alone, the instrument
// chooser and the polling of the instrument.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_device_instrument.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_start_page_win32.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/core/vx_wizard_step.h"

namespace {

uint32_t gNow = 0;
uint32_t Now() { return gNow; }

// Notes what the main window tells every object about the instrument.
class Listener : public TQsaObject {
 public:
  std::vector<std::pair<int32_t, uintptr_t>> seen;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    if (command == kVxCmdConnectionChanged || command == kVxCmdReturnToStart) seen.push_back({command, event->GetParam()});
    return kQsaOk;
  }
};

// Reconfigures the simulated instruments without touching the program's
// devices: for the program the instruments are plugged or unplugged.
void Replug(const char* settings) {
  auto configure = reinterpret_cast<int (*)(const char*)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("OrvixIO.dll"), "OrvixIOSimulationConfigure")));
  ASSERT_NE(configure, nullptr);
  ASSERT_EQ(configure(settings), 0);
}

// A wizard of one bare page: a run of the kind it is registered for.
class OneStepWizard : public TVxWizard {
 public:
  explicit OneStepWizard(TQsaObject* owner) : TVxWizard(owner) {
    TVxWizardStep step;
    step.Init(this, BarePage, 2, false, 0, "Step", true);
    AddStep(step);
  }
  TVxProfilingData* GetWizardData() override { return nullptr; }
  static TVxPageStep* BarePage(TVxProfilingData*, TQsaObject* owner) { return new TVxWizardPage(owner); }
  static TVxWizard* Make(TQsaObject* owner, const TVxWizardSelection&) { return new OneStepWizard(owner); }
};

class StartPageTest : public testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    VxSetTickSource(Now);
    VxRegisterStartPage();
    host = CreateWindowA("STATIC", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1012, 675, nullptr, nullptr, nullptr, nullptr);
    QsaSetMainWindow(host);
    ShowWindow(host, SW_SHOW);
    SetForegroundWindow(host);
  }
  void Open(const char* devices) {
    wizard_test::ConfigureSimulation(devices);
    VxStartDeviceLayer();
    ASSERT_EQ(wizard.Create(0, host, 0, 0), kQsaOk);
    ShowWindow(wizard.GetHWND(), SW_SHOW);
    page = dynamic_cast<TVxStartPage*>(wizard.GetCurrentPage());
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    wizard.Close();
    VxStopDeviceLayer();
    VxSetStartPageFactory(nullptr);
    VxSetTickSource(nullptr);
    QsaSetMainWindow(nullptr);
    DestroyWindow(host);
  }
  void Send(int32_t command) { QsaSendCommand(&wizard, command, 0); }
  void Tick(uint32_t now) {
    gNow = now;
    SendMessageA(wizard.GetHWND(), WM_TIMER, 1, 0);
  }
  void ClickWizard(int32_t which) {
    wizard_test::Click(*page, wizard_test::CentreOf(*page, page->GetItem(which)));
  }
  // The user picks the instrument of the class in the chooser.
  void Pick(int32_t instrumentClass) {
    const TVxInstrument* instrument = VxFirstInstrumentOfClass(page->GetInstruments(), instrumentClass);
    ASSERT_NE(instrument, nullptr) << "class " << instrumentClass;
    const TVxInstrumentChooser& chooser = page->GetChooser();
    HWND combo = GetDlgItem(page->GetHWND(), page->GetItem(12));
    for (int32_t entry = 0; entry < chooser.GetCount(); ++entry)
      if (chooser.KeyAt(entry) == instrument->serialNumber) SendMessageA(combo, CB_SETCURSEL, entry, 0);
    SendMessageA(page->GetHWND(), WM_COMMAND, MAKEWPARAM(page->GetItem(12), CBN_SELENDOK), LPARAM(combo));
    ASSERT_EQ(chooser.SelectedKey(), instrument->serialNumber) << "class " << instrumentClass;
  }
  // The instrument folder of the help that the start page shows (the
  // pane's sub-folder "Help\<instrument>\Start\").
  std::string HelpInstrument() const {
    const std::string& folder = wizard.GetHelpPane().GetSubFolder();
    const size_t from = folder.find('\\') + 1;
    return folder.substr(from, folder.find('\\', from) - from);
  }

  HWND host = nullptr;
  TVxMainWizard wizard;
  TVxStartPage* page = nullptr;
};

TEST_F(StartPageTest, UnpluggingTellsTheConnectionAtMostEvery501MsAndNextIsRefused) {
  Open("devices = handheld");
  ASSERT_EQ(page->IsDeviceFound(), 1);
  EXPECT_EQ(page->GetInstruments().size(), 1u);
  EXPECT_EQ(page->CanGoNext(), 1);
  Listener listener;
  Tick(1000);
  Replug("devices = none");
  Tick(1500);
  EXPECT_TRUE(listener.seen.empty()) << "polled again before 501 ms";
  Tick(1501);
  EXPECT_EQ(listener.seen, (std::vector<std::pair<int32_t, uintptr_t>>{{kVxCmdConnectionChanged, 0}}))
      << "on the start page the window only tells, it does not return to it";
  EXPECT_EQ(wizard.GetCurrentPage(), page);
  EXPECT_EQ(page->IsDeviceFound(), 0);
  EXPECT_EQ(page->GetWizardPicture(), "DeviceNotFound");
  EXPECT_EQ(page->GetInfoText().GetText(), QsaGetString(kVxTextNoInstrument));
  EXPECT_EQ(page->CanGoNext(), 0);
  EXPECT_EQ(page->Next(), kQsaCancelled);
  Tick(2000);
  EXPECT_EQ(wizard.GetCurrentPage(), page) << "no navigation was asked for";

  Replug("devices = handheld");
  Tick(2002);
  EXPECT_EQ(listener.seen.back(), (std::pair<int32_t, uintptr_t>{kVxCmdConnectionChanged, 1}));
  EXPECT_EQ(page->IsDeviceFound(), 1);
  EXPECT_EQ(page->CanGoNext(), 1);
}

TEST_F(StartPageTest, WithoutAnyInstrumentNextIsRefusedForEveryWizard) {
  Open("devices = none");
  EXPECT_EQ(page->IsDeviceFound(), 0);
  EXPECT_TRUE(page->GetInstruments().empty());
  for (int32_t which : {TVxStartPage::kMonitor, TVxStartPage::kPrinter, TVxStartPage::kEditor}) {
    ClickWizard(which);
    EXPECT_EQ(page->Next(), kQsaCancelled) << which;
    EXPECT_EQ(page->GetWizardPicture(), "DeviceNotFound");
  }
}

TEST_F(StartPageTest, TheTableAloneMakesThePrinterTheDefaultAndTheMonitorAsksForAHandHeldInstrument) {
  Open("devices = table");
  ASSERT_EQ(page->GetInstruments().size(), 1u);
  EXPECT_TRUE(page->GetInstruments()[0].onTable);
  EXPECT_EQ(page->GetTableInstrumentSerial(), page->GetInstruments()[0].serialNumber);
  EXPECT_EQ(wizard.Selection().wizardType, kVxPrinterWizard);
  EXPECT_TRUE(page->GetWizardButton(TVxStartPage::kPrinter).IsChecked());
  EXPECT_EQ(page->GetWizardPicture(), "PrinterWizard");
  EXPECT_TRUE(page->GetTableToggle().IsChecked());
  {
    wizard_test::BoxAnswerer answerer(IDCANCEL);
    ClickWizard(TVxStartPage::kMonitor);
    const std::vector<std::string> texts = answerer.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], QsaGetString(kVxTextConnectHandHeld));
  }
  EXPECT_EQ(wizard.Selection().wizardType, kVxPrinterWizard) << "Cancel falls back to what the table allows";
}

TEST_F(StartPageTest, TheChooserListsWhatSuitsTheWizard) {
  Open("devices = handheld, display");
  ASSERT_EQ(page->GetInstruments().size(), 2u);
  const int32_t handHeld = page->GetInstruments()[0].serialNumber;
  const int32_t display = page->GetInstruments()[1].serialNumber;
  ClickWizard(TVxStartPage::kMonitor);
  const TVxInstrumentChooser& chooser = page->GetChooser();
  ASSERT_EQ(chooser.GetCount(), 2);
  EXPECT_EQ(chooser.KeyAt(0), handHeld);
  EXPECT_EQ(chooser.KeyAt(1), display);
  EXPECT_EQ(chooser.KeyAt(2), 0);
  char text[256] = {};
  chooser.GetItemText(2, text, sizeof text);  // the framework counts entries from 1
  std::string expected = QsaGetString(kVxTextDisplayColorimeter);
  expected += " (";
  expected += QsaGetString(kVxTextSerialNumber);
  EXPECT_EQ(std::string(text), expected + ": " + std::to_string(display) + ")");
  // The projector takes the spectrophotometer without showing the chooser.
  ClickWizard(TVxStartPage::kProjector);
  EXPECT_EQ(wizard.Selection().wizardType, kVxProjectorWizard);
  EXPECT_EQ(VxGetDeviceSerialNumber(), handHeld);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page->GetHWND(), page->GetItem(12))));
}

// The monitor wizard starts with the display colorimeter, whatever was
// current before; a pick in the chooser holds for the wizard it was made for.
TEST_F(StartPageTest, TheMonitorWizardOffersTheDisplayColorimeterUnlessTheUserPickedAnother) {
  Open("devices = handheld, table, display");
  ClickWizard(TVxStartPage::kPrinter);
  const int32_t handHeld = page->GetInstruments()[0].serialNumber;
  const TVxInstrument* display = VxFirstInstrumentOfClass(page->GetInstruments(), kVxClassDisplay);
  ASSERT_NE(display, nullptr);
  EXPECT_NE(VxGetDeviceSerialNumber(), display->serialNumber);
  ClickWizard(TVxStartPage::kMonitor);
  const TVxInstrumentChooser& chooser = page->GetChooser();
  EXPECT_EQ(VxGetDeviceSerialNumber(), display->serialNumber);
  EXPECT_EQ(chooser.SelectedKey(), display->serialNumber);
  // The user picks the hand-held instrument for the monitor.
  HWND combo = GetDlgItem(page->GetHWND(), page->GetItem(12));
  for (int32_t entry = 0; entry < chooser.GetCount(); ++entry)
    if (chooser.KeyAt(entry) == handHeld) SendMessageA(combo, CB_SETCURSEL, entry, 0);
  SendMessageA(page->GetHWND(), WM_COMMAND, MAKEWPARAM(page->GetItem(12), CBN_SELENDOK), LPARAM(combo));
  EXPECT_EQ(VxGetDeviceSerialNumber(), handHeld);
  ClickWizard(TVxStartPage::kPrinter);
  ClickWizard(TVxStartPage::kMonitor);
  EXPECT_EQ(VxGetDeviceSerialNumber(), handHeld);
  EXPECT_EQ(chooser.SelectedKey(), handHeld);
}

TEST_F(StartPageTest, ThePrinterListsTheTableFirstAndTheSwitchTakesTheHandHeldInstrument) {
  Open("devices = handheld, table");
  ClickWizard(TVxStartPage::kPrinter);
  const int32_t handHeld = page->GetInstruments()[0].serialNumber;
  const int32_t table = page->GetTableInstrumentSerial();
  ASSERT_GT(table, 0);
  const TVxInstrumentChooser& chooser = page->GetChooser();
  ASSERT_EQ(chooser.GetCount(), 2);
  EXPECT_EQ(chooser.KeyAt(0), table);
  EXPECT_EQ(chooser.KeyAt(1), handHeld);
  // The user picks the table's instrument in the chooser.
  HWND combo = GetDlgItem(page->GetHWND(), page->GetItem(12));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  SendMessageA(page->GetHWND(), WM_COMMAND, MAKEWPARAM(page->GetItem(12), CBN_SELENDOK), LPARAM(combo));
  EXPECT_EQ(VxGetDeviceSerialNumber(), table);
  EXPECT_EQ(chooser.SelectedKey(), table);
  EXPECT_TRUE(page->GetTableToggle().IsChecked());
  // Switching the table off takes the hand-held instrument.
  wizard_test::Click(*page, wizard_test::CentreOf(*page, page->GetItem(10)));
  EXPECT_FALSE(page->GetTableToggle().IsChecked());
  EXPECT_EQ(VxGetDeviceSerialNumber(), handHeld);
  EXPECT_EQ(chooser.SelectedKey(), handHeld);
  EXPECT_EQ(page->SelectInstrumentBySerial(424242), kQsaBadArgument);
}

TEST_F(StartPageTest, TheScannersChartChoiceDoesWhatItsLabelSays) {
  Open("devices = handheld, table");
  ClickWizard(TVxStartPage::kScanner);
  struct Case {
    const char* label;
    bool reflective;
  } cases[] = {{"Reflective charts", true}, {"Transparent charts", false}, {"Reflective charts", true}};
  HWND combo = GetDlgItem(page->GetHWND(), page->GetItem(12));
  for (const Case& c : cases) {
    int32_t which = -1;
    for (int32_t option : {0, 1})
      if (page->GetOption(option).GetLabel().GetText() == c.label) which = option;
    ASSERT_NE(which, -1) << "no option is labelled " << c.label;
    wizard_test::Click(*page, wizard_test::CentreOf(*page, page->GetItem(8 + which)));
    EXPECT_EQ(wizard.Selection().scannerReflection, c.reflective) << c.label;
    EXPECT_TRUE(page->GetOption(which).IsChecked()) << c.label;
    EXPECT_FALSE(page->GetOption(1 - which).IsChecked()) << c.label;
    // Reflective charts are measured with an instrument; transparent ones only scanned.
    EXPECT_EQ(page->GetTableToggle().IsEnabled() != 0, c.reflective) << c.label;
    EXPECT_EQ(IsWindowEnabled(combo) != 0, c.reflective) << c.label;
  }
}

// The table's switch says what the table measures: in the scanner wizard
// it measures the chart for the reference values, not the scans.
TEST_F(StartPageTest, TheTableSwitchSaysWhatTheTableMeasuresInEachWizard) {
  Open("devices = handheld, table");
  const struct {
    int32_t wizard;
    const char* label;
  } cases[] = {{TVxStartPage::kPrinter, "Measure with the scanning table"},
               {TVxStartPage::kScanner, "Measure the chart on the scanning table"},
               {TVxStartPage::kPrinter, "Measure with the scanning table"}};
  for (const auto& c : cases) {
    ClickWizard(c.wizard);
    EXPECT_TRUE(page->GetTableToggle().IsVisible()) << c.label;
    EXPECT_EQ(page->GetTableToggle().GetLabel().GetText(), c.label);
  }
}

// The start page's help names the instrument chosen, as the chooser
// changes it, and the scanning table's as such.
TEST_F(StartPageTest, TheHelpNamesTheInstrumentChosen) {
  Open("devices = handheld, table, display");
  const struct {
    int32_t wizard, picked;
    const char* folder;
  } choices[] = {{TVxStartPage::kMonitor, kVxClassDisplay, "VxDisplay"},
                 {TVxStartPage::kMonitor, kVxClassHandHeld, "VxPro"},
                 {TVxStartPage::kPrinter, kVxClassTable, "VxTable"},
                 {TVxStartPage::kPrinter, kVxClassHandHeld, "VxPro"},
                 {TVxStartPage::kMonitor, kVxClassDisplay, "VxDisplay"}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.folder);
    ClickWizard(c.wizard);
    ASSERT_NO_FATAL_FAILURE(Pick(c.picked));
    EXPECT_EQ(HelpInstrument(), c.folder);
  }
  ClickWizard(TVxStartPage::kPrinter);
  ASSERT_NO_FATAL_FAILURE(Pick(kVxClassTable));
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(wizard.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/start_page_help_table_chosen.jpg");
}

// Switching wizards without a pick: the chooser shows the instrument the
// wizard takes, the table's switch is ticked exactly when that is the
// table's, and the help names it (the display colorimeter of the monitor
// wizard is no instrument of the printer's or the scanner's list).
TEST_F(StartPageTest, SwitchingWizardsKeepsTheChooserTheSwitchAndTheHelpInAgreement) {
  Open("devices = handheld, table, display");
  const int32_t table = page->GetTableInstrumentSerial();
  const TVxInstrument* display = VxFirstInstrumentOfClass(page->GetInstruments(), kVxClassDisplay);
  ASSERT_GT(table, 0);
  ASSERT_NE(display, nullptr);
  const struct {
    int32_t wizard, serial;
    bool ticked;
    const char* folder;
  } switches[] = {{TVxStartPage::kMonitor, display->serialNumber, false, "VxDisplay"},
                  {TVxStartPage::kPrinter, table, true, "VxTable"},
                  {TVxStartPage::kMonitor, display->serialNumber, false, "VxDisplay"},
                  {TVxStartPage::kScanner, table, true, "VxTable"},
                  {TVxStartPage::kMonitor, display->serialNumber, false, "VxDisplay"}};
  for (const auto& s : switches) {
    SCOPED_TRACE(std::string("wizard button ") + std::to_string(s.wizard) + ", " + s.folder);
    ClickWizard(s.wizard);
    EXPECT_EQ(VxGetDeviceSerialNumber(), s.serial);
    EXPECT_EQ(page->GetChooser().SelectedKey(), s.serial);
    EXPECT_EQ(page->GetTableToggle().IsChecked() != 0, s.ticked);
    EXPECT_EQ(HelpInstrument(), s.folder);
  }
}

TEST_F(StartPageTest, TheTableAloneHasTheTablesHelp) {
  Open("devices = table");
  EXPECT_EQ(HelpInstrument(), "VxTable");
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(wizard.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/start_page_help_table_alone.jpg");
}

// The start page that comes back after a run offers the instrument the
// run started with: the hand-held instrument picked for the monitor over
// the display colorimeter (the run a wizard of one page, left with Next).
// The projector, which takes the hand-held instrument beside the display
// colorimeter, keeps the display colorimeter when its last run measured
// with it (alone then, the hand-held one plugged in since).
TEST_F(StartPageTest, AfterARunTheInstrumentItStartedWithIsOfferedAgain) {
  Open("devices = handheld, display");
  const TVxInstrument* handHeld = VxFirstInstrumentOfClass(page->GetInstruments(), kVxClassHandHeld);
  const TVxInstrument* display = VxFirstInstrumentOfClass(page->GetInstruments(), kVxClassDisplay);
  ASSERT_TRUE(handHeld && display);
  const int32_t handHeldSerial = handHeld->serialNumber, displaySerial = display->serialNumber;
  VxRegisterWizardKind(kVxMonitorWizard, OneStepWizard::Make);
  ClickWizard(TVxStartPage::kMonitor);
  ASSERT_NO_FATAL_FAILURE(Pick(kVxClassHandHeld));
  page->OnNext();
  Tick(gNow + 10);
  ASSERT_NE(wizard.GetWizard(), nullptr) << "the run";
  Send(kVxCmdNext);
  Tick(gNow + 10);
  VxRegisterWizardKind(kVxMonitorWizard, nullptr);
  ASSERT_EQ(wizard.GetWizard(), nullptr) << "the run's end";
  page = dynamic_cast<TVxStartPage*>(wizard.GetCurrentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(wizard.Selection().wizardType, kVxMonitorWizard);
  EXPECT_EQ(VxGetDeviceSerialNumber(), handHeldSerial);
  EXPECT_EQ(page->GetChooser().SelectedKey(), handHeldSerial);

  wizard.Selection().instrumentPicks[kVxProjectorWizard] = displaySerial;  // as such a run leaves it
  ClickWizard(TVxStartPage::kProjector);
  EXPECT_EQ(VxGetDeviceSerialNumber(), displaySerial);
  wizard.Selection().instrumentPicks.erase(kVxProjectorWizard);
  ClickWizard(TVxStartPage::kProjector);
  EXPECT_EQ(VxGetDeviceSerialNumber(), handHeldSerial) << "without a run the rule";
}

TEST_F(StartPageTest, PictureOfTheStartPageWithTheSimulatedInstruments) {
  Open("devices = handheld, table, display");
  EXPECT_EQ(page->GetInstruments().size(), 3u);
  wizard_test::Pump();
  wizard_test::SaveScreenPicture(wizard.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/start_page.jpg");
}

TEST(StartPageRules, DefaultWizardFromTheConnectedInstruments) {
  struct Case {
    int32_t type, spectros;
    bool table, display;
    int32_t expected;
  } cases[] = {
      {kVxMonitorWizard, 1, true, false, kVxPrinterWizard},   {kVxScannerWizard, 1, true, false, kVxScannerWizard},
      {kVxEditorWizard, 1, true, false, kVxPrinterWizard},    {kVxMonitorWizard, 1, true, true, kVxMonitorWizard},
      {kVxProjectorWizard, 1, true, true, kVxMonitorWizard},  {kVxCameraWizard, 1, true, false, kVxPrinterWizard},
      {kVxProjectorWizard, 2, true, true, kVxProjectorWizard}, {kVxCameraWizard, 1, false, true, kVxCameraWizard},
  };
  for (const Case& c : cases) {
    TVxInstrumentSummary summary;
    summary.spectroCount = c.spectros;
    summary.tableSpectroPresent = c.table;
    summary.displayPresent = c.display;
    EXPECT_EQ(VxDefaultWizardType(c.type, summary), c.expected) << c.type << " " << c.spectros;
  }
}

}  // namespace
