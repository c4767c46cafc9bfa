/*
 * Reads the chart's text file into flat arrays, derives synthetic spectra from its ink values, and
 * drives a loaded Tsmcore library from those arrays to an exported profile. The arrays hold one
 * patch after another, four inks and three Lab values each, and chart.count ties them together.
 * MakePrinterProfile gets its functions by name from the library handle, so the library must stay
 * open until it returns.
 */
#include "engine/api/tests/printer_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "colorlib/separation/ink_table.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsmcore.h"

#ifndef PRINTER_CHART
#define PRINTER_CHART "/usr/share/color/icc/FOGRA39L.ti3"
#endif

const char* const kPrinterChartPath = PRINTER_CHART;

PrinterChart ReadPrinterChart(const char* path) {
  PrinterChart chart;
  std::ifstream in(path);
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    // BEGIN_DATA is also the start of BEGIN_DATA_FORMAT, so the second test keeps the column list
    // from being taken for the data.
    if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0) {
      data = true;
      continue;
    }
    if (line.rfind("END_DATA", 0) == 0 && line.rfind("END_DATA_FORMAT", 0) != 0) break;
    if (!data) continue;
    std::istringstream row(line);
    double id, v[10];
    // A row counts only if a numeric id and ten numbers can be read; other lines are skipped
    // without an error. Columns 4 to 6 are read just to reach the Lab behind them.
    if (!(row >> id >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6] >> v[7] >> v[8] >> v[9])) continue;
    chart.cmyk.insert(chart.cmyk.end(), v, v + 4);
    chart.lab.insert(chart.lab.end(), v + 7, v + 10);
    ++chart.count;
  }
  return chart;
}

std::vector<double> PrintedSpectra(const PrinterChart& chart) {
  const char* const inks[] = {"Cyan", "Magenta", "Yellow", "Black"};
  const double* paper = QsaFindBuiltinInk("ShinyWhite").spectrum;
  std::vector<double> spectra(size_t(chart.count) * kQsaSpectrumBands);
  for (int i = 0; i < chart.count; ++i) {
    for (int b = 0; b < kQsaSpectrumBands; ++b) {
      double r = paper[b];
      for (int k = 0; k < 4; ++k) {
        // The exponent below 1 adds the dot gain: 25 % ink covers about 31 % (0.25 to the power
        // 0.85), while 0 and 100 % stay put.
        const double a = std::pow(chart.cmyk[4 * size_t(i) + k] / 100, 0.85);
        r *= 1 - a + a * QsaFindBuiltinInk(inks[k]).spectrum[b] / paper[b];
      }
      spectra[size_t(i) * kQsaSpectrumBands + b] = r;
    }
  }
  return spectra;
}

PrinterProfileCalls FindPrinterProfileCalls(void* library) {
  PrinterProfileCalls calls;
  FindTsmcoreFunction(library, "TSMInit", &calls.init);
  FindTsmcoreFunction(library, "TSMExit", &calls.exit);
  FindTsmcoreFunction(library, "TSMSetReferenceData", &calls.setReference);
  FindTsmcoreFunction(library, "TSMSetMeasurementData", &calls.setMeasurement);
  FindTsmcoreFunction(library, "TSMCalcProfile", &calls.calc);
  FindTsmcoreFunction(library, "TSMExportProfile", &calls.exportProfile);
  return calls;
}

void MakePrinterProfile(void* library, const PrinterChart& chart, const std::string& path, int16_t size,
                        const PrinterOptions& options, int32_t calculated, int16_t separation) {
  // The names bind by position, so they must follow the member order of PrinterProfileCalls.
  const auto [init, exit, setReference, setMeasurement, calc, exportProfile] = FindPrinterProfileCalls(library);
  decltype(&TSMSetProfileSize) setSize;
  decltype(&TSMSetOption) setOption;
  decltype(&TSMSetPredefinedSeparation) setSeparation;
  FindTsmcoreFunction(library, "TSMSetProfileSize", &setSize);
  FindTsmcoreFunction(library, "TSMSetOption", &setOption);
  FindTsmcoreFunction(library, "TSMSetPredefinedSeparation", &setSeparation);
  TsmHandle* handle = init(kTsmPrinter);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(setReference(handle, chart.space, chart.count, chart.cmyk.data()), kQsaOk);
  EXPECT_EQ(setMeasurement(handle, 0x4C616220u /* Lab */, chart.count, chart.lab.data()), kQsaOk);
  EXPECT_EQ(setSize(handle, size), kQsaOk);
  for (const auto& [key, value] : options) EXPECT_EQ(setOption(handle, key, value), kQsaOk) << key;
  setSeparation(handle, separation);
  EXPECT_EQ(calc(handle, "Offset chart", nullptr, nullptr), calculated);
  if (calculated == kQsaOk) EXPECT_EQ(exportProfile(handle, path.c_str()), kQsaOk);
  // The checks after init are EXPECTs, which do not return, so a failed step still releases the
  // handle.
  exit(handle);
}
