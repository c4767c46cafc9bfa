/*
 * Declares a wizard page that holds its choosers, labels and buttons as members and hands out the
 * three choosers by reference, so callers work on the page's own controls. The display kind is not
 * cached here: the inline predicates work it out from the profiling data at each call, so data_
 * must be set before they run.
 */
#pragma once
// The calibration settings page (step 4, advanced mode): the white-point,
// gamma and luminance targets, the ambient light check and the targets
// taken over from a display profile.  Every change previews the targets
// with the stored calibration measurements.
#include "framework/dialogs/controls_win32.h"
#include "framework/platform/file_selection.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"

constexpr int16_t kVxCalibSettingsTemplate = 9211;

class TVxMonitorCalibSettingsPage : public TVxMonitorWizardPage {
 public:
  enum : int16_t {
    // Values run on from 1 to kImportItem = 9, so an entry put in the middle renumbers those after
    // it.
    kWhiteItem = 1, kGammaItem, kLuminanceItem, kHeadingItem, kWhiteLabelItem, kGammaLabelItem,
    kLuminanceLabelItem, kAmbientItem, kImportItem
  };
  TVxMonitorCalibSettingsPage(TQsaObject* owner, TVxProfilingData* data);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  void OnNext() override;
  TChooser& WhiteChooser() { return white_; }
  TChooser& GammaChooser() { return gamma_; }
  TChooser& LuminanceChooser() { return luminance_; }
  int32_t NativeGammaIndex() const { return nativeGammaIndex_; }

 private:
  bool Projector() const;
  bool FullLists() const { return !data_->isDisplayLt; }
  // A display with isDisplayLt set fails both this and FullLists(); a projector without that flag
  // fails only this one.
  bool HasLuminance() const { return !Projector() && !data_->isDisplayLt; }
  // What remains once the others are ruled out: a projector with isLCDDisplay unset still gives
  // false.
  bool Crt() const { return !data_->isLCDDisplay && !Projector(); }
  void FillWhiteChooser();
  void ShowCustomKelvin();
  void FillGammaChooser();
  void FillLuminanceChooser();
  void UpdateLuminanceChooser();
  void TakeNativeWhite();
  QsaStatus ChooseWhite();
  QsaStatus ChooseGamma();
  void ChooseLuminance(int32_t selection);
  void ImportTargetsFromProfile();
  void Republish();

  TChooser white_, gamma_, luminance_;
  TVxStaticTextControl heading_, whiteLabel_, gammaLabel_, luminanceLabel_;
  TVxToggleButton ambient_;
  TVxJpegTextButton3 import_;
  TSelectDstSrcFileDialog importDialog_;
  // NativeGammaIndex() returns this 0 until another index is stored.
  int32_t nativeGammaIndex_ = 0;
  int32_t previousGammaSelection_ = 13;
};
