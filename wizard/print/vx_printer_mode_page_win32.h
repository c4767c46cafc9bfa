#pragma once
// The printer wizard's first page: the printer (which decides the colour
// mode), one of the mode's three test charts, whether the chart is printed
// and measured or a measurement file loaded; prints the chart and shows
// it as its sheet is printed (strips as columns, the first row at the
// bottom), in up to four parts of 17 columns.
#include <cstdint>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/dialogs/controls_win32.h"
#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxPrinterWizardData;

constexpr int16_t kVxPrinterModeTemplate = 934;

class TVxPrinterModeSelectionPage : public TVxWizardPage {
 public:
  enum : int16_t {
    kTitleItem = 1,
    kFileNameItem,
    kFirstPreview,  // four previews
    kPrinterLabel = kFirstPreview + 4,
    kPrinterChooser,
    kChartLabel,
    kChartChooser,
    kPrintButton,
    kMeasureRadio,
    kLoadRadio,
  };
  TVxPrinterModeSelectionPage(TQsaObject* owner, TVxPrinterWizardData* data);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // Loads the measurement file when the chart is not measured; stays when
  // no fitting reference data is loaded.
  void OnNext() override;
  int CanGoNext() override { return allowNext_; }

  // The mode's charts whose reference files exist, the chosen one loaded
  // (the readings taken of it kept).
  void FillChartList();
  // The chosen chart to the chosen printer: 20206 when a file is missing.
  QsaStatus PrintChart();
  // The measurement file chosen in the open dialog; its status (20002
  // when cancelled, 20719 when it does not fit the chart).
  QsaStatus LoadMeasurementFile();

  TChooser& PrinterChooser() { return printers_; }
  TChooser& ChartChooser() { return charts_; }
  int32_t ChartParts() const { return parts_; }
  bool PrintEnabled() const { return print_.IsEnabled() != 0; }
  const std::string& BackgroundName() const { return background_; }

 private:
  // What the user chose on the page.
  struct Choice {
    std::string printerName;
    int32_t isCmyk, chartSelection, doMeasureChart;
  };
  void FillPrinterChooser();
  void ChoosePrinter();
  // The radios as the data has them, and the mode's charts whose reference
  // files exist listed, the data's chart (else the nearest) chosen.
  void ListCharts();
  // The listed chart's reference loaded and shown, Print and Next as the
  // choices allow.
  void TakeChart();
  bool LeavingReadingsAgreed();
  void Restore(const Choice& choice);
  void ShowCharts();
  void ShowBackground();
  void Notify();

  struct ChartEntry {
    std::string path;
    int16_t number;
  };

  TVxPrinterWizardData* data_;
  std::string programFolder_;
  TVxStaticTextControl title_, fileName_, printerLabel_, chartLabel_;
  TChooser printers_, charts_;
  TVxTestChartControl previews_[4];
  QsaMeasDataPtr partData_[4];
  TVxJpegTextButton3 print_;
  TVxRadioButton3 measure_, load_;
  std::vector<ChartEntry> entries_;
  int32_t parts_ = 1;
  int32_t allowNext_ = 0;
  std::string background_;
};
