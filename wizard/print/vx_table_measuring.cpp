#include "wizard/print/vx_table_measuring.h"

#include <algorithm>

#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/color_difference.h"
#include "framework/core/property_tree.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/print/vx_strip_measuring.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace {

constexpr QsaStatus kTableNeedsCalibration = 3;
constexpr QsaStatus kScanFailed = 7;  // a scan to be repeated
constexpr QsaStatus kScanAgain = -100;  // ReadStrip: the strip is to be scanned again
// Samples at least this much nearer to their patches than to those beside
// them lie on their patches.
constexpr double kClearlyNearer = 0.5;

// The chart's patches in the column's strip (one in every chart row).
int32_t StripPatches(const QsaMeasData* chart, int32_t column) {
  return (chart->count - column + chart->rowLength - 1) / chart->rowLength;
}

const double* Expected(const QsaMeasData* chart, int32_t column, int32_t row) {
  return chart->values + (row * chart->rowLength + column) * chart->channels;
}

// Whether the scan is the column's strip of the chart: the correlator
// takes it for that strip as it came, sample for sample, and for no
// other.  *lookedLike: the strip it resembles when another, else -1.
bool OwnStrip(const double (*colours)[3], int32_t count, const QsaMeasData* expected, int32_t column,
              int32_t* lookedLike) {
  *lookedLike = -1;
  if (!expected || expected->rowLength <= column || count < StripPatches(expected, column)) return false;
  count = StripPatches(expected, column);  // beyond the chart's last row: the paper
  double aligned[kVxMaxStripSamples][3];
  std::copy_n(&colours[0][0], 3 * count, &aligned[0][0]);
  int32_t n = count;
  const int32_t status = TVxTarvikCorrelator().Correlate(aligned, &n, expected, column, nullptr, lookedLike);
  if (*lookedLike == column) *lookedLike = -1;
  return status == kVxStripAligned && n == count && std::equal(&aligned[0][0], &aligned[0][0] + 3 * n, &colours[0][0]);
}

// Rows from .. from + rows - 1 of the chart as a chart of their own; null
// without memory.
QsaMeasDataPtr ChartRows(const QsaMeasData* chart, int32_t from, int32_t rows) {
  const int32_t length = chart->rowLength;
  const int32_t begin = from * length, end = std::min<int32_t>((from + rows) * length, chart->count);
  QsaMeasDataPtr slice(QsaMeasDataNew(chart->colorSpace, end - begin, length));
  if (slice) std::copy_n(Expected(chart, 0, from), (end - begin) * chart->channels, slice->values);
  return slice;
}

// The samples at one end of a scan of a strip: its first, else its last,
// and the strip's patches they were read on when it lies on its end.
struct EndWindow {
  const double (*colours)[3];
  int32_t size;
  int32_t firstRow;
};

// Mean CIE94 difference of the window from the patches of the column's
// strip from the row on; -1 where those are not all on the chart.
double WindowCost(const EndWindow& window, const QsaMeasData* expected, int32_t column, int32_t firstRow) {
  if (column < 0 || column >= expected->rowLength || firstRow < 0) return -1;
  if (firstRow + window.size > StripPatches(expected, column)) return -1;
  double sum = 0;
  for (int32_t i = 0; i < window.size; ++i)
    sum += QsaColorDeltaE94(kQsaSigLab, window.colours[i], Expected(expected, column, firstRow + i));
  return sum / window.size;
}

// Whether the window is clearly nearer to its own patches than to those a
// strip or a patch beside them, where it would lie had the scan left its
// strip at that end (a printer departs from the expected colours, but
// alike for neighbours).
bool NearestToItsPlace(const EndWindow& window, const QsaMeasData* expected, int32_t column) {
  const double own = WindowCost(window, expected, column, window.firstRow);
  double beside = -1;
  constexpr int32_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // strips, patches
  for (const auto& step : kSteps) {
    const double cost = WindowCost(window, expected, column + step[0], window.firstRow + step[1]);
    if (cost >= 0 && (beside < 0 || cost < beside)) beside = cost;
  }
  return own >= 0 && beside >= 0 && own <= kClearlyNearer * beside;
}

// Whether a scan of the column's strip left it at one end (its start, else
// its end): over a quarter of the strip (a patch at least), where a
// scan that ran off the strip at its other end still lies on it, the
// samples are neither known by the correlator as the strip's patches at
// that end nor clearly nearer to them than to their neighbours.  False
// when the scan read nothing.
bool EndOff(const double (*colours)[3], int32_t count, const QsaMeasData* expected, int32_t column, bool atStart) {
  const int32_t patches = StripPatches(expected, column);
  const int32_t size = std::min({std::max(patches / 4, 1), patches, count});
  if (size < 1) return false;
  const EndWindow window{colours + (atStart ? 0 : count - size), size, atStart ? 0 : patches - size};
  const QsaMeasDataPtr rows = ChartRows(expected, window.firstRow, size);
  int32_t ignored = -1;
  return rows && !OwnStrip(window.colours, size, rows.get(), column, &ignored) &&
         !NearestToItsPlace(window, expected, column);
}

}  // namespace

int32_t VxTableErrorLimit(const QsaPropertyTree* preferences) {
  return QsaGetIntegerProperty(preferences, "IONumberOfErrorsInARowUntilAbort", 5);
}

QsaStatus TVxTableMeasuring::CalibrateTable(int32_t rows) {
  if (config_.ValueContains("SkipIOChecksOnCalibration", "1")) {
    VxSetSdkOption("5040", "0");
    VxSetSdkOption("5041", "0");
  }
  QsaStatus status = table_->SetMeasurementMode(kModeScanningReflectance);
  if (status == kQsaOk) status = table_->Park();
  if (status == kQsaOk) {
    const int32_t mode = rows == 1 ? kModeSingleReflectance : kModeScanningReflectance;
    status = table_->Calibrate(&mode, 1, 0);
  }
  table_->SetElectrostaticFoil(0);
  table_->Hold(0);
  calibrated = status == kQsaOk;
  return status;
}

QsaStatus TVxTableMeasuring::ScanRowCalibrating(int32_t strip, int32_t rows) {
  QsaStatus status = table_->ScanRow(strip);
  if (status != kTableNeedsCalibration) return status;
  calibrated = 0;
  if (CalibrateTable(rows) != kQsaOk) return kQsaCalibrationFailed;
  status = table_->ScanRow(strip);
  return status == kTableNeedsCalibration ? kQsaCalibrationFailed : status;
}

// Scans the strip and reads its samples: 0 with rows of them; kScanAgain
// after a failed scan or another count while the errors in a row stay
// below the limit; -1 at the limit, the samples as read; else the table's
// status.
QsaStatus TVxTableMeasuring::ReadStrip(int32_t strip, int32_t rows, double (*colours)[3],
                                       double (*spectra)[kDeviceSpectrumBands], int32_t* count) {
  *count = 0;
  QsaStatus status = table_->Hold(1);
  if (status != kQsaOk) return status;
  table_->SetBeep(0);
  status = ScanRowCalibrating(strip, rows);
  if (status == kScanFailed) return Retry(0, rows);
  if (status != kQsaOk) return status;
  status = table_->ReadScan(kQsaSigLab, colours, spectra, kVxMaxStripSamples, count);
  if (*count != rows || status == kScanFailed) return Retry(*count, rows);
  if (status != kQsaOk) return status;
  errorsInARow = 0;
  return kQsaOk;
}

QsaStatus TVxTableMeasuring::ScanStrip(TVxProfilingData* data, const QsaMeasData* expected, const VxChartParts& parts,
                                       int32_t part, int32_t strip) {
  static thread_local double colours[kVxMaxStripSamples][3], spectra[kVxMaxStripSamples][kDeviceSpectrumBands];
  int32_t count = 0;
  const QsaStatus status = ReadStrip(strip, parts.rows, colours, spectra, &count);
  if (status == kScanAgain) return kQsaOk;
  if (status == kVxTableScanAborted) Stop();
  if (status != kQsaOk) return status;
  if (!OwnStrip(colours, count, expected, strip + part * parts.stripsPerPart, &lookedLike)) {
    Stop();  // the strips after it would be read as wrongly
    return kVxTableOtherStrip;
  }
  Store(data, parts, part, strip, colours, spectra);
  table_->RaiseScanSpeed();  // a speed lowered for a retry goes up again
  ++stripsScanned;
  return kQsaOk;
}

QsaStatus TVxTableMeasuring::Retry(int32_t count, int32_t rows) {
  if (++errorsInARow >= errorLimit_) return kVxTableScanAborted;
  if (count > rows) table_->RaiseScanSpeed();  // more samples: faster
  else table_->AdjustScanSpeed();             // fewer samples or none: slower
  return kScanAgain;
}

void TVxTableMeasuring::Stop() {
  if (table_->Park() == kQsaOk) table_->Hold(0);
  state = kVxTableIdle;
}

void TVxTableMeasuring::StartCheck() {
  referencesChecked = false;
  checked_[0] = checked_[1] = Reading{};
  checkStep_ = 0;
  misplaced = 0;
  doubtedStrip = -1;
}

QsaStatus TVxTableMeasuring::CheckReferences(const QsaMeasData* expected, const VxChartParts& parts, int32_t part,
                                             int32_t partStrips) {
  // Strips of one patch tell nothing of their reference patches.
  if (!expected || parts.rows < 2 || partStrips < 1) referencesChecked = true;
  if (referencesChecked) return kQsaOk;
  const int32_t first = part * parts.stripsPerPart, steps = partStrips > 1 ? 2 : 1;
  const int32_t strip = StripToCheck(partStrips);
  Reading& reading = checked_[checkStep_];
  const QsaStatus status = ReadForCheck(strip, parts.rows, &reading);
  if (status == kScanAgain) return kQsaOk;
  if (status != kQsaOk && status != kVxTableScanAborted) return status;
  int32_t ignored = -1;
  reading.own = status == kQsaOk && OwnStrip(reading.colours, reading.count, expected, first + strip, &ignored);
  errorsInARow = 0;
  if (++checkStep_ < steps) return kQsaOk;
  misplaced = Misplaced(expected, first, first + partStrips - 1, steps + 1);
  referencesChecked = misplaced == 0 && checked_[0].own && checked_[steps - 1].own;
  if (referencesChecked) return kQsaOk;
  doubtedStrip = checked_[0].own ? 0 : partStrips - 1;
  Stop();
  return kVxTableReferencesOff;
}

// A scan of the strip for the check: its samples go into the reading
// unless it read none, so that the tries at other speeds leave the last
// that read any.
QsaStatus TVxTableMeasuring::ReadForCheck(int32_t strip, int32_t rows, Reading* reading) {
  static thread_local double colours[kVxMaxStripSamples][3], spectra[kVxMaxStripSamples][kDeviceSpectrumBands];
  int32_t count = 0;
  const QsaStatus status = ReadStrip(strip, rows, colours, spectra, &count);
  if (count > 0) {
    std::copy_n(&colours[0][0], 3 * count, &reading->colours[0][0]);
    reading->count = count;
  }
  return status;
}

// The references found off their marks, from the readings of the part's
// last strip, which runs from the reference patch at its first patch to
// that at its last (in a part of one strip the first and second), and of
// its first strip, which starts at the first reference patch and runs as
// the last strip does: each whose end of those scans left its strip.
// Where no end did so clearly, a last strip read as it lies leaves
// reference 1, a first strip read so references 2 and 3, moved alike.
uint32_t TVxTableMeasuring::Misplaced(const QsaMeasData* expected, int32_t firstColumn, int32_t lastColumn,
                                      int32_t references) const {
  const Reading &last = checked_[0], &first = checked_[1];
  const auto off = [&](const Reading& r, int32_t column, bool atStart) {
    return EndOff(r.colours, r.count, expected, column, atStart) ? 1u : 0u;
  };
  if (references < 3) return off(last, lastColumn, true) | off(last, lastColumn, false) << 1;
  const uint32_t ends =
      off(first, firstColumn, true) | off(last, lastColumn, true) << 1 | off(last, lastColumn, false) << 2;
  if (ends != 0 || (last.own && first.own)) return ends;
  if (last.own) return 1u;
  return first.own ? 6u : 0u;
}

void TVxTableMeasuring::Store(TVxProfilingData* data, const VxChartParts& parts, int32_t part, int32_t strip,
                             const double (*colours)[3], const double (*spectra)[kDeviceSpectrumBands]) {
  QsaMeasData* samples = data->sampleData;
  if (!samples) return;
  for (int32_t i = 0; i < parts.rows; ++i) {
    const int32_t index = i * samples->rowLength + strip + part * parts.stripsPerPart;
    if (index < 0 || index >= samples->count) continue;
    VxStoreMeasuredPatch(samples, index, colours[i], spectra[i]);
    data->SetPatchMeasured(index);
  }
}
