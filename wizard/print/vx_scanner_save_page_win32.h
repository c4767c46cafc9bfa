#pragma once
// The scanner wizard's page after the printed target was measured: the
// measurement becomes the scanner's reference.  It is written to the
// user's reference in the user's data folder (the shipped reference is
// never written); when that cannot be written, Next waits until the user
// has saved the measurement with the save button (again, after a patch
// measured anew), and the saved file becomes the reference.
#include "wizard/print/vx_printer_save_page_win32.h"
#include "wizard/print/vx_scanner_wizard_data.h"

constexpr int16_t kVxScannerMeasuringSaveTemplate = 941;

class TVxScannerMeasuringSavePage : public TVxPrinterMeasuringSavePage {
 public:
  TVxScannerMeasuringSavePage(TQsaObject* owner, TVxProfilingData* data, const VxScannerFolders& folders);

  // Reached by Back: the measurement and the target's layout from disk.
  QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) override;
  QsaStatus InitPage() override;
  // Warns once with 90796 when the reference cannot be written.
  void Show() override;
  int CanGoNext() override { return scanner_->ReadingsSaved() || scanner_->referenceWritable ? 1 : 0; }
  void OnNext() override;

 private:
  TVxScannerWizardData* scanner_;
  VxScannerFolders folders_;
  bool warned_ = false;
};
