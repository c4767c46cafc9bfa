/*
 * Shows the measured chart and writes its values to a text file the user names. The shared data
 * remembers the path and that the measurement was saved. When the page is entered again after a
 * profile was computed, OnEnterPage uses both to pass the page by, in the direction the user was
 * going. The device kind selects the scanner's or the printer's name, folder and dialog key.
 */
#include "wizard/print/vx_printer_save_page_win32.h"

#include <cstdio>

#include "colorlib/measure/meas_text_writer.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/save_failure.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profile_namer.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace {

constexpr int32_t kTextSave = 90703, kTextSaved = 90747;
// Indexed by part, left to right and then down: part 2 lies at 30, 260, under part 0.
constexpr int32_t kPartLeft[] = {30, 345, 30, 345}, kPartTop[] = {30, 30, 260, 260};

}  // namespace

TVxPrinterMeasuringSavePage::TVxPrinterMeasuringSavePage(TQsaObject* owner, TVxPrinterWizardData* data,
                                                         int16_t dialogId)
    : TVxWizardPage(owner, dialogId), data_(data) {}

QsaStatus TVxPrinterMeasuringSavePage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  if (!data_) return kQsaBadArgument;
  programFolder_ = VxProgramFolder();
  ShowPreviews();
  const QsaRect margins{};
  save_.CreateButton3(this, kSaveButton, QsaGetString(kTextSave), margins);
  PlaceItem(kSaveButton, 395, 507, 240, 44);
  status_.Create(this, kStatusText, "", kVxTextLeft | kVxTextMiddle, 1, "");
  PlaceItem(kStatusText, 42, 517, 240, 20);
  SetBackgroundImage("MeasuringSavePage");
  UpdateNavigation();
  return kQsaOk;
}

// Four previews are created whatever the size of the chart, so their item numbers stay fixed below
// the Save button's 5. Unused ones are hidden.
void TVxPrinterMeasuringSavePage::ShowPreviews() {
  const QsaMeasData* samples = data_->sampleData;
  const int32_t parts = VxChartPartCount(samples);
  for (int16_t i = 0; i < 4; ++i) {
    previews_[i].Create(this, kFirstPreview + i, nullptr, "UnknownTestChart");
    previews_[i].SetDrawingMode(kQsaChartTurnedLeft);  // the measured chart as its sheet lies
    if (parts > 1) {
      PlaceItem(kFirstPreview + i, kPartLeft[i], kPartTop[i], 260, 200);
      partData_[i].reset(VxChartPartData(samples, i));
      previews_[i].SetChartData(partData_[i].get());
      // A part number beyond the chart's last part has no data and stays hidden.
      previews_[i].SetVisible(partData_[i] != nullptr);
    } else {
      PlaceItem(kFirstPreview + i, 30, 30, 575, 430);
      previews_[i].SetChartData(samples);
      // With a single part the four previews share one rectangle, so only the first may be
      // visible.
      previews_[i].SetVisible(i == 0);
    }
  }
}

QsaStatus TVxPrinterMeasuringSavePage::OnEnterPage(int backwards, TQsaObject* mainWindow) {
  // The file has to exist still. If it was moved or deleted the page stays open, and the
  // measurement can be saved again.
  if (data_ && data_->profileComputed && data_->measurementSaved && QsaFileExists(data_->dataFilePath)) {
    if (backwards)
      RequestBack();
    else if (QsaShowSaveFailure(data_->dataFilePath,
                                QsaMeasDataSaveFile(data_->sampleData, data_->referenceData, data_->dataFilePath),
                                GetHWND()) == kQsaOk) {
      data_->NoteMeasurementSaved();
      RequestNext();
    }
  }
  return TVxWizardPage::OnEnterPage(backwards, mainWindow);
}

QsaStatus TVxPrinterMeasuringSavePage::OnItemClicked(int16_t item) {
  if (item != kSaveButton) return TVxWizardPage::OnItemClicked(item);
  return SaveMeasurement();
}

// The steps run from proposed name to dialog to file, and the data is updated only after the file
// is written. A cancelled dialog therefore leaves the path, the saved mark and the status text as
// they were.
QsaStatus TVxPrinterMeasuringSavePage::SaveMeasurement() {
  const bool scanner = data_->deviceKind == kVxDeviceScanner;
  const std::string base = scanner ? "Scanner" : VxMeasurementBaseName(*data_);
  TVxProfileNamer namer;
  namer.Clear();
  const char* name = namer.MakeName(base.c_str(), "txt");
  const std::string folder =
      VxProgramFile(programFolder_, scanner ? "Measurement data\\Scanner\\" : "Measurement data\\Printer\\");
  TSelectDstSrcFileDialog dialog;
  dialog.Init(name, QsaGetString(kTextSave), kQsaKindText, GetHWND(), folder.c_str(),
              scanner ? "TVxScannerMeasuringSavePage" : "TVxPrinterMeasuringSavePage", VxGetPreferences());
  QsaStatus status = dialog.SelectDestination(GetHWND());
  if (status) return status;
  char path[kQsaPathSize] = {};
  dialog.GetFile(path);
  QsaMeasDataSetKeyword(data_->sampleData, "FORMAT", " ");
  // A file of that name is replaced only by the whole new one.
  status = QsaMeasDataSaveFile(data_->sampleData, data_->referenceData, path);
  if (status) {
    // Clears the notice of an earlier successful save, which would be misleading beside the error.
    status_.SetText("", 0);
    return QsaShowSaveFailure(path, status, GetHWND());
  }
  status_.SetText(QsaGetString(kTextSaved), 0);
  // OnEnterPage later checks for this path and writes to it again.
  std::snprintf(data_->dataFilePath, sizeof data_->dataFilePath, "%s", path);
  data_->NoteMeasurementSaved();
  // The proposed name is committed only now, so a cancelled or failed save does not commit it.
  namer.Commit();
  return kQsaOk;
}
