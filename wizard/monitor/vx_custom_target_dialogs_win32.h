#pragma once
// The two small dialogs behind the "custom" entries of the calibration
// settings page: a white point by colour temperature or by x/y values, and
// a white luminance.  Both change the caller's values in place while they
// run; DoModal answers 0 after OK and 20002 after Cancel.
#include <cstdint>

#include "framework/dialogs/controls_win32.h"
#include "framework/dialogs/dialog_win32.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

constexpr int16_t kVxCustomLuminanceTemplate = 1420, kVxCustomWhitePointTemplate = 1421;

class TCustomWhitePointDlg : public TDialog {
 public:
  enum : int16_t { kOk = 1, kCancel = 2, kValue = 4, kKelvinRadio = 6, kSlider = 7, kXyRadio = 10, kX = 13, kY = 14 };
  // Null kelvin: an own 6000 K; null white: the dialog's own XYZ.  The
  // data (may be null) previews each change with its stored calibration.
  TCustomWhitePointDlg(double* kelvin, double* whiteXYZ, TVxMonitorWizardData* data);

  QsaStatus OnInitDialog() override;
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  virtual void UpdateDisplay(int setSlider, int setXY);
  virtual void FilterNumberField(int item);
  bool XyMode() const { return xyMode_ != 0; }

 private:
  void Preview();
  void TakeSlider();
  void TakeXy(int item);

  double ownKelvin_ = 6000;
  double* kelvin_;
  double ownXYZ_[3] = {};
  double* whiteXYZ_;
  TVxMonitorWizardData* data_;
  int32_t xyMode_ = 0;
  int32_t updating_ = 0;
  TDummyControl slider_;
};

class TCustomLuminanceDlg : public TDialog {
 public:
  enum : int16_t { kOk = 1, kCancel = 2, kValue = 4, kSlider = 7, kMeasure = 11, kLCDRadio = 12, kCRTRadio = 13 };
  // Null luminance: an own 130 cd/m2.
  TCustomLuminanceDlg(int32_t* luminance, int32_t isLCD);

  QsaStatus OnInitDialog() override;
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  int32_t IsLCD() const { return isLCD_; }

 private:
  void ShowValue();

  int32_t ownLuminance_ = 130;
  int32_t* luminance_;
  int32_t isLCD_;
  TDummyControl slider_;
};
