#pragma once
// The scanner wizard's cropping step: the crop dialog over the whole page
// on the scanned image, its corners and turns kept in the preferences'
// "CroppingResults" for this image; Next reads every patch of the chart
// from the marked quadrilateral into the sample set.
#include "wizard/print/vx_crop_image_dialog_win32.h"
#include "wizard/print/vx_scanner_pages_win32.h"

struct QsaPropertyTree;

constexpr int16_t kVxScannerCroppingTemplate = 943;

class TVxScannerCroppingPage : public TVxScannerWizardPage {
 public:
  enum : int16_t { kHostItem = 1 };
  // preferences: where "CroppingResults" lives (not owned; null: nothing kept).
  TVxScannerCroppingPage(TQsaObject* owner, TVxProfilingData* data, const VxScannerFolders& folders,
                         QsaPropertyTree* preferences);

  QsaStatus InitPage() override;
  void Close() override;
  void OnNext() override;
  void OnBack() override;
  // Keys reach the crop dialog first (Space on its buttons).
  QsaStatus OnKeyDown(TQsaEvent* event) override;
  // What Next does: the corners stored, then the crop; its status.
  QsaStatus StoreAndCrop();
  // The sample set read from the image through the crop dialog's corners.
  QsaStatus ApplyCrop();
  TVxCropImageDialog& CropDialog() { return crop_; }
  QsaPropertyTree* Results() const { return results_; }

 protected:
  // After the patches were read on Next, before the next page is asked for.
  virtual void AfterCrop() {}
  // Whether Next goes on with the patches read: the patch the profile
  // will take as the chart's white must be light and near-neutral in the
  // reference, else the user is asked (No stays on the page).
  virtual bool TakesTheScannedWhite();
  QsaPropertyTree* Preferences() const { return preferences_; }

 private:
  TVxCropImageDialog crop_;
  QsaPropertyTree* preferences_;
  QsaPropertyTree* results_ = nullptr;
};
