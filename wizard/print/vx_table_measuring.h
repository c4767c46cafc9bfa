#pragma once
// Measuring a printed chart with the scanning table: calibrating the table
// and scanning one strip of the current chart part after another, with
// silent retries at another scan speed (faster after too many samples,
// slower after too few) until too many errors in a row; a stored strip
// raises a lowered speed again.
// Runs on the user-interface thread.
#include <cstdint>

#include "framework/core/config_file.h"
#include "framework/core/status.h"
#include "wizard/print/vx_printer_wizard_data.h"

class TOrvixIODevice;
struct QsaPropertyTree;

enum : int32_t {
  kVxTableIdle = 0,
  kVxTableReferencing = 1,  // recording the reference positions
  kVxTableReferenced = 2,   // reference positions recorded
  kVxTableScanning = 3,
};
constexpr QsaStatus kVxTableScanAborted = -1;  // too many errors in a row: no message box

// "IONumberOfErrorsInARowUntilAbort" of the preferences (5 when missing).
int32_t VxTableErrorLimit(const QsaPropertyTree* preferences);

class TVxTableMeasuring {
 public:
  TVxTableMeasuring(TOrvixIODevice* table, TVxConfigFile config, int32_t errorLimit)
      : table_(table), config_(std::move(config)), errorLimit_(errorLimit) {}

  // Calibrates for strips of rows patches (single patches when 1); with
  // "SkipIOChecksOnCalibration" holding "1" in the config the tile checks
  // ("5040", "5041") are switched off first.  Sets the calibrated flag.
  QsaStatus CalibrateTable(int32_t rows);
  // Scans strip (within part) into the data's samples and flags them
  // measured.  0 also when the strip is to be scanned again; -1 when the
  // errors in a row reach the limit (the table is parked and idle); 20310
  // when a calibration the table asks for fails.
  QsaStatus ScanStrip(TVxProfilingData* data, const VxChartParts& parts, int32_t part, int32_t strip);

  int32_t state = kVxTableIdle;
  int32_t calibrated = 1;
  int32_t errorsInARow = 0;
  int32_t stripsScanned = 0;  // strips stored since the last start

 private:
  QsaStatus ScanRowCalibrating(int32_t strip, int32_t rows);
  QsaStatus Retry(int32_t count, int32_t rows);
  void Store(TVxProfilingData* data, const VxChartParts& parts, int32_t part, int32_t strip,
             const double (*colours)[3], const double (*spectra)[36]);

  TOrvixIODevice* table_;
  TVxConfigFile config_;
  int32_t errorLimit_;
};
