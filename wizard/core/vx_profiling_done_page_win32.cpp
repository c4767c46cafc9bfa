#include "wizard/core/vx_profiling_done_page_win32.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <cstring>
#include <iterator>
#include <string>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/measure/meas_data.h"
#include "engine/api/tsmcore.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/save_failure.h"
#include "framework/platform/tpath.h"
#include "framework/platform/video_lut.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profile_install.h"
#include "wizard/core/vx_profile_stamp.h"
#include "wizard/core/vx_profiling_data.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_white_patch.h"
#include "wizard/core/vx_wizard.h"

namespace {

enum : int16_t {
  kStatusItem = 3,
  kSaveAsItem = kVxProfileSaveAsItem,
  kSaveAndQuitItem = 5,
  kReminderToggleItem = 6,
  kReminderChooserItem = 7,
  kCompareToggleItem = 8,
  kBeforeAfterItem = 9,
  kGammaCurveItem = 10,
  kGamutItem = 11,
  kOptionPagesItem = kVxOptionPagesItem,
  kAdjustmentsHeadingItem = 13,
  kFirstAdjustmentItem = 14,  // caption and value of each row in turn
  kLastItem = 31,
  kSavedPlaceItem = 32,  // below a printer's install toggle: where the profile went
};
enum : int32_t {
  kTextSavedMonitor = 90302,
  kTextSavedProjector = 90303,
  kTextSavedPrinter = 90304,
  kTextSavedAndQuit = 90305,
  kTextMonitorStatus = 90554,
  kTextDisplayClips = 90555,
  kTextProjectorStatus = 90559,
  kTextInstallForPrinter = 90560,
  kTextAssociationFailed = 90561,
  kTextCmykPrinter = 90562,
  kTextRgbPrinter = 90563,
  kTextPrinterInstallFailed = 90566,
  kTextMonitorInstallFailed = 90567,
  kTextInstalledBeforeKept = 93508,
  kTextReminder = 90707,
  kTextReminderWeek = 90708,
  kTextReminderWeeks = 90709,
  kTextComparing = 90926,
  kTextCompare = 90927,
  kTextBeforeAfter = 90928,
  kTextShowingStart = 90929,
  kTextSaveAs = 90734,
  kTextSavedToFile = 90748,
  kTextNoPrinter = 90905,
  kTextSaveAndQuit = 90930,
  kTextReplaceInstalled = 970076,
  kTextSaveAsTitle = 95001,
  kTextSummary = 90717,
  kTextAdjustments = 91120,
  kTextOptionPagesAgain = 91190,
  kIccProfileFiles = 4,
};

void Replace(std::string* text, const char* key, const std::string& value) {
  for (size_t at = text->find(key); at != std::string::npos; at = text->find(key, at + value.size()))
    text->replace(at, std::strlen(key), value);
}

bool Ask(int32_t textId, const std::string& text, void* owner, int32_t defaultButton) {
  return QsaMessageBox(text.empty() ? QsaGetString(textId) : text.c_str(), kQsaBoxYesNo, nullptr, owner,
                       defaultButton) == kQsaOk;
}

void ShowError(int32_t textId, void* owner) { QsaMessageBox(QsaGetString(textId), kQsaBoxError, nullptr, owner, 0); }

// The install's error box: the installed file's name and folder, why it
// could not be put there (from the system's status of the step that
// failed, and the folder as it is) and what to do, which is never to choose
// another folder (the system's colour folder is no choice); that the
// profile installed before under the name is unchanged where there was one.
void ShowInstallFailure(int32_t textId, const char* installed, bool earlierKept, QsaStatus failure, void* owner) {
  char folder[kQsaPathSize] = {};
  QsaGetShownFolderOfPath(installed, folder);
  std::string text = QsaFillInString(
      QsaGetString(textId), {QsaGetFileName(installed), folder,
                             QsaSaveFailureCauseText(installed, failure, QsaSavePlace::kFixedFolder)});
  if (earlierKept) text += std::string(" ") + QsaGetString(kTextInstalledBeforeKept);
  QsaMessageBox(text.c_str(), kQsaBoxError, nullptr, owner, 0);
}

// The printer's name as a file-name base: no separators, no leading blanks.
std::string PrinterBase(const char* printer) {
  std::string base = printer;
  for (char& c : base)
    if (c == '\\' || c == '/' || c == ':') c = ' ';
  return base.substr(std::min(base.find_first_not_of(' '), base.size()));
}

// The reminder program beside this one (the bare name when the program
// folder cannot be found).
bool ReminderProgramExists() {
  TPath path;
  if (path.SetToProgramFolder() != kQsaOk) return QsaFileExists("Vxnudge.exe");
  path.Append("Vxnudge.exe");
  return path.Exists();
}

std::string ReminderEntry(int32_t weeks) {
  char text[256];
  std::snprintf(text, sizeof text, "%d %s", weeks, QsaGetString(weeks == 1 ? kTextReminderWeek : kTextReminderWeeks));
  return text;
}

}  // namespace

TVxProfilingDonePage::TVxProfilingDonePage(TQsaObject* owner, TVxProfilingData* data)
    : TVxWizardPage(owner, kVxProfilingDonePageTemplate), data_(data) {}

TVxProfilingDonePage::~TVxProfilingDonePage() { QsaDisposeMemory(newCalibrationLut_); }

TVxDisplayFacts* TVxProfilingDonePage::MonitorFacts() const {
  return data_->deviceKind == kVxDeviceMonitor ? data_->DisplayFacts() : nullptr;
}

bool TVxProfilingDonePage::HasInstallToggle() const {
  const char* printer = data_->PrinterName();
  return data_->deviceKind == kVxDevicePrinter && printer && std::strcmp(printer, QsaGetString(kTextNoPrinter));
}

QsaStatus TVxProfilingDonePage::InitPage() {
  QsaStatus status = TVxWizardPage::InitPage();
  const bool monitor = data_->deviceKind == kVxDeviceMonitor;
  TVxDisplayFacts* facts = MonitorFacts();
  summaryMode_ = facts && facts->InSummaryMode();
  ShowBackground();
  ShowItem(kSavedPlaceItem, HasInstallToggle());
  if (HasInstallToggle()) {
    installToggle_.CreateToggleButton(this, kStatusItem, QsaGetString(kTextInstallForPrinter),
                                      kVxTextLeft | kVxTextMiddle, QsaRect{});
    PlaceStatusBelowToggle();
  }
  const int16_t statusItem = HasInstallToggle() ? kSavedPlaceItem : kStatusItem;
  const int32_t text = data_->IsProjectorData() ? kTextProjectorStatus : kTextMonitorStatus;
  if (!monitor) GiveStatusTheDisplayRows(statusItem);
  status_.Create(this, statusItem, monitor ? QsaGetString(text) : "", kVxTextLeft | kVxTextWrap, 1, "");
  if (data_->deviceKind == kVxDeviceScanner) ShowWhitePatch();
  saveAs_.CreateButton3(this, kSaveAsItem, QsaGetString(kTextSaveAs), QsaRect{2, 2, 2, 2});
  for (int16_t item = kSaveAndQuitItem; item <= kLastItem; ++item) ShowItem(item, false);
  if (facts) SetUpDisplayItems(facts);
  if (TVxCameraFacts* camera = AdvancedCamera()) SetUpCameraItems(*camera);
  UpdateInstallToggle();
  UpdateNavigation();
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdResumePolling, 0);
  ProposeProfileName();
  return status;
}

TVxCameraFacts* TVxProfilingDonePage::AdvancedCamera() const {
  TVxCameraFacts* camera = data_->CameraFacts();
  return camera && camera->InAdvancedMode() ? camera : nullptr;
}

int TVxProfilingDonePage::CanGoBack() { return AdvancedCamera() ? 1 : 0; }

void TVxProfilingDonePage::SetUpCameraItems(const TVxCameraFacts& camera) {
  for (int16_t item = kOptionPagesItem; item <= kLastItem; ++item) ShowItem(item, true);
  optionPagesToggle_.CreateToggleButton(this, kOptionPagesItem, QsaGetString(kTextOptionPagesAgain),
                                        kVxTextLeft | kVxTextMiddle, QsaRect{});
  adjustmentsHeading_.Create(this, kAdjustmentsHeadingItem, QsaGetString(kTextAdjustments), kVxTextLeft, 1, "");
  adjustmentsHeading_.SetTextStyle(2);
  // The page holds so many rows; adjustments past them are not shown.
  const auto adjustments = camera.Adjustments();
  const size_t rows = std::min(adjustments.size(), std::size(adjustmentTexts_) / 2);
  for (size_t row = 0; row < rows; ++row) {
    const int16_t item = int16_t(kFirstAdjustmentItem + 2 * row);
    adjustmentTexts_[2 * row].Create(this, item, adjustments[row].first.c_str(), kVxTextLeft, 1, "");
    adjustmentTexts_[2 * row + 1].Create(this, int16_t(item + 1), adjustments[row].second.c_str(), kVxTextRight, 1, "");
  }
}

// Without a display's rows below it, the status text takes their room too,
// so that a saved profile's long path shows whole.
void TVxProfilingDonePage::GiveStatusTheDisplayRows(int16_t statusItem) {
  QsaRect status{}, row{};
  GetItemRect(statusItem, &status);
  for (int16_t item = kReminderToggleItem; item <= kBeforeAfterItem; ++item) {
    GetItemRect(item, &row);
    status.bottom = std::max(status.bottom, row.bottom);
  }
  SetItemRect(statusItem, &status);
}

// A printer's install toggle takes one row at the top of the status item,
// as high as its tick box; the text of where the profile went lies below.
void TVxProfilingDonePage::PlaceStatusBelowToggle() {
  QsaRect toggle{};
  GetItemRect(kStatusItem, &toggle);
  QsaRect below = toggle;
  toggle.bottom = int16_t(toggle.top + installToggle_.GetRowHeight());
  SetItemRect(kStatusItem, &toggle);
  installToggle_.SetRect(toggle);
  below.top = int16_t(toggle.bottom + 4);
  SetItemRect(kSavedPlaceItem, &below);
}

void TVxProfilingDonePage::ShowWhitePatch() {
  VxWhitePatch white;
  if (VxFindWhitePatch(*data_, &white)) status_.SetText(VxDescribeWhitePatch(white).c_str(), 1);
}

void TVxProfilingDonePage::ProposeProfileName() {
  if (ProposeMeasurementFileName()) return;
  std::string base;
  switch (data_->deviceKind) {
    case kVxDeviceScanner: base = "Scanner"; break;
    case kVxDeviceMonitor: base = data_->IsProjectorData() ? "Projector" : "Monitor"; break;
    case kVxDeviceCamera: base = "Camera"; break;
    default:
      if (!data_->PrinterName())
        base = std::string("Printer") + data_->chartName;
      else if (HasInstallToggle())
        base = PrinterBase(data_->PrinterName());
      else
        base = QsaGetString(QsaMeasDataGetColorSpace(data_->referenceData) == kQsaSigCMYK ? kTextCmykPrinter
                                                                                          : kTextRgbPrinter);
  }
  SetItemText(kVxProfileNameItem, namer_.MakeName(base.c_str(), "icc"), 0);
}

// A printer's chart measured and its measurements saved: the profile takes
// the name of their file, with the profile's extension.
bool TVxProfilingDonePage::ProposeMeasurementFileName() {
  if (data_->deviceKind != kVxDevicePrinter || !data_->SavedItsMeasurements()) return false;
  if (!QsaFileExists(data_->dataFilePath) || !*QsaGetFileName(data_->dataFilePath)) return false;
  char name[kQsaPathSize] = {};
  std::snprintf(name, sizeof name, "%s", QsaGetFileName(data_->dataFilePath));
  QsaSetFileExtension(name, ".ICC", true);
  SetItemText(kVxProfileNameItem, name, 0);
  return true;
}

void TVxProfilingDonePage::UpdateInstallToggle() {
  if (HasInstallToggle()) installToggle_.SetChecked(data_->installAsSystemProfile);
  if (AdvancedCamera()) optionPagesToggle_.SetChecked(optionPagesAgain_);
  TVxDisplayFacts* facts = MonitorFacts();
  if (facts && hasReminder_) {
    reminderToggle_.SetChecked(facts->ReminderFlag());
    reminderChooser_.Enable(facts->ReminderFlag() != 0);
  }
}

void TVxProfilingDonePage::ShowBackground() {
  if (compareMode_)
    SetBackgroundImage("CalibrationComparing");
  else if (summaryMode_)
    SetBackgroundImage("ProfileSummary");
  else
    SetBackgroundImage(AdvancedCamera() ? "DCProfilingDonePage" : "ProfilingDonePage");
}

void TVxProfilingDonePage::SetUpDisplayItems(TVxDisplayFacts* facts) {
  if (summaryMode_) {
    SetUpSummary(*facts);
    if (facts->SummaryValues().clipped) SayTheDisplayClips();
    ShowItem(kGammaCurveItem, true);
    ShowItem(kGamutItem, true);
    MakeItemSquare(kGammaCurveItem);
    gammaCurve_.AttachAndColor(this, kGammaCurveItem, 0);
    gammaCurve_.SetScreen(facts->Screen());
    MakeItemSquare(kGamutItem);
    gamut_.Attach(this, kGamutItem);
    QsaProfileRec* profile = nullptr;
    if (data_->engineHandle && TSMGetProfileRef(data_->engineHandle, &profile) == kQsaOk) gamut_.SetProfile(profile);
  }
  if (!OffersReminder(*facts)) return;
  if (facts->KeepsStartRamp() && (newCalibrationLut_ = QsaNewVideoLut()) != nullptr)
    QsaGetVideoLut(newCalibrationLut_, facts->Screen());
  if (ReminderProgramExists()) SetUpReminder(facts);
}

// The diagram is drawn whole inside the item and the triangle over the
// whole item: the item is made square about its centre, so that they meet.
// The curves' graph above it is made square alike: as wide as the diagram
// and clear of the page's edge.
void TVxProfilingDonePage::MakeItemSquare(int16_t item) {
  QsaRect rect{};
  GetItemRect(item, &rect);
  const int16_t width = int16_t(rect.right - rect.left), height = int16_t(rect.bottom - rect.top);
  const int16_t side = std::min(width, height);
  rect.left = int16_t(rect.left + (width - side) / 2);
  rect.top = int16_t(rect.top + (height - side) / 2);
  rect.right = int16_t(rect.left + side);
  rect.bottom = int16_t(rect.top + side);
  SetItemRect(item, &rect);
}

// A monitor's summary and the LT colorimeter's runs offer the reminder; a
// projector's summary does not (the reminder watches the monitors).
bool TVxProfilingDonePage::OffersReminder(const TVxDisplayFacts& facts) const {
  return facts.UsesLtColorimeter() || (summaryMode_ && !data_->IsProjectorData());
}

// The targets beside what was reached, under a heading: caption and target
// in the rows a camera's adjustments take, the value reached in the column
// beside them; the heading row in bold.
void TVxProfilingDonePage::SetUpSummary(const TVxDisplayFacts& facts) {
  ShowItem(kAdjustmentsHeadingItem, true);
  summaryHeading_.Create(this, kAdjustmentsHeadingItem, QsaGetString(kTextSummary), kVxTextLeft, 1, "");
  summaryHeading_.SetTextStyle(2);
  const std::vector<VxSummaryRow> rows = VxDisplaySummaryRows(facts.SummaryValues());
  for (size_t r = 0; r < rows.size() && r < kVxSummaryRows; ++r) {
    const int16_t items[3] = {int16_t(kFirstAdjustmentItem + 2 * r), int16_t(kFirstAdjustmentItem + 2 * r + 1),
                              int16_t(kVxFirstReachedItem + r)};
    const std::string* texts[3] = {&rows[r].caption, &rows[r].target, &rows[r].reached};
    for (int c = 0; c < 3; ++c) {
      TVxStaticTextControl& text = summaryTexts_[r][c];
      ShowItem(items[c], true);
      text.Create(this, items[c], texts[c]->c_str(), c ? kVxTextRight : kVxTextLeft, 1, "");
      text.SetBold(r == 0);
    }
  }
}

// The display clipped its lightest greys at its own settings: the status
// says so after the profile's, and how to keep them apart.
void TVxProfilingDonePage::SayTheDisplayClips() {
  const int32_t ready = data_->IsProjectorData() ? kTextProjectorStatus : kTextMonitorStatus;
  std::string text = QsaGetString(ready);  // the tables hand out one buffer
  text += std::string(" ") + QsaGetString(kTextDisplayClips);
  status_.SetText(text.c_str(), 1);
}

// The reminder toggle and interval, the comparison of the start ramp with
// the new one, and saving with quitting.
void TVxProfilingDonePage::SetUpReminder(TVxDisplayFacts* facts) {
  hasReminder_ = 1;
  ShowItem(kReminderToggleItem, true);
  ShowItem(kReminderChooserItem, true);
  reminderToggle_.CreateToggleButton(this, kReminderToggleItem, QsaGetString(kTextReminder),
                                     kVxTextLeft | kVxTextMiddle, QsaRect{});
  reminderChooser_.Attach(this, kReminderChooserItem);
  for (int32_t weeks = 1; weeks <= 4; ++weeks) reminderChooser_.AddItem(ReminderEntry(weeks).c_str());
  reminderChooser_.Select(std::max(1, std::min(4, facts->ReminderDays() / 7)));
  if (newCalibrationLut_) {
    ShowItem(kCompareToggleItem, true);
    ShowItem(kBeforeAfterItem, true);
    compareToggle_.CreateToggleButton(this, kCompareToggleItem, QsaGetString(kTextCompare),
                                      kVxTextLeft | kVxTextMiddle, QsaRect{});
    beforeAfter_.CreateButton3(this, kBeforeAfterItem, QsaGetString(kTextBeforeAfter), QsaRect{2, 2, 2, 2});
    beforeAfter_.SetEnabled(0);
  }
  ShowItem(kSaveAndQuitItem, true);
  saveAndQuit_.CreateButton3(this, kSaveAndQuitItem, QsaGetString(kTextSaveAndQuit), QsaRect{2, 2, 2, 2});
}

void TVxProfilingDonePage::ShowStartCalibration(int32_t on) {
  TVxDisplayFacts* facts = data_->DisplayFacts();
  if (!facts || !newCalibrationLut_) return;
  showingStartLut_ = on;
  if (on)
    facts->RestoreStartRamp();
  else
    QsaSetVideoLut(newCalibrationLut_, facts->Screen());
  beforeAfter_.SetText(QsaGetString(on ? kTextShowingStart : kTextBeforeAfter));
  beforeAfter_.Redraw();
}

void TVxProfilingDonePage::SetCompareMode(int32_t on) {
  if (data_->deviceKind != kVxDeviceMonitor || data_->IsProjectorData()) return;
  compareMode_ = on;
  if (summaryMode_) {
    EnableItem(kGammaCurveItem, !on);
    EnableItem(kGamutItem, !on);
    for (int16_t item = kAdjustmentsHeadingItem; item <= kLastItem; ++item) EnableItem(item, !on);
  }
  beforeAfter_.SetEnabled(on);
  ShowBackground();
  compareToggle_.SetChecked(on);
  compareToggle_.SetText(QsaGetString(on ? kTextComparing : kTextCompare));
  ::InvalidateRect(GetHWND(), nullptr, FALSE);
  if (!on) ShowStartCalibration(0);
}

// The monitor's own items; true when the item was one of them.
bool TVxProfilingDonePage::OnDisplayItemClicked(int16_t item) {
  TVxDisplayFacts* facts = MonitorFacts();
  if (!facts) return false;
  switch (item) {
    case kReminderToggleItem: facts->ReminderFlag() = !facts->ReminderFlag(); return true;
    case kReminderChooserItem: facts->ReminderDays() = 7 * reminderChooser_.GetSelection(); return true;
    case kCompareToggleItem: SetCompareMode(!compareMode_); return true;
    case kBeforeAfterItem: ShowStartCalibration(!showingStartLut_); return true;
    default: return false;
  }
}

void TVxProfilingDonePage::CheckNameField() {
  char name[kQsaPathSize] = {};
  GetItemText(kVxProfileNameItem, name, sizeof name);
  std::string text = name;
  size_t caret = VxForbiddenNameCharacterAt(text);  // the caret goes where the character stood
  if (!VxRemoveForbiddenNameCharacter(&text, &caret)) return;
  // The put-back raises the change guard, so every character goes now.
  while (VxRemoveForbiddenNameCharacter(&text, &caret)) {
  }
  SetItemText(kVxProfileNameItem, text.c_str(), 0);
  SendDlgItemMessageA(GetHWND(), kVxProfileNameItem, EM_SETSEL, caret, caret);
  QsaBeep(1);
}

QsaStatus TVxProfilingDonePage::OnItemClicked(int16_t item) {
  if (item == kVxProfileNameItem) CheckNameField();
  if (item == kStatusItem && HasInstallToggle()) data_->installAsSystemProfile = !data_->installAsSystemProfile;
  if (item == kSaveAsItem) SaveProfileAs();
  if (item == kOptionPagesItem && AdvancedCamera()) optionPagesAgain_ = !optionPagesAgain_;
  if (item >= kReminderToggleItem && item <= kGamutItem) OnDisplayItemClicked(item);
  if (item == kSaveAndQuitItem && data_->deviceKind == kVxDeviceMonitor) {
    const QsaStatus status = data_->installAsSystemProfile ? SaveAndInstallProfile(1) : SaveProfileAs();
    if (status == kQsaOk) {
      RequestQuit();
      return kQsaOk;
    }
  }
  UpdateInstallToggle();
  return kQsaOk;
}

// Next saves and installs where the page offers it; the main window asks
// before the wizard ends with the profile unsaved.  A camera going to its
// picture pages again does not leave the wizard.
void TVxProfilingDonePage::OnNext() {
  TVxCameraFacts* camera = AdvancedCamera();
  if (camera && optionPagesAgain_) {
    camera->OfferPicturePagesAgain();
    TVxWizardPage::OnBack();
    return;
  }
  const bool installs = data_->deviceKind == kVxDevicePrinter || data_->deviceKind == kVxDeviceMonitor;
  if (data_->engineHandle && data_->installAsSystemProfile && installs && SaveAndInstallProfile(0) != kQsaOk) return;
  TVxWizardPage::OnNext();
}

void TVxProfilingDonePage::SetDescriptionFromName(const char* name) {
  QsaProfileRec* profile = nullptr;
  if (!data_->engineHandle || TSMGetProfileRef(data_->engineHandle, &profile) != kQsaOk) return;
  char description[256];
  VxProfileDescription(name, description, sizeof description);
  QsaICCLoadAllTags(profile);
  QsaICCSetDescription(profile, description);
}

void TVxProfilingDonePage::StampProjectorProfile() {
  QsaProfileRec* profile = nullptr;
  if (!data_->engineHandle || TSMGetProfileRef(data_->engineHandle, &profile) != kQsaOk) return;
  QsaICCLoadAllTags(profile);
  QsaWriteProfileStamp(profile, kQsaStampDisplay);
}

QsaStatus TVxProfilingDonePage::SaveAndInstallProfile(int32_t flag) {
  if (compareMode_) ShowStartCalibration(0);
  char typed[kQsaPathSize] = {};
  GetItemText(kVxProfileNameItem, typed, sizeof typed);
  if (data_->IsProjectorData()) StampProjectorProfile();
  if (data_->deviceKind == kVxDeviceMonitor) data_->PrepareDisplayProfileSave();
  SetDescriptionFromName(typed);
  char destination[kQsaPathSize] = {};
  try {
    InstallProfile(destination);
  } catch (QsaStatus status) {
    if (status != kQsaOk && status != kQsaCancelled) {
      data_->installAsSystemProfile = 0;
      saveAs_.SetEnabled(1);
    }
    UpdateInstallToggle();
    return status;
  } catch (...) {
    return kQsaSystemError;
  }
  ShowConfirmation(flag, destination);
  data_->isSaved = 1;
  return kQsaOk;
}

// The page's text keeps saying where the profile went once the box is closed.
void TVxProfilingDonePage::ShowConfirmation(int32_t flag, const char* destination) {
  const bool monitor = data_->deviceKind == kVxDeviceMonitor;
  const int32_t monitorText = data_->IsProjectorData() ? kTextSavedProjector
                              : flag                     ? kTextSavedAndQuit
                                                         : kTextSavedMonitor;
  const int32_t textId = monitor ? monitorText : kTextSavedPrinter;
  const std::string printer = data_->PrinterName() ? data_->PrinterName() : "";
  const auto shownWhole = [this](const std::string& text) { return status_.ShowsWhole(text); };
  status_.SetText(VxSavedProfileText(textId, destination, printer, shownWhole).c_str(), 1);
  QsaMessageBox(VxSavedProfileText(textId, destination, printer).c_str(), kQsaBoxInformation, nullptr, GetHWND(), 0);
}

void TVxProfilingDonePage::InstallProfile(char* destination) {
  char typed[kQsaPathSize] = {}, name[kQsaPathSize], colorFolder[kQsaPathSize] = {};
  GetItemText(kVxProfileNameItem, typed, sizeof typed);
  VxProfileFileName(typed, name);
  QsaGetColorDirectory(colorFolder, true);
  char installed[kQsaPathSize];
  QsaAppendPathComponent(installed, colorFolder, name);
  const bool installedBefore = QsaFileExists(installed);
  if (installedBefore) {
    std::string question = QsaGetString(kTextReplaceInstalled);
    Replace(&question, "%s", name);
    if (!Ask(kTextReplaceInstalled, question, GetHWND(), kQsaSecondButtonDefault)) throw QsaStatus(kQsaCancelled);
  }
  std::snprintf(destination, kQsaPathSize, "%s", installed);
  // The export copy lies in the user's temporary folder under the final name.
  char temp[kQsaPathSize] = {}, exported[kQsaPathSize];
  if (QsaGetTempPath(temp) != kQsaOk) throw QsaStatus(kQsaSystemError);
  QsaAppendPathComponent(exported, temp, name);
  QsaStatus status = QsaCreateEmptyFile(exported);
  if (status == kQsaOk) status = TSMExportProfile(data_->engineHandle, exported);
  if (status != kQsaOk) {
    QsaShowSaveFailure(exported, status, GetHWND(), QsaSavePlace::kFixedFolder);
    QsaDeleteFile(exported);
    throw status;
  }
  if (data_->deviceKind == kVxDeviceMonitor)
    InstallForMonitor(exported, installed);
  else
    InstallForPrinter(exported, colorFolder, installed, installedBefore);
  QsaDeleteFile(exported);
  namer_.Commit();
}

void TVxProfilingDonePage::InstallForPrinter(const char* exported, const char* colorFolder, const char* installed,
                                             bool installedBefore) {
  QsaStatus failure = kQsaSystemError;
  if (!data_->PrinterName() || !VxReplaceSystemProfile(exported, colorFolder, nullptr, {}, &failure)) {
    QsaDeleteFile(exported);
    ShowInstallFailure(kTextPrinterInstallFailed, installed, installedBefore, failure, GetHWND());
    throw QsaStatus(kQsaSystemError);
  }
  if (!QsaAssociateProfileWithDevice(installed, data_->PrinterName()))
    ShowError(kTextAssociationFailed, GetHWND());
}

void TVxProfilingDonePage::InstallForMonitor(const char* exported, const char* installed) {
  TVxDisplayFacts* facts = data_->DisplayFacts();
  QsaStatus failure = kQsaSystemError;
  if (!QsaInstallProfileForScreen(exported, facts ? facts->Screen() : TVxMultiScreenHandler().GetCurrentScreen(),
                                  &failure)) {
    QsaDeleteFile(exported);
    // The install may have failed after the new profile replaced the old
    // (in the association): no word of the earlier one.
    ShowInstallFailure(kTextMonitorInstallFailed, installed, false, failure, GetHWND());
    throw QsaStatus(kQsaAnsweredNo);
  }
  data_->NoteDisplayProfileSaved();
}

QsaStatus TVxProfilingDonePage::SaveProfileAs() {
  char typed[kQsaPathSize] = {};
  GetItemText(kVxProfileNameItem, typed, sizeof typed);
  if (data_->deviceKind != kVxDeviceMonitor) status_.SetText("", 1);
  // The name on the page, in the folder this wizard's profiles were saved
  // in last (the colour folder at first); the system dialog does not ask
  // about replacing a file, the program does.
  TSelectDstSrcFileDialog dialog;
  dialog.Init(typed, QsaGetString(kTextSaveAsTitle), kIccProfileFiles, GetHWND(), QsaGetColorFolderPath(),
              SaveLocationKey().c_str(), VxGetPreferences());
  QsaStatus status = dialog.SelectDestination(GetHWND());
  if (status != kQsaOk) return status;
  char path[kQsaPathSize] = {};
  dialog.GetFile(path);
  SetDescriptionFromName(QsaGetFileName(path));
  if (data_->IsProjectorData()) StampProjectorProfile();
  // The export replaces a file of that name only once it is written whole.
  status = TSMExportProfile(data_->engineHandle, path);
  if (status != kQsaOk) {
    status_.SetText("", 1);
    return QsaShowSaveFailure(path, status, GetHWND());
  }
  if (data_->deviceKind == kVxDeviceMonitor) data_->NoteDisplayProfileSaved();
  const auto shownWhole = [this](const std::string& text) { return status_.ShowsWhole(text); };
  status_.SetText(VxSavedProfileText(kTextSavedToFile, path, "", shownWhole).c_str(), 1);
  SetItemText(kVxProfileNameItem, QsaGetFileName(path), 0);
  namer_.Commit();
  data_->isSaved = 1;
  return kQsaOk;
}

// Each wizard remembers the folder of its own profiles.
std::string TVxProfilingDonePage::SaveLocationKey() const {
  switch (data_->deviceKind) {
    case kVxDeviceScanner: return "TVxSaveProfileLocation_Scanner";
    case kVxDeviceMonitor: return data_->IsProjectorData() ? "TVxSaveProfileLocation_Projector"
                                                            : "TVxSaveProfileLocation_Monitor";
    case kVxDeviceCamera: return "TVxSaveProfileLocation_Camera";
    default: return "TVxSaveProfileLocation_Printer";
  }
}

TVxPageStep* VxNewProfilingDonePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxProfilingDonePage(owner, data);
}
