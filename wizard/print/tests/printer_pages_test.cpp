// The printer wizard's pages under Wine, driven through window messages:
// the chart and mode page over a simulated spooler, the separation page's
// technology buttons and the measuring save page with its file dialog.
// Each page is saved as a picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "colorlib/measure/meas_loaders.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap.h"
#include "imaging/views/tests/simulated_spooler.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/core/vx_profile_namer.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/print/tests/camera_reference_chart.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/tests/printer_test_files.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_printer_mode_page_win32.h"
#include "wizard/print/vx_printer_save_page_win32.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_dialog_win32.h"
#include "wizard/print/vx_printer_separation_page_win32.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace fs = std::filesystem;

namespace {

using ModePage = TVxPrinterModeSelectionPage;
using SavePage = TVxPrinterMeasuringSavePage;
using wizard_test::EntryText;

class PrinterPages : public wizard_test::PrintPageTest {
 protected:
  void Choose(TVxWizardPage* page, TChooser& chooser, int16_t item, int32_t entry) {
    wizard_test::Choose(page, chooser, item, entry);
    wizard_test::Pump();
  }
};

// The chart files of the program folder: CMYK charts 1 (the offset data
// in rows of 51, one patch fewer) and 3 (the offset data), RGB chart 1 (a
// grey ramp), the CMYK chart as PostScript and the RGB one as an image.
// Removed again by the destructor.
class ChartFiles {
 public:
  ChartFiles() {
    const fs::path references = fs::path(VxProgramFolder()) / "Reference Files" / "Printer";
    const fs::path charts = fs::path(VxProgramFolder()) / "Testcharts" / "Printer";
    const std::string offset = printer_test::ReadText(FOGRA_CHART);
    cmykChart = printer_test::WithRowLength(printer_test::OnePatchFewer(offset), 51);
    printer_test::WriteText((references / "Vx CMYK 1.1.txt").string(), cmykChart);
    printer_test::WriteText((references / "Vx Easy CMYK 1.2.txt").string(), offset);
    std::string rgb = "CTI1\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS 34\nBEGIN_DATA\n";
    for (int i = 0; i < 34; ++i) {
      const std::string v = std::to_string(i * 7);
      rgb += std::to_string(i + 1) + " " + v + " " + v + " " + v + "\n";
    }
    printer_test::WriteText((references / "Vx RGB 1.5.txt").string(), rgb + "END_DATA\n");
    printer_test::WriteText((charts / "Vx CMYK 1.1.ps").string(), std::string(70000, '%'));
    QsaPixmap* pixmap = nullptr;
    QsaAllocPixmap(&pixmap, 200, 300, 0, kQsaSigRGB, 8);
    const uint8_t grey[3] = {128, 128, 128};
    QsaFillPixmapRect(pixmap, nullptr, grey);
    QsaWritePixmapFile((charts / "Vx RGB 1.5.tif").string().c_str(), pixmap, kQsaWriteTiff, nullptr, nullptr);
    QsaDisposePixmap(pixmap);
  }
  printer_test::ChartFoldersSetAside aside{VxProgramFolder()};  // made before the charts are written
  std::string cmykChart;
};

// Two printers: a PostScript proofer whose description declares CMYK (the
// default printer) and an office printer with a name that a file name
// cannot hold.
struct TwoPrinters {
  TwoPrinters() {
    job.printers = {{"Proofer", "Ne01:"}, {"Office\\Printer:2", "USB001"}};
    const fs::path ppd = fs::temp_directory_path() / "proofer.ppd";
    printer_test::WriteText(ppd.string(), "*DefaultColorSpace: CMYK\n");
    job.descriptions = {{"Proofer", ppd.string()}, {"Office\\Printer:2", ""}};
  }
  printing_test::Job job;
  printing_test::Spooler spooler{&job};
};

TEST_F(PrinterPages, ModePagePrinterDecidesModeChartsAndPrinting) {
  ChartFiles files;
  TwoPrinters printers;
  TVxPrinterWizardData data;
  auto* page = Show(new ModePage(&host_, &data));
  // First run: the default printer, a CMYK PostScript one, with chart 1.
  ASSERT_EQ(page->PrinterChooser().GetCount(), 4);
  EXPECT_EQ(EntryText(page->PrinterChooser(), 1), "Proofer  (CMYK)");
  EXPECT_EQ(EntryText(page->PrinterChooser(), 2), "Office\\Printer:2  (RGB)");
  EXPECT_EQ(EntryText(page->PrinterChooser(), 4), std::string(QsaGetString(90905)) + "  (RGB)");
  EXPECT_EQ(page->PrinterChooser().GetSelection(), 1);
  EXPECT_EQ(data.printerName, "Proofer");
  EXPECT_EQ(data.isCmyk, 1);
  EXPECT_EQ(page->BackgroundName(), "PrinterModePage");
  ASSERT_EQ(page->ChartChooser().GetCount(), 2);  // chart 2 has no reference file
  EXPECT_EQ(EntryText(page->ChartChooser(), 1), "Vx CMYK 1.1.txt");
  ASSERT_NE(data.referenceData, nullptr);
  EXPECT_EQ(page->ChartParts(), 3);  // 51 patches per row
  EXPECT_EQ(page->CanGoNext(), 1);
  Picture("printer_mode_page.jpg");

  // The CMYK chart goes to the PostScript printer unchanged.
  ASSERT_TRUE(page->PrintEnabled());
  ClickItem(page, ModePage::kPrintButton);
  EXPECT_EQ(printers.job.dialogPrinters, std::vector<std::string>{"Proofer"});
  EXPECT_EQ(printers.job.chunkBytes, 70000u);

  // The small chart: no separation step.
  const int refreshes = host_.Count(5007);
  Choose(page, page->ChartChooser(), ModePage::kChartChooser, 2);
  EXPECT_EQ(data.chartSelection, 3);
  EXPECT_EQ(data.smallChartChosen, 1);
  EXPECT_EQ(page->ChartParts(), 2);  // the offset data's 40 patches per row
  EXPECT_EQ(host_.Count(5007), refreshes + 1);

  // The RGB printer: RGB mode, whose only chart is chart 1, printed as an
  // image at 72 pixels per inch on the 600-dpi page.
  Choose(page, page->PrinterChooser(), ModePage::kPrinterChooser, 2);
  EXPECT_EQ(data.printerName, "Office\\Printer:2");
  EXPECT_EQ(data.isCmyk, 0);
  EXPECT_EQ(page->BackgroundName(), "PrinterModePage2");
  EXPECT_EQ(page->ChartChooser().GetCount(), 1);
  EXPECT_EQ(data.chartSelection, 1);
  EXPECT_EQ(data.smallChartChosen, 0);
  ASSERT_NE(data.referenceData, nullptr);
  EXPECT_EQ(data.referenceData->colorSpace, QsaFourCC("RGB "));
  ClickItem(page, ModePage::kPrintButton);
  ASSERT_EQ(printers.job.stretches.size(), 1u);
  EXPECT_EQ(printers.job.stretches[0].width, 300 * 600 / 72);
  EXPECT_EQ(printers.job.dialogPrinters.back(), "Office\\Printer:2");

  // Back to CMYK: chart 1 is kept, it exists in that mode too.
  Choose(page, page->PrinterChooser(), ModePage::kPrinterChooser, 1);
  EXPECT_EQ(data.chartSelection, 1);
  // The generic entry: the mode of its suffix, nothing to print to.
  Choose(page, page->PrinterChooser(), ModePage::kPrinterChooser, 3);
  EXPECT_EQ(data.printerName, QsaGetString(90905));
  EXPECT_EQ(data.isCmyk, 1);
  EXPECT_FALSE(page->PrintEnabled());
  const int dialogs = printers.job.dialogs;
  ClickItem(page, ModePage::kPrintButton);
  EXPECT_EQ(printers.job.dialogs, dialogs);
  // A chart file that is missing.
  Choose(page, page->PrinterChooser(), ModePage::kPrinterChooser, 1);
  fs::remove(fs::path(VxProgramFolder()) / "Testcharts" / "Printer" / "Vx CMYK 1.1.ps");
  EXPECT_EQ(page->PrintChart(), kQsaNotFound);
  Drop(page);
}

// The preview shows the chart as its sheet is printed and as the measuring
// page shows it: strip k the k-th column from the left, row A at the
// bottom.  A small chart of 4 rows of 6 on paper white, its patches A1 and
// C2 in full black: exactly their cells are dark.
// A chart of 6 strips and 4 rows, white but for A1 and C2 (black), as
// the device values of a reference file or the measured values of a
// measurement file.
struct SheetChart {
  static constexpr int kStrips = 6, kRows = 4;
  static bool Black(int row, int strip) { return (row == 0 && strip == 0) || (row == 2 && strip == 1); }
  static std::string Text(const char* fields, const char* black, const char* white) {
    std::string chart = std::string("CGATS.17\nQSAROWLENGTH 6\nNUMBER_OF_FIELDS ") + (fields[0] == 'C' ? "5" : "4") +
                        "\nBEGIN_DATA_FORMAT\nSAMPLE_ID " + fields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n";
    for (int i = 0; i < kStrips * kRows; ++i)
      chart += std::to_string(i + 1) + (Black(i / kStrips, i % kStrips) ? black : white);
    return chart + "END_DATA\n";
  }
};

// The page's chart fills the preview's width or height, centred, in its
// shape, and lies as the sheet: strip k the k-th column from the left,
// row A at the bottom.
void ExpectChartAsItsSheet(TVxWizardPage* page, int16_t preview) {
  QsaRect item{};
  page->GetItemRect(preview, &item);
  const int strips = SheetChart::kStrips, rows = SheetChart::kRows;
  const double cell = std::min((item.right - item.left) / double(strips), (item.bottom - item.top) / double(rows));
  const double left = (item.left + item.right - cell * strips) / 2, top = (item.top + item.bottom - cell * rows) / 2;
  HDC surface = GetDC(page->GetHWND());
  for (int row = 0; row < rows; ++row)
    for (int strip = 0; strip < strips; ++strip) {
      const COLORREF c = GetPixel(surface, int(left + (strip + 0.5) * cell), int(top + (rows - 1 - row + 0.5) * cell));
      const bool dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 150;
      EXPECT_EQ(dark, SheetChart::Black(row, strip)) << "row " << row << ", strip " << strip << ": " << std::hex << c;
    }
  ReleaseDC(page->GetHWND(), surface);
}

// The first page previews the chart as its sheet is printed, and the save
// page shows the measured chart the same way.
TEST_F(PrinterPages, ChartPreviewsLieAsTheSheet) {
  printer_test::ChartFoldersSetAside aside{VxProgramFolder()};
  printer_test::WriteText((fs::path(VxProgramFolder()) / "Reference Files" / "Printer" / "Vx Easy CMYK 1.2.txt").string(),
                          SheetChart::Text("CMYK_C CMYK_M CMYK_Y CMYK_K", " 0 0 0 100\n", " 0 0 0 0\n"));
  TwoPrinters printers;
  TVxPrinterWizardData data;
  data.chartSelection = 3;
  auto* mode = Show(new ModePage(&host_, &data));
  ASSERT_NE(data.referenceData, nullptr);
  ASSERT_EQ(mode->ChartParts(), 1);
  Picture("printer_mode_page_sheet.jpg");
  ExpectChartAsItsSheet(mode, ModePage::kFirstPreview);
  Drop(mode);
  const fs::path measured = fs::temp_directory_path() / "printer_sheet_measured.txt";
  printer_test::WriteText(measured.string(), SheetChart::Text("LAB_L LAB_A LAB_B", " 5 0 0\n", " 95 0 0\n"));
  ASSERT_EQ(QsaMeasDataLoad(measured.string().c_str(), kQsaSigLab, false, false, &data.sampleData), kQsaOk);
  auto* save = Show(new SavePage(&host_, &data));
  Picture("printer_save_page_sheet.jpg");
  ExpectChartAsItsSheet(save, SavePage::kFirstPreview);
  Drop(save);
  fs::remove(measured);
}

TEST_F(PrinterPages, ModePageLoadsAMeasurementFileThatFitsTheChart) {
  ChartFiles files;
  TwoPrinters printers;
  const fs::path folder = fs::temp_directory_path() / "printer_mode_page";
  fs::create_directories(folder);
  const std::string fits = (folder / "fits.txt").string();
  printer_test::WriteText(fits, files.cmykChart);
  TVxPrinterWizardData data;
  auto* page = Show(new ModePage(&host_, &data));
  ClickItem(page, ModePage::kLoadRadio);
  EXPECT_EQ(data.doMeasureChart, 0);
  EXPECT_FALSE(page->PrintEnabled());
  {
    // Cancelled, one patch too many, then a file that fits.
    wizard_test::FileDialogAnswerer answerer({"", FOGRA_CHART, fits});
    const int nexts = host_.Count(5000);
    page->OnNext();
    EXPECT_EQ(page->CanGoNext(), 1);
    page->OnNext();
    EXPECT_EQ(data.sampleData, nullptr);
    ASSERT_EQ(answerer.BoxTexts().size(), 1u);
    const std::string box = answerer.BoxTexts()[0];
    for (const char* told : {"\"FOGRA39L.ti3\"", "holds 1617 patches", "has 1616", "another chart"})
      EXPECT_NE(box.find(told), std::string::npos) << told << " in: " << box;
    EXPECT_EQ(host_.Count(5000), nexts);
    page->OnNext();
    EXPECT_EQ(host_.Count(5000), nexts + 1);
    EXPECT_EQ(answerer.Proposals().size(), 3u);
  }
  ASSERT_NE(data.sampleData, nullptr);
  EXPECT_EQ(data.sampleData->count, data.referenceData->count);
  EXPECT_TRUE(data.AllPatchesMeasured());
  EXPECT_STREQ(data.chartName, "Proofer");
  // Reference data of the wrong mode: Next stays.
  data.isCmyk = 0;
  page->OnNext();
  EXPECT_EQ(host_.Count(5000), 1);
  EXPECT_STREQ(data.chartName, "");
  Drop(page);
  fs::remove_all(folder);
}

// Measurement files that do not read, loaded on Next: each is refused by
// its name with its fault and what to do, the page stays and no
// measurements are kept.  Spectral values and the offset data's Lab
// values cut inside a row end early; so does a profile cut off, given as
// the file (it would carry the chart's measurements).  A value that is no
// whole number, or no colour can have, is named with its patch and field;
// a count that differs from the rows, an empty file and a zero byte inside
// a row or before the data are told as what they are; so are spectra of
// other bands than those read (400 to 700 nm), by their bands.
TEST_F(PrinterPages, ModePageRefusesDamagedMeasurementFilesByName) {
  ChartFiles files;
  TwoPrinters printers;
  const fs::path folder = fs::temp_directory_path() / "printer_mode_damaged";
  fs::create_directories(folder);
  const std::string cut = (folder / "cut.txt").string();
  printer_test::WriteText(cut, printer_test::CutInsideARow(files.cmykChart, 0.6));
  const std::string spectral = (folder / "spectral_cut.txt").string();
  printer_test::WriteText(spectral, printer_test::CutInsideARow(
                                        printer_test::ReadText(camera_test::ChartFile("spectral_whole.txt", 140)), 0.5));
  const std::string none = (folder / "none.txt").string();
  printer_test::WriteText(none, "Measured on Monday: the chart looked fine.\n");
  // The whole spectral file of 140 patches; its first mid-grey value (at
  // 380 nm) written otherwise.
  const std::string whole = printer_test::ReadText(camera_test::ChartFile("spectral_whole.txt", 140));
  const size_t grey = whole.find("0.5000", whole.find("BEGIN_DATA"));
  // Its patch as the file names it: the second word of its row.
  std::istringstream row(whole.substr(whole.find_last_of("\r\n", grey) + 1));
  std::string id, name;
  row >> id >> name;
  const std::string patch = "patch " + name + " ";
  const auto written = [&](const char* name, const std::string& text) {
    const std::string path = (folder / name).string();
    printer_test::WriteText(path, text);
    return path;
  };
  const std::string notANumber = written("spectral_x.txt", std::string(whole).replace(grey, 6, "0.5x1"));
  const std::string impossible = written("spectral_40.txt", std::string(whole).replace(grey, 6, "40.0000"));
  const size_t sets = whole.find("NUMBER_OF_SETS");
  const std::string counted = written(
      "spectral_150.txt", std::string(whole).replace(sets, whole.find_first_of("\r\n", sets) - sets, "NUMBER_OF_SETS 150"));
  const std::string empty = written("empty.txt", "");
  const std::string zero = written("spectral_zero.txt", std::string(whole).insert(grey + 3, 1, '\0'));
  const std::string headerZero = written("header_zero.txt", std::string(whole).insert(2, 1, '\0'));
  std::string bands = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME";
  for (int nm = 400; nm <= 700; nm += 10) bands += " nm" + std::to_string(nm);
  bands += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n";
  for (const char* patch : {"1 A1", "2 A2"}) {
    bands += patch;
    for (int nm = 400; nm <= 700; nm += 10) bands += " 0.5";
    bands += "\n";
  }
  const std::string otherBands = written("spectral_400_700.txt", bands + "END_DATA\n");
  // FOGRA39L's 1617 rows 25 times over: more rows than a chart has, or the
  // program reads.  (Its lines end in CR LF.)
  const std::string fogra = printer_test::ReadText(FOGRA_CHART);
  const size_t rows = fogra.find("\nBEGIN_DATA\r\n") + 13, end = fogra.find("\nEND_DATA\r\n", rows) + 1;
  std::string repeated = fogra.substr(0, rows);
  for (int time = 0; time < 25; ++time) repeated += fogra.substr(rows, end - rows);
  repeated += fogra.substr(end);
  repeated.replace(repeated.find("NUMBER_OF_SETS 1617"), 19, "NUMBER_OF_SETS 40425");
  const std::string tooMany = written("fogra_25_times.txt", repeated);
  const struct {
    std::string path;
    std::vector<std::string> told;
    const char* picture;
  } cases[] = {
      {spectral, {"ends early", "cut off", "Measure the printed chart"}, "printer_measurements_cut_off.jpg"},
      {cut, {"ends early"}, nullptr},
      {editor_test::WriteCutProfile("measured.icc"), {"ends early", "Choose the file"}, nullptr},
      {none, {"does not hold the spectral or Lab values", "Choose the file"}, nullptr},
      {notANumber, {"is damaged", patch, "\"0.5x1\"", "nm380", "not a number", "Choose the file"},
       "printer_measurements_not_a_number.jpg"},
      {impossible, {"no colour can have", patch, "40 as its 380 nm value", "Choose the file"},
       "printer_measurements_impossible.jpg"},
      {counted, {"holds 150 patches", "140 rows", "Choose the file"}, "printer_measurements_count.jpg"},
      {empty, {"measurement file", "is empty", "Choose the file"}, "printer_measurements_empty.jpg"},
      {zero, {"is damaged", "zero byte", "Choose the file"}, "printer_measurements_zero_byte.jpg"},
      {headerZero, {"is damaged", "zero byte", "Choose the file"}, nullptr},
      {otherBands,
       {"holds spectra of 400 to 700 nm in 10 nm steps (31 values)", "reads spectra of 380 to 730 nm", "Lab values",
        "Choose the file"},
       "printer_measurements_other_bands.jpg"},
      {tooMany, {"holds more than 32767 patches", "more than any test chart has", "Choose the file"},
       "printer_measurements_too_many.jpg"},
  };
  TVxPrinterWizardData data;
  auto* page = Show(new ModePage(&host_, &data));
  ClickItem(page, ModePage::kLoadRadio);
  const int nexts = host_.Count(5000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    wizard_test::FileDialogAnswerer answerer({c.path}, {IDOK}, c.picture ? BoxPicture(c.picture) : nullptr);
    page->OnNext();
    ASSERT_EQ(answerer.BoxTexts().size(), 1u);
    const std::string box = answerer.BoxTexts()[0];
    EXPECT_NE(box.find(wizard_test::Quoted(c.path)), std::string::npos) << box;
    for (const std::string& told : c.told) EXPECT_NE(box.find(told), std::string::npos) << told << " in: " << box;
    EXPECT_EQ(data.sampleData, nullptr);
    EXPECT_EQ(host_.Count(5000), nexts);
  }
  Drop(page);
  fs::remove_all(folder);
}

TEST_F(PrinterPages, SavePageProposesThePrinterNameByDayAndPassesBy) {
  TMainObj main;  // the day's counter lives in its preferences
  main.LoadPreferences();
  TVxPrinterWizardData data;
  data.printerName = "Office\\Printer:2";
  ASSERT_EQ(QsaMeasDataLoad(FOGRA_CHART, QsaFourCC("CMYK"), false, false, &data.referenceData), kQsaOk);
  ASSERT_EQ(QsaMeasDataLoad(FOGRA_CHART, kQsaSigLab, false, false, &data.sampleData), kQsaOk);
  const fs::path folder = fs::temp_directory_path() / "printer_save_page";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string first = (folder / "first.txt").string(), second = (folder / "second.txt").string();
  auto* page = Show(new SavePage(&host_, &data));
  Picture("printer_save_page.jpg");
  char today[256] = {};
  TVxProfileNamer::TodayText(today, sizeof today);
  {
    wizard_test::FileDialogAnswerer answerer({first, second, ""});
    ClickItem(page, SavePage::kSaveButton);
    EXPECT_EQ(page->StatusText(), QsaGetString(90747));
    ClickItem(page, SavePage::kSaveButton);
    EXPECT_EQ(page->SaveMeasurement(), kQsaCancelled);
    const std::string base = std::string("Office Printer 2_") + today;
    EXPECT_EQ(answerer.Proposals(), (std::vector<std::string>{base + "_1.txt", base + "_2.txt", base + "_3.txt"}));
  }
  EXPECT_EQ(data.measurementSaved, 1);
  EXPECT_EQ(fs::path(data.dataFilePath), fs::path(second));
  // The file holds the device values and the measured values of every patch.
  QsaMeasDataPtr device, measured;
  QsaMeasData* loaded = nullptr;
  ASSERT_EQ(QsaMeasDataLoad(second.c_str(), QsaFourCC("CMYK"), false, false, &loaded), kQsaOk);
  device.reset(loaded);
  ASSERT_EQ(QsaMeasDataLoad(second.c_str(), kQsaSigLab, false, false, &loaded), kQsaOk);
  measured.reset(loaded);
  ASSERT_EQ(measured->count, data.sampleData->count);
  for (int32_t i = 0; i < measured->count * 3; ++i) ASSERT_NEAR(measured->values[i], data.sampleData->values[i], 1e-3);
  for (int32_t i = 0; i < device->count * 4; ++i) ASSERT_NEAR(device->values[i], data.referenceData->values[i], 1e-3);

  // Saved, the measurements are not at stake when the wizard is left.
  EXPECT_EQ(data.UnsavedWork(), 0);

  // Once the profile is computed the page passes itself by: back, or on
  // after writing the file again, with a patch measured again meanwhile.
  data.profileComputed = 1;
  fs::remove(first);
  printer_test::WriteText(second, "changed");
  page->OnEnterPage(1, &host_);
  EXPECT_EQ(host_.Count(5001), 1);
  data.SetPatchMeasured(0);
  EXPECT_FALSE(data.ReadingsSaved());
  page->OnEnterPage(0, &host_);
  EXPECT_EQ(host_.Count(5000), 1);
  EXPECT_GT(fs::file_size(second), 1000u);
  EXPECT_TRUE(data.ReadingsSaved());
  fs::remove(second);  // gone: the page stays
  page->OnEnterPage(0, &host_);
  EXPECT_EQ(host_.Count(5000), 1);
  Drop(page);
  fs::remove_all(folder);
}

// The readings of the chart are at stake (the main window asks before a
// way out drops them) only while no saved file holds them (a strip
// measured again after saving is not in the file) and no profile made of
// them was saved; a profile computed and not saved is at stake with them.
TEST_F(PrinterPages, ReadingsAreAtStakeOnlyWhileNoSavedFileOrProfileHoldsThem) {
  const struct {
    const char* what;
    int32_t measured;  // patches measured in this run
    bool saved;
    bool measuredAgain;  // the first strip measured again after saving
    int32_t profile;     // 0 none, 1 computed, 2 computed and saved
    int32_t atStake;
  } cases[] = {
      {"nothing measured", 0, false, false, 0, 0},
      {"strips measured", 150, false, false, 0, kVxUnsavedReadings},
      {"measured and saved", 150, true, false, 0, 0},
      {"saved, then a strip measured again", 150, true, true, 0, kVxUnsavedReadings},
      {"measured, profile computed", 150, false, false, 1, kVxUnsavedReadings | kVxUnsavedProfile},
      {"measured, profile saved", 150, false, false, 2, 0},
      {"measured and saved, profile computed", 150, true, false, 1, kVxUnsavedProfile},
  };
  const fs::path saved = fs::temp_directory_path() / "printer_quit_saved.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TVxPrinterWizardData data;
    ASSERT_EQ(QsaMeasDataLoad(FOGRA_CHART, QsaFourCC("CMYK"), false, false, &data.referenceData), kQsaOk);
    ASSERT_EQ(QsaMeasDataLoad(FOGRA_CHART, kQsaSigLab, false, false, &data.sampleData), kQsaOk);
    data.patchCount = data.sampleData->count;
    data.patchesPerRow = data.sampleData->rowLength;
    ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);
    data.readings = TVxReadings{data.MeasuredChart(), 104231, 8};
    for (int32_t i = 0; i < c.measured; ++i) data.SetPatchMeasured(i);
    auto* page = Show(new SavePage(&host_, &data));
    if (c.saved) {
      wizard_test::FileDialogAnswerer answerer({saved.string()});
      ASSERT_EQ(page->SaveMeasurement(), kQsaOk);
    }
    if (c.measuredAgain) data.SetColumnMeasured(0, 1);  // as a swipe over it stores it
    if (c.profile) data.NoteProfileComputed();
    data.isSaved = c.profile == 2;
    EXPECT_EQ(data.UnsavedWork(), c.atStake);
    EXPECT_EQ(data.HoldsReadings(), c.measured > 0) << "the readings were dropped";
    Drop(page);
  }
  fs::remove(saved);
}

TEST_F(PrinterPages, SeparationButtonsChooseTheTechnology) {
  TVxPrinterWizardData data;
  data.printerType = 3;
  data.predefinedSeparation = 7;
  auto* page = Show(new TVxPrinterSeparationPage(&host_, &data));
  EXPECT_EQ(data.predefinedSeparation, 7);  // only a click writes the separation
  page->OnItemClicked(TVxPrinterSeparationPage::kFirstButton + 5);
  EXPECT_EQ(data.printerType, 5);
  EXPECT_EQ(data.predefinedSeparation, 1);
  EXPECT_STREQ(data.chartName, "Gravure");
  const int nexts = host_.Count(5000);
  page->OnItemDoubleClicked(TVxPrinterSeparationPage::kFirstButton + 5);
  EXPECT_EQ(host_.Count(5000), nexts + 1);
  page->OnItemDoubleClicked(TVxPrinterSeparationPage::kNoteItem);
  EXPECT_EQ(host_.Count(5000), nexts + 1);
  Picture("printer_separation_page.jpg");
  Drop(page);
}

// The last page names the profile after the file the measurements of the
// chart were saved to; a loaded measurement file, measurements not saved
// (or a patch measured again after saving) or a saved file that is gone
// leave the printer's dated name.
TEST_F(PrinterPages, TheLastPageNamesTheProfileAfterTheSavedMeasurements) {
  TMainObj main;  // the day's counter lives in its preferences
  main.LoadPreferences();
  const fs::path folder = fs::temp_directory_path() / "printer_done_names";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string saved = (folder / "Proof on gloss_05-01-2026_2.txt").string();
  printer_test::WriteText(saved, "CTI1\n");
  char today[256] = {};
  TVxProfileNamer::TodayText(today, sizeof today);
  const std::string dated = std::string("Office Laser_") + today + "_";
  const struct {
    const char* what;
    int32_t measured, measurementSaved;
    bool measuredAgain;  // a patch after saving
    std::string path;
    std::string named;  // empty: the dated name
  } cases[] = {
      {"measured and saved", 1, 1, false, saved, "Proof on gloss_05-01-2026_2.ICC"},
      {"loaded from a file", 0, 1, false, saved, ""},
      {"measured, not saved", 1, 0, false, saved, ""},
      {"saved, then a patch measured again", 1, 1, true, saved, ""},
      {"saved file gone", 1, 1, false, (folder / "gone.txt").string(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TVxPrinterWizardData data;
    data.printerName = "Office Laser";
    data.doMeasureChart = c.measured;
    data.measurementSaved = c.measurementSaved;
    if (c.measuredAgain) data.SetPatchMeasured(0);
    std::snprintf(data.dataFilePath, sizeof data.dataFilePath, "%s", c.path.c_str());
    auto* page = Show(new TVxProfilingDonePage(&host_, &data));
    char name[kQsaPathSize] = {};
    page->GetItemText(kVxProfileNameItem, name, sizeof name);
    if (!c.named.empty()) {
      EXPECT_EQ(std::string(name), c.named);
    } else {
      EXPECT_EQ(std::string(name).rfind(dated, 0), 0u) << name;
      EXPECT_EQ(fs::path(name).extension(), ".icc") << name;
    }
    if (!c.named.empty()) Picture("printer_done_page_named.jpg");
    Drop(page);
  }
  fs::remove_all(folder);
}

}  // namespace
