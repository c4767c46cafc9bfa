// The measuring page on the scanning table: the reference patches shown to
// the table with the instrument's key, then one strip of the part scanned
// per timer tick.
#include <atomic>
#include <cstdio>

#include "framework/core/messages.h"
#include "framework/core/platform_services.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/print/vx_measuring_status.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace {

// The page whose reference positions the table's key records; one page at
// a time shows the table its reference patches.
std::atomic<TVxPrinterMeasuringPage*> g_referencingPage{nullptr};
std::atomic<TVxPrinterMeasuringPage*>* ReferencingPage() { return &g_referencingPage; }

}  // namespace

// The corners of the part shown, its own width (the last part may be wider).
void TVxPrinterMeasuringPage::SetReferencePatches() {
  referenceCount_ = VxTableReferencePatches(walk_.Rows(), walk_.StripsIn(part_), references_);
}

QsaStatus TVxPrinterMeasuringPage::CalibrateTable() {
  if (!TableMode()) return kQsaOk;
  const QsaStatus status = tableMeasuring_->CalibrateTable(walk_.Rows());
  if (status == kQsaCalibrationTileDirty || status == kQsaCalibrationNotPlaced) QsaShowError(status, nullptr);
  return status;
}

void TVxPrinterMeasuringPage::SetTableState(int32_t state) {
  tableMeasuring_->state = state;
  const bool running = state == kVxTableReferencing || state == kVxTableScanning;
  startButton_.SetText(QsaGetString(running ? 90995 : 90996));
}

void TVxPrinterMeasuringPage::OnStartButton() {
  switch (TableState()) {
    case kVxTableIdle:
      StartReferencing();
      break;
    case kVxTableReferenced:
      StartScanning();
      break;
    default:
      StopTable();
      break;
  }
}

void TVxPrinterMeasuringPage::StartReferencing() {
  if (!tableMeasuring_->calibrated && CalibrateTable() != kQsaOk) {
    status_.SetText(QsaGetString(kQsaCalibrationFailed), 1);
    return;
  }
  table_->SetElectrostaticFoil(1);
  stripMode_ = false;
  referencesDoubted_ = false;
  ParkAside();
  recorded_ = 0;
  shownReference_ = -1;
  SetTableState(kVxTableReferencing);
  ReferencingPage()->store(this);
  table_->InstallKeyCallback(RecordReference, 0);
  returnIndex_ = index_;
  TakeRecordedReferences();
}

void TVxPrinterMeasuringPage::StopRecordingReferences() {
  TVxPrinterMeasuringPage* self = this;
  ReferencingPage()->compare_exchange_strong(self, nullptr);
  if (table_) table_->InstallKeyCallback(nullptr, 0);
}

// The table object went with the current-device record (it was deleted or
// replaced): nothing of it is used any more.
void TVxPrinterMeasuringPage::LetGoOfTable() {
  TVxPrinterMeasuringPage* self = this;
  ReferencingPage()->compare_exchange_strong(self, nullptr);
  tableMeasuring_.reset();
  table_ = nullptr;
}

void TVxPrinterMeasuringPage::ParkAside() {
  double position[2] = {};
  if (table_->GetPosition(position, 1) == kQsaOk && position[0] > 0 && position[1] < 20) {
    const double aside[2] = {160, 140};
    table_->MoveTo(aside, 1);
  }
  table_->Hold(0);
}

// The table's key, on the instrument library's key thread: the head's
// position goes into the next reference slot; the page takes it on its
// next tick.
void TVxPrinterMeasuringPage::RecordReference(int32_t, int32_t, int32_t) {
  TVxPrinterMeasuringPage* page = ReferencingPage()->load();
  if (!page) return;
  const int32_t n = page->recorded_.load();
  if (n >= page->referenceCount_) return;
  page->table_->GetPosition(page->referencePositions_[n], 1);
  VxSignalInstrumentKey();
  page->recorded_.store(n + 1);
}

// Shows the next reference patch to record, or ends referencing after the
// last one.
void TVxPrinterMeasuringPage::TakeRecordedReferences() {
  const int32_t n = recorded_.load();
  if (n == shownReference_) return;
  shownReference_ = n;
  if (n < referenceCount_) {
    const int32_t row = references_[n][0], strip = walk_.FirstStrip(part_) + references_[n][1];
    index_ = row * walk_.PerRow() + strip;
    chart_.SetHighlight(index_, false);
    // The sheet carries no patch names: the picture marks the patch.
    const char* pattern = QsaGetString(90994);
    char text[512] = {};
    if (pattern) std::snprintf(text, sizeof text, pattern, n + 1, referenceCount_);
    status_.SetText(text, 1);
    error_.SetText("", 1);
    return;
  }
  ReferencingPage()->store(nullptr);
  SetTableState(kVxTableReferenced);
  index_ = returnIndex_;
  status_.SetText(QsaGetString(90998), 1);
  chart_.SetHighlight(-1, false);
}

void TVxPrinterMeasuringPage::StartScanning() {
  const int16_t* a = references_[0];
  const int16_t* b = references_[referenceCount_ > 1 ? 1 : 0];
  const int16_t* c = references_[referenceCount_ > 2 ? 2 : referenceCount_ - 1];
  const double* ta = referencePositions_[0];
  const double* tb = referencePositions_[referenceCount_ > 1 ? 1 : 0];
  const double* tc = referencePositions_[referenceCount_ > 2 ? 2 : referenceCount_ - 1];
  if (table_->SetChartGeometry(a, b, c, ta, tb, tc, 0) != kQsaOk) return;
  stripMode_ = walk_.Rows() > 1;
  lastFailed_ = false;
  tableMeasuring_->errorsInARow = 0;
  tableMeasuring_->StartCheck();
  SetTableState(kVxTableScanning);
  SetIndex(walk_.FirstStrip(part_));
  ShowStatus(false);
}

void TVxPrinterMeasuringPage::StopTable() {
  chart_.SetHighlight(-1, false);
  if (TableState() == kVxTableReferencing) {
    ReferencingPage()->store(nullptr);
    index_ = returnIndex_;
  }
  SetTableState(kVxTableIdle);
  table_->Park();
  ReleaseTable();
  status_.SetText(QsaGetString(90992), 1);
}

// The table stopped; the page says why: the reference patches that its
// check found off their marks, or a strip read that was another's, or
// scans that found none.
void TVxPrinterMeasuringPage::TableStopped(QsaStatus status) {
  SetTableState(status == kQsaCalibrationFailed ? kVxTableReferenced : kVxTableIdle);
  // Start records the reference patches again.
  referencesDoubted_ = status == kVxTableScanAborted || status == kVxTableOtherStrip || status == kVxTableReferencesOff;
  otherStrip_ = status == kVxTableOtherStrip ? tableMeasuring_->lookedLike : -1;
  misplacedReferences_ = status == kVxTableReferencesOff ? tableMeasuring_->misplaced : 0;
  if (status == kVxTableReferencesOff) {  // the strip the check did not find where the references place it
    SetIndex(walk_.FirstStrip(part_) + tableMeasuring_->doubtedStrip);
    chart_.SetHighlight(index_, stripMode_);
  }
  ReleaseTable();
  lastFailed_ = true;
  UpdateNavigation();
  ShowStatus(true);
}

// A running table parked; the table released in any case.
void TVxPrinterMeasuringPage::IdleTable() {
  if (TableState() != kVxTableIdle) {
    SetTableState(kVxTableIdle);
    table_->Park();
  }
  ReleaseTable();
}

void TVxPrinterMeasuringPage::ReleaseTable() {
  table_->SetElectrostaticFoil(0);
  table_->Hold(0);
}

// One scan of the part per tick: first those of the reference patches'
// check, then its strips in turn from the first to the last whether
// measured before or not: the reference patches were recorded afresh, and
// readings of the part taken with others may lie wrongly.
QsaStatus TVxPrinterMeasuringPage::ScanCurrentStrip() {
  const int32_t first = walk_.FirstStrip(part_);
  if (!tableMeasuring_->referencesChecked) {
    SetIndex(first + tableMeasuring_->StripToCheck(walk_.StripsIn(part_)));
    const QsaStatus status = tableMeasuring_->CheckReferences(labReference_.get(), walk_.Parts(), part_,
                                                              walk_.StripsIn(part_));
    if (tableMeasuring_->referencesChecked) SetIndex(first);
    return status;
  }
  const int32_t strip = index_ % walk_.PerRow();
  const int32_t scanned = tableMeasuring_->stripsScanned;
  const QsaStatus status = tableMeasuring_->ScanStrip(data_, labReference_.get(), walk_.Parts(), part_, strip - first);
  if (status != kQsaOk || tableMeasuring_->stripsScanned == scanned) return status;
  for (int32_t row = 0; walk_.PatchExists(strip, row); ++row) PaintStoredSample(row * walk_.PerRow() + strip);
  const bool lastOfPart = strip == first + walk_.StripsIn(part_) - 1;
  if (!lastOfPart) {
    SetIndex(strip + 1);
  } else {
    Advance();  // on to the next part, which is laid on the table anew
    QsaBeep(1);
    IdleTable();
    chart_.SetHighlight(-1, false);
  }
  if (data_->AllPatchesMeasured()) {  // the table, once idle, is released above
    measureState_ = kVxMeasureComplete;
    UpdateNavigation();
  }
  ShowStatus(false);
  chart_.Redraw();
  return kQsaOk;
}
