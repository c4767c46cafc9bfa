#pragma once
// Measuring a printed chart with the scanning table: calibrating the table
// and scanning one strip of the current chart part after another, with
// silent retries at another scan speed (faster after too many samples,
// slower after too few) until too many errors in a row; a stored strip
// raises a lowered speed again.  Before any strip of a part is taken the
// table checks the reference patches the user showed it: the part's last
// and first strips, scanned first, must be the strips they place there,
// else it names each reference patch found off its mark.  A strip is
// taken only when the chart's colours know it as the strip the reference
// patches place there.  Runs on the user-interface thread.
#include <cstdint>

#include "framework/core/config_file.h"
#include "framework/core/status.h"
#include "wizard/core/vx_device.h"
#include "wizard/print/vx_printer_wizard_data.h"
#include "wizard/print/vx_tarvik_correlator.h"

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
constexpr QsaStatus kVxTableReferencesOff = -3;  // the check found the reference patches misplaced: no message box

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
  // The reference patches were recorded afresh: the next part is checked
  // before any strip of it is taken.
  void StartCheck();
  // One step of the check of the part's reference patches (partStrips
  // strips, its references as VxTableReferencePatches gives them): the
  // part's last strip, then its first, each scanned (and scanned again as
  // ScanStrip does after a failed scan) but not stored.  0 while the check
  // goes on and once both were the strips the references place there
  // (referencesChecked); -3 when not, misplaced then holding the
  // references found off their marks (none when that cannot be told) and
  // doubtedStrip the strip not found (within the part), the table parked
  // and idle.  A chart of one row is not checked.  20310 when a
  // calibration the table asks for fails.
  QsaStatus CheckReferences(const QsaMeasData* expected, const VxChartParts& parts, int32_t part, int32_t partStrips);
  // The strip (within the part) the check's next step scans.
  int32_t StripToCheck(int32_t partStrips) const { return checkStep_ == 0 ? partStrips - 1 : 0; }

  int32_t state = kVxTableIdle;
  int32_t calibrated = 1;
  int32_t errorsInARow = 0;
  int32_t stripsScanned = 0;  // strips stored since the last start
  int32_t lookedLike = -1;    // after -2 from ScanStrip
  bool referencesChecked = false;
  uint32_t misplaced = 0;    // after -3: bit i for reference patch i (from 0) found off its mark
  int32_t doubtedStrip = -1;  // after -3

 private:
  // A strip's samples as the table read them, in chart order.
  struct Reading {
    double colours[kVxMaxStripSamples][3];
    int32_t count = 0;
    bool own = false;  // the strip the references place there, sample for sample
  };
  QsaStatus ScanRowCalibrating(int32_t strip, int32_t rows);
  QsaStatus ReadStrip(int32_t strip, int32_t rows, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands],
                      int32_t* count);
  QsaStatus ReadForCheck(int32_t strip, int32_t rows, Reading* reading);
  QsaStatus Retry(int32_t count, int32_t rows);
  void Stop();
  void Store(TVxProfilingData* data, const VxChartParts& parts, int32_t part, int32_t strip,
             const double (*colours)[3], const double (*spectra)[kDeviceSpectrumBands]);
  uint32_t Misplaced(const QsaMeasData* expected, int32_t firstColumn, int32_t lastColumn, int32_t references) const;

  TOrvixIODevice* table_;
  TVxConfigFile config_;
  int32_t errorLimit_;
  Reading checked_[2];   // of the check: the part's last strip, then its first
  int32_t checkStep_ = 0;  // the reading the check takes next
};
