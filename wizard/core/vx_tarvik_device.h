#pragma once
// The instruments the SDK reaches directly: the hand-held
// spectrophotometer ("DeviceTarvik") and the display colorimeters.  Kinds
// and measurement modes become SDK options; calibration asks the user
// first; a measurement is triggered by the program or by the instrument's
// key and read as a spectrum, a colour or a scanned strip of samples.
// User-interface thread only; the caller's key handler runs on the
// device's one key thread (see TVxKeyHandlerThread).
#include <cstdint>
#include <string>

#include "wizard/core/vx_device.h"
#include "wizard/core/vx_key_handler_thread.h"
#include "wizard/core/vx_orvixio.h"

// Measurement modes and the SDK's "MeasurementMode" text of each.
enum TMeasurementMode : int32_t {
  kModeSingleEmission = 1,
  kModeSingleReflectance = 2,
  kModeSingleAmbientLight = 3,
  kModeScanningReflectance = 4,
  kModeScanningAmbientLight = 5,
};
constexpr int kMeasurementModeSlots = 6;  // index 0 unused

// Screen types of display colorimeters.
enum : int32_t { kScreenUnknown = 0, kScreenLCD = 1, kScreenCRT = 2 };

// String ids of the calibration questions.
enum : int32_t { kCalibrateDisplayQuestion = 4027, kCalibrateSpectroQuestion = 13247 };

// A measurement descriptor needs at most this many bytes.
constexpr int kDeviceDescriptorSize = 256;

using TVxKeyCallback = void (*)(int32_t a, int32_t b, int32_t data);

class TTarvikDevice : public TDevice {
 public:
  explicit TTarvikDevice(const char* id);
  // Gives the SDK back the key callback that was there before this
  // device's, and joins the key thread.
  ~TTarvikDevice() override;

  QsaStatus IsKindSupported(int32_t kind) override;
  QsaStatus SelectKind(int32_t kind, int16_t variant) override;
  QsaStatus Reconnect() override;
  // out must hold kDeviceDescriptorSize bytes.
  QsaStatus GetMeasurementDescriptor(char* out) override;
  QsaStatus CalibrateEmission() override;
  QsaStatus CalibrateReflectance() override;
  // Triggers a measurement when the key is pressed and none is pending
  // (and hands a reflective key press to the key handler); 1 while one is pending.
  int32_t PollKey() override;
  QsaStatus ClearPendingMeasurement() override;
  QsaStatus TriggerMeasurement() override;
  QsaStatus ReadColor(uint32_t space, double* out3) override;
  QsaStatus ReadSpectrum(double* out36) override;
  void SetBeep(int32_t on) override;
  QsaStatus CalibrateIfNeeded() override;
  int32_t SupportsCrtAmbientLight() override;
  int32_t IsEmissionCalibrated() const override { return calibrated_[kModeSingleEmission]; }
  QsaStatus CalibrateDefault() override;

  // 0 when the SDK takes the mode's text (its previous mode is put back),
  // 20306 when not, 20003 for a mode outside 1 to 5.
  virtual QsaStatus IsMeasurementModeSupported(int32_t mode);
  // SelectKind for a caller that has already told the user to prepare the
  // instrument (cap closed, white tile): nothing is asked, not even for a
  // display colorimeter that must calibrate in the dark.
  virtual QsaStatus SelectKindQuiet(int32_t kind);
  // The SDK's own colour of the last measurement; 'Yxy ' comes as Y, x, y.
  virtual QsaStatus GetColorValue(uint32_t space, double* out3);
  virtual QsaStatus SetMeasurementMode(int32_t mode);
  virtual QsaStatus Calibrate(const int32_t* modes, int32_t count, int32_t skipAmbientCheck);
  virtual QsaStatus CalibrateWithPrompts(const int32_t* modes, int32_t count, int32_t skipAmbientCheck,
                                         void* owner);
  virtual void ClearCalibrations();
  // Up to max samples of the last scan (count receives how many were read).
  virtual QsaStatus ReadScan(uint32_t space, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands],
                             int32_t max, int32_t* count);
  virtual void ResetPendingMeasurement() { pending_ = 0; }
  virtual void SetShowPrompts(int32_t on) { showPrompts_ = on; }
  virtual void SetScreenType(int32_t type) { screenType_ = type; }
  virtual int32_t IsDisplayLt();
  virtual int32_t IsCalibratedFor(int32_t mode) const;
  // Probes the SDK ("Orvix", then "OrvixDisplay"); the SDK stays on the
  // type that answered.
  virtual int32_t IsConnected();
  virtual const char* GetShortName() const;
  virtual int32_t HasShortName(const char* text) const;
  virtual int32_t IsKeyPressed();
  virtual QsaStatus SetPatchIntensity(int32_t on);
  virtual const char* GetDisplayName() const;
  virtual QsaStatus SetOption2009(double value);
  virtual double GetOption2009();
  virtual void SetKeyHandler(TVxKeyHandler handler, int32_t argument);
  virtual void InstallKeyCallback(TVxKeyCallback callback, int32_t data);
  virtual void OnKeyEvent(int32_t a, int32_t b);

  // The sample's spectrum, widened to doubles; 20309 on failure.
  QsaStatus ReadSampleSpectrum(double* out36, int32_t sample);
  // The sample's colour computed from its spectrum (D50 and the 2-degree
  // observer for reflectance, absolute for emission), into out3.
  QsaStatus ReadSampleColor(uint32_t space, double* out3, double* spectrum36, int32_t sample);

  int32_t IsPending() const { return pending_; }
  int32_t IsScanning() const { return scanning_; }
  int32_t GetScreenType() const { return screenType_; }

 protected:
  // The question before a calibration (OK and Cancel); 0 for OK.
  virtual QsaStatus AskToCalibrate(int32_t stringId, void* owner);
  // The short beep after a successful reading.
  virtual void Beep();
  void BeepIfWanted();
  bool IsDisplay() const { return VxIsDisplayId(GetId()); }
  void SetScanningFlag(int32_t on) { scanning_ = on; }
  int32_t GetShowPrompts() const { return showPrompts_; }

 private:
  QsaStatus CalibrateInMode(int32_t allowed);
  QsaStatus SelectEmissiveKind();
  QsaStatus ColorFromSdk(uint32_t space, double* out3);

  int32_t calibrated_[kMeasurementModeSlots] = {};
  int32_t scanning_ = 0;
  int32_t pending_ = 0;
  int32_t showPrompts_ = 1;
  bool callerAsked_ = false;
  int32_t screenType_ = kScreenUnknown;
  TVxKeyHandler keyHandler_ = nullptr;
  int32_t keyHandlerArg_ = 0;
  TVxKeyCallback keyCallback_ = nullptr;
  int32_t keyCallbackData_ = 0;
  OrvixIOKeyCallback previousSdkCallback_ = nullptr;
  int32_t keyCallbackInstalled_ = 0;
  TVxKeyHandlerThread keyThread_;
};

// The SDK's text of a measurement mode; null outside 1 to 5.
const char* VxMeasurementModeText(int32_t mode);
// The process-wide device that receives the SDK's key events; null when none.
TTarvikDevice* VxGetKeyDevice();
// One measurement triggered and its colour read in the space: the first
// failing status of the two; 20304 without a device.
QsaStatus VxMeasureColor(TTarvikDevice* device, uint32_t space, double* out3);
