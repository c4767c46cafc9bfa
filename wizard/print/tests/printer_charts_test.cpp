// The printer charts: which files are printed, and loading a chart's
// reference values and a measurement file made by another program (the
// offset characterisation data of the system's colour folder).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "colorlib/measure/meas_data.h"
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

#ifdef PRINTER_CHART
// The chart text with its last patch left out (either line ending).
std::string OnePatchFewer(const std::string& text) {
  std::string out = text;
  const size_t sets = out.find("NUMBER_OF_SETS");
  const size_t end = out.find_first_of("\r\n", sets);
  const int count = std::stoi(out.substr(sets + 14, end - sets - 14));
  out.replace(sets, end - sets, "NUMBER_OF_SETS " + std::to_string(count - 1));
  const size_t endData = out.rfind("END_DATA");
  const size_t lastLine = out.rfind('\n', endData - 2) + 1;
  out.erase(lastLine, endData - lastLine);
  return out;
}

TEST(PrinterCharts, ReferenceAndMeasurementFilesOfAnotherProgram) {
  std::ifstream in(PRINTER_CHART);
  std::stringstream text;
  text << in.rdbuf();
  const fs::path folder = fs::temp_directory_path() / ("printer_charts_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder / "Reference Files" / "Printer");
  std::ofstream(folder / "Reference Files" / "Printer" / "Vx CMYK 1.1.txt") << OnePatchFewer(text.str());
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
#endif

}  // namespace
