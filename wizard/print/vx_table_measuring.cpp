#include "wizard/print/vx_table_measuring.h"

#include "colorlib/measure/meas_data.h"
#include "framework/core/property_tree.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/print/vx_strip_measuring.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace {

constexpr QsaStatus kTableNeedsCalibration = 3;
constexpr QsaStatus kScanFailed = 7;  // a scan to be repeated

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

QsaStatus TVxTableMeasuring::ScanStrip(TVxProfilingData* data, const VxChartParts& parts, int32_t part,
                                       int32_t strip) {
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
  Store(data, parts, part, strip, colours, spectra);
  table_->RaiseScanSpeed();  // a speed lowered for a retry goes up again
  errorsInARow = 0;
  ++stripsScanned;
  return kQsaOk;
}

QsaStatus TVxTableMeasuring::Retry(int32_t count, int32_t rows) {
  if (++errorsInARow < errorLimit_) {
    if (count > rows) table_->RaiseScanSpeed();  // more samples: faster
    else table_->AdjustScanSpeed();             // fewer samples or none: slower
    return kQsaOk;
  }
  if (table_->Park() == kQsaOk) table_->Hold(0);
  state = kVxTableIdle;
  return kVxTableScanAborted;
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
