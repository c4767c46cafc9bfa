#include "wizard/print/vx_scanner_pages_win32.h"

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/paths.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

constexpr int32_t kMeasurementFiles = 5, kImageFiles = 6;
constexpr const char* kPlaceholder = "UnknownTestChart";
constexpr const char* kChoicePictures[] = {"ScannerRefUsePrev", "ScannerRefLoad", "ScannerRefMeasureIO"};
constexpr int32_t kChoiceTexts[] = {90806, 90807, 90808};
constexpr int32_t kTextUseOwnValues = 93806;  // the standard choice, offering the user's own reference
constexpr int32_t kTextLoadScan = 95002;  // the scan's open-file dialog
constexpr int32_t kTextScanColours = 95004;
constexpr int32_t kTextReadingsLeft = 93552;  // asked before the target's readings are left behind
// Why choices are greyed.
constexpr int32_t kTextOnlyReflective = 90812, kTextNoStandardValues = 90813, kTextNoTargetToPrint = 90814,
                  kTextNothingInstalled = 90815, kTextNoTargetButOwnValues = 93807;

// The file chosen in an open-file dialog of the title; the dialog's status otherwise.
QsaStatus ChooseSource(HWND owner, int32_t kind, int32_t title, const std::string& folder, const char* key,
                       std::string* path) {
  TSelectDstSrcFileDialog dialog;
  dialog.Init("", QsaGetString(title), kind, owner, folder.c_str(), key, VxGetPreferences());
  const QsaStatus status = dialog.SelectSource(owner);
  if (status) return status;
  char chosen[kQsaPathSize] = {};
  dialog.GetFile(chosen);
  *path = chosen;
  return kQsaOk;
}

}  // namespace

TVxScannerWizardPage::TVxScannerWizardPage(TQsaObject* owner, int16_t dialogId, TVxProfilingData* data,
                                           const VxScannerFolders& folders)
    : TVxWizardPage(owner, dialogId), data_(dynamic_cast<TVxScannerWizardData*>(data)), folders_(folders) {}

void TVxScannerWizardPage::ShowText(const std::string& text) {
  QsaMessageBox(text.c_str(), kQsaBoxError, nullptr, GetHWND(), 1);
}

TVxGetScannerReferenceDataPage::TVxGetScannerReferenceDataPage(TQsaObject* owner, TVxProfilingData* data,
                                                               const VxScannerFolders& folders)
    : TVxScannerWizardPage(owner, kVxScannerReferenceTemplate, data, folders) {}

QsaStatus TVxGetScannerReferenceDataPage::OnEnterPage(int backwards, TQsaObject* mainWindow) {
  layout_.reset(VxLoadScannerTargetLayout(folders_));
  VxLoadStandardScannerReference(data_, folders_, &origin_);
  return TVxScannerWizardPage::OnEnterPage(backwards, mainWindow);
}

QsaStatus TVxGetScannerReferenceDataPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  const QsaRect margins{};
  const bool own = origin_ == VxScannerReferenceOrigin::kUsers;
  for (int16_t i = 0; i < 3; ++i) {
    const int32_t text = i == kStandardChoice && own ? kTextUseOwnValues : kChoiceTexts[i];
    buttons_[i].CreateWithLayout(this, int16_t(kStandardItem + i), QsaGetString(text), kVxTextLeft | kVxTextMiddle,
                                 margins);
    PlaceItem(int16_t(kStandardItem + i), 33, 490 + 31 * i, 400, 18);
  }
  PlaceItem(kPreviewItem, 72, 63, 509, 356);
  reason_.Create(this, kReasonItem, "", kVxTextLeft | kVxTextTop | kVxTextWrap, 1, "");
  PlaceItem(kReasonItem, 33, 583, 580, 36);
  const int32_t choice = OfferChoices();
  preview_.Create(this, kPreviewItem, choice == kStandardChoice ? data_->referenceData : nullptr, kPlaceholder);
  ApplyChoice(choice);
  return kQsaOk;
}

int32_t TVxGetScannerReferenceDataPage::OfferChoices() {
  const bool reflective = data_->reflectiveOriginal != 0;
  const bool standard = reflective && data_->referenceData, measure = reflective && layout_;
  buttons_[kStandardChoice].SetEnabled(standard);
  buttons_[kMeasureChoice].SetEnabled(measure);
  const bool own = origin_ == VxScannerReferenceOrigin::kUsers;
  const int32_t reason = !reflective ? kTextOnlyReflective
                         : !standard && !measure ? kTextNothingInstalled
                         : !standard             ? kTextNoStandardValues
                         : !measure              ? (own ? kTextNoTargetButOwnValues : kTextNoTargetToPrint)
                                                 : 0;
  reason_.SetText(reason ? QsaGetString(reason) : "", 1);
  // Coming back from measuring the target: the measuring goes on.
  if (measure && data_->HoldsReadings()) return kMeasureChoice;
  return standard ? kStandardChoice : measure ? kMeasureChoice : kLoadChoice;
}

std::string TVxGetScannerReferenceDataPage::HelpState() const {
  if (!data_->reflectiveOriginal) return "Transparent";
  if (!buttons_[kStandardChoice].IsEnabled()) return "NoStandardValues";
  return origin_ == VxScannerReferenceOrigin::kUsers ? "OwnValues" : "";
}

void TVxGetScannerReferenceDataPage::ApplyChoice(int32_t choice) {
  choice_ = choice;
  background_ = kChoicePictures[choice];
  SetBackgroundImage(background_);
  preview_.SetVisible(choice == kStandardChoice);
  for (int32_t i = 0; i < 3; ++i) buttons_[i].SetChecked(i == choice);
  data_->measureReference = choice == kMeasureChoice ? 1 : 0;
  UpdateNavigation();
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
}

QsaStatus TVxGetScannerReferenceDataPage::OnItemClicked(int16_t item) {
  if (item < kStandardItem || item > kMeasureItem) return TVxWizardPage::OnItemClicked(item);
  ApplyChoice(item - kStandardItem);
  return kQsaOk;
}

// Another reference than the target measured leaves its readings behind,
// once the user agrees unless a saved file holds them; measuring goes on
// with the readings taken.
QsaStatus TVxGetScannerReferenceDataPage::PrepareNext() {
  const bool leavesReadings = VxLeavesReadings(*data_);
  const bool unsaved = data_->UnsavedWork() & kVxUnsavedReadings;
  if (leavesReadings && unsaved && !VxAgreedToDrop(QsaGetString(kTextReadingsLeft), GetHWND())) return -1;
  if (choice_ == kLoadChoice && ChooseReferenceFile() != kQsaOk) return -1;
  if (leavesReadings) data_->DropSamples();
  if (data_->measureReference && layout_) {
    QsaMeasDataFree(data_->referenceData);
    data_->referenceData = layout_.release();
    if (!VxKeepsReadings(*data_)) data_->DropSamples();
  }
  return kQsaOk;
}

void TVxGetScannerReferenceDataPage::OnNext() {
  if (PrepareNext() == kQsaOk) TVxWizardPage::OnNext();
}

QsaStatus TVxGetScannerReferenceDataPage::ChooseReferenceFile() {
  const bool reflective = data_->reflectiveOriginal != 0;
  const std::string folder = VxProgramFile(folders_.program, reflective ? "Measurement data\\Scanner"
                                                                           : "Reference Files\\Scanner");
  std::string path;
  const QsaStatus status =
      ChooseSource(GetHWND(), kMeasurementFiles, kChoiceTexts[1], folder,
                   reflective ? "TVxGetScannerReferenceDataPage_Reflection"
                              : "TVxGetScannerReferenceDataPage_Transmission",
                   &path);
  return status ? status : LoadReferenceFile(path.c_str());
}

QsaStatus TVxGetScannerReferenceDataPage::LoadReferenceFile(const char* path) {
  std::string refusal;
  const QsaStatus status = VxLoadScannerReferenceFile(data_, path, &refusal);
  preview_.SetChartData(data_->referenceData);
  if (status != kQsaOk) ShowText(refusal);
  return status;
}

TVxLoadScannedChartPage::TVxLoadScannedChartPage(TQsaObject* owner, TVxProfilingData* data,
                                                 const VxScannerFolders& folders)
    : TVxScannerWizardPage(owner, kVxScannedChartTemplate, data, folders) {}

QsaStatus TVxLoadScannedChartPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  load_.CreateButton3(this, kLoadItem, QsaGetString(90805), QsaRect{2, 2, 2, 2});
  PlaceItem(kLoadItem, 444, 510, 155, 44);
  SetBackgroundImage("ScannerScannedChartPage");
  UpdateNavigation();
  return kQsaOk;
}

QsaStatus TVxLoadScannedChartPage::OnItemClicked(int16_t item) {
  if (item != kLoadItem) return TVxWizardPage::OnItemClicked(item);
  std::string path;
  if (ChooseSource(GetHWND(), kImageFiles, kTextLoadScan, VxProgramFile(folders_.program, "Scan Tiffs"),
                   "TVxLoadScannedChartPage", &path) != kQsaOk)
    return kQsaOk;
  return LoadScannedImage(path.c_str());
}

QsaStatus TVxLoadScannedChartPage::LoadScannedImage(const char* path) {
  icColorSpaceSignature space = 0;
  const int32_t refusal = VxCheckScannedImage(path, &space);
  if (refusal) {
    ShowText(VxScannedImageMessage(refusal, path, space));
    return refusal == kVxTextNotRgbPicture ? kQsaNoConversion : kQsaOpenFailed;
  }
  data_->scannedImagePath = path;
  OnNext();
  return kQsaOk;
}

TVxScannerBothChartsPage::TVxScannerBothChartsPage(TQsaObject* owner, TVxProfilingData* data,
                                                   const VxScannerFolders& folders)
    : TVxScannerWizardPage(owner, kVxScannerBothChartsTemplate, data, folders) {}

QsaStatus TVxScannerBothChartsPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  reference_.Create(this, kReferenceItem, data_->referenceData, kPlaceholder);
  sample_.Create(this, kSampleItem, data_->sampleData, kPlaceholder);
  PlaceItem(kReferenceItem, 30, 140, 265, 181);
  PlaceItem(kSampleItem, 361, 140, 265, 181);
  texts_[0].Create(this, kReferenceLabel, QsaGetString(90801), kVxTextLeft, 1, "");
  texts_[1].Create(this, kSampleLabel, QsaGetString(90802), kVxTextLeft, 1, "");
  texts_[2].Create(this, kNoteItem, QsaGetString(90840), kVxTextLeft, 1, "");
  // Both charts reach the screen through one conversion: the scan keeps
  // the scanner's own colours until the profile corrects them.
  texts_[3].Create(this, kColoursNoteItem, QsaGetString(kTextScanColours), kVxTextLeft, 1, "");
  PlaceItem(kReferenceLabel, 30, 110, 265, 20);
  PlaceItem(kSampleLabel, 361, 110, 265, 20);
  PlaceItem(kNoteItem, 30, 490, 590, 20);
  PlaceItem(kColoursNoteItem, 30, 512, 590, 20);
  SetBackgroundImage("ScannerBothChartsPage");
  UpdateNavigation();
  return kQsaOk;
}

void TVxScannerBothChartsPage::OnNext() {
  if (data_->referenceData) TVxWizardPage::OnNext();
}

void TVxScannerBothChartsPage::UpdateControlState(TVxControl* control) {
  if (!control) return;
  control->SetEnabled(data_->referenceData ? 1 : 0);
  control->Redraw();
}
