// Measuring with the scanning table: calibration with and without the tile
// checks, strips stored in the chart's patches, silent retries and the
// stop after too many errors in a row, calibration asked for by the table,
// a scan of another strip refused, and the check of the reference patches
// from scans of the part's last and first strips, which names those off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <chrono>
#include <map>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/core/property_tree.h"
#include "wizard/core/tests/fake_orvixio.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/print/vx_print_prediction.h"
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
    lastRow = row;
    return Log("scan " + std::to_string(row), status);
  }
  // The samples: those of the row's scan in rowScans, else of scan when
  // given, else (10 i, 1, 2).
  QsaStatus ReadScan(uint32_t, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands], int32_t max,
                     int32_t* count) override {
    const auto own = rowScans.find(lastRow);
    const std::vector<std::array<double, 3>>& scanned = own != rowScans.end() ? own->second : scan;
    *count = scanned.empty() ? samples : int32_t(scanned.size());
    for (int32_t i = 0; i < std::min(*count, max); ++i) {
      const std::array<double, 3> lab = scanned.empty() ? std::array<double, 3>{10.0 * i, 1.0, 2.0} : scanned[i];
      std::copy(lab.begin(), lab.end(), colours[i]);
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
  std::vector<std::array<double, 3>> scan;
  std::map<int32_t, std::vector<std::array<double, 3>>> rowScans;
  int32_t lastRow = -1;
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

// A 51 x 4 chart: three parts of 17 strips, 4 patches in each strip.  As
// printed, strip c's patch i is (10 i, 1, 2) in strip 22 (the sixth of the
// second part), elsewhere far from it and from each other.
struct TableChart {
  explicit TableChart(QsaMeasData* reference = QsaMeasDataNew(QsaFourCC("CMYK"), 51 * 4, 51)) {
    data.referenceData = reference;
    EXPECT_EQ(data.CreateSampleData(kQsaSigSpectrum), kQsaOk);
    data.patchCount = reference->count, data.patchesPerRow = reference->rowLength;
    data.rowCount = reference->count / reference->rowLength;
    data.ResetPatchFlags();
    parts = VxChartPartsOf(reference->count, reference->rowLength);
    printed.reset(QsaMeasDataNew(kQsaSigLab, reference->count, reference->rowLength));
    for (int32_t p = 0; p < reference->count; ++p) {
      const int32_t c = p % reference->rowLength, i = p / reference->rowLength;
      double* lab = printed->values + p * printed->channels;
      lab[0] = c == 22 ? 10.0 * i : 90.0 - 10.0 * i;
      lab[1] = c == 22 ? 1.0 : 40 * std::cos(c * 0.7 + i);
      lab[2] = c == 22 ? 2.0 : 40 * std::sin(c * 0.7 + i);
    }
  }
  // The printed colours of strip `column`'s rows from..to - 1.
  std::vector<std::array<double, 3>> Strip(int32_t column, int32_t from, int32_t to) const {
    std::vector<std::array<double, 3>> strip;
    for (int32_t row = from; row < to; ++row) {
      const double* lab = printed->values + (row * printed->rowLength + column) * printed->channels;
      strip.push_back({lab[0], lab[1], lab[2]});
    }
    return strip;
  }
  TVxPrinterWizardData data;
  VxChartParts parts;
  QsaMeasDataPtr printed;  // the chart as printed: what the strips are judged by
};

// The chart the chart page offers first in easy mode, as it ships: 9 strips
// of 5 patches, printed as the page expects.
struct EasyChart : TableChart {
  EasyChart() : TableChart(Load()) { printed.reset(VxNewPrintedColours(data.referenceData)); }
  static QsaMeasData* Load() {
    QsaMeasData* chart = nullptr;
    EXPECT_EQ(QsaMeasDataLoad((std::string(PRINTER_REFERENCES) + "/Vx Easy CMYK 1.2.txt").c_str(), kQsaSigCMYK, false,
                              false, &chart),
              kQsaOk);
    return chart;
  }
};

TEST_F(TableMeasuring, AScannedStripGoesIntoItsPatchesOfThePart) {
  TableChart chart;
  ASSERT_EQ(chart.parts.parts, 3);
  ScriptedTable table;
  table.samples = 4;
  TVxTableMeasuring measuring(&table, Config(""), 5);
  measuring.errorsInARow = 2;
  ASSERT_EQ(measuring.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 1, 5), kQsaOk);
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
    EXPECT_EQ(measuring.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 0, 0), kQsaOk) << attempt;
    EXPECT_EQ(measuring.state, kVxTableScanning);
  }
  EXPECT_EQ(table.Count("park"), 0u);
  EXPECT_EQ(table.Count("slower"), 0u);  // too many samples make the table faster, never slower
  EXPECT_EQ(table.Count("faster"), 4u);
  EXPECT_EQ(measuring.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 0, 0), kVxTableScanAborted);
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
  EXPECT_EQ(retrying.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 0, 0), kQsaOk);
  EXPECT_EQ(slow.Count("slower"), 1u);
  EXPECT_EQ(retrying.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 0, 0), kVxTableScanAborted);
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
    table.scan = chart.Strip(2, 0, 4);
    table.rowResults = c.rows;
    table.calibrateResult = c.calibration;
    TVxTableMeasuring measuring(&table, Config(""), 5);
    EXPECT_EQ(measuring.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 0, 2), c.status);
    EXPECT_EQ(table.Count("scan 2"), c.scans);
    EXPECT_EQ(measuring.calibrated, c.calibration == kQsaOk);
  }
}

// A scan that is not the strip asked for is not taken: another strip's
// patches (named) and a mixture of two strips (named or not) alike; the
// table stops, parked and idle, and a strip measured before keeps its
// readings.
TEST_F(TableMeasuring, AScanOfAnotherStripIsNotTaken) {
  TableChart chart;
  ScriptedTable table;
  TVxTableMeasuring measuring(&table, Config(""), 5);
  table.scan = chart.Strip(22, 0, 4);
  ASSERT_EQ(measuring.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 1, 5), kQsaOk);
  const std::vector<double> before(chart.data.sampleData->values,
                                   chart.data.sampleData->values + chart.data.sampleData->count * chart.data.sampleData->channels);
  const struct {
    const char* what;
    std::vector<std::array<double, 3>> scan;
    int32_t lookedLike;  // -2: any
  } cases[] = {
      {"strip 23", chart.Strip(23, 0, 4), 23},
      {"strips 23 and 24 half each", [&] {
         auto mixed = chart.Strip(23, 0, 2);
         for (const auto& lab : chart.Strip(24, 2, 4)) mixed.push_back(lab);
         return mixed;
       }(), -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table.scan = c.scan;
    table.calls.clear();
    measuring.state = kVxTableScanning;
    EXPECT_EQ(measuring.ScanStrip(&chart.data, chart.printed.get(), chart.parts, 1, 5), kVxTableOtherStrip);
    if (c.lookedLike != -2) EXPECT_EQ(measuring.lookedLike, c.lookedLike);
    EXPECT_EQ(measuring.state, kVxTableIdle);
    EXPECT_EQ(table.Count("park"), 1u);
    EXPECT_EQ(table.calls.back(), "hold 0");
    EXPECT_EQ(std::count(chart.data.measuredFlags.begin(), chart.data.measuredFlags.end(), 1), 4);
    EXPECT_TRUE(chart.data.ColumnMeasured(22));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), chart.data.sampleData->values));
    EXPECT_EQ(measuring.stripsScanned, 1);
  }
}

using Scan = std::vector<std::array<double, 3>>;

Scan Joined(Scan a, const Scan& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Before a strip of the part is taken the table checks the reference
// patches, on the easy chart's part of 9 strips of 5 patches: it scans the
// part's last strip, from reference patch 2 (A9) to 3 (E9), then its
// first, which starts at reference patch 1 (A1) and runs as the last one
// does.  Both as they lie: the check passes and the table goes on, held.
// Else it names the references off: where the last strip lies as it
// should, reference 1; where the first does, 2 and 3, moved alike; else
// each whose end of those scans left its strip (begun or ended a patch
// off, or on another strip).  A part of one strip runs from reference
// patch 1 to 2.  Nothing is stored, and a table that found references off
// is parked and idle.
TEST_F(TableMeasuring, TheReferencesAreCheckedFromThePartsLastAndFirstStrip) {
  EasyChart chart;
  ASSERT_TRUE(chart.printed);
  const auto strip = [&](int32_t column, int32_t from = 0, int32_t to = 5) { return chart.Strip(column, from, to); };
  const struct {
    const char* what;
    int32_t strips;   // of the part
    Scan last, first;  // what the table reads there
    QsaStatus status;
    uint32_t misplaced;
  } cases[] = {
      {"both where the references place them", 9, strip(8), strip(0), kQsaOk, 0},
      {"the first strip is the second", 9, strip(8), strip(1), kVxTableReferencesOff, 1},
      {"the last strip is the one before", 9, strip(7), strip(0), kVxTableReferencesOff, 6},
      {"the last strip begun on the one before, the first ended on the next", 9,
       Joined(strip(7, 0, 2), strip(8, 2, 5)), Joined(strip(0, 0, 3), strip(1, 3, 5)), kVxTableReferencesOff, 2},
      {"the last strip begun a patch on, the first a patch short", 9, strip(8, 1), strip(0, 0, 4),
       kVxTableReferencesOff, 2},
      {"both a patch short", 9, strip(8, 0, 4), strip(0, 0, 4), kVxTableReferencesOff, 4},
      {"both begun a patch on", 9, strip(8, 1), strip(0, 1), kVxTableReferencesOff, 3},
      {"the last strip begun on the one before and a patch short", 9, Joined(strip(7, 0, 2), strip(8, 2, 4)),
       strip(0, 0, 4), kVxTableReferencesOff, 6},
      {"one strip, begun a patch on", 1, {}, strip(0, 1), kVxTableReferencesOff, 1},
      {"one strip, ended a patch short", 1, {}, strip(0, 0, 4), kVxTableReferencesOff, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedTable table;
    table.rowScans = {{0, c.first}};
    if (c.strips > 1) table.rowScans[c.strips - 1] = c.last;
    TVxTableMeasuring measuring(&table, Config(""), 2);
    measuring.state = kVxTableScanning;
    measuring.StartCheck();
    QsaStatus status = kQsaOk;
    for (int32_t step = 0; status == kQsaOk && !measuring.referencesChecked && step < 10; ++step)
      status = measuring.CheckReferences(chart.printed.get(), chart.parts, 0, c.strips);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(measuring.misplaced, c.misplaced);
    std::vector<std::string> scans;
    std::copy_if(table.calls.begin(), table.calls.end(), std::back_inserter(scans),
                 [](const std::string& call) { return call.rfind("scan", 0) == 0; });
    // A scan of another count than the strip's is tried again, up to the limit of 2.
    const auto tries = [](const Scan& scan) { return scan.size() == 5 ? size_t{1} : size_t{2}; };
    EXPECT_EQ(scans.size(), (c.strips > 1 ? tries(c.last) : 0) + tries(c.first));
    EXPECT_EQ(scans.front(), "scan " + std::to_string(c.strips - 1));
    EXPECT_EQ(scans.back(), "scan 0");
    EXPECT_EQ(measuring.referencesChecked, status == kQsaOk);
    EXPECT_EQ(measuring.state, status == kQsaOk ? kVxTableScanning : kVxTableIdle);
    EXPECT_EQ(table.Count("park"), status == kQsaOk ? 0u : 1u);
    EXPECT_EQ(std::count(chart.data.measuredFlags.begin(), chart.data.measuredFlags.end(), 1), 0);
  }
}

// Scans that find nothing are tried again up to the limit of errors in a
// row, on each strip of the check; no reference can be named then, and
// the strip not found is the part's last.  A chart of one row is not
// checked: a strip of one patch tells nothing of the references.
TEST_F(TableMeasuring, TheCheckTriesAgainAndNamesNoReferenceWhereItFindsNoStrip) {
  EasyChart chart;
  ScriptedTable table;
  table.rowResults = {7, 7, 7, 7};
  TVxTableMeasuring measuring(&table, Config(""), 2);
  measuring.state = kVxTableScanning;
  measuring.StartCheck();
  QsaStatus status = kQsaOk;
  for (int32_t step = 0; status == kQsaOk && !measuring.referencesChecked && step < 10; ++step)
    status = measuring.CheckReferences(chart.printed.get(), chart.parts, 0, 9);
  EXPECT_EQ(status, kVxTableReferencesOff);
  EXPECT_EQ(measuring.misplaced, 0u);
  EXPECT_EQ(measuring.doubtedStrip, 8);
  EXPECT_EQ(table.Count("scan 8"), 2u);
  EXPECT_EQ(table.Count("scan 0"), 2u);
  EXPECT_EQ(table.Count("slower"), 2u);  // one slower try on each strip before the limit

  VxChartParts oneRow = chart.parts;
  oneRow.rows = 1;
  ScriptedTable single;
  TVxTableMeasuring unchecked(&single, Config(""), 2);
  unchecked.StartCheck();
  EXPECT_EQ(unchecked.CheckReferences(chart.printed.get(), oneRow, 0, 9), kQsaOk);
  EXPECT_TRUE(unchecked.referencesChecked);
  EXPECT_EQ(single.Count("scan 0") + single.Count("scan 8"), 0u);
}

}  // namespace
