/*
 * Lets the user pick a printer and a test chart, prints the chart, and settles whether it is
 * measured or a measurement file is loaded. The choices live in the shared wizard data, from which
 * the controls are refilled. After a choice ListCharts matches the chart list to the data; if
 * unsaved readings would be left behind the user is asked, and a refusal goes through Restore.
 * Otherwise TakeChart loads the reference and the owner window is told to republish its steps.
 * OnNext makes the last checks before the page is left.
 */
#include "wizard/print/vx_printer_mode_page_win32.h"

#include <algorithm>
#include <cstdio>

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/file_system.h"
#include "imaging/views/printing_win32.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace {

enum : int32_t {
  kTextModeTitle = 90910,
  kTextPrinter = 90906,
  kTextChart = 90907,
  kTextPrint = 90641,
  kTextMeasure = 90636,
  kTextLoad = 90635,
};
// Asked before the readings taken of the chart are left behind.
constexpr int32_t kTextReadingsOfAnotherChart = 93550, kTextReadingsForAFile = 93551;
constexpr int16_t kPrintResolution = 72;
// Indexed by part: 0 and 1 are the upper pair, 2 and 3 the lower. With parts of 186 by 131 this
// leaves gaps of 4, as 36 + 186 = 222 and the next part starts at 226.
constexpr int32_t kModePartLeft[] = {36, 226, 36, 226}, kModePartTop[] = {128, 128, 263, 263};

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
// returned.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

TVxPrinterModeSelectionPage::TVxPrinterModeSelectionPage(TQsaObject* owner, TVxPrinterWizardData* data)
    : TVxWizardPage(owner, kVxPrinterModeTemplate), data_(data) {}

// The program folder and all controls have to be in place before FillChartList, which looks for
// files in that folder and writes to the radios, chooser, previews and Print button.
QsaStatus TVxPrinterModeSelectionPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  if (!data_) return kQsaBadArgument;
  programFolder_ = VxProgramFolder();
  const int32_t line = kVxTextLeft | kVxTextMiddle;
  title_.Create(this, kTitleItem, QsaGetString(kTextModeTitle), line, 1, "");
  title_.SetBold(1);
  PlaceItem(kTitleItem, 32, 100, 150, 20);
  fileName_.Create(this, kFileNameItem, "", line, 1, "");
  PlaceItem(kFileNameItem, 185, 100, 170, 20);
  for (int16_t i = 0; i < 4; ++i) {
    previews_[i].Create(this, kFirstPreview + i, nullptr, "UnknownTestChart");
    previews_[i].SetDrawingMode(kQsaChartTurnedLeft);  // the chart as the sheet is printed
  }
  printerLabel_.Create(this, kPrinterLabel, QsaGetString(kTextPrinter), line, 1, "");
  PlaceItem(kPrinterLabel, 30, 486, 200, 18);
  printers_.Attach(this, kPrinterChooser);
  PlaceItem(kPrinterChooser, 240, 489, 220, 12);
  FillPrinterChooser();
  chartLabel_.Create(this, kChartLabel, QsaGetString(kTextChart), line, 1, "");
  PlaceItem(kChartLabel, 30, 511, 200, 18);
  charts_.Attach(this, kChartChooser);
  PlaceItem(kChartChooser, 240, 514, 220, 12);
  const QsaRect margins{};
  print_.CreateButton3(this, kPrintButton, QsaGetString(kTextPrint), margins);
  PlaceItem(kPrintButton, 470, 498, 165, 44);
  measure_.CreateWithLayout(this, kMeasureRadio, QsaGetString(kTextMeasure), line, margins);
  PlaceItem(kMeasureRadio, 30, 550, 220, 18);
  load_.CreateWithLayout(this, kLoadRadio, QsaGetString(kTextLoad), line, margins);
  PlaceItem(kLoadRadio, 30, 575, 220, 18);
  FillChartList();
  ShowBackground();
  return kQsaOk;
}

void TVxPrinterModeSelectionPage::FillPrinterChooser() {
  std::vector<VxInstalledPrinter> installed;
  QsaPrinterList list;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const std::string name = list.GetName(i).CStr();
    installed.push_back({name, QsaIsCmykPostScriptPrinter(name.c_str())});
  }
  const VxPrinterEntries entries = VxMakePrinterEntries(data_, installed, QsaGetDefaultPrinter().CStr());
  printers_.Clear();
  for (const std::string& text : entries.texts) printers_.AddItem(text.c_str());
  // The entries count from 0 and the chooser from 1.
  printers_.Select(entries.selected + 1);
}

// The chooser's text is turned back into a printer name. A real printer is asked for its colour
// mode; for the generic entries the mode comes from the entry itself.
void TVxPrinterModeSelectionPage::ChoosePrinter() {
  char text[1024] = {};
  printers_.GetSelectedText(text, sizeof text);
  bool cmykEntry = false;
  data_->printerName = VxPrinterOfEntry(text, &cmykEntry);
  data_->isCmyk = data_->HasRealPrinter() ? QsaIsCmykPostScriptPrinter(data_->printerName.c_str()) : cmykEntry;
}

// The printer's colour mode and the measure choice are requirements of later wizard steps, so the
// sequence can change with a click here.
void TVxPrinterModeSelectionPage::Notify() {
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
}

void TVxPrinterModeSelectionPage::ShowBackground() {
  background_ = data_->isCmyk ? "PrinterModePage" : "PrinterModePage2";
  SetBackgroundImage(background_.c_str());
}

// The choices are copied first so that a refused change can be undone. Print returns straight
// away, since it changes no choice.
QsaStatus TVxPrinterModeSelectionPage::OnItemClicked(int16_t item) {
  const Choice before{data_->printerName, data_->isCmyk, data_->chartSelection, data_->doMeasureChart};
  switch (item) {
    case kPrinterChooser: ChoosePrinter(); break;
    case kChartChooser: {
      // The chooser counts from 1, so no selection gives -1 and is ignored. The position is not
      // the chart number: with chart 2 missing, selection 2 is index 1, which holds chart 3.
      const int32_t chosen = charts_.GetSelection() - 1;
      if (chosen >= 0 && chosen < int32_t(entries_.size())) data_->chartSelection = entries_[chosen].number;
      break;
    }
    case kPrintButton: return data_->HasRealPrinter() ? PrintChart() : QsaStatus(kQsaOk);
    case kMeasureRadio:
    case kLoadRadio: data_->doMeasureChart = item == kMeasureRadio; break;
    default: return TVxWizardPage::OnItemClicked(item);
  }
  // Listing comes before the question because a new colour mode can move chartSelection to another
  // chart, and the readings are compared with the chart that results.
  ListCharts();
  if (!LeavingReadingsAgreed()) {
    Restore(before);
    return kQsaOk;
  }
  TakeChart();
  Notify();
  if (item == kPrinterChooser) ShowBackground();
  return kQsaOk;
}

// A choice that leaves the readings taken of the chart behind (another
// chart, or a measurement file instead of measuring) is taken only once
// the user agrees, unless a saved file holds them.
bool TVxPrinterModeSelectionPage::LeavingReadingsAgreed() {
  if (!VxLeavesReadings(*data_) || !(data_->UnsavedWork() & kVxUnsavedReadings)) return true;
  // If the chart is still to be measured, the readings can only be lost to another chart;
  // otherwise they give way to a file.
  const int32_t question = data_->doMeasureChart ? kTextReadingsOfAnotherChart : kTextReadingsForAFile;
  return VxAgreedToDrop(QsaGetString(question), GetHWND());
}

// The choices as they were, the choosers showing them.
void TVxPrinterModeSelectionPage::Restore(const Choice& choice) {
  data_->printerName = choice.printerName;
  data_->isCmyk = choice.isCmyk;
  data_->chartSelection = choice.chartSelection;
  data_->doMeasureChart = choice.doMeasureChart;
  FillPrinterChooser();
  ListCharts();
}

void TVxPrinterModeSelectionPage::FillChartList() {
  ListCharts();
  TakeChart();
}

void TVxPrinterModeSelectionPage::TakeChart() {
  VxLoadChartReference(data_, programFolder_);  // without reference data Next stays refused
  ShowCharts();
  print_.SetEnabled(data_->HasRealPrinter() && data_->doMeasureChart == 1);
  // Next is enabled even if no reference was loaded; the refusal happens in OnNext.
  allowNext_ = 1;
  UpdateNavigation();
}

// May change chartSelection as well as the controls, so callers that depend on the chart number
// must read it afterwards.
void TVxPrinterModeSelectionPage::ListCharts() {
  measure_.SetChecked(data_->doMeasureChart == 1);
  load_.SetChecked(data_->doMeasureChart != 1);
  charts_.Clear();
  entries_.clear();
  for (int16_t number = 1; number <= 3; ++number) {
    const std::string path = VxProgramFile(programFolder_, VxPrinterChartOf(data_->isCmyk != 0, number).reference);
    if (!QsaFileExists(path.c_str())) continue;
    entries_.push_back({path, number});
    charts_.AddItem(FileNameOf(path).c_str());
  }
  // With no chart file found the stored selection is kept, and ShowCharts shows no chart.
  if (entries_.empty()) return;
  const auto wanted = std::find_if(entries_.begin(), entries_.end(),
                                   [this](const ChartEntry& e) { return e.number == data_->chartSelection; });
  const int32_t last = int32_t(entries_.size()) - 1;
  // If the wanted chart is missing, its number is clamped into the list. Chart 3 with only 1 and 2
  // present gives clamp(2, 0, 1) = 1, which is chart 2.
  const int32_t chosen =
      wanted != entries_.end() ? int32_t(wanted - entries_.begin()) : std::clamp(data_->chartSelection - 1, 0, last);
  charts_.Select(chosen + 1);
  data_->chartSelection = entries_[chosen].number;
}

void TVxPrinterModeSelectionPage::ShowCharts() {
  // An empty list hides reference data that may still be loaded from an earlier choice.
  const QsaMeasData* reference = entries_.empty() ? nullptr : data_->referenceData;
  fileName_.SetText(reference ? FileNameOf(VxPrinterChartOf(data_->isCmyk != 0, data_->chartSelection).reference).c_str() : "", 0);
  parts_ = VxChartPartCount(reference);
  for (int16_t i = 0; i < 4; ++i) {
    if (parts_ == 1)
      PlaceItem(kFirstPreview + i, 36, 128, 376, 265);
    else
      PlaceItem(kFirstPreview + i, kModePartLeft[i], kModePartTop[i], 186, 131);
    // partData_ owns the cut-out parts, and each reset frees the one shown before. A chart of one
    // part needs no copy and is shown from the reference itself.
    partData_[i].reset(parts_ > 1 && i < parts_ ? VxChartPartData(reference, i) : nullptr);
    previews_[i].SetChartData(parts_ > 1 ? partData_[i].get() : reference);
    previews_[i].SetVisible(i < parts_);
  }
}

// The raw PostScript file is sent only if the mode is CMYK and the printer takes it; otherwise the
// chart goes out as one or two images.
QsaStatus TVxPrinterModeSelectionPage::PrintChart() {
  const char* printer = data_->printerName.c_str();
  const bool postScript = data_->isCmyk && QsaIsCmykPostScriptPrinter(printer);
  const std::vector<const char*> files = VxChartFilesToPrint(data_->isCmyk != 0, data_->chartSelection, postScript);
  char paths[2][1024] = {};
  for (size_t i = 0; i < files.size() && i < 2; ++i) {
    const std::string path = VxProgramFile(programFolder_, files[i]);
    // Each file is checked before printing starts, so a missing second image does not leave half a
    // chart printed.
    if (!QsaFileExists(path.c_str())) return kQsaNotFound;
    std::snprintf(paths[i], sizeof paths[i], "%s", path.c_str());
  }
  if (postScript) return QsaPrintRawFile(printer, paths[0]);
  return QsaPrintImageFiles(printer, paths, int32_t(std::min<size_t>(files.size(), 2)), kPrintResolution);
}

QsaStatus TVxPrinterModeSelectionPage::LoadMeasurementFile() {
  // Next is disabled while the dialog is open, so the page cannot be left in the middle of a load.
  // It is enabled again whatever the outcome.
  allowNext_ = 0;
  UpdateNavigation();
  const std::string folder = VxProgramFile(programFolder_, "Measurement data\\Printer\\");
  TSelectDstSrcFileDialog dialog;
  dialog.Init("", QsaGetString(kTextLoad), kQsaKindText, GetHWND(), folder.c_str(), "TVxPrinterModeSelectionPage",
              VxGetPreferences());
  QsaStatus status = dialog.SelectSource(GetHWND());
  allowNext_ = 1;
  if (status == kQsaOk) {
    char path[kQsaPathSize] = {};
    dialog.GetFile(path);
    std::string refusal;
    status = VxLoadMeasurementFile(data_, path, &refusal);
    // Only a file that was chosen and refused brings up a message; a cancelled dialog just returns
    // its status.
    if (status) QsaMessageBox(refusal.c_str(), kQsaBoxError, nullptr, GetHWND(), 1);
  }
  UpdateNavigation();
  return status;
}

void TVxPrinterModeSelectionPage::OnNext() {
  data_->chartName = "";
  const QsaMeasData* reference = data_->referenceData;
  const icColorSpaceSignature mode = data_->isCmyk ? QsaFourCC("CMYK") : QsaFourCC("RGB ");
  // A reference of the other colour mode stops here as a missing one does, for instance RGB data
  // while a CMYK printer is chosen.
  if (!reference || reference->colorSpace != mode) return;
  // This name is provisional for CMYK: a click on the separation page replaces it with the
  // technology's description.
  if (data_->HasRealPrinter()) data_->chartName = data_->printerName.c_str();
  // A cancelled or refused file keeps the user on this page, because the base OnNext is not
  // reached.
  if (!data_->doMeasureChart && LoadMeasurementFile() != kQsaOk) return;
  TVxWizardPage::OnNext();
}
