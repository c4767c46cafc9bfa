#include "wizard/print/vx_scanner_cropping_page_win32.h"

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "imaging/formats/color_document.h"

namespace {

constexpr int32_t kCropWidth = 654, kCropHeight = 634;  // the crop dialog's design size
constexpr int32_t kImageWidth = 1024, kImageHeight = 768;
constexpr int32_t kTextPlaceCorners = 90820;
constexpr int32_t kNoByDefault = 4;  // the second button of a Yes/No box

}  // namespace

TVxScannerCroppingPage::TVxScannerCroppingPage(TQsaObject* owner, TVxProfilingData* data,
                                               const VxScannerFolders& folders, QsaPropertyTree* preferences)
    : TVxScannerWizardPage(owner, kVxScannerCroppingTemplate, data, folders), preferences_(preferences) {}

QsaStatus TVxScannerCroppingPage::InitPage() {
  QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  PlaceItem(kHostItem, 0, 0, kCropWidth, kCropHeight);
  SetBackgroundImage("CropBackground");
  const char* path = data_->scannedImagePath.c_str();
  if (THandlePict* picture = QsaOpenPictureHandle(path, kImageWidth, kImageHeight)) crop_.SetColorDocument(picture);
  results_ = VxCroppingResultsFor(preferences_, path);
  crop_.UseSettings(results_);
  status = crop_.Create(kQsaDialogChild, GetHWND(), kHostItem, 0);
  if (status) return status;
  crop_.Show();
  crop_.SetStatusText(QsaGetString(kTextPlaceCorners));
  crop_.RestoreStoredCorners();
  UpdateNavigation();
  return kQsaOk;
}

void TVxScannerCroppingPage::Close() {
  crop_.Close();
  TVxWizardPage::Close();
}

void TVxScannerCroppingPage::OnBack() {
  crop_.StopTimer();
  TVxWizardPage::OnBack();
}

QsaStatus TVxScannerCroppingPage::OnKeyDown(TQsaEvent* event) {
  const QsaStatus status = crop_.GetHWND() ? crop_.OnKeyDown(event) : QsaStatus{kQsaOk};
  return status == kQsaHandled ? status : TVxScannerWizardPage::OnKeyDown(event);
}

QsaStatus TVxScannerCroppingPage::StoreAndCrop() {
  crop_.SaveCorners();
  return ApplyCrop();
}

void TVxScannerCroppingPage::OnNext() {
  crop_.StopTimer();
  const QsaStatus status = StoreAndCrop();
  if (status != kQsaOk) {
    QsaShowError(status, GetHWND());
    return;
  }
  if (!TakesTheScannedWhite()) return;
  AfterCrop();
  TVxWizardPage::OnNext();
}

// A white of the reference where the scan shows its white once turned by
// half a turn: the likeliest cause is a scan that lies the other way round.
bool TVxScannerCroppingPage::TakesTheScannedWhite() {
  VxWhitePatch white, turned;
  if (!VxFindWhitePatch(*data_, &white) || VxWhiteIsLightAndNeutral(white)) return true;
  const bool halfTurned = VxFindWhitePatch(*data_, &turned, true) && VxWhiteIsLightAndNeutral(turned);
  const std::string question =
      VxScannedWhiteQuestion(white, data_->scannedImagePath.c_str(), halfTurned ? &turned : nullptr);
  return QsaMessageBox(question.c_str(), kQsaBoxYesNo, nullptr, GetHWND(), kNoByDefault) == kQsaOk;
}

QsaStatus TVxScannerCroppingPage::ApplyCrop() {
  int32_t corners[8] = {};
  crop_.GetCorners(corners);
  return VxApplyScannerCrop(data_, crop_.GetColorDocument(), corners);
}
