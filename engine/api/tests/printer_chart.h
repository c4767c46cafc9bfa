#pragma once
// The measured offset chart of the printer tests (Debian's icc-profiles-free
// FOGRA39L.ti3: 1617 CMYK patches with their Lab) and a printer profile
// made from it through the Tsmcore library's exports.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/tsmcore.h"

struct PrinterChart {
  std::vector<double> cmyk, lab;  // device values (of space) and Lab
  int count = 0;
  uint32_t space = 0x434D594Bu;  // CMYK
};

// The chart's file (with the host's drive prefix under Wine).
extern const char* const kPrinterChartPath;

// The CMYK and Lab columns of the chart's data rows.
PrinterChart ReadPrinterChart(const char* path);

// Spectra of the chart's CMYK printed by a simple model: each ink filters
// the light by its built-in solid over the built-in paper, with some dot
// gain; 36 reflectances per patch.
std::vector<double> PrintedSpectra(const PrinterChart& chart);

// The mean and the largest colour difference over a chart's patches.
struct Spread {
  double mean = 0, worst = 0;
};

// The Tsmcore exports every printer profile of these tests calls, looked up
// once in the loaded library.
struct PrinterProfileCalls {
  decltype(&TSMInit) init = nullptr;
  decltype(&TSMExit) exit = nullptr;
  decltype(&TSMSetReferenceData) setReference = nullptr;
  decltype(&TSMSetMeasurementData) setMeasurement = nullptr;
  decltype(&TSMCalcProfile) calc = nullptr;
  decltype(&TSMExportProfile) exportProfile = nullptr;
};
PrinterProfileCalls FindPrinterProfileCalls(void* library);

using PrinterOptions = std::vector<std::pair<const char*, const char*>>;

// Makes the profile through the loaded library and exports it to path;
// every step's status is checked with gtest assertions (the calculation's
// against calculated; nothing is exported when that is not 0).  A
// separation index of 0..7 chooses that predefined separation instead of
// the default one.
void MakePrinterProfile(void* library, const PrinterChart& chart, const std::string& path, int16_t size = 1,
                        const PrinterOptions& options = {}, int32_t calculated = 0, int16_t separation = -1);
