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
// An end of a scan departs from its strip when it differs from it this
// many times as much as the other end does.
constexpr double kEndDeparts = 2.0;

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

// Which end of a scan of the column's strip departs from it: 0 its start,
// 1 its end, -1 neither clearly.  Over half the scan each, the first
// samples are compared with the strip's first patches and the last with
// its last ones, so that a scan begun or ended a patch off compares well
// at its other end.
int32_t OffEnd(const double (*colours)[3], int32_t count, const QsaMeasData* expected, int32_t column) {
  const int32_t patches = StripPatches(expected, column), half = std::min(count, patches) / 2;
  if (half < 1) return -1;
  double start = 0, end = 0;
  for (int32_t i = 0; i < half; ++i) {
    start += QsaColorDeltaE94(kQsaSigLab, colours[i], Expected(expected, column, i));
    end += QsaColorDeltaE94(kQsaSigLab, colours[count - 1 - i], Expected(expected, column, patches - 1 - i));
  }
  if (start == end) return -1;
  if (start >= kEndDeparts * end) return 0;
  return end >= kEndDeparts * start ? 1 : -1;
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

QsaStatus TVxTableMeasuring::ScanStrip(TVxProfilingData* data, const QsaMeasData* expected, const VxChartParts& parts,
                                       int32_t part, int32_t strip) {
  QsaStatus status = table_->Hold(1);
  if (status != kQsaOk) return status;
  table_->SetBeep(0);
  status = ScanRowCalibrating(strip, parts.rows);
  if (status == kScanFailed) return Retry(0, parts.rows);
  if (status != kQsaOk) return status;
  static thread_local double colours[kVxMaxStripSamples][3], spectra[kVxMaxStripSamples][kDeviceSpectrumBands];
  int32_t count = 0;
  status = table_->ReadScan(kQsaSigLab, colours, spectra, kVxMaxStripSamples, &count);
  if (count != parts.rows || status == kScanFailed) return Retry(count, parts.rows);
  if (status != kQsaOk) return status;
  errorsInARow = 0;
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
  if (++errorsInARow < errorLimit_) {
    if (count > rows) table_->RaiseScanSpeed();  // more samples: faster
    else table_->AdjustScanSpeed();             // fewer samples or none: slower
    return kQsaOk;
  }
  Stop();
  return kVxTableScanAborted;
}

void TVxTableMeasuring::Stop() {
  if (table_->Park() == kQsaOk) table_->Hold(0);
  state = kVxTableIdle;
}

int32_t TVxTableMeasuring::MisplacedReference(const QsaMeasData* expected, const VxChartParts& parts, int32_t part,
                                              int32_t partStrips, int32_t references) {
  // A part of one row has no strip between its reference patches.
  if (!expected || references < 2 || parts.rows < 2 || partStrips < 1) return -1;
  static thread_local double colours[kVxMaxStripSamples][3], spectra[kVxMaxStripSamples][kDeviceSpectrumBands];
  const int32_t last = partStrips - 1, column = part * parts.stripsPerPart + last;
  int32_t count = 0, ignored = -1;
  QsaStatus status = table_->Hold(1);
  if (status == kQsaOk) status = table_->ScanRow(last);
  if (status == kQsaOk) status = table_->ReadScan(kQsaSigLab, colours, spectra, kVxMaxStripSamples, &count);
  Stop();
  if (status != kQsaOk || count < 2 || count > kVxMaxStripSamples || column >= expected->rowLength) return -1;
  if (references == 3 && count == parts.rows && OwnStrip(colours, count, expected, column, &ignored)) return 0;
  const int32_t end = OffEnd(colours, count, expected, column);
  return end < 0 ? -1 : references - 2 + end;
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
