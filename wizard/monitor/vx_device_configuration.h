#pragma once
// What the device configuration page does without its window: the state
// of the instrument for the page's measuring purpose, the calibration of
// the instrument for that purpose (started by the page's button or by the
// instrument's key) and the texts each state shows.
#include <cstdint>

#include "framework/core/status.h"

class TTarvikDevice;
class TVxDeviceData;

// Measuring purposes of the page.
enum : int32_t { kVxPurposeDisplay = 1, kVxPurposeAmbient = 3, kVxPurposePrinter = 4, kVxPurposeCameraLight = 5 };

enum VxDevicePageState : int32_t {
  kVxDeviceReady = 0,
  kVxDeviceMissing = 1,
  kVxDeviceCalibrating = 2,
  kVxDeviceCalibrationFailed = 3,
  kVxDeviceCalibrated = 4,
};

// What the page shows in a state: the status line (hidden without a text),
// its feedback picture, whether the button is shown, the instruction.
struct VxDevicePageTexts {
  int32_t statusText;  // 0: the status line is hidden
  const char* statusPicture;
  bool buttonShown;
  int32_t messageText;  // 0: empty
};

// A spectrophotometer's reading of its white tile before an emission
// calibration: 20310 when it is too dark or coloured (VxCheckWhiteTile);
// 0 also for an instrument that cannot read reflectance yet.
QsaStatus VxCheckDeviceOnWhiteTile(TTarvikDevice* device);

class TVxDeviceConfiguration {
 public:
  // A connected current instrument loses its calibrations (ready), else
  // the page waits for one (missing).  The scanning table's instrument,
  // which calibrates on the table's own white tile, has texts of its own.
  TVxDeviceConfiguration(TVxDeviceData* data, int32_t purpose, bool allowNext);

  int32_t State() const { return state_; }
  bool ForTable() const { return table_; }
  VxDevicePageTexts Texts() const;
  bool CanGoNext() const;
  void OnConnectionChanged(bool connected);
  // Shows that a calibration runs (until Calibrate ends it).
  void BeginCalibration() { state_ = kVxDeviceCalibrating; }
  // Calibrates the current instrument for the purpose (the button and the
  // instrument's key); the state follows the result.
  QsaStatus Calibrate();
  // The same with a given instrument (null: none).
  QsaStatus CalibrateWith(TTarvikDevice* device);

 private:
  bool IsMonitorWizard() const;
  bool IsProjector() const;
  bool IsDisplayColorimeter() const;
  bool IsLCD() const;
  int32_t ReadyText() const;
  int32_t FailureText() const;

  TVxDeviceData* data_;
  int32_t purpose_;
  bool allowNext_;
  int32_t state_;
  bool table_ = false;          // the current instrument is the scanning table's
  QsaStatus failure_ = kQsaOk;  // why the last calibration failed, as the instrument told
};
