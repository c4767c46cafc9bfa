// The printer wizard from its first page to the installed profile under
// Wine, in the main wizard window and through window messages: the chart
// (the offset data FOGRA39L in rows of 33) is printed through a simulated
// spooler, the offset technology chosen, the simulated instrument
// calibrated; the printed-chart model of the same data is swiped strip by
// strip with the hand-held instrument, every strip taken at its first
// swipe, or scanned by the table (and found measured still after going
// back to the start page and on again); the measurements saved, the
// profile computed through the engine's library and saved and installed
// by the last page.  lcms2 reads each installed profile's A2B1 against
// the printer in a test of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/platform/file_selection.h"
#include "imaging/views/tests/simulated_spooler.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/main_wizard_run.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_device_instrument.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/print/tests/printed_chart_text.h"
#include "wizard/print/tests/printer_test_files.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_printer_mode_page_win32.h"
#include "wizard/print/vx_printer_save_page_win32.h"
#include "wizard/print/vx_printer_separation_page_win32.h"
#include "wizard/print/vx_printer_wizard_win32.h"
#include "wizard/print/vx_table_measuring.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRowLength = 33;

using wizard_test::PlaceHandHeld;
using wizard_test::PressInstrumentKey;
using wizard_test::PumpUntil;

class PrinterWizardRun : public wizard_test::MainWizardRun {
 protected:
  void SetUp() override {
    MainWizardRun::SetUp();
    const fs::path references = fs::path(VxProgramFolder()) / "Reference Files" / "Printer";
    const fs::path charts = fs::path(VxProgramFolder()) / "Testcharts" / "Printer";
    aside_ = std::make_unique<printer_test::ChartFoldersSetAside>(VxProgramFolder());
    const std::string reference = (references / "Vx CMYK 1.1.txt").string();
    printer_test::WriteText(reference, printer_test::WithRowLength(printer_test::ReadText(FOGRA_CHART), kRowLength));
    printer_test::WriteText((charts / "Vx CMYK 1.1.ps").string(), "%!PS\n% the chart\nshowpage\n");
    QsaMeasData* chart = nullptr;
    ASSERT_EQ(QsaMeasDataLoad(reference.c_str(), QsaFourCC("CMYK"), false, false, &chart), kQsaOk);
    QsaMeasDataPtr owner(chart);
    ASSERT_EQ(chart->rowLength, kRowLength);
    rows_ = printer_test::PrintedStripLength(chart, false);
    printed_ = fs::temp_directory_path() / "printer_wizard_printed_chart.txt";
    printer_test::WriteText(printed_.string(), printer_test::PrintedChartText(chart));
    job_.printers = {{"Proofer", "Ne01:"}};
    const fs::path ppd = fs::temp_directory_path() / "printer_wizard_proofer.ppd";
    printer_test::WriteText(ppd.string(), "*DefaultColorSpace: CMYK\n");
    job_.descriptions = {{"Proofer", ppd.string()}};
  }
  // The instruments (the hand-held one alone, whose hand strays a little
  // across the strips, or the table with its own instrument, patches 8 mm
  // apart) and the main wizard window on its start page.
  void Start(bool table) {
    const std::string settings = std::string(table ? "devices = handheld, table; table_pitch = 8,8"
                                                   : "devices = handheld") +
                                 "; strip = " + std::to_string(rows_) +
                                 "; noise = 0.1; strip_error = 1.0; seed = 11; chart = " +
                                 printed_.string();
    wizard_test::ConfigureSimulation(settings.c_str());
    VxSetSdkOption("DeviceType", table ? "Orvix1" : "Orvix0");
    VxStartDeviceLayer();  // the main window watches the instrument, as in the program
    OpenWizard(VxRegisterPrinterWizard);
  }
  void TearDown() override {
    CloseWizard();
    VxStopDeviceLayer();
    aside_.reset();
  }
  bool Swipe(TVxPrinterMeasuringPage* page) {
    const int32_t before = page->Measurements();
    PressInstrumentKey();
    return PumpUntil(wizard_.GetHWND(), [&] { return page->Measurements() > before; });
  }
  // From the start page to the measuring step.
  void ChartPrinterTechnologyAndInstrument() {
    wizard_.Selection().wizardType = kVxPrinterWizardType;
    ASSERT_EQ(Next(), 2);
    data_ = dynamic_cast<TVxPrinterWizardData*>(wizard_.GetWizard()->GetWizardData());
    ASSERT_NE(data_, nullptr);

    // The chart and the printer; the chart goes to the PostScript printer.
    auto* mode = Current<TVxPrinterModeSelectionPage>();
    EXPECT_EQ(data_->printerName, "Proofer");
    EXPECT_EQ(data_->isCmyk, 1);
    EXPECT_EQ(mode->ChartParts(), 1);
    Picture("printer_wizard_mode.jpg");
    wizard_test::Click(*mode, wizard_test::CentreOf(*mode, TVxPrinterModeSelectionPage::kPrintButton));
    EXPECT_EQ(job_.dialogPrinters, std::vector<std::string>{"Proofer"});
    EXPECT_EQ(job_.documents, 1);
    ASSERT_EQ(Next(), 4);

    // Offset printing.
    auto* separation = Current<TVxPrinterSeparationPage>();
    ASSERT_NE(separation, nullptr);
    wizard_test::Click(*separation, wizard_test::CentreOf(*separation, TVxPrinterSeparationPage::kFirstButton + 4));
    EXPECT_EQ(data_->printerType, 4);
    EXPECT_EQ(data_->predefinedSeparation, 0);
    ASSERT_EQ(Next(), 7);

    ASSERT_NO_FATAL_FAILURE(CalibrateAndMeasure());
  }
  // The instrument calibrated on its white tile, on to the measuring step.
  void CalibrateAndMeasure() {
    auto* device = Current<TVxDeviceConfigurationPage>();
    ASSERT_NE(device, nullptr);
    wizard_test::Click(*device, wizard_test::CentreOf(*device, TVxDeviceConfigurationPage::kCalibrateItem));
    ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return device->CanGoNext() != 0; }));
    ASSERT_EQ(Next(), 8);
  }

  // From the measured chart to the installed profile, copied for lcms2.
  void SaveComputeAndInstall(const char* copy) {
    // The measurements saved.
    const fs::path saved = fs::temp_directory_path() / "printer_wizard_measurements.txt";
    fs::remove(saved);
    auto* save = Current<TVxPrinterMeasuringSavePage>();
    ASSERT_NE(save, nullptr);
    {
      wizard_test::FileDialogAnswerer answerer({saved.string()});
      wizard_test::Click(*save, wizard_test::CentreOf(*save, TVxPrinterMeasuringSavePage::kSaveButton));
      PumpUntil(wizard_.GetHWND(), [&] { return data_->measurementSaved == 1; });
    }
    EXPECT_EQ(data_->measurementSaved, 1);
    EXPECT_TRUE(fs::exists(saved));

    // The profile through the engine's library, then saved and installed.
    {
      wizard_test::BoxAnswerer answerer(IDYES);
      const int32_t step = Next();  // the calculation may end within the same ticks
      ASSERT_TRUE(step == 11 || step == 12) << step;
      ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return wizard_.GetStepNumber() == 12; }));
    }
    EXPECT_EQ(data_->profileComputed, 1);
    auto* done = Current<TVxProfilingDonePage>();
    ASSERT_NE(done, nullptr);
    Picture("printer_wizard_done.jpg");
    data_->installAsSystemProfile = 1;
    const std::string name = "Printer Wizard Run.icc";
    done->SetItemText(kVxProfileNameItem, name.c_str(), 0);
    {
      wizard_test::BoxAnswerer answerer(IDYES);
      wizard_test::Click(wizard_, kNextButton);
      PumpUntil(wizard_.GetHWND(), [&] { return data_->isSaved == 1; });
    }
    EXPECT_EQ(data_->isSaved, 1);
    const std::string installed = std::string(QsaGetColorFolderPath()) + name;
    ASSERT_TRUE(fs::exists(installed)) << installed;
    EXPECT_TRUE(CopyFileA(installed.c_str(), copy, FALSE));
    std::remove(installed.c_str());
  }

  printing_test::Job job_;
  printing_test::Spooler spooler_{&job_};
  TVxPrinterWizardData* data_ = nullptr;
  int32_t rows_ = 0;
  fs::path printed_;
  std::unique_ptr<printer_test::ChartFoldersSetAside> aside_;
};

TEST_F(PrinterWizardRun, HandHeldChartPrintedMeasuredProfiledAndInstalled) {
  Start(false);
  ChartPrinterTechnologyAndInstrument();
  if (HasFatalFailure()) return;

  // Strip by strip over the printed chart, each taken as it is swiped.
  auto* measuring = Current<TVxPrinterMeasuringPage>();
  ASSERT_NE(measuring, nullptr);
  PumpUntil(wizard_.GetHWND(), [&] { return measuring->StripMode(); });
  for (int32_t strip = 0; strip < kRowLength; ++strip) {
    ASSERT_EQ(measuring->CurrentIndex(), strip);
    PlaceHandHeld(0, strip);
    ASSERT_TRUE(Swipe(measuring)) << strip;
    EXPECT_EQ(measuring->CorrelatorStatus(), 0) << "strip " << strip + 1 << ": " << measuring->ErrorText();
  }
  ASSERT_TRUE(data_->AllPatchesMeasured());
  EXPECT_EQ(measuring->MeasureState(), kVxMeasureComplete);
  Picture("printer_wizard_measured.jpg");
  ASSERT_EQ(Next(), 10);
  SaveComputeAndInstall(PRINTER_WIZARD_PROFILE);  // the editor wizard's end to end edits it
}

// The same chart on the scanning table: the instrument shown the part's
// three reference patches, its corners (A1, A33 and AW33), with its key,
// then the table scans every strip.
TEST_F(PrinterWizardRun, TableChartPrintedScannedProfiledAndInstalled) {
  Start(true);
  ChartPrinterTechnologyAndInstrument();
  if (HasFatalFailure()) return;
  auto* measuring = Current<TVxPrinterMeasuringPage>();
  ASSERT_NE(measuring, nullptr);
  ASSERT_TRUE(measuring->TableMode());
  TOrvixIODevice* table = VxGetCurrentTableDevice(false);
  ASSERT_NE(table, nullptr);
  wizard_test::Click(*measuring, wizard_test::CentreOf(*measuring, TVxPrinterMeasuringPage::kStartButton));
  const double places[3][2] = {{40, 30}, {40 + 32 * 8, 30}, {40 + 32 * 8, 30 + 48 * 8}};
  for (const auto& place : places) {
    ASSERT_EQ(table->MoveTo(place, 1), kQsaOk);
    PressInstrumentKey();
    wizard_test::Pump();
  }
  ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return measuring->TableState() == kVxTableReferenced; }));
  wizard_test::Click(*measuring, wizard_test::CentreOf(*measuring, TVxPrinterMeasuringPage::kStartButton));
  ASSERT_TRUE(PumpUntil(wizard_.GetHWND(), [&] { return measuring->TableState() != kVxTableScanning; }))
      << measuring->ErrorText();
  EXPECT_EQ(measuring->ErrorText(), "");
  ASSERT_TRUE(data_->AllPatchesMeasured());
  Picture("printer_wizard_table_measured.jpg");

  // Back to the start page and forward again with the same instrument: the
  // chart is still measured, and nothing was asked on the way.
  {
    wizard_test::BoxAnswerer answerer(IDNO);
    for (int32_t step : {4, 2, 1}) ASSERT_EQ(Back(), step);
    EXPECT_EQ(wizard_.GetWizard(), nullptr);
    for (int32_t step : {2, 4, 7}) ASSERT_EQ(Next(), step);
    data_ = dynamic_cast<TVxPrinterWizardData*>(wizard_.GetWizard()->GetWizardData());
    ASSERT_NE(data_, nullptr);
    ASSERT_NO_FATAL_FAILURE(CalibrateAndMeasure());
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{});
  }
  measuring = Current<TVxPrinterMeasuringPage>();
  ASSERT_NE(measuring, nullptr);
  EXPECT_TRUE(data_->AllPatchesMeasured());
  EXPECT_EQ(measuring->CanGoNext(), 1);
  Picture("printer_wizard_table_measured_again.jpg");
  ASSERT_EQ(Next(), 10);
  SaveComputeAndInstall((std::string(TEST_OUTPUT_DIR) + "/printer_wizard_installed_table.icc").c_str());
}

}  // namespace
