#pragma once
// The reduced test chart: 45 patches from which a printer can be profiled
// in place of a full chart.  One chart for RGB printers (device values
// 0..255) and one for CMYK printers (0..100); each entry carries its device
// values and a reference colour (L*, a*, b*).  The check proves that a
// printed chart is that chart and that its measurements are plausible.
#include <cstddef>
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

inline constexpr int kQsaReducedChartPatches = 45;

// Device values (R, G, B and 0, or C, M, Y, K) and the reference colour.
struct QsaReducedChartEntry {
  double device[4];
  double reference[3];
};

// The chart of a device space of the given channel count: three channels
// take the RGB chart, any other count the CMYK chart.
bool QsaReducedChartIsRGB(int deviceChannels);

// The built-in chart, never changed.
const QsaReducedChartEntry* QsaBuiltInReducedChart(int deviceChannels);
// The chart the check compares with: the built-in one until an override
// file replaces it for the rest of the process.
QsaReducedChartEntry* QsaReducedChartTable(int deviceChannels);

// The override files, read from the program's folder only.
inline constexpr char kQsaRGBChartFile[] = "tcrgb45.txt";
inline constexpr char kQsaCMYKChartFile[] = "tccmyk34.txt";

// Parses an override text: 45 lines, each of the device values and the
// three reference values as numbers, into out.  A line longer than the
// chart's line buffer (60 characters for RGB, 70 for CMYK), fewer numbers
// than the line asks for, a value that is not a finite number or fewer
// than 45 lines give 20203 with out unchanged.
QsaStatus QsaParseReducedChartText(const char* text, size_t size, int deviceChannels,
                                   QsaReducedChartEntry out[kQsaReducedChartPatches]);
// Reads the chart's override file from folder into its table: 0 when the
// file is missing (table unchanged) or was read; 20203 for a malformed
// file (table unchanged).
QsaStatus QsaLoadReducedChartOverride(const char* folder, int deviceChannels);

// The index of the first of entries whose device values all lie within 0.1
// of values (dimensions 3 or 4); -1 when none does.
int QsaFindChartEntry(const QsaReducedChartEntry* table, int entries, int dimensions, const float* values);

// Results of the check.
enum : int16_t {
  kQsaChartWrongPatchCount = 0,  // the device set does not hold 45 patches
  kQsaChartPassed = 1,           // every patch passed
  kQsaChartRejected = 2,         // malformed override, unknown patch or implausible colour
  kQsaChartBlankPatch = 3,       // a patch other than the paper measured like the paper
  kQsaChartMissingSet = 5,       // a data set is missing
};

// Checks a printed reduced chart: deviceSet holds the device values,
// colourSet the measured colours (normally CIELAB).
int16_t QsaCheckReducedChart(const QsaMeasData* deviceSet, const QsaMeasData* colourSet);
