#pragma once
// The two small dialogs behind the "custom" entries of the calibration
// settings page: a white point by colour temperature or by x/y values, and
// a white luminance.  Both change the caller's values in place while they
// run; DoModal answers 0 after OK and 20002 after Cancel.  Their measure
// button calibrates the current instrument on its first press (asking
// until it succeeds or the user cancels) and measures on the next press or
// when the instrument's key is pressed; OK, Cancel and the measure button
// are disabled while the instrument works.
#include <cstdint>
#include <functional>

#include "framework/dialogs/controls_win32.h"
#include "framework/dialogs/dialog_win32.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

constexpr int16_t kVxCustomLuminanceTemplate = 1420, kVxCustomWhitePointTemplate = 1421;

class TTarvikDevice;

// The measure button of both dialogs and its instrument (the current one
// when the dialog was made).
class TVxMeasureButton {
 public:
  TVxMeasureButton(TDialog* dialog, int16_t item);
  TTarvikDevice* Device() const { return device_; }
  bool Calibrated() const { return calibrated_ != 0; }
  void ForgetCalibration() { calibrated_ = 0; }
  // Without an instrument the button is disabled.  A calibrated instrument
  // measures; else calibrate runs (its status is answered) and after it
  // succeeded the button says that it measures.
  QsaStatus Press(const std::function<QsaStatus()>& calibrate, const std::function<void()>& measure);
  // Measures when the instrument is calibrated, idle and its key pressed.
  void MeasureOnKey(const std::function<void()>& measure);

 private:
  TDialog* dialog_;
  int16_t item_;
  TTarvikDevice* device_;
  int32_t calibrated_ = 0;
  int32_t busy_ = 0;
};

class TCustomWhitePointDlg : public TDialog {
 public:
  enum : int16_t {
    kOk = 1, kCancel = 2, kValue = 4, kKelvinRadio = 6, kSlider = 7, kXyRadio = 10, kX = 13, kY = 14, kMeasure = 16
  };
  // Null kelvin: an own 6000 K; null white: the dialog's own XYZ.  The
  // data (may be null) previews each change with its stored calibration.
  TCustomWhitePointDlg(double* kelvin, double* whiteXYZ, TVxMonitorWizardData* data);

  QsaStatus OnInitDialog() override;
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  // The instrument's key measures once the instrument is calibrated.
  QsaStatus OnTimer(TQsaEvent* event) override;
  virtual void UpdateDisplay(int setSlider, int setXY);
  // The room light's white at Y = 100 and its colour temperature; a failed
  // reading changes nothing.
  virtual void MeasureAmbientWhite();
  virtual void FilterNumberField(int item);
  bool XyMode() const { return xyMode_ != 0; }
  bool Calibrated() const { return measure_.Calibrated(); }

 private:
  QsaStatus PressMeasure();
  void Preview();
  void TakeSlider();
  void TakeXy(int item);

  double ownKelvin_ = 6000;
  double* kelvin_;
  double ownXYZ_[3] = {};
  double* whiteXYZ_;
  TVxMonitorWizardData* data_;
  TVxMeasureButton measure_;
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
  QsaStatus OnTimer(TQsaEvent* event) override;
  // The screen white's luminance, held to 50..250 cd/m2; a failed reading
  // changes nothing.
  virtual void MeasureLuminance();
  int32_t IsLCD() const { return isLCD_; }
  bool Calibrated() const { return measure_.Calibrated(); }

 private:
  QsaStatus PressMeasure();
  QsaStatus CalibrateForScreen();
  bool IsColorimeter() const;
  void ShowValue();

  int32_t ownLuminance_ = 130;
  int32_t* luminance_;
  int32_t isLCD_;
  TVxMeasureButton measure_;
  int32_t colorimeterHasAmbientMode_ = 0;
  TDummyControl slider_;
};
