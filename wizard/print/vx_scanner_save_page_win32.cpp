#include "wizard/print/vx_scanner_save_page_win32.h"

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/platform/save_failure.h"

namespace {

constexpr int32_t kTextReferenceReadOnly = 90796;

}  // namespace

TVxScannerMeasuringSavePage::TVxScannerMeasuringSavePage(TQsaObject* owner, TVxProfilingData* data,
                                                         const VxScannerFolders& folders)
    : TVxPrinterMeasuringSavePage(owner, dynamic_cast<TVxPrinterWizardData*>(data), kVxScannerMeasuringSaveTemplate),
      scanner_(dynamic_cast<TVxScannerWizardData*>(data)),
      folders_(folders) {}

QsaStatus TVxScannerMeasuringSavePage::OnEnterPage(int backwards, TQsaObject* mainWindow) {
  if (backwards) {
    const QsaStatus status = VxRestoreScannerMeasurement(scanner_, folders_);
    if (status) return status;
  }
  return TVxPrinterMeasuringSavePage::OnEnterPage(backwards, mainWindow);
}

QsaStatus TVxScannerMeasuringSavePage::InitPage() {
  const QsaStatus status = TVxPrinterMeasuringSavePage::InitPage();
  if (status) return status;
  scanner_->referenceWritable = VxScannerReferenceWritable(folders_) ? 1 : 0;
  UpdateNavigation();
  return kQsaOk;
}

void TVxScannerMeasuringSavePage::Show() {
  TVxPrinterMeasuringSavePage::Show();
  if (scanner_->referenceWritable || warned_) return;
  warned_ = true;  // the window is shown when it is made and again by the wizard window
  QsaMessageBox(QsaGetString(kTextReferenceReadOnly), kQsaBoxError, nullptr, GetHWND(), 1);
}

// With the user's reference writable, the measurement is saved as it; a
// save that fails is told with that file.
void TVxScannerMeasuringSavePage::OnNext() {
  const QsaStatus status = VxCommitScannerReference(scanner_, folders_);
  if (status) {
    if (scanner_->referenceWritable)
      QsaShowSaveFailure(VxUserScannerReference(folders_).c_str(), status, GetHWND());
    else
      QsaShowError(status, GetHWND());
    return;
  }
  TVxPrinterMeasuringSavePage::OnNext();
}
