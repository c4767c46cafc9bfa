#pragma once
// Measuring a printed chart with the scanning table: calibrating the table
// and scanning one strip of the current chart part after another, with
// silent retries at another scan speed (faster after too many samples,
// slower after too few) until too many errors in a row; a stored strip
// raises a lowered speed again.  A strip is taken only when the chart's
// colours know it as the strip the reference patches place there; after a
// stop that doubts them, the table finds the reference patch that is off.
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
constexpr QsaStatus kVxTableOtherStrip = -2;   // a strip read that is not the strip asked for: no message box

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
  // measured, when the strip correlator finds the scan, sample for sample
  // as read, to be that strip of expected (the chart's colours as printed,
  // 'Lab ') and no other.  0 also when the strip is to be scanned again;
  // -1 when the errors in a row reach the limit, -2 when the scan is
  // another strip's or no strip's (lookedLike: the chart's strip it
  // resembles, else -1): both leave the table parked and idle, the data's
  // readings as they were.  20310 when a calibration the table asks for
  // fails.
  QsaStatus ScanStrip(TVxProfilingData* data, const QsaMeasData* expected, const VxChartParts& parts, int32_t part,
                      int32_t strip);
  // After a stop that doubts the reference patches of the part (references
  // of VxTableReferencePatches for its partStrips strips): the one (from
  // 0) that lies off its marked patch, -1 when that cannot be told.  The
  // table scans the part's last strip, which runs from the second reference
  // patch to the third (from the first to the second in a part of one
  // strip): found to be that strip, the first patch is off; else the
  // reference at the end of the scan that departs from the strip is.  The
  // scan is not stored; the table is left parked and idle.
  int32_t MisplacedReference(const QsaMeasData* expected, const VxChartParts& parts, int32_t part,
                             int32_t partStrips, int32_t references);

  int32_t state = kVxTableIdle;
  int32_t calibrated = 1;
  int32_t errorsInARow = 0;
  int32_t stripsScanned = 0;  // strips stored since the last start
  int32_t lookedLike = -1;    // after -2 from ScanStrip

 private:
  QsaStatus ScanRowCalibrating(int32_t strip, int32_t rows);
  QsaStatus Retry(int32_t count, int32_t rows);
  void Stop();
  void Store(TVxProfilingData* data, const VxChartParts& parts, int32_t part, int32_t strip,
             const double (*colours)[3], const double (*spectra)[36]);

  TOrvixIODevice* table_;
  TVxConfigFile config_;
  int32_t errorLimit_;
};
