// The printer charts: which files are printed, and loading a chart's
// reference values and a measurement file made by another program (the
// offset characterisation data of the system's colour folder).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/core/string_tables.h"
#include "wizard/print/tests/printer_test_files.h"
#include "wizard/print/tools/printer_chart_references.h"
#include "wizard/print/vx_measuring_walk.h"
#include "wizard/print/vx_printer_charts.h"

namespace fs = std::filesystem;

namespace {

TEST(PrinterCharts, PrintedFilesByModeAndPrinter) {
  using Files = std::vector<std::string>;
  const auto print = [](bool cmyk, int32_t number, bool postScript) {
    Files files;
    for (const char* f : VxChartFilesToPrint(cmyk, number, postScript)) files.push_back(f);
    return files;
  };
  EXPECT_EQ(print(true, 2, true), Files{"Testcharts\\Printer\\ECI2002 CMYK.ps"});
  EXPECT_EQ(print(true, 3, false), Files{"Testcharts\\Printer\\Vx CMYK 1.1.tif"});
  EXPECT_EQ(print(false, 2, false),
            (Files{"Testcharts\\Printer\\Lattice RGB Vx 1_2.tif", "Testcharts\\Printer\\Lattice RGB Vx 2_2.tif"}));
  EXPECT_EQ(print(false, 9, true), Files{"Testcharts\\Printer\\Vx RGB 1.5.tif"});
  EXPECT_STREQ(VxPrinterChartOf(true, 3).reference, "Reference Files\\Printer\\Vx Easy CMYK 1.2.txt");
  EXPECT_EQ(VxProgramFile("/p", "Reference Files\\Printer\\a.txt"), "/p/Reference Files/Printer/a.txt");
}

#if defined(PRINTER_REFERENCES)
// The shipped reference files hold the suite's chart tables: each one the
// wizard's chart list names loads as the wizard loads it, with the table's
// device values and rows, and the file printed for it (to a PostScript
// printer in CMYK mode) lies beside the programs.
TEST(PrinterCharts, ShippedReferencesHoldTheChartTables) {
  struct Case {
    bool cmyk;
    int32_t number;
    int rowLength, count;
  } cases[] = {{true, 1, 33, 1617}, {true, 2, 33, 1485}, {true, 3, 9, 45}, {false, 3, 9, 45}};
  const std::vector<printer_references::ChartReference> tables = printer_references::ChartReferences();
  for (const Case& c : cases) {
    std::string name = VxPrinterChartOf(c.cmyk, c.number).reference;
    name = name.substr(name.rfind('\\') + 1);
    SCOPED_TRACE(name);
    const printer_references::ChartReference* table = nullptr;
    for (const auto& t : tables)
      if (t.file == name) table = &t;
    ASSERT_NE(table, nullptr) << "no table for the chart";
    QsaMeasData* read = nullptr;
    const std::string path = std::string(PRINTER_REFERENCES) + "/" + name;
    ASSERT_EQ(QsaMeasDataLoad(path.c_str(), QsaFourCC(c.cmyk ? "CMYK" : "RGB "), false, false, &read), kQsaOk);
    QsaMeasDataPtr owner(read);
    EXPECT_EQ(read->count, c.count);
    EXPECT_EQ(read->rowLength, c.rowLength);
    ASSERT_EQ(read->count, table->set->count);
    for (int i = 0; i < read->count; ++i)
      for (int ch = 0; ch < read->channels; ++ch)
        ASSERT_DOUBLE_EQ(read->values[i * read->channels + ch], table->set->values[i * table->set->channels + ch])
            << "patch " << i << " channel " << ch;
    // Installed beside the programs, where the wizard loads it.
    TVxPrinterWizardData data;
    data.isCmyk = c.cmyk;
    data.chartSelection = c.number;
    ASSERT_EQ(VxLoadChartReference(&data, VxProgramFolder()), kQsaOk) << VxProgramFolder();
    EXPECT_EQ(data.referenceData->count, c.count);
    EXPECT_EQ(data.referenceData->rowLength, c.rowLength);
    for (const char* printed : VxChartFilesToPrint(c.cmyk, c.number, c.cmyk))
      EXPECT_TRUE(fs::exists(VxProgramFile(VxProgramFolder(), printed))) << printed;
  }
}
#endif

// The printer chooser at the start: the data's printer when it is listed
// or generic, else the default printer (or the first) with its mode, else
// the generic CMYK entry.
TEST(PrinterCharts, PrinterEntriesAndTheOneShownFirst) {
  QsaLoadStrings("English");
  const std::string generic = VxGenericPrinterName();
  ASSERT_FALSE(generic.empty());
  const std::vector<VxInstalledPrinter> two{{"Proofer", true}, {"Office\\Printer:2", false}};
  struct Case {
    std::vector<VxInstalledPrinter> printers;
    std::string stored, defaultPrinter;
    int32_t storedCmyk;
    int32_t selected;
    std::string name;
    int32_t cmyk;
  } cases[] = {
      {two, "", "Office\\Printer:2", 1, 1, "Office\\Printer:2", 0},  // first run: the default printer
      {two, "Proofer", "Office\\Printer:2", 0, 0, "Proofer", 0},     // listed: shown, the mode kept
      {two, generic, "Proofer", 0, 3, generic, 0},                     // generic: the entry of the mode
      {two, "Gone", "Fax", 0, 0, "Proofer", 1},                        // default not listed: the first
      {{}, "Gone", "", 0, 0, generic, 1},                              // no printers: generic CMYK
  };
  for (const Case& c : cases) {
    TVxPrinterWizardData data;
    data.printerName = c.stored;
    data.isCmyk = c.storedCmyk;
    const VxPrinterEntries entries = VxMakePrinterEntries(&data, c.printers, c.defaultPrinter);
    EXPECT_EQ(entries.selected, c.selected) << c.stored;
    EXPECT_EQ(data.printerName, c.name) << c.stored;
    EXPECT_EQ(data.isCmyk, c.cmyk) << c.stored;
    ASSERT_EQ(entries.texts.size(), c.printers.size() + 2);
    EXPECT_EQ(entries.texts[c.printers.size()], generic + "  (CMYK)");
    EXPECT_EQ(entries.texts.back(), generic + "  (RGB)");
  }
  bool cmyk = false;
  EXPECT_EQ(VxPrinterOfEntry("Office\\Printer:2  (RGB)", &cmyk), "Office\\Printer:2");
  EXPECT_FALSE(cmyk);
  EXPECT_EQ(VxPrinterOfEntry(generic + "  (CMYK)", &cmyk), generic);
  EXPECT_TRUE(cmyk);
  // The entry is read into 100 bytes: a longer name loses its suffix and
  // the characters after the last blank of the first 99.
  EXPECT_EQ(VxPrinterOfEntry(std::string(95, 'p') + " xyz  (CMYK)", &cmyk), std::string(94, 'p'));
  EXPECT_FALSE(cmyk);
}

// The previews cut a chart's rows where the measuring walk does: 51 patches
// per row in 3 parts of 17 columns, 40 in 17 and the last 23 columns.  The
// last chart row is five patches short.
TEST(PrinterCharts, ChartPartsHoldTheColumnsTheWalkMeasures) {
  const struct {
    int32_t perRow;
    std::vector<int32_t> firsts, widths, counts;
  } cases[] = {
      {51, {0, 17, 34}, {17, 17, 17}, {51, 51, 46}},
      {40, {0, 17}, {17, 23}, {51, 64}},
  };
  for (const auto& c : cases) {
    QsaMeasDataPtr chart(QsaMeasDataNew(QsaFourCC("CMYK"), c.perRow * 3 - 5, c.perRow));
    for (int32_t i = 0; i < chart->count; ++i) chart->values[i * 4] = i;
    const int32_t parts = int32_t(c.firsts.size());
    EXPECT_EQ(VxChartPartCount(chart.get()), parts) << c.perRow;
    EXPECT_EQ(VxChartWalk(chart->count, c.perRow).Parts().parts, parts) << c.perRow;
    for (int32_t part = 0; part < parts; ++part) {
      QsaMeasDataPtr shown(VxChartPartData(chart.get(), part));
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->rowLength, c.widths[part]) << c.perRow;
      EXPECT_EQ(shown->count, c.counts[part]) << c.perRow;
      EXPECT_EQ(shown->values[0], c.firsts[part]) << c.perRow;
      EXPECT_EQ(shown->values[shown->rowLength * 4], c.perRow + c.firsts[part]) << "second row";
    }
    QsaMeasDataPtr last(VxChartPartData(chart.get(), parts - 1));
    EXPECT_EQ(last->values[(last->count - 1) * 4], chart->count - 1) << "the chart's last patch is shown";
    EXPECT_EQ(VxChartPartData(chart.get(), parts), nullptr);
  }
  EXPECT_EQ(VxChartPartData(nullptr, 0), nullptr);
  EXPECT_EQ(VxChartPartCount(nullptr), 1);
}

#ifdef PRINTER_CHART
using printer_test::OnePatchFewer;

TEST(PrinterCharts, ReferenceAndMeasurementFilesOfAnotherProgram) {
  const std::string text = printer_test::ReadText(PRINTER_CHART);
  const fs::path folder = fs::temp_directory_path() / ("printer_charts_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder / "Reference Files" / "Printer");
  std::ofstream(folder / "Reference Files" / "Printer" / "Vx CMYK 1.1.txt") << OnePatchFewer(text);
  fs::copy_file(PRINTER_CHART, folder / "Reference Files" / "Printer" / "Vx Easy CMYK 1.2.txt",
                fs::copy_options::overwrite_existing);

  TVxPrinterWizardData data;
  ASSERT_EQ(VxLoadChartReference(&data, folder.string()), kQsaOk);
  ASSERT_NE(data.referenceData, nullptr);
  EXPECT_EQ(data.referenceData->colorSpace, QsaFourCC("CMYK"));
  EXPECT_EQ(data.smallChartChosen, 0);
  // One patch more than the chart: refused, no samples kept.
  EXPECT_EQ(VxLoadMeasurementFile(&data, PRINTER_CHART), kQsaPatchCountsDiffer);
  EXPECT_EQ(data.sampleData, nullptr);

  data.chartSelection = 3;
  ASSERT_EQ(VxLoadChartReference(&data, folder.string()), kQsaOk);
  EXPECT_EQ(data.smallChartChosen, 1);
  ASSERT_EQ(VxLoadMeasurementFile(&data, PRINTER_CHART), kQsaOk);
  EXPECT_EQ(data.sampleData->count, data.referenceData->count);
  EXPECT_EQ(data.sampleData->colorSpace, kQsaSigLab);  // the file holds no spectra
  EXPECT_TRUE(data.AllPatchesMeasured());
  EXPECT_NE(VxLoadMeasurementFile(&data, (folder / "missing.txt").string().c_str()), kQsaOk);
  EXPECT_EQ(data.sampleData, nullptr);

  data.isCmyk = 0;  // no RGB chart in the folder
  EXPECT_NE(VxLoadChartReference(&data, folder.string()), kQsaOk);
  EXPECT_EQ(data.referenceData, nullptr);
  fs::remove_all(folder);
}

// The chart loaded again (the chart page shown again) keeps the readings
// taken of it while it is still the chart measured; another chart, a
// measurement file chosen instead, samples that were loaded from a file and
// a reference file that changed since leave them.
TEST(PrinterCharts, ReadingsStayWithTheChartTheyWereTakenOf) {
  const std::string text = printer_test::ReadText(PRINTER_CHART);
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path folder = fs::temp_directory_path() / ("printer_readings_" + std::to_string(now));
  const fs::path charts = folder / "Reference Files" / "Printer";
  fs::create_directories(charts);
  const struct {
    const char* what;
    int32_t chart, measured;
    const char* readingsOf;  // the chart the readings are of (empty: loaded from a file)
    bool changed;            // the chart's reference file rewritten in other rows since
    bool kept;
  } cases[] = {
      {"the same chart", 1, 1, "Reference Files\\Printer\\Vx CMYK 1.1.txt", false, true},
      {"a measurement file instead", 1, 0, "Reference Files\\Printer\\Vx CMYK 1.1.txt", false, false},
      {"another chart", 3, 1, "Reference Files\\Printer\\Vx CMYK 1.1.txt", false, false},
      {"samples loaded from a file", 1, 1, "", false, false},
      {"the chart's file changed", 1, 1, "Reference Files\\Printer\\Vx CMYK 1.1.txt", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printer_test::WriteText((charts / "Vx CMYK 1.1.txt").string(), printer_test::WithRowLength(text, 33));
    printer_test::WriteText((charts / "Vx Easy CMYK 1.2.txt").string(), text);
    TVxPrinterWizardData data;
    ASSERT_EQ(VxLoadChartReference(&data, folder.string()), kQsaOk);
    ASSERT_EQ(data.CreateSampleData(kQsaSigLab), kQsaOk);
    ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);
    data.SetPatchMeasured(0);
    data.sampleData->values[0] = 42;
    data.readings = TVxReadings{c.readingsOf, 4711, 8};
    data.chartSelection = c.chart;
    data.doMeasureChart = c.measured;
    if (c.changed)
      printer_test::WriteText((charts / "Vx CMYK 1.1.txt").string(), printer_test::WithRowLength(text, 49));
    ASSERT_EQ(VxLoadChartReference(&data, folder.string()), kQsaOk);
    ASSERT_EQ(data.HoldsReadings(), c.kept);
    if (c.kept) {
      EXPECT_EQ(data.sampleData->values[0], 42);
      EXPECT_EQ(data.readings.instrument, 4711);
    } else {
      EXPECT_EQ(data.sampleData, nullptr);
    }
  }
  fs::remove_all(folder);
}
#endif

}  // namespace
