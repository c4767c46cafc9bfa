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

// Whether the chart has a patch at the strip position.
bool OnChart(const QsaMeasData* chart, int32_t column, int32_t row) {
  return column >= 0 && column < chart->rowLength && row >= 0 && row < StripPatches(chart, column);
}

// The paper: the chart's lightest colour, its unprinted patch.
const double* Paper(const QsaMeasData* chart) {
  const double* paper = chart->values;
  for (int32_t i = 1; i < chart->count; ++i)
    if (chart->values[i * chart->channels] > paper[0]) paper = chart->values + i * chart->channels;
  return paper;
}

// CIE94 difference of a reading from what lies at the strip position: its
// patch, else the paper.
double Difference(const double lab[3], const QsaMeasData* chart, int32_t column, int32_t row) {
  const double* there = OnChart(chart, column, row) ? Expected(chart, column, row) : Paper(chart);
  return QsaColorDeltaE94(kQsaSigLab, lab, there);
}

// Readings taken where the map places a reference patch and, in a part
// of more strips, the patch a strip inward beside it (the map's strips
// stay near their width apart when a reference is off by a strip or two,
// where the patches of a short strip may not), and how many are judged.
struct ReferenceSpots {
  double lab[2][3];
  int32_t count;
  int32_t inward;  // strips from the reference patch to the second
};

// Mean difference of the spots from what lies at the reference patch
// moved by strips and patches.
double SpotsCost(const ReferenceSpots& spots, const QsaMeasData* chart, int32_t column, int32_t row) {
  double sum = 0;
  for (int32_t k = 0; k < spots.count; ++k) sum += Difference(spots.lab[k], chart, column + k * spots.inward, row);
  return sum / spots.count;
}

// What the spots at a reference patch tell of it: on its mark when they
// are clearly nearer to it and its neighbour than to what lies up to two
// strips or patches beside them (the paper beyond the chart), off when
// one of those is clearly nearer than they (a printer departs from the
// expected colours, but alike for neighbours); else in doubt, and whether
// its reading may be the paper.
enum class Verdict { kOnMark, kOff, kInDoubt };
struct SpotVerdict {
  Verdict verdict;
  bool paperLike;
};
SpotVerdict JudgeReference(const ReferenceSpots& spots, const QsaMeasData* chart, int32_t column, int32_t row) {
  const double own = SpotsCost(spots, chart, column, row);
  double beside = -1;
  for (int32_t step : {-2, -1, 1, 2})
    for (const double cost : {SpotsCost(spots, chart, column + step, row), SpotsCost(spots, chart, column, row + step)})
      if (beside < 0 || cost < beside) beside = cost;
  const double ownPatch = Difference(spots.lab[0], chart, column, row);
  const bool paperLike = ownPatch > kClearlyNearer * QsaColorDeltaE94(kQsaSigLab, spots.lab[0], Paper(chart));
  if (own <= kClearlyNearer * beside) return {Verdict::kOnMark, paperLike};
  return {beside <= kClearlyNearer * own ? Verdict::kOff : Verdict::kInDoubt, paperLike};
}

// The spots judged together, then (where references off by strips
// towards each other shrank the map's strips, so that the neighbour's spot
// may lie between two patches) the reference's alone.
SpotVerdict JudgeSpots(ReferenceSpots* spots, const QsaMeasData* chart, int32_t column, int32_t row) {
  const SpotVerdict together = JudgeReference(*spots, chart, column, row);
  if (together.verdict != Verdict::kInDoubt || spots->count < 2) return together;
  spots->count = 1;
  return JudgeReference(*spots, chart, column, row);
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
  bool doubt = false;
  const QsaStatus read = JudgeReferences(expected, parts.rows, first, partStrips, &doubt);
  if (read != kQsaOk) return read;
  referencesChecked = misplaced == 0 && !doubt && checked_[0].own && checked_[steps - 1].own;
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

// Reads the spot at each of the part's reference patches, where the map
// the user's references give places it, and judges each by its own
// reading: misplaced holds those found off their marks, *doubt whether
// any could not be told.  A reference in doubt is told by the check's scan
// that starts or ends at it, where every other reference is on its mark:
// off when that scan was not its strip; on its mark when it was, unless
// its reading may be the paper, which a scan passes unread (only the first
// strip's scan, whose course and length the others set, shows its start
// on the paper).
QsaStatus TVxTableMeasuring::JudgeReferences(const QsaMeasData* expected, int32_t rows, int32_t firstColumn,
                                             int32_t partStrips, bool* doubt) {
  int16_t corners[3][2];
  const int32_t n = VxTableReferencePatches(rows, partStrips, corners);
  SpotVerdict verdicts[3];
  uint32_t onMark = 0;
  for (int32_t i = 0; i < n; ++i) {
    ReferenceSpots spots{{}, partStrips > 1 ? 2 : 1, corners[i][1] == 0 ? 1 : -1};
    for (int32_t k = 0; k < spots.count; ++k) {
      const QsaStatus status = ReadSpot(corners[i][0], corners[i][1] + k * spots.inward, spots.lab[k]);
      if (status != kQsaOk) return status;
    }
    verdicts[i] = JudgeSpots(&spots, expected, firstColumn + corners[i][1], corners[i][0]);
    if (verdicts[i].verdict == Verdict::kOnMark) onMark |= 1u << i;
  }
  misplaced = 0;
  // The last strip's ends first: its course is theirs alone.
  for (int32_t i : {1, 2, 0}) {
    if (i >= n) continue;
    SpotVerdict& spot = verdicts[i];
    const bool firstStrip = n == 3 && i == 0;
    const uint32_t course = firstStrip ? 6u : ((1u << n) - 1) & ~(1u << i) & ~(n == 3 ? 1u : 0u);
    if (spot.verdict == Verdict::kInDoubt && (onMark & course) == course) {
      if (!checked_[firstStrip ? 1 : 0].own) spot.verdict = Verdict::kOff;
      else if (firstStrip || !spot.paperLike) spot.verdict = Verdict::kOnMark;
      if (spot.verdict == Verdict::kOnMark) onMark |= 1u << i;
    }
    if (spot.verdict == Verdict::kOff) misplaced |= 1u << i;
    *doubt = *doubt || spot.verdict == Verdict::kInDoubt;
  }
  return kQsaOk;
}

// The colour of the spot where the map places the patch (column, row).
QsaStatus TVxTableMeasuring::ReadSpot(int32_t column, int32_t row, double lab[3]) {
  double read[1][3];
  int32_t count = 0;
  QsaStatus status = table_->MeasureAt(column, row);
  if (status == kQsaOk) status = table_->ReadScan(kQsaSigLab, read, nullptr, 1, &count);
  if (status == kQsaOk && count < 1) status = kQsaDeviceCallFailed;
  if (status == kQsaOk) std::copy_n(read[0], 3, lab);
  return status;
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
