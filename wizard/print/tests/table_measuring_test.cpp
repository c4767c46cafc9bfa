// Measuring with the scanning table: calibration with and without the tile
// checks, strips stored in the chart's patches, silent retries and the
// stop after too many errors in a row, calibration asked for by the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/core/property_tree.h"
#include "wizard/core/tests/fake_orvixio.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/print/vx_table_measuring.h"

namespace {

// A table whose scans answer from a script; every call is logged.
class ScriptedTable : public TOrvixIODevice {
 public:
  QsaStatus SetMeasurementMode(int32_t mode) override { return Log("mode " + std::to_string(mode)); }
  QsaStatus Park() override { return Log("park"); }
  QsaStatus Hold(int32_t on) override { return Log("hold " + std::to_string(on)); }
  QsaStatus SetElectrostaticFoil(int32_t on) override { return Log("foil " + std::to_string(on)); }
  QsaStatus AdjustScanSpeed() override { return Log("slower"); }
  QsaStatus RaiseScanSpeed() override { return Log("faster"); }
  QsaStatus Calibrate(const int32_t* modes, int32_t, int32_t) override {
    return Log("calibrate " + std::to_string(modes[0]), calibrateResult);
  }
  QsaStatus ScanRow(int32_t row) override {
    const QsaStatus status = rowResults.empty() ? kQsaOk : rowResults.front();
    if (!rowResults.empty()) rowResults.pop_front();
    return Log("scan " + std::to_string(row), status);
  }
  QsaStatus ReadScan(uint32_t, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands], int32_t max,
                     int32_t* count) override {
    *count = samples;
    for (int32_t i = 0; i < std::min(samples, max); ++i) {
      colours[i][0] = 10.0 * i, colours[i][1] = 1.0, colours[i][2] = 2.0;
      for (int b = 0; b < kDeviceSpectrumBands; ++b) spectra[i][b] = i + b / 100.0;
    }
    return Log("read", kQsaOk);
  }

  QsaStatus Log(const std::string& call, QsaStatus status = kQsaOk) {
    calls.push_back(call);
    return status;
  }
  size_t Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

  std::vector<std::string> calls;
  std::deque<QsaStatus> rowResults;
  int32_t samples = 0;
  QsaStatus calibrateResult = kQsaOk;
};

class TableMeasuring : public ::testing::Test {
 protected:
  void SetUp() override { InstallFakeOrvixIO(); }

  // A config file with the given text, beside the test's other files.
  TVxConfigFile Config(const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() / ("table_config_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt")).string();
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return TVxConfigFile(path);
  }
};

TEST_F(TableMeasuring, CalibrationSkipsTheTileChecksOnlyWhenConfigured) {
  const struct {
    const char* config;
    int32_t rows;
    const char* options;  // what "5040" and "5041" hold afterwards
    const char* calibration;
  } cases[] = {{"SkipIOChecksOnCalibration=1\n", 20, "00", "calibrate 4"},
               {"SkipIOChecksOnCalibration=01\n", 1, "00", "calibrate 2"},
               {"SkipIOChecksOnCalibration=0\n", 20, "", "calibrate 4"},
               {"", 20, "", "calibrate 4"}};
  for (const auto& c : cases) {
    FakeOrvixIO& fake = InstallFakeOrvixIO();
    ScriptedTable table;
    TVxTableMeasuring measuring(&table, Config(c.config), 5);
    measuring.calibrated = 0;
    EXPECT_EQ(measuring.CalibrateTable(c.rows), kQsaOk);
    EXPECT_EQ(fake.options["5040"] + fake.options["5041"], c.options) << c.config;
    EXPECT_EQ(table.calls, (std::vector<std::string>{"mode 4", "park", c.calibration, "foil 0", "hold 0"}));
    EXPECT_EQ(measuring.calibrated, 1);
  }
  ScriptedTable dirty;
  dirty.calibrateResult = kQsaCalibrationTileDirty;
  TVxTableMeasuring measuring(&dirty, Config(""), 5);
  EXPECT_EQ(measuring.CalibrateTable(20), kQsaCalibrationTileDirty);
  EXPECT_EQ(measuring.calibrated, 0);
  EXPECT_EQ(dirty.calls.back(), "hold 0");  // the hold is released after a failure too
}

// A 51 x 4 chart: three parts of 17 strips, 4 patches in each strip.
struct TableChart {
  TableChart() {
    data.referenceData = QsaMeasDataNew(QsaFourCC("CMYK"), 51 * 4, 51);
    EXPECT_EQ(data.CreateSampleData(kQsaSigSpectrum), kQsaOk);
    data.patchCount = 51 * 4, data.patchesPerRow = 51, data.rowCount = 4;
    data.ResetPatchFlags();
  }
  TVxPrinterWizardData data;
  VxChartParts parts = VxChartPartsOf(51 * 4, 51);
};

TEST_F(TableMeasuring, AScannedStripGoesIntoItsPatchesOfThePart) {
  TableChart chart;
  ASSERT_EQ(chart.parts.parts, 3);
  ScriptedTable table;
  table.samples = 4;
  TVxTableMeasuring measuring(&table, Config(""), 5);
  measuring.errorsInARow = 2;
  ASSERT_EQ(measuring.ScanStrip(&chart.data, chart.parts, 1, 5), kQsaOk);
  EXPECT_EQ(measuring.errorsInARow, 0);
  const QsaMeasData* samples = chart.data.sampleData;
  for (int row = 0; row < 4; ++row) {
    const int index = row * 51 + 17 + 5;
    EXPECT_EQ(chart.data.measuredFlags[index], 1) << row;
    EXPECT_DOUBLE_EQ(samples->values[index * samples->channels + 3], row + 0.03);
  }
  EXPECT_EQ(std::count(chart.data.measuredFlags.begin(), chart.data.measuredFlags.end(), 1), 4);
  EXPECT_EQ(table.calls.front(), "hold 1");
  EXPECT_EQ(table.Count("faster"), 1u);  // a speed lowered for a retry goes up again
}

TEST_F(TableMeasuring, TooManySamplesFiveTimesParkTheTable) {
  TableChart chart;
  ScriptedTable table;
  table.samples = 5;  // one too many
  TVxTableMeasuring measuring(&table, Config(""), VxTableErrorLimit(nullptr));
  measuring.state = kVxTableScanning;
  for (int attempt = 1; attempt < 5; ++attempt) {
    EXPECT_EQ(measuring.ScanStrip(&chart.data, chart.parts, 0, 0), kQsaOk) << attempt;
    EXPECT_EQ(measuring.state, kVxTableScanning);
  }
  EXPECT_EQ(table.Count("park"), 0u);
  EXPECT_EQ(table.Count("slower"), 0u);  // too many samples make the table faster, never slower
  EXPECT_EQ(table.Count("faster"), 4u);
  EXPECT_EQ(measuring.ScanStrip(&chart.data, chart.parts, 0, 0), kVxTableScanAborted);
  EXPECT_EQ(measuring.state, kVxTableIdle);
  EXPECT_EQ(table.Count("park"), 1u);
  EXPECT_EQ(table.calls.back(), "hold 0");
  EXPECT_FALSE(chart.data.measuredFlags[0]);

  // Too few samples and failed scans slow it down; the limit comes from the preferences.
  QsaPropertyTree* preferences = QsaNewPropertyTree();
  QsaSetIntegerProperty(preferences, "IONumberOfErrorsInARowUntilAbort", 2);
  ScriptedTable slow;
  slow.samples = 3;
  slow.rowResults = {7};
  TVxTableMeasuring retrying(&slow, Config(""), VxTableErrorLimit(preferences));
  QsaDisposePropertyTree(preferences, true);
  EXPECT_EQ(retrying.ScanStrip(&chart.data, chart.parts, 0, 0), kQsaOk);
  EXPECT_EQ(slow.Count("slower"), 1u);
  EXPECT_EQ(retrying.ScanStrip(&chart.data, chart.parts, 0, 0), kVxTableScanAborted);
}

TEST_F(TableMeasuring, ATableAskingForCalibrationIsCalibratedAndScansOnceMore) {
  const struct {
    std::deque<QsaStatus> rows;
    QsaStatus calibration, status;
    size_t scans;
  } cases[] = {{{3, 0}, kQsaOk, kQsaOk, 2},
               {{3, 3}, kQsaOk, kQsaCalibrationFailed, 2},
               {{3}, kQsaCalibrationNotPlaced, kQsaCalibrationFailed, 1},
               {{20309}, kQsaOk, 20309, 1}};
  for (const auto& c : cases) {
    TableChart chart;
    ScriptedTable table;
    table.samples = 4;
    table.rowResults = c.rows;
    table.calibrateResult = c.calibration;
    TVxTableMeasuring measuring(&table, Config(""), 5);
    EXPECT_EQ(measuring.ScanStrip(&chart.data, chart.parts, 0, 2), c.status);
    EXPECT_EQ(table.Count("scan 2"), c.scans);
    EXPECT_EQ(measuring.calibrated, c.calibration == kQsaOk);
  }
}

}  // namespace
