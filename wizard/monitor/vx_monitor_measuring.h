#pragma once
// The measuring road of a display calibration, as far as it needs no
// window: the states of the measuring page, the 14 calibration patches
// (red, green, blue, then eleven greys from black to white in steps of
// 10 %) and how a test chart patch is classed.
#include <cstdint>
#include <string>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"
#include "wizard/core/vx_calibrator.h"

class TVxMonitorWizardData;
struct QsaMeasData;

// The monitor test chart below the program folder.
constexpr const char* kVxMonitorTestChart = "Reference Files\\Monitor\\Monitor Testchart.txt";

enum : int32_t {
  kVxMeasureStartPrecalibration = 1,
  kVxMeasurePrecalibrating = 2,
  kVxMeasureLoadLinearLut = 3,
  kVxMeasureCalibrationPatches = 4,
  kVxMeasureOptimise = 5,
  kVxMeasureShowChartPatch = 6,
  kVxMeasureReadChartPatch = 7,
  kVxMeasureDone = 8,
};

// A test chart patch: white (255, 255, 255), black (0, 0, 0) or another.
enum : int32_t { kVxOtherPatch = 0, kVxBlackPatch = 1, kVxWhitePatch = 2 };

constexpr int16_t kVxCalibrationPatchCount = kCalibrationRecords;
// Progress steps counted for starting the pre-calibration.
constexpr int16_t kVxPrecalibrationWeight = 2;

// The patch's device values on the 0..255 scale; 20002 outside 0..13.
QsaStatus VxCalibrationPatch(int32_t index, double rgb[3]);
// Device values as the colour field shows them: clamped to 0..255 and cut.
QsaRGB VxPatchColour(const double rgb[3]);
int32_t VxChartPatchKind(QsaRGB colour);

// The first state: the pre-calibration when it is used; else the
// calibration patches when the ramp can be set and no native gamma is
// wanted; else the test chart.
int32_t VxFirstMeasuringState(const TVxMonitorWizardData& data);
// After a pre-calibration: the calibration patches whenever the ramp can be
// set (native gamma or not), else the test chart.
int32_t VxStateAfterPrecalibration(const TVxMonitorWizardData& data);
// Whether the calibration patches are measured (settable ramp, no native gamma).
bool VxMeasuresCalibrationPatches(const TVxMonitorWizardData& data);

// Replaces the data's reference set with the monitor test chart ('RGB ');
// on failure the reference set stays null and the loader's status is
// returned.
QsaStatus VxLoadMonitorTestChart(TVxMonitorWizardData* data, const std::string& programFolder);
// Replaces the data's sample set with a 'Lab ' copy of the reference set,
// "INSTRUMENTATION" the instrument's name when one is given; the patch
// count goes to *count.  21002 when the copy cannot be made.
QsaStatus VxPrepareMonitorSamples(TVxMonitorWizardData* data, const char* instrument, int16_t* count);
// The colour of a chart patch as shown: the high bytes of its 16-bit 'RGB '
// values; the index is clamped to the chart.
QsaRGB VxChartPatchColour(const QsaMeasData* chart, int32_t index);
// Stores a chart patch's Lab reading; a white patch also gives the measured
// white (XYZ): the mean of the chart's white readings so far (the chart is
// read in order and repeats its white); a black one the minimum luminance.
QsaStatus VxStoreChartReading(TVxMonitorWizardData* data, int32_t index, const double lab[3], int32_t kind);
// A measurement file of the chart in place of measuring it: its colours
// read as 'Lab ', else its spectra ('spkt') converted to 'Lab ', stored as
// the chart's readings (white and black included).  A file that reads
// neither way gives the loader's status, one whose patch count is not the
// chart's 20103; in both cases the data is unchanged.
QsaStatus VxLoadMonitorMeasurementFile(TVxMonitorWizardData* data, const char* path);
