// Every way out of every page of every wizard, as a user takes it in the
// main wizard window under Wine: Next and Back pressed with the mouse,
// Control+Q and Escape typed (the keys go through the program's frame as
// its message loop hands them on), File > Quit chosen in the frame's menu,
// the frame's close button, a plain WM_CLOSE posted to the frame (another
// program's: "End task", taskkill), the end of the session (the query, then
// the end as its answer has it, as Windows sends them), and another wizard
// chosen on the start page once the wizard was left for it (as when its
// instrument goes).  The
// pages come from the wizards' own step tables, in each mode the start
// page offers, so that a page added later is in the table.  Each page is
// visited twice: with work that no file holds (readings of the chart, a
// computed profile, the editor's adjustments, a display's measuring under
// way) and with none (readings saved to a file, the profile saved, no
// adjustments, no measuring).  Every box is answered with Return.  A way
// that would drop work asks first, in a text that names that work, and
// Return keeps the work and the page; a way that drops nothing asks
// nothing (the quit goes ahead; the session's end is agreed to).  The
// pages that compute the profile and
// go on by themselves are passed over (their question, whether to stop
// the calculation, is ProfileSaving's).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/core/main_object.h"
#include "framework/core/menu_handle.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/core/tests/dialog_watcher_win32.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/program_frame_win32.h"
#include "wizard/core/main_frame.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_current_instrument.h"
#include "wizard/core/vx_device_instrument.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_menus.h"
#include "wizard/core/vx_path.h"
#include "wizard/core/vx_profiling_page_win32.h"
#include "wizard/core/vx_start_page_win32.h"
#include "wizard/monitor/vx_display_windows_win32.h"
#include "wizard/monitor/vx_monitor_measuring_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"
#include "wizard/monitor/vx_patch_locator.h"
#include "wizard/print/tests/every_wizard.h"
#include "wizard/print/vx_dc_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_editor_wizard.h"
#include "wizard/print/vx_editor_wizard_data.h"
#include "wizard/print/vx_editor_wizard_win32.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_printer_wizard.h"
#include "wizard/print/vx_printer_wizard_data.h"
#include "wizard/print/vx_printer_wizard_win32.h"
#include "wizard/print/vx_scanner_wizard.h"
#include "wizard/print/vx_scanner_wizard_data.h"
#include "wizard/print/vx_scanner_wizard_win32.h"

namespace {

using wizard_test::Click;
using wizard_test::ModeFlags;
using wizard_test::RegisterEveryWizard;
using wizard_test::StepConditions;

// The ways out, as the user takes them; those that leave the page as it
// was (Escape, and every quit, refused or counted) first, so that they
// take it in turn.
enum class Way { kNext, kBack, kControlQ, kFileQuit, kCloseButton, kCloseRequest, kSessionEnd, kEscape, kAnotherWizard };
constexpr Way kWays[] = {Way::kEscape,     Way::kControlQ, Way::kFileQuit, Way::kCloseButton, Way::kCloseRequest,
                         Way::kSessionEnd, Way::kNext,     Way::kBack,     Way::kAnotherWizard};
const char* Named(Way way) {
  switch (way) {
    case Way::kNext: return "Next";
    case Way::kBack: return "Back";
    case Way::kControlQ: return "Control+Q";
    case Way::kFileQuit: return "File > Quit";
    case Way::kCloseButton: return "the close button";
    case Way::kCloseRequest: return "WM_CLOSE from outside";
    case Way::kSessionEnd: return "the session's end";
    case Way::kEscape: return "Escape";
    default: return "another wizard";
  }
}
bool Quits(Way way) {
  return way == Way::kControlQ || way == Way::kFileQuit || way == Way::kCloseButton || way == Way::kCloseRequest ||
         way == Way::kSessionEnd;
}

constexpr POINT kNextButton{940, 642}, kBackButton{895, 642};
constexpr int32_t kFileQuitItem = 12901;  // File > Quit, as the frame's menu sends it

// A wizard in a mode, as the start page offers them (its items), the
// other wizard chosen instead of it, and where its profile is made: the
// steps from there on hold one.
struct WizardRun {
  const char* name;
  int32_t type;
  int16_t button, option;
  int32_t otherType;
  int16_t otherButton;
  int32_t profileFrom;
};
constexpr int16_t kEasy = 9, kAdvanced = 10;
constexpr int16_t kMonitorButton = 1, kProjectorButton = 2, kScannerButton = 3, kPrinterButton = 4,
                  kCameraButton = 5, kEditorButton = 6;
constexpr WizardRun kRuns[] = {
    {"monitor_advanced", kVxMonitorWizard, kMonitorButton, kAdvanced, kVxEditorWizard, kEditorButton,
     kVxMonitorDoneStep},
    {"monitor_easy", kVxMonitorWizard, kMonitorButton, kEasy, kVxEditorWizard, kEditorButton, kVxMonitorDoneStep},
    {"projector_advanced", kVxProjectorWizard, kProjectorButton, kAdvanced, kVxEditorWizard, kEditorButton,
     kVxMonitorDoneStep},
    {"printer_advanced", kVxPrinterWizard, kPrinterButton, kAdvanced, kVxEditorWizard, kEditorButton,
     kVxPrinterDoneStep},
    {"scanner_reflective", kVxScannerWizard, kScannerButton, kAdvanced, kVxEditorWizard, kEditorButton,
     kVxScannerDoneStep},
    {"camera_advanced", kVxCameraWizard, kCameraButton, kAdvanced, kVxEditorWizard, kEditorButton,
     kVxDCTestImageStep},
    {"camera_easy", kVxCameraWizard, kCameraButton, kEasy, kVxEditorWizard, kEditorButton, kVxDCDoneEasyStep},
    {"editor", kVxEditorWizard, kEditorButton, 0, kVxPrinterWizard, kPrinterButton, 0},
};

// The questions a way out asks before it drops work (the texts of the
// string tables): quitting, and leaving the wizard, with the readings, the
// profile, both, the editor's adjustments or a display's measuring; going
// back from a measuring under way; the readings of a wizard waiting on the
// start page, on quitting and when another wizard starts.
std::string Text(int32_t id) { return QsaGetString(id); }
enum : int32_t { kReadings = 1, kProfile = 2, kEdits = 4, kMeasuring = 8 };  // work of a run
std::string QuitQuestion(int32_t work) {
  if (work & kMeasuring) return Text(93560);
  if (work & kEdits) return Text(93562);
  if ((work & kReadings) && (work & kProfile)) return Text(93564);
  return Text(work & kProfile ? 90301 : 90090);
}
std::string LeaveQuestion(int32_t work) {
  if (work & kEdits) return Text(93563);
  if ((work & kReadings) && (work & kProfile)) return Text(93565);
  return Text(work & kProfile ? 90300 : 93566);
}
// The shown name of a wizard kind.
const char* WizardTitle(int32_t type) {
  const char* title = QsaGetString(type == kVxPrinterWizard     ? 90413
                                   : type == kVxScannerWizard   ? 90410
                                   : type == kVxMonitorWizard   ? 90411
                                   : type == kVxProjectorWizard ? 90412
                                   : type == kVxCameraWizard    ? 91000
                                                                : 92000);
  return title ? title : "";
}
std::string WaitingQuestion(int32_t textId, const char* wizard, int32_t serial) {
  char text[1024];
  std::snprintf(text, sizeof text, QsaGetString(textId), wizard, serial);
  return text;
}
// A question as asked, without what leaving also does that may lead it
// (a monitor given back its settings).
bool IsLossQuestion(std::string text) {
  const std::string givenBack = Text(90074) + " ";
  if (text.compare(0, givenBack.size(), givenBack) == 0) text.erase(0, givenBack.size());
  for (int32_t id : {90090, 90300, 90301, 93560, 93561, 93562, 93563, 93564, 93565, 93566, 93567})
    if (text == Text(id)) return true;
  for (int32_t id : {93553, 93554}) {
    const std::string pattern = Text(id);
    if (text.compare(0, pattern.find('%'), pattern, 0, pattern.find('%')) == 0) return true;
  }
  return false;
}

// Answers every message box with Return (and notes its text) and cancels
// every file dialog (noting its title), as a user who does not pick a file.
class ReturnToEverything {
 public:
  ReturnToEverything() : watcher_(20, [this](const std::vector<HWND>& dialogs) { Look(dialogs); }) {}
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.clear();
  }
  // Yes instead of Return while set: a question agreed to.
  void AnswerYes(bool yes) { yes_ = yes; }

 private:
  void Look(const std::vector<HWND>& dialogs) {
    for (HWND dialog : dialogs) {
      if (GetDlgItem(dialog, 0x47c) || GetDlgItem(dialog, 0x480)) {
        Note("a file dialog");
        test_boxes::PressDialogButton(dialog, IDCANCEL);
      } else if (GetDlgItem(dialog, 0xFFFF)) {
        Note(test_boxes::DialogItemText(dialog, 0xFFFF));
        if (yes_) {
          test_boxes::PressDialogButton(dialog, IDYES);
          continue;
        }
        PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(dialog, WM_KEYUP, VK_RETURN, 0);
        while (IsWindow(dialog) && IsWindowVisible(dialog)) Sleep(5);
      }
    }
  }
  void Note(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.push_back(text);
  }
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::atomic<bool> yes_{false};
  test_boxes::DialogWatcher watcher_;
};

// The program's main object as far as quitting goes: the quit command
// (210) and the end of the session are the main wizard's to agree to, as
// in Vxpilot; agreed, the quit is counted instead of carried out, and so is
// the session's end (which Windows sends however the query was answered).
class QuitCounter : public TMainObj {
 public:
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    if (command != kQsaCommandQuit) return TMainObj::HandleCommand(event, command);
    if (wizard && wizard->CanQuit()) ++quits;
    return kQsaOk;
  }
  bool QueryEndSession() override { return !wizard || wizard->AgreesToEndSession(); }
  void EndSession() override { ++quits; }
  TVxMainWizard* wizard = nullptr;
  int quits = 0;
};

// The colour field and the indicator of a display's measuring, as small
// windows of the test (nothing paints over the screen).
TDialog* OpenField(TVxMonitorWizardData*, TVxWizardPage*) {
  auto* field = new TDialog(wizard_test::kPagesWindow);
  field->Create(kQsaDialogHidden, nullptr, 0, 0);
  return field;
}
int32_t Located(TDialog*) { return kVxLocateGoOn; }
TDialog* OpenIndicator(TVxMonitorWizardData*, TVxWizardPage*, int32_t, HWND parent) {
  auto* indicator = new TDialog(wizard_test::kPagesWindow);
  indicator->Create(kQsaDialogHidden, parent, 0, 0);
  return indicator;
}
void NoProgress(TDialog*, double) {}
QsaStatus NoProfile(TVxMonitorWizardData*) { return kQsaCancelled; }
// The clock stands still: a measuring once begun waits for its first
// patch, and the instruments are not polled.
uint32_t StillClock() { return 1000000; }

// What the test put in the running wizard at a step: the work no file
// holds and the marks it leaves, by which it is found kept.
struct Work {
  int32_t bits = 0;
  bool readings = false, profile = false, edits = false, measuring = false;
  std::string note;  // what leaving also does, which leads each question
};

// The running wizard's data at the step: with work, the readings of the
// chart taken (printer, scanner), the profile computed from the step that
// makes it on, the editor's adjustments, the display measuring on the
// measuring page; without, the readings saved to a file, the profile
// saved, no adjustments and no measuring.
Work PutWork(TVxWizard& wizard, const WizardRun& run, int32_t step, bool work) {
  Work put;
  TVxProfilingData* data = wizard.GetWizardData();
  const bool profile = run.profileFrom && step >= run.profileFrom;
  if (profile) {
    data->profileComputed = 1;
    data->isSaved = work ? 0 : 1;
    put.profile = work;
  } else {
    data->profileComputed = data->isSaved = 0;
  }
  if (auto* printer = dynamic_cast<TVxPrinterWizardData*>(data)) {
    const std::string folder = VxProgramFolder();
    int32_t measuring = kVxPrinterMeasuringStep;
    if (auto* scanner = dynamic_cast<TVxScannerWizardData*>(data)) {
      scanner->measureReference = 1;
      QsaMeasDataFree(scanner->referenceData);
      scanner->referenceData = VxLoadScannerTargetLayout(VxCurrentScannerFolders());
      measuring = kVxScannerMeasuringStep;
    } else {
      printer->doMeasureChart = 1;
      VxLoadChartReference(printer, folder);
    }
    if (printer->referenceData && printer->CreateSampleData(kQsaSigLab) == kQsaOk &&
        printer->ResetPatchFlags() == kQsaOk) {
      for (int32_t i = 0; i < printer->patchCount; ++i) printer->SetPatchMeasured(i);
      printer->readings = TVxReadings{printer->MeasuredChart(), VxGetCurrentInstrumentSerial(), measuring};
      if (!work) printer->NoteMeasurementSaved();
      put.readings = work;
    }
  }
  if (auto* editor = dynamic_cast<TVxEditorWizardData*>(data)) {
    std::fill(editor->Variations(), editor->Variations() + kVxVariationCount, int16_t(0));
    editor->Variations()[kVxContrast] = work ? 10 : 0;
    put.edits = work;
  }
  if (auto* display = dynamic_cast<TVxMonitorWizardData*>(data)) {
    display->patchAreaKnown = 1;
    display->SetUsePrecalibration(0);
    put.measuring = work && step == kVxMonitorMeasuringStep;
    // A pre-calibration that ended holds the monitor at its settings until
    // the profile is saved (held once the page is shown: a page before the
    // final one gives the monitor back as it opens); leaving gives it back,
    // and says so.
    if (put.measuring || put.profile) put.note = Text(90074) + " ";
    VxSetDisplayWindows(put.measuring ? TVxDisplayWindows{OpenField, Located, OpenIndicator, NoProgress, NoProfile}
                                      : TVxDisplayWindows{});
  }
  put.bits = (put.readings ? kReadings : 0) | (put.profile ? kProfile : 0) | (put.edits ? kEdits : 0) |
             (put.measuring ? kMeasuring : 0);
  return put;
}

// The marks of the work put that the wizard (or the one waiting) still
// holds, and the page still measuring.
bool Kept(const Work& put, TVxWizard* wizard, TVxWizardPage* page) {
  if (!put.bits) return true;
  if (!wizard) return false;
  const TVxProfilingData* data = wizard->GetWizardData();
  if (put.readings && !data->HoldsReadings()) return false;
  if (put.profile && !(data->profileComputed && !data->isSaved)) return false;
  if (auto* editor = dynamic_cast<const TVxEditorWizardData*>(data))
    if (put.edits && editor->Variations()[kVxContrast] != 10) return false;
  return !put.measuring || (page && page->IsBusy());
}

// Whether a step is the first (Back leaves the wizard) or the last (Next
// leaves it) of those available.
bool FirstStep(const TVxWizard& wizard, int32_t step) {
  for (int i = 0; i < wizard.GetStepCount() && wizard.GetStep(i).stepNumber < step; ++i)
    if (!wizard.GetStep(i).skipOnBack && wizard.GetStep(i).IsAvailable()) return false;
  return true;
}
// The next available step's record; null past the last.
const TVxWizardStep* NextStep(const TVxWizard& wizard, int32_t step) {
  for (int i = 0; i < wizard.GetStepCount(); ++i)
    if (wizard.GetStep(i).stepNumber > step && wizard.GetStep(i).IsAvailable()) return &wizard.GetStep(i);
  return nullptr;
}

// A page that computes the profile as it opens and goes on by itself.
bool ComputesAsItOpens(const TVxWizardStep& step, TVxWizard& wizard) {
  TVxPageStep* page = step.factory ? step.factory(wizard.GetWizardData(), nullptr) : nullptr;
  const bool computes = dynamic_cast<TVxProfilingPage*>(page) != nullptr;
  if (auto* made = dynamic_cast<TVxWizardPage*>(page))
    made->Release();
  else
    delete page;
  return computes;
}

// The questions the way asks of the work at stake on the page.
std::vector<std::string> AskedOf(Way way, const Work& put, bool first, bool last, const char* wizardTitle) {
  if (!put.bits) return {};
  if (Quits(way)) return {QuitQuestion(put.bits)};
  if (put.measuring) return way == Way::kBack ? std::vector<std::string>{Text(93567)} : std::vector<std::string>{};
  switch (way) {
    case Way::kNext: return last ? std::vector<std::string>{LeaveQuestion(put.bits)} : std::vector<std::string>{};
    case Way::kBack:
      return first && !put.readings ? std::vector<std::string>{LeaveQuestion(put.bits)} : std::vector<std::string>{};
    case Way::kAnotherWizard:
      if (put.readings) return {WaitingQuestion(93553, wizardTitle, VxGetCurrentInstrumentSerial())};
      return {LeaveQuestion(put.bits)};
    default: return {};
  }
}

// With what leaving also does leading each.
std::vector<std::string> Expected(Way way, const Work& put, bool first, bool last, const char* wizardTitle) {
  std::vector<std::string> asked = AskedOf(way, put, first, last, wizardTitle);
  for (std::string& text : asked) text = put.note + text;
  return asked;
}
std::vector<std::string> LossQuestions(const std::vector<std::string>& texts) {
  std::vector<std::string> asked;
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(asked), IsLossQuestion);
  return asked;
}

// What one cell of the table comes to.
enum class Cell { kTaken, kNotOffered, kStepLeftOut };
// The pages of the table by wizard and step: each is met once, in the
// first mode that offers it; those met in the run going on, and those
// passed over.
struct Visits {
  std::set<std::string> pages, current, passedOver;
};

class WaysOut : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    program_.LoadPreferences();
    QsaInstallPictureServices();
    wizard_test::ConfigureSimulation("devices = handheld, table, display");
    VxStartDeviceLayer();
    frame_ = QsaCreateMainFrame();
    ASSERT_TRUE(frame_->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    QsaSetMenuWindow(frame_->GetHandle());
    bar_ = QsaCreateMenuBar();
    file_.AttachToHandle(bar_);
    QsaSetMenuBar(frame_->GetHandle(), bar_);
    host_ = CreateWindowA("STATIC", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1012, 675, nullptr, nullptr, nullptr,
                          nullptr);
    QsaSetMainWindow(host_);
    RegisterEveryWizard();
    ASSERT_EQ(wizard_.Create(0, host_, 0, 0), kQsaOk);
    ShowWindow(host_, SW_SHOW);
    ShowWindow(wizard_.GetHWND(), SW_SHOW);
    program_.wizard = &wizard_;
    ASSERT_TRUE(wizard_test::PumpUntil([&] { return wizard_.IsInstrumentConnected() != 0; }, 30000, wizard_.GetHWND()))
        << "the main window sees the instruments";
    Settle();
    VxSetTickSource(StillClock);
  }
  void TearDown() override {
    VxSetDisplayWindows(TVxDisplayWindows{});
    wizard_.Close();
    VxSetTickSource(nullptr);
    QsaSetMainWindow(nullptr);
    DestroyWindow(host_);
    DestroyWindow(frame_->GetHandle());
    RemoveMenu(bar_->menu, 0, MF_BYPOSITION);
    QsaDisposeMenuHandle(bar_);
    QsaSetMenuWindow(nullptr);
    VxStopDeviceLayer();
  }

  // The messages waiting handled as the program's loop handles them (keys
  // through the frame first), then the main window's tick, twice: a
  // navigation asked for meanwhile is carried out, with any question it
  // asks, and what the page it shows asks for as it opens.
  void Settle() {
    for (int tick = 0; tick < 2; ++tick) {
      PumpWaiting();
      SendMessageA(wizard_.GetHWND(), WM_TIMER, 1, 0);
    }
    PumpWaiting();
  }
  void PumpWaiting() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (frame_->PreTranslateMessage(&message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // A key typed where the keyboard is (the page without a focus there),
  // through the frame first as the program's loop hands every key on.
  void Type(WPARAM key, bool control) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND focus = GetFocus();
    if (!focus || !IsChild(wizard_.GetHWND(), focus)) focus = wizard_.GetCurrentPage()->GetHWND();
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) PostMessageA(focus, message, key, message == WM_KEYUP ? 0xC0000001 : 1);
    Settle();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  }
  void ClickStartItem(int16_t item) {
    TVxWizardPage* page = wizard_.GetCurrentPage();
    Click(*page, wizard_test::CentreOf(*page, item));
    Settle();
  }
  // The start page again, as when the wizard's instrument goes: the next
  // navigation shows it.
  void ReturnToStart() {
    QsaSendCommand(&wizard_, kVxCmdReturnToStart, 0);
    QsaSendCommand(&wizard_, kVxCmdGoToStep, uintptr_t(wizard_.GetStepNumber()));
    Settle();
  }
  // The run's wizard in its mode from the start page, a wizard left waiting
  // there dropped first.
  void Start(const WizardRun& run) {
    answers_.AnswerYes(true);  // a wizard waiting there is dropped
    if (wizard_.GetWizard() && wizard_.GetCurrentPage()->IsBusy()) {  // a page at its work holds the start page
      VxSetDisplayWindows(TVxDisplayWindows{});
      QsaSendCommand(&wizard_, kVxCmdGoToStep, uintptr_t(wizard_.GetWizard()->GetStep(0).stepNumber));
      Settle();
    }
    if (wizard_.GetWizard()) ReturnToStart();
    ClickStartItem(run.button);
    if (run.option) ClickStartItem(run.option);
    Click(wizard_, kNextButton);
    Settle();
    answers_.AnswerYes(false);
    started_ = wizard_.GetWizard();
  }

  void Do(Way way, const WizardRun& run) {
    switch (way) {
      case Way::kNext: Click(wizard_, kNextButton); break;
      case Way::kBack: Click(wizard_, kBackButton); break;
      case Way::kControlQ: Type('Q', true); break;
      case Way::kFileQuit: SendMessageA(frame_->GetHandle(), WM_COMMAND, kFileQuitItem, 0); break;
      case Way::kCloseButton: SendMessageA(frame_->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case Way::kCloseRequest: PostMessageA(frame_->GetHandle(), WM_CLOSE, 0, 0); break;
      case Way::kSessionEnd:
        sessionEndAgreed_ = SendMessageA(frame_->GetHandle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) != FALSE;
        SendMessageA(frame_->GetHandle(), WM_ENDSESSION, sessionEndAgreed_, ENDSESSION_LOGOFF);
        break;
      case Way::kEscape: Type(VK_ESCAPE, false); break;
      case Way::kAnotherWizard:
        // A page at its own work (a measuring) holds the way to the start
        // page until that work ends: not offered meanwhile.
        if (wizard_.GetCurrentPage()->IsBusy()) return;
        ReturnToStart();
        if (wizard_.GetWizard()) return;  // the wizard stayed
        ClickStartItem(run.otherButton);
        Click(wizard_, kNextButton);
        break;
    }
    Settle();
  }

  // The run's step of the index entered with work or none, then the way
  // taken and what it asked and kept checked.
  Cell TakeWayOut(const WizardRun& run, int index, bool work, Way way, Visits* visits) {
    if (!wizard_.GetWizard() || wizard_.GetWizard() != started_) Start(run);
    TVxWizard* wizard = wizard_.GetWizard();
    if (!wizard) {
      ADD_FAILURE() << run.name << ": the wizard did not start";
      return Cell::kStepLeftOut;
    }
    const TVxWizardStep& step = wizard->GetStep(index);
    if (!step.listed) return Cell::kStepLeftOut;  // a step not listed shows a listed step's page
    const int32_t number = step.stepNumber;
    const std::string at = std::string(WizardTitle(run.type)) + " step " + std::to_string(number);
    const std::string where = std::string(run.name) + " step " + std::to_string(number) +
                              (work ? ", work unsaved, " : ", nothing unsaved, ") + Named(way);
    if (visits->pages.count(at) && !visits->current.count(at)) return Cell::kStepLeftOut;  // met in another mode
    ReturnToEverything& answers = answers_;
    answers.Clear();
    const bool again = entered_.page && entered_.page == wizard_.GetCurrentPage() && entered_.index == index &&
                       entered_.work == work && wizard_.GetStepNumber() == number;
    if (!again) {
      // Available while the page is shown and its work put; the ways out
      // then go by the flags as the wizard left them.
      StepConditions conditions(step, ModeFlags(*wizard));
      if (!conditions.Available()) return Cell::kStepLeftOut;
      if (ComputesAsItOpens(step, *wizard)) {
        visits->passedOver.insert(at);
        return Cell::kStepLeftOut;
      }
      QsaSendCommand(&wizard_, kVxCmdRepublishSteps, 0);
      entered_ = Entered{nullptr, index, work, PutWork(*wizard, run, number, work)};
      QsaSendCommand(&wizard_, kVxCmdGoToStep, uintptr_t(number));
      Settle();
      entered_.page = wizard_.GetCurrentPage();
      if (auto* display = dynamic_cast<TVxMonitorWizardData*>(wizard->GetWizardData()))
        display->precalibrationHeld = !entered_.put.note.empty();
      visits->pages.insert(at);
      visits->current.insert(at);
    }
    const Work put = entered_.put;
    TVxWizardPage* page = wizard_.GetCurrentPage();
    if (wizard_.GetStepNumber() != number || !page || page->GetStepNumber() != number) {
      ADD_FAILURE() << where << ": the step's page did not stay (step " << wizard_.GetStepNumber() << ")";
      return Cell::kNotOffered;
    }
    const TVxWizardStep* next = NextStep(*wizard, number);
    // Next onto a page that computes the profile as it opens goes on with
    // the work; what that page does is ProfileSaving's.
    if (way == Way::kNext && next && ComputesAsItOpens(*next, *wizard)) return Cell::kNotOffered;
    const bool first = FirstStep(*wizard, number), last = !next;
    const bool offered = way == Way::kNext ? page->CanGoNext() != 0 : way != Way::kAnotherWizard || !page->IsBusy();
    answers.Clear();
    const int quits = program_.quits;
    Do(way, run);
    const std::vector<std::string> asked = LossQuestions(answers.Texts());
    const std::vector<std::string> expected = offered ? Expected(way, put, first, last, WizardTitle(run.type))
                                                      : std::vector<std::string>{};
    EXPECT_EQ(asked, expected) << where << " (every box: " << ::testing::PrintToString(answers.Texts()) << ")";
    if (Quits(way)) EXPECT_EQ(program_.quits - quits, expected.empty() ? 1 : 0) << where << ": the quit";
    if (way == Way::kSessionEnd) EXPECT_EQ(sessionEndAgreed_, expected.empty()) << where << ": the query's answer";
    if (work) {
      TVxWizard* holder = wizard_.GetWizard() ? wizard_.GetWizard() : wizard_.GetWaitingWizard();
      EXPECT_TRUE(Kept(put, holder, wizard_.GetCurrentPage())) << where << ": the work was dropped";
    }
    if (!expected.empty() && (way != Way::kAnotherWizard || !put.readings))
      EXPECT_EQ(wizard_.GetStepNumber(), number) << where << ": the page was left";
    // The start page, once asked for, stays asked for: the run starts again.
    if (way == Way::kAnotherWizard && offered) started_ = nullptr;
    // Only a page left as it was takes the next way in turn.
    const bool stays = way == Way::kEscape || (Quits(way) && wizard_.GetCurrentPage() == page);
    if (!stays || wizard_.GetStepNumber() != number) entered_ = Entered{};
    return offered ? Cell::kTaken : Cell::kNotOffered;
  }

  QuitCounter program_;
  appframe::FrameWindow* frame_ = nullptr;
  QsaMenuHandle* bar_ = nullptr;
  TVxFileMenu file_;
  HWND host_ = nullptr;
  TVxMainWizard wizard_;
  TVxWizard* started_ = nullptr;  // the wizard of the run
  bool sessionEndAgreed_ = false;  // the answer to the session's query
  ReturnToEverything answers_;
  // The page entered last, the state it was entered in and the work put.
  struct Entered {
    TVxWizardPage* page = nullptr;
    int index = -1;
    bool work = false;
    Work put;
  } entered_;
};

TEST_F(WaysOut, EveryWayOutOfEveryPageAsksBeforeItDropsWorkAndOnlyThen) {
  int cells = 0;
  Visits visits;
  for (const WizardRun& run : kRuns) {
    SCOPED_TRACE(run.name);
    visits.current.clear();
    Start(run);
    ASSERT_NE(wizard_.GetWizard(), nullptr) << run.name << ": the wizard's first page";
    const int stepCount = wizard_.GetWizard()->GetStepCount();
    for (int i = 0; i < stepCount; ++i)
      for (bool work : {true, false})
        for (Way way : kWays) {
          const Cell cell = TakeWayOut(run, i, work, way, &visits);
          if (cell == Cell::kStepLeftOut) break;
          cells += cell == Cell::kTaken;
        }
    ReturnToStart();
  }
  for (const std::string& page : visits.passedOver) std::printf("passed over (computes and goes on): %s\n", page.c_str());
  std::printf("%zu pages, %zu ways out, with and without unsaved work: %d cells taken\n", visits.pages.size(),
              std::size(kWays), cells);
}

}  // namespace
