/*
 * Keeps the window's state in the current page, the step number and two wizard pointers.
 * HandleCommand records a navigation request, OnTimer takes it up, and GoNext, GoBack or a direct
 * step reaches ShowPage, which swaps the page and releases the one before. At most one of wizard_
 * and waiting_ is set: a wizard left backwards with readings is parked, and the next start takes
 * it up or drops it. PollInstrument runs on the same timer and feeds a lost or exchanged
 * instrument back in as commands. Quitting and leaving pick their question from one table by the
 * bits of work at stake.
 */
#include "wizard/core/vx_main_wizard_win32.h"

#include <cstdio>
#include <map>
#include <new>

#include "framework/core/config_file.h"
#include "framework/core/main_object.h"
#include "framework/core/menu_handle.h"
#include "framework/core/object_list.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/utf8_text.h"
#include "framework/core/window_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/tpath.h"
#include "wizard/core/vx_about_dialog_win32.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_instrument.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profiling_data.h"

namespace {

// Titles and icons of the step rows alternate from 1004 on: row r has title 1004 + 2r and icon
// 1005 + 2r. Row 14 ends at 1032 and 1033, just below kHelpPicture, so another row would run into
// the help items.
enum : int16_t {
  kBackItem = 1001,
  kNextItem = 1002,
  kWizardPictureItem = 1003,
  kFirstRowTitle = 1004,
  kFirstRowIcon = 1005,
  kHelpPicture = 1034,
  kHelpText = 1035,
  kHelpPrevious = 1036,
  kHelpPageNumber = 1037,
  kHelpNext = 1038,
  kHelpTitle = 1039,
  kHelpStepTitle = 1040,
  kHelpScrollBar = 1041,
  kWizardNameItem = 1042,
  kPageAreaItem = 1043,
};

constexpr uint32_t kTimerMs = 10;
constexpr uint32_t kPollIntervalMs = 500;
constexpr uint32_t kPageCreateFlags = kQsaDialogHidden | kQsaDialogChild;  // 0x840
constexpr QsaRGB kDoneColor{0, 0, 0};
constexpr QsaRGB kAheadColor{100, 100, 100};

struct ItemPlace {
  int16_t item;
  int32_t x, y, width, height;
};
// Window pixels. The page area runs from 173 to 828 across, where the help picture starts, so
// widening one means moving the other. The step rows are not listed because OnInitDialog computes
// their places.
constexpr ItemPlace kPlaces[] = {
    {kBackItem, 875, 631, 41, 23},      {kNextItem, 920, 631, 41, 23},     {kWizardPictureItem, 0, 49, 172, 166},
    {kHelpPicture, 828, 40, 184, 172},  {kHelpText, 834, 248, 177, 355},   {kHelpPrevious, 884, 213, 26, 14},
    {kHelpPageNumber, 910, 213, 19, 14}, {kHelpNext, 929, 213, 26, 14},    {kHelpTitle, 842, 18, 169, 22},
    {kHelpStepTitle, 206, 15, 621, 24}, {kWizardNameItem, 0, 224, 172, 30}, {kPageAreaItem, 173, 40, 655, 635},
};

// While this is null, ShowStartPage makes a bare TVxWizardPage instead.
TVxStartPageFactory gStartPageFactory = nullptr;
// The map is built on first use, so a registration made during static initialization finds it
// ready whatever the order in which the source files are initialized.
std::map<int32_t, TVxWizardFactory>& WizardKinds() {
  static std::map<int32_t, TVxWizardFactory> kinds;
  return kinds;
}

// Asked before the readings of a wizard waiting on the start page are
// dropped: on quitting ("%s" the wizard) and when the start page chooses
// another wizard or instrument ("%s" the wizard, "%d" the instrument's
// serial number).
constexpr int32_t kTextQuitWaitingReadings = 93554, kTextStartOver = 93553;
// Why the program holds the end of the session up while it asks.
constexpr int32_t kTextSessionHeldUp = 93590;

// Asked before a way out drops the work at stake: the question of the
// first row whose work it all is, on quitting and on leaving the wizard.
struct LossQuestion {
  int32_t work;
  int32_t quitting, leaving;
};
// The order matters, since the first row whose bits are all present wins. The row for readings and
// profile together must stay above the two single ones, or work holding both would be asked about
// as a profile alone.
constexpr LossQuestion kLossQuestions[] = {
    {kVxMeasuringUnderWay, 93560, 93561},
    {kVxUnsavedEdits, 93562, 93563},
    {kVxUnsavedReadings | kVxUnsavedProfile, 93564, 93565},
    {kVxUnsavedProfile, 90301, 90300},
    {kVxUnsavedReadings, 90090, 93566},
};

// Returns 0 when no row fits, which AgreedToDrop takes as nothing to ask. Readings and profile
// both unsaved give 93564 on quitting and 93565 on leaving.
int32_t LossQuestionText(int32_t work, bool quitting) {
  for (const LossQuestion& q : kLossQuestions)
    if ((work & q.work) == q.work) return quitting ? q.quitting : q.leaving;
  return 0;
}

struct WizardKind {
  int32_t type;
  const char* name;  // its picture
  int32_t title;
};
// The name serves both as the picture's name and as the key by which WizardTitle finds the shown
// title, so the two must stay the same string.
constexpr WizardKind kKinds[] = {
    {kVxPrinterWizard, "PrinterWizard", 90413}, {kVxScannerWizard, "ScannerWizard", 90410},
    {kVxProjectorWizard, "ProjectorWizard", 90412}, {kVxMonitorWizard, "MonitorWizard", 90411},
    {kVxCameraWizard, "CameraWizard", 91000}, {kVxEditorWizard, "EditorWizard", 92000},
};

// The shown name of a wizard picture name; empty for any other name.
const char* WizardTitle(const std::string& name) {
  for (const WizardKind& kind : kKinds)
    if (name == kind.name) return QsaGetString(kind.title);
  return "";
}

// The shown name of a wizard kind; empty for any other number.
const char* KindTitle(int32_t type) {
  for (const WizardKind& kind : kKinds)
    if (type == kind.type) return QsaGetString(kind.title);
  return "";
}

// The question's text with the wizard's name and the instrument's number.
std::string Question(int32_t id, int32_t type, int32_t instrument) {
  const char* found = QsaGetString(id);
  const std::string pattern = found ? found : "";  // a string lasts until the next lookup
  const std::string title = KindTitle(type);
  // Text beyond 1023 bytes is cut off. The arguments are passed in a fixed order, name and then
  // number; a text that uses only the name leaves the number unread.
  char text[1024];
  std::snprintf(text, sizeof text, pattern.c_str(), title.c_str(), instrument);
  return text;
}

const char* RowPicture(int32_t state) {
  switch (state) {
    case TVxStepList::kDone: return "StepEnabled";
    case TVxStepList::kCurrent: return "StepActivated";
    case TVxStepList::kEmpty: return "StepEmpty";
    default: return "StepDisabled";
  }
}

// The requests that let OnTimer carry out a waiting return to the start page. kVxCmdQuit is not
// among them.
bool IsNavigation(int32_t command) {
  return command == kVxCmdNext || command == kVxCmdBack || command == kVxCmdPageNext ||
         command == kVxCmdPageBack || command == kVxCmdGoToStep;
}

}  // namespace

void VxSetStartPageFactory(TVxStartPageFactory factory) { gStartPageFactory = factory; }

// Registering a number again replaces its factory. CreateWizard treats a null factory like a kind
// that was not registered.
void VxRegisterWizardKind(int32_t wizardType, TVxWizardFactory factory) { WizardKinds()[wizardType] = factory; }

// The cut to 63 bytes comes before the name is compared. "English" gives the word, a TAB and
// "English"; a null language leaves nothing after the TAB.
std::string VxHandOverText(const char* language) {
  std::string name = language ? std::string(language).substr(0, 63) : std::string();
  if (name == "zh_CN") name = "Chinese";
  return "niffumeulb\t" + name;
}

// The step rows.

void TVxStepList::Create(TDialog* dialog) {
  // Each row starts hidden and empty; SetRowTitle shows it once a wizard names its step.
  for (int32_t row = 0; row < kVxStepRows; ++row) {
    icon_[row].Create(dialog, int16_t(kFirstRowIcon + 2 * row), nullptr);
    icon_[row].SetVisible(0);
    title_[row].Create(dialog, int16_t(kFirstRowTitle + 2 * row), "", kVxTextLeft | kVxTextMiddle, 1, "");
    title_[row].SetTextStyle(9);
    title_[row].SetVisible(0);
    state_[row] = kEmpty;
  }
}

// An index outside 0 to 14 is ignored, as it comes straight from a step list entry. Only the
// picture is set to the ahead look here; state_ keeps its value until SetCurrentRow runs.
void TVxStepList::SetRowTitle(int32_t row, const char* title) {
  if (row < 0 || row >= kVxStepRows) return;
  const bool shown = title && *title;
  title_[row].SetText(title, 1);
  title_[row].SetVisible(shown);
  icon_[row].SetVisible(shown);
  icon_[row].SetImage(shown ? RowPicture(kAhead) : RowPicture(kEmpty));
}

// Does not check the row, so callers must pass 0 to 14. Only the current row's title is enabled
// here; in the other states the title's enabling stays as it was.
void TVxStepList::SetState(int32_t row, int32_t state) {
  state_[row] = state;
  icon_[row].SetEnabled(state != kAhead);
  title_[row].SetTextColor(state == kAhead ? kAheadColor : kDoneColor);
  title_[row].SetBold(state == kCurrent);
  if (state == kCurrent) title_[row].SetEnabled(1);
  icon_[row].SetImage(RowPicture(state));
  title_[row].Redraw();
}

// With current 2, rows 0 and 1 become done, row 2 current and rows 3 to 14 ahead. A negative
// number makes every row ahead, and 15 or more makes every row done. Hidden rows get a state too
// but stay hidden.
void TVxStepList::SetCurrentRow(int32_t current) {
  for (int32_t row = 0; row < kVxStepRows; ++row)
    SetState(row, row < current ? kDone : row == current ? kCurrent : kAhead);
}

// Given the number of steps, this clears the rows after the last one: a count of 4 keeps rows 0 to
// 3 and clears 14 down to 4. A negative number clears all rows, 15 or more none.
void TVxStepList::ClearRowsFrom(int32_t first) {
  for (int32_t row = kVxStepRows - 1; row >= first && row >= 0; --row) SetRowTitle(row, "");
}

void TVxStepList::DrawIcons() {
  for (TVxJpegControl& icon : icon_) icon.Update(1);
}

// The main wizard window.

TVxMainWizard::TVxMainWizard() : TVxDialog(kVxMainWizardTemplate), helpPane_(std::make_unique<TVxHelpPane>()) {}

// Close may have run before. The page and both wizards are null by then, so a second run only
// saves the selection again and calls the base class.
TVxMainWizard::~TVxMainWizard() { Close(); }

// QsaRect takes top, left, bottom, right. Back, at 875, 631 with size 41 by 23, becomes 631, 875,
// 654, 916. The values are narrowed to 16 bits, so they must stay within that range.
void TVxMainWizard::SetItemRectXYWH(int16_t item, int32_t x, int32_t y, int32_t width, int32_t height) {
  const QsaRect rect{int16_t(y), int16_t(x), int16_t(y + height), int16_t(x + width)};
  SetItemRect(item, &rect);
}

QsaStatus TVxMainWizard::OnInitDialog() {
  selection_.Load(VxGetPreferences());
  QsaStatus status = TVxDialog::OnInitDialog();
  // On failure there is neither a page nor a timer, so no navigation request would be carried out.
  if (status != kQsaOk) return status;
  SetBackgroundImage("MainBackground");
  for (const ItemPlace& place : kPlaces) SetItemRectXYWH(place.item, place.x, place.y, place.width, place.height);
  // Rows lie 25 pixels apart: titles start at 255 and icons 2 pixels lower, so row 14 has its
  // title at 605 and its icon at 607.
  for (int32_t row = 0; row < kVxStepRows; ++row) {
    SetItemRectXYWH(int16_t(kFirstRowTitle + 2 * row), 33, 255 + 25 * row, 139, 17);
    SetItemRectXYWH(int16_t(kFirstRowIcon + 2 * row), 11, 257 + 25 * row, 14, 14);
  }
  backButton_.Create(this, kBackItem, "BackButton", "", 0, QsaRect{});
  nextButton_.Create(this, kNextItem, "NextButton", "", 0, QsaRect{});
  SendMessageA(GetHWND(), DM_SETDEFID, kNextItem, 0);  // Return goes on
  wizardPicture_.Create(this, kWizardPictureItem, "NoWizard");
  steps_.Create(this);
  pageArea_.Attach(this, kPageAreaItem);
  pageArea_.SetEnabled(0);
  wizardName_.Create(this, kWizardNameItem, "", kVxTextCentred | kVxTextMiddle, 1, "");
  wizardName_.SetTextStyle(12);
  wizardName_.SetTextColor(kAheadColor);
  wizardName_.SetFontSize(12);
  wizardName_.SetBold(1);
  helpPane_->Attach(this, kHelpPicture, kHelpText, kHelpScrollBar, kHelpPrevious, kHelpPageNumber, kHelpNext,
                    kHelpTitle, kHelpStepTitle);
  UpdateHelp();
  TVxInstrumentView* instrument = VxGetCurrentInstrument();
  // The connection and serial number are noted before the first poll; otherwise an instrument
  // connected from the start would be reported as a change.
  instrumentConnected_ = instrument ? instrument->IsConnected() : 0;
  instrumentSerial_ = VxGetCurrentInstrumentSerial();
  VxGetVxcheckPath(TVxConfigFile(), &vxcheckPath_);
  TPath handOver;
  // An empty path, when there is no temporary folder, keeps StartVxcheck from doing anything. A
  // hand-over file left from an earlier run is deleted.
  handOverPath_ = handOver.SetToTempFolder() == kQsaOk ? std::string(handOver.GetString().CStr()) + ".MDevice" : "";
  if (!handOverPath_.empty()) QsaDeleteFile(handOverPath_.c_str());
  stepNumber_ = kVxStartPageStep;
  // The start page is shown before the timer starts, so the first tick already finds it. The timer
  // starts even if the page reports an error, and that status is returned.
  status = ShowStartPage();
  StartTimer(kTimerMs);
  return status;
}

// The page is told it is entered backwards whenever it replaces another one; only the first start
// page of the window is entered forwards.
QsaStatus TVxMainWizard::ShowStartPage() {
  TVxWizardPage* page = gStartPageFactory ? gStartPageFactory(&selection_, this)
                                          : new (std::nothrow) TVxWizardPage(this);
  if (!page) return kQsaOutOfMemory;
  return ShowPage(page, currentPage_ ? 1 : 0);
}

// The page is closed before its reference is released, and the pointer is cleared so that a second
// call does nothing.
void TVxMainWizard::ReleasePage() {
  if (!currentPage_) return;
  currentPage_->Close();
  currentPage_->Release();
  currentPage_ = nullptr;
}

// Takes over the page, which ReleasePage later closes and releases. Its OnEnterPage runs while the
// old page still exists and before its own window is created. A failure there does not stop the
// page from being shown; the status only goes back to the caller.
QsaStatus TVxMainWizard::ShowPage(TVxWizardPage* page, int backwards) {
  quitAgreed_ = 0;  // agreed for the page that ends its work, not for this one
  QsaStatus status = page->OnEnterPage(backwards, this);
  ShowItem(kPageAreaItem, true);
  // Looked up before ReleasePage, because closing the old page takes its window away and the focus
  // with it.
  const bool focusInPage = currentPage_ && currentPage_->GetHWND() && IsChild(currentPage_->GetHWND(), GetFocus());
  ReleasePage();
  currentPage_ = page;
  SetWaitCursor();
  page->Create(kPageCreateFlags, GetHWND(), kPageAreaItem, 0);
  // The page's controls come first as the keyboard goes round, Back and
  // Next after them; a focus left in the page before goes to the new one.
  SetWindowPos(page->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  page->Show();
  if (focusInPage && page->GetHWND()) VxFocusFirstControl(page->GetHWND());
  SetCursorShape(0);
  return status;
}

// Without a page both buttons are enabled; otherwise the page decides about each.
void TVxMainWizard::UpdateNavigationButtons() {
  backButton_.SetEnabled(currentPage_ ? currentPage_->CanGoBack() : 1);
  backButton_.SetMouseState(kVxMouseMoved);
  nextButton_.SetEnabled(currentPage_ ? currentPage_->CanGoNext() : 1);
  nextButton_.SetMouseState(kVxMouseMoved);
}

// The waiting wizard's readings are asked about first, and a refusal there skips the second
// question. An agreement kept in quitAgreed_ skips both, so a quit asked for again by the page
// does not repeat them.
bool TVxMainWizard::AgreesToDropWork() {
  if (quitAgreed_) return true;
  const std::string question = Question(kTextQuitWaitingReadings, waitingType_, 0);
  if (WaitingWorkAtStake() && !VxAgreedToDrop(question.c_str(), GetHWND())) return false;
  return AgreedToDrop(WorkAtStake(), true);
}

int TVxMainWizard::CanQuit() {
  // The page is asked only after the user has agreed to drop the work, so a refusal does not make
  // it stop what it is doing.
  const int answer = !AgreesToDropWork() ? kVxQuitRefused : currentPage_ ? currentPage_->CanQuit() : kVxQuitNow;
  // A page at long work ends it first and asks for the quit again, which
  // the user has agreed to.
  quitAgreed_ = answer == kVxQuitOnceStopped;
  return answer == kVxQuitNow;
}

bool TVxMainWizard::AgreesToEndSession() {
  // The system takes a block reason only for a top-level window, so it goes on the frame and not
  // on this view.
  const HWND frame = GetAncestor(GetHWND(), GA_ROOT);
  // Kept in a variable because answering the questions can change what is at stake; the reason
  // must be removed exactly when it was set.
  const bool atStake = WaitingWorkAtStake() || WorkAtStake() || (currentPage_ && currentPage_->IsBusy());
  if (atStake) {
    const std::u16string reason = QsaUtf16FromText(QsaGetString(kTextSessionHeldUp));
    ShutdownBlockReasonCreate(frame, reinterpret_cast<const wchar_t*>(reason.c_str()));
  }
  const bool agreed = AgreesToDropWork() && (!currentPage_ || currentPage_->AgreesToEndSession());
  if (atStake) ShutdownBlockReasonDestroy(frame);
  return agreed;
}

bool TVxMainWizard::WaitingWorkAtStake() const {
  const TVxProfilingData* waiting = waiting_ ? waiting_->GetWizardData() : nullptr;
  return waiting && waiting->UnsavedWork();
}

// Joins the bits of the wizard's data and of its page. Without wizard data the result is 0,
// whatever the page reports.
int32_t TVxMainWizard::WorkAtStake() const {
  const TVxProfilingData* data = wizard_ ? wizard_->GetWizardData() : nullptr;
  if (!data) return 0;
  return data->UnsavedWork() | (currentPage_ ? currentPage_->UnsavedWork() : 0);
}

// A note from the wizard's data goes before the question, separated by a space. The data learns
// the answer either way, but only if a question was asked.
bool TVxMainWizard::AgreedToDrop(int32_t work, bool quitting) {
  const int32_t text = LossQuestionText(work, quitting);
  if (!text) return true;
  const char* found = QsaGetString(text);
  const std::string asked = found ? found : "";
  TVxProfilingData* data = wizard_ ? wizard_->GetWizardData() : nullptr;
  const std::string note = data ? data->LeavingNote() : "";
  const bool agreed = VxAgreedToDrop((note.empty() ? asked : note + " " + asked).c_str(), GetHWND());
  if (data) data->LeavingAnswered(agreed);
  return agreed;
}

// Below the start folder the path is built from the wizard's kind, the step and, if the page has
// one, its help state: step 3 with state X ends in Wizard\3\X\. Camera and editor wizards use the
// page's step name in place of the number. Past the start step without a wizard, the folder stays
// as it was.
void TVxMainWizard::UpdateHelp() {
  const char* device = VxInstrumentHelpFolder(VxGetCurrentInstrument());
  if (stepNumber_ <= kVxStartPageStep) {
    helpPane_->SetFolder("Start\\", device);
    return;
  }
  if (!wizard_) return;
  const int32_t type = selection_.wizardType;
  std::string step = (type == kVxCameraWizard || type == kVxEditorWizard) && currentPage_
                         ? std::string(currentPage_->GetStepName().CStr())
                         : std::to_string(stepNumber_);
  std::string folder = std::string(VxWizardKindName(type)) + "Wizard\\" + step + "\\";
  if (currentPage_ && !currentPage_->HelpState().empty()) folder += currentPage_->HelpState() + "\\";
  helpPane_->SetFolder(folder.c_str(), device);
}

void TVxMainWizard::SelectScreenOfWindow() {
  TVxMultiScreenHandler screens;
  screens.SelectScreen(screens.GetScreenIndexOfWindow(GetHWND()));
}

// Leaves wizard_ empty for a kind without a factory, and GoNext then stays on the start page. For
// monitor, projector and camera the window's screen is selected first, so that it is already set
// when the factory runs.
void TVxMainWizard::CreateWizard() {
  const int32_t type = selection_.wizardType;
  auto kind = WizardKinds().find(type);
  if (kind == WizardKinds().end() || !kind->second) return;
  if (type == kVxMonitorWizard || type == kVxProjectorWizard || type == kVxCameraWizard) SelectScreenOfWindow();
  wizard_.reset(kind->second(this, selection_));
  wizardType_ = type;
}

QsaStatus TVxMainWizard::GoNext() {
  if (!currentPage_) return kQsaOk;
  if (!wizard_) {
    // The step number goes back to the start before NextPage gets it, for a resumed wizard as well
    // as a new one.
    stepNumber_ = kVxStartPageStep;
    if (!TakeUpWaitingWizard()) return kQsaOk;
    // Skipped when TakeUpWaitingWizard has put the waiting wizard back into wizard_.
    if (!wizard_) CreateWizard();
    if (!wizard_) return kQsaOk;
  }
  QsaStatus status = ShowStepOrEnd(wizard_->NextPage(&stepNumber_), 0);
  UpdateHelp();
  return status;
}

// A step that is no page, or a null one, means the wizard has run past its first or last page. If
// the user then refuses to leave, the current page stays and is told so.
QsaStatus TVxMainWizard::ShowStepOrEnd(TVxPageStep* step, int backwards) {
  if (auto* page = dynamic_cast<TVxWizardPage*>(step)) return ShowPage(page, backwards);
  delete step;
  if (!LeavingAgreed(backwards != 0)) {
    currentPage_->Stay();
    return kQsaOk;
  }
  stepNumber_ = kVxStartPageStep;
  // The start page comes first because showing it releases the wizard's last page; that page must
  // be gone before LeaveWizard may destroy its wizard.
  QsaStatus status = ShowStartPage();
  LeaveWizard(backwards != 0);
  return status;
}

// A wizard left for the start page (by Back, or with its instrument gone)
// whose data holds readings waits there; one run to its end, or without
// readings, ends.
void TVxMainWizard::LeaveWizard(bool back) {
  // Moving the wizard out leaves wizard_ null, so the reset below ends only a wizard that does not
  // wait. Without a running wizard nothing moves, and one already waiting is kept.
  if (WaitsOnLeaving(back)) {
    waiting_ = std::move(wizard_);
    waitingType_ = wizardType_;
  }
  wizard_.reset();
}

// Running past the last page never makes a wizard wait, even with readings.
bool TVxMainWizard::WaitsOnLeaving(bool back) const {
  const TVxProfilingData* data = wizard_ ? wizard_->GetWizardData() : nullptr;
  return back && data && data->HoldsReadings();
}

// A wizard that will wait loses nothing, so the question is skipped for it.
bool TVxMainWizard::LeavingAgreed(bool back) { return WaitsOnLeaving(back) || AgreedToDrop(WorkAtStake(), false); }

// The wizard waiting with its readings goes on when the start page chose
// its kind (and chart kind) again with the instrument that took them; any
// other choice drops it, once the user agrees when no file holds its
// readings.  False: the user keeps it, and the start page stays.
bool TVxMainWizard::TakeUpWaitingWizard() {
  if (!waiting_) return true;
  // Not null: a wizard is only parked when its data exists and holds readings.
  const TVxProfilingData* data = waiting_->GetWizardData();
  // For scanner data the chart kind must match too: data that scans transparency goes on only if
  // scannerReflection is off, other scanner data only if it is on.
  const bool sameKind = selection_.wizardType == waitingType_ &&
                        (!data->IsScannerWizardData() || data->ScansTransparency() == !selection_.scannerReflection);
  if (sameKind && VxGetCurrentInstrumentSerial() == data->readings.instrument) {
    wizard_ = std::move(waiting_);
    wizardType_ = waitingType_;
    // The rows may show something else by now, so the resumed wizard sends its steps again.
    wizard_->PublishStepList();
    return true;
  }
  const std::string question = Question(kTextStartOver, waitingType_, data->readings.instrument);
  if (data->UnsavedWork() && !VxAgreedToDrop(question.c_str(), GetHWND())) return false;
  waiting_.reset();
  return true;
}

QsaStatus TVxMainWizard::GoBack() {
  if (!wizard_) return kQsaOk;
  QsaStatus status = ShowStepOrEnd(wizard_->PreviousPage(&stepNumber_), 1);
  UpdateHelp();
  return status;
}

// A tick that a page's nested message loop dispatches (long work keeping
// its windows alive) comes while that page's handler still runs below it:
// the page must outlive it, so a navigation waits for a tick of the
// program's own loop.
QsaStatus TVxMainWizard::OnTimer(TQsaEvent* event) {
  // The pending request is left untouched here for a later tick; only the instrument is polled.
  if (QsaInNestedMessageLoop()) {
    PollInstrument();
    return TVxDialog::OnTimer(event);
  }
  // Cleared before the request is carried out, so that a new one made by the page being shown
  // survives for the next tick instead of being wiped afterwards.
  const int16_t saved = pendingCommand_;
  pendingCommand_ = 0;
  // The flag alone moves nothing: it waits for a navigation request while the page is not busy,
  // and that request then leads to the start page whatever it asked for. Until then the request is
  // put back, and these ticks end here without polling the instrument.
  if (returnToStart_) {
    if ((!currentPage_ || !currentPage_->IsBusy()) && IsNavigation(saved)) {
      // Refused, the page stays; the next navigation asks again.
      if (currentPage_ && !LeavingAgreed(true)) {
        currentPage_->Stay();
        return kQsaOk;
      }
      stepNumber_ = kVxStartPageStep;
      // Brought up to date so that the next poll does not take the present instrument for an
      // exchanged one.
      instrumentSerial_ = VxGetCurrentInstrumentSerial();
      ShowStartPage();
      // After ShowStartPage for the same reason as in ShowStepOrEnd: the old page goes before its
      // wizard.
      LeaveWizard(true);
      UpdateHelp();
      returnToStart_ = 0;
    } else {
      pendingCommand_ = saved;
    }
    return kQsaOk;
  }
  if (saved == kVxCmdQuit) return QsaSendCommand(nullptr, kQsaCommandQuit, 0);
  QsaStatus status = kQsaOk;
  navigating_ = 1;
  // kVxCmdNext and kVxCmdBack move the wizard itself, while the two page commands only call the
  // page's handler, as a click on the button does.
  switch (saved) {
    case kVxCmdNext: status = GoNext(); break;
    case kVxCmdBack: status = GoBack(); break;
    case kVxCmdPageNext: if (currentPage_) currentPage_->OnNext(); break;
    case kVxCmdPageBack: if (currentPage_) currentPage_->OnBack(); break;
    case kVxCmdGoToStep:
      // HandleCommand has already stored the step number. A step that yields no page leaves the
      // current one in place.
      if (wizard_) {
        if (auto* page = dynamic_cast<TVxWizardPage*>(wizard_->PageForStep(&stepNumber_))) ShowPage(page, 0);
      }
      UpdateHelp();
      break;
    default: break;
  }
  navigating_ = 0;
  if (status != kQsaOk) return status;
  PollInstrument();
  return TVxDialog::OnTimer(event);
}

void TVxMainWizard::PollInstrument() {
  const uint32_t now = VxTickCount();
  if (!polledOnce_) {
    polledOnce_ = 1;
    lastPoll_ = now;
  }
  // The difference is unsigned and so survives the tick count starting over: from 4294967196 to
  // 450 is 550 ms, and the poll runs. The first call sets lastPoll_ to now and therefore returns
  // here.
  if (pollSuspended_ || now - lastPoll_ <= kPollIntervalMs) return;
  lastPoll_ = now;
  TVxInstrumentView* instrument = VxGetCurrentInstrument();
  const int32_t connected = instrument ? instrument->IsConnected() : 0;
  const int32_t serial = VxGetCurrentInstrumentSerial();
  if (connected != instrumentConnected_ || serial != instrumentSerial_) {
    // Compared before the stored number is overwritten. After a loss that number is 0, so an
    // instrument coming back with any other number counts as exchanged.
    const bool exchanged = serial != instrumentSerial_;
    instrumentConnected_ = connected;
    instrumentSerial_ = serial;
    if (!connected) instrumentSerial_ = 0;
    // On the start page a lost or exchanged instrument needs no return, only the notice that the
    // connection changed.
    if ((!connected || exchanged) && stepNumber_ != kVxStartPageStep)
      QsaSendCommand(nullptr, kVxCmdReturnToStart, 0);
    QsaSendCommand(nullptr, kVxCmdConnectionChanged, uintptr_t(instrumentConnected_));
  }
  // The key is read on the same beat as the connection, so suspending the polling stops this too.
  if (!keyPollSuspended_ && instrument && connected && instrument->IsKeyPressed())
    QsaSendCommand(nullptr, kVxCmdInstrumentKey, 0);
}

void TVxMainWizard::ShowWizardName(const char* name) {
  if (!name) return;
  // Tries the picture first: a name that has none keeps the picture shown before, while the title
  // still changes, to an empty one if the name is unknown.
  TVxJpegImage probe;
  if (probe.Load(name, this) == kQsaOk) wizardPicture_.SetImage(name);
  wizardName_.SetText(WizardTitle(name), 1);
}

// Navigation is only recorded here. There is one slot, so a later request before the next tick
// replaces the earlier one.
QsaStatus TVxMainWizard::HandleCommand(TQsaEvent* event, int32_t command) {
  const uintptr_t parameter = event ? event->GetParam() : 0;
  switch (command) {
    case kVxCmdNext:
    case kVxCmdBack:
    case kVxCmdQuit:
    case kVxCmdPageNext:
    case kVxCmdPageBack: pendingCommand_ = int16_t(command); return kQsaOk;
    case kVxCmdWizardName: ShowWizardName(reinterpret_cast<const char*>(parameter)); return kQsaOk;
    // The parameter is a pointer to the sender's entry, and a null one is ignored.
    case kVxCmdStepListEntry:
      if (auto* entry = reinterpret_cast<const TVxStepListEntry*>(parameter)) steps_.SetRowTitle(entry->index, entry->title);
      return kQsaOk;
    case kVxCmdStepListCount: steps_.ClearRowsFrom(int32_t(parameter)); return kQsaOk;
    case kVxCmdHighlightStep: steps_.SetCurrentRow(int32_t(parameter)); return kQsaOk;
    case kVxCmdRepublishSteps: if (wizard_) wizard_->PublishStepList(); return kQsaOk;
    case kVxCmdUpdateNavigation: UpdateNavigationButtons(); return kQsaOk;
    case kVxCmdDeviceChanged: if (wizard_) wizard_->OnDeviceChanged(); return kQsaOk;
    case kVxCmdGoToStep:
      // The number changes at once, before the tick that shows the page.
      stepNumber_ = int32_t(parameter);
      pendingCommand_ = int16_t(command);
      return kQsaOk;
    case kVxCmdReturnToStart: returnToStart_ = 1; return kQsaOk;
    case kVxCmdSuspendPolling: pollSuspended_ = 1; return kQsaOk;
    case kVxCmdResumePolling: pollSuspended_ = 0; return kQsaOk;
    case kVxCmdSuspendKeyPolling: keyPollSuspended_ = 1; return kQsaOk;
    case kVxCmdResumeKeyPolling: keyPollSuspended_ = 0; return kQsaOk;
    // Storing the new number also keeps PollInstrument from reporting the user's own choice as an
    // exchange.
    case kVxCmdSetSerial:
      // The start page made another instrument current: its help names it.
      instrumentSerial_ = int32_t(parameter);
      if (!wizard_) UpdateHelp();
      return kQsaOk;
    case kVxCmdConnectionChanged: if (!wizard_) UpdateHelp(); return kQsaOk;
    case kVxCmdStartVxcheck: StartVxcheck(); return kQsaOk;
    default: return TVxDialog::HandleCommand(event, command);
  }
}

// Vxcheck can start only from the start page, with no wizard running, an instrument connected and
// its program file present. A waiting wizard does not prevent it.
bool TVxMainWizard::IsCommandEnabled(TQsaEvent* event) {
  if (!event || event->GetCommand() != kVxCmdStartVxcheck) return TVxDialog::IsCommandEnabled(event);
  return !wizard_ && selection_.displayOnlyLight == 0 && QsaFileExists(vxcheckPath_.c_str()) &&
         instrumentConnected_ != 0 && currentPage_ && stepNumber_ == kVxStartPageStep;
}

void TVxMainWizard::StartVxcheck() {
  // Asks the same test that enables the command, since the request may arrive by another way than
  // an enabled control.
  TQsaEvent query;
  query.SetCommandEvent(this, kVxCmdStartVxcheck, 0);
  if (!IsCommandEnabled(&query) || handOverPath_.empty()) return;
  const char* language = QsaGetStringProperty(VxGetPreferences(), "Language", "English");
  if (QsaWriteTextFile(handOverPath_.c_str(), VxHandOverText(language).c_str()) != kQsaOk) {
    // A file that was only partly written must not stay behind for Vxcheck to read.
    QsaDeleteFile(handOverPath_.c_str());
    return;
  }
  char folder[1024];
  QsaGetProgramFolder(folder);
  QsaSetCurrentDirectory(folder);
  // The window quits only once Vxcheck has been opened; if that fails, the program stays as it is.
  if (QsaOpenDocument(vxcheckPath_.c_str()) == kQsaOk) QsaSendCommandTo(this, kVxCmdQuit, 0);
}

QsaStatus TVxMainWizard::OnItemClicked(int16_t item) {
  // While a page is being shown, a press of Back or Next is dropped rather than kept for later.
  if (navigating_ && (item == kBackItem || item == kNextItem)) return kQsaOk;
  QsaStatus status = kQsaOk;
  switch (item) {
    case kBackItem: if (currentPage_) currentPage_->OnBack(); break;
    case kNextItem: if (currentPage_) currentPage_->OnNext(); break;
    case kWizardPictureItem:
      // With the three keys held, the click sets both the flag and a navigation request, so a
      // coming tick returns to the start page without waiting for the user to navigate.
      if (QsaIsKeyDown(3) && QsaIsKeyDown(2) && QsaIsKeyDown(13)) {
        returnToStart_ = 1;
        pendingCommand_ = kVxCmdGoToStep;
      }
      break;
    case kHelpPrevious: helpPane_->PreviousPage(); break;
    case kHelpNext: helpPane_->NextPage(); break;
    case kHelpScrollBar: helpPane_->OnScroll(kHelpScrollBar); break;
    default: break;
  }
  // Any click may have changed what the page allows, so the buttons are asked again each time.
  UpdateNavigationButtons();
  return status;
}

QsaStatus TVxMainWizard::OnDraw(TQsaEvent* event) {
  QsaStatus status = TVxDialog::OnDraw(event);
  if (status != kQsaOk) return status;
  backButton_.Update(1);
  nextButton_.Update(1);
  wizardPicture_.Update(1);
  steps_.DrawIcons();
  return kQsaOk;
}

QsaStatus TVxMainWizard::OnMouseMove(TQsaEvent* event) {
  // QsaPoint takes the vertical position first. Over the page area, or while the window is
  // inactive, the handling of TVxDialog is passed over and TDialog's is called directly.
  const POINT mouse = GetMousePoint();
  if (IsActive() && !IsPointInItem(kPageAreaItem, QsaPoint{int16_t(mouse.y), int16_t(mouse.x)}))
    return TVxDialog::OnMouseMove(event);
  return TDialog::OnMouseMove(event);
}

QsaStatus TVxMainWizard::OnKeyDown(TQsaEvent* event) {
  // Any status other than kQsaOk from the page ends the key's handling here; kQsaOk lets the
  // window's own handling follow.
  QsaStatus status = currentPage_ ? currentPage_->OnKeyDown(event) : kQsaOk;
  return status != kQsaOk ? status : TVxDialog::OnKeyDown(event);
}

INT_PTR TVxMainWizard::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) VxCloseSplashScreen();
  return TVxDialog::DialogProc(message, wParam, lParam);
}

LRESULT TVxMainWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The window may have been moved to another screen, so the selection follows it.
  if (message == WM_MOVE) SelectScreenOfWindow();
  return TVxDialog::WindowProc(message, wParam, lParam);
}

// The page is released before the wizard it belongs to, and the base class closes last, while the
// window is still there for the page to close in.
void TVxMainWizard::Close() {
  selection_.Save(VxGetPreferences());
  ReleasePage();
  wizard_.reset();
  waiting_.reset();
  TVxDialog::Close();
}
