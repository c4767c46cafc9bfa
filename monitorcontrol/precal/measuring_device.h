#pragma once
// The devices the pre-calibration measures with: a display colorimeter on
// the colorimeter driver, or the host program's own instrument reached
// through the worker-to-host mailbox; and the session's list of them.
#include <cstdint>
#include <vector>

#include "colorimeter/vxsense.h"

// Calibration kinds of SupportsCalibration and Calibrate.
enum : int {
  kCalibrationCrt = 1,
  kCalibrationLcd = 2,
  kCalibrationCapability4 = 16,
};

class CCalibrator {
 public:
  virtual ~CCalibrator() = default;
  virtual bool Open(CaldataBlock* block) = 0;
  virtual bool Close() = 0;
  virtual bool FindDevice() = 0;
  virtual bool AttachOpened(CaldataBlock* block) = 0;
  // A measurement of the patch on the screen; false leaves out unchanged.
  virtual bool MeasureYxy(YxyMeasurement* out, int count) = 0;
  // The display's refresh frequency measured and the integration time set
  // from it; the driver's answer (0 when the device has no such step).
  virtual int MeasureRefreshAndSetIntegrationTime() { return 0; }
  virtual const char* GetName() { return "V0.0"; }
  virtual const char* GetToolkitRevision() { return "v0.0"; }
  // The ambient light: Y, x, y.
  virtual bool MeasureAmbient(double*) { return false; }
  virtual bool SupportsCalibration(int kind) = 0;
  virtual bool SupportsDarkCurrent() { return false; }
  virtual bool HasOwnSensor() { return false; }
  virtual bool CheckTypeCapability() { return false; }
  virtual bool SupportsCapability2() { return false; }
  virtual bool SupportsCapability3() { return false; }
  virtual bool SupportsRGBdataConversion() { return false; }
  virtual bool IsReady() { return false; }
  virtual bool CalibrateDarkCurrent(int count) = 0;
  // The instrument's dark signal per channel.
  virtual bool GetDarkCurrent(double*, double*, double*) { return false; }
  virtual bool GetIntegrationTime(double* seconds) = 0;
  // The serial number as text, at most size - 1 characters.
  virtual bool GetSerialText(char*, int) { return false; }
  virtual long GetSerialNumber() { return 0; }
  virtual bool Calibrate(int kind) = 0;
  virtual bool GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) = 0;
  virtual bool Refresh(int) = 0;
  virtual int GetCalibratorType() = 0;
  // A device that reads one channel at a time and combines the readings.
  virtual bool IsGammaFamilyType() { return false; }
  virtual void MeasureRedChannel() {}
  virtual void MeasureGreenChannel() {}
  virtual void MeasureBlueChannel() {}
  virtual void ComputeYxyFromChannels(YxyMeasurement*) {}
  virtual void SetRedPrimary(const YxyMeasurement&) {}
  virtual void SetGreenPrimary(const YxyMeasurement&) {}
  virtual void SetBluePrimary(const YxyMeasurement&) {}
  virtual bool SupportsLED() { return false; }
  virtual void LEDOn() {}
  virtual void LEDOff() {}
  virtual void SetLED(int) {}
};

// Measured by the host: every measurement is a request to the host.
class CHostCalibrator : public CCalibrator {
 public:
  bool Open(CaldataBlock*) override { return true; }
  bool Close() override { return true; }
  bool FindDevice() override { return true; }
  bool AttachOpened(CaldataBlock*) override { return true; }
  bool MeasureYxy(YxyMeasurement* out, int count) override;
  bool SupportsCalibration(int) override { return true; }
  bool CalibrateDarkCurrent(int) override { return true; }
  bool GetIntegrationTime(double*) override { return true; }
  bool Calibrate(int) override { return true; }
  bool GetSerialText(char*, int) override { return true; }
  bool GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) override;
  bool Refresh(int) override { return true; }
  int GetCalibratorType() override { return 0; }
};

// What Configure is given: how the instrument is connected and what it is.
struct CalibratorConnection {
  int32_t kind;  // 1 USB; anything else the serial port
  int32_t calibratorType;
  int16_t deviceNumber;
};

// Device families and connections of a colorimeter.
enum : int32_t {
  kUnset = -100,
  kFamilyGamma = 0,
  kFamilyChroma = 1,
  kFamilyChromaSerialOrAdapter = 2,
  kDeviceConnectionNone = -1,
  kDeviceConnectionSerial = 0,
  kDeviceConnectionUsb = 1,
  kDeviceConnectionAdapter = 2,  // Chroma; for the Gamma family: no connection needed
  kDeviceConnectionAveraging = 5,
  kStatusOpen = 0,
  kStatusNotFound = -1,
  kStatusGammaNotUsable = -97,
  kStatusConnectionUnsupported = -98,
  kStatusUnknownType = -99,
};

class CColorimeter : public CCalibrator {
 public:
  CColorimeter();
  ~CColorimeter() override;
  bool Open(CaldataBlock* block) override;
  bool Close() override;
  bool FindDevice() override;
  bool AttachOpened(CaldataBlock* block) override;
  bool MeasureYxy(YxyMeasurement* out, int count) override;
  int MeasureRefreshAndSetIntegrationTime() override;
  const char* GetName() override { return name_; }
  const char* GetToolkitRevision() override;
  // Type 25 reads luminance only: x and y 0.
  bool MeasureAmbient(double* reading) override;
  bool SupportsCalibration(int kind) override;
  bool SupportsDarkCurrent() override { return Capability(1); }
  bool HasOwnSensor() override { return true; }
  bool CheckTypeCapability() override;
  bool SupportsCapability2() override { return Capability(2); }
  bool SupportsCapability3() override { return Capability(3); }
  bool SupportsRGBdataConversion() override { return !IsGammaFamilyType(); }
  bool IsReady() override { return true; }
  bool CalibrateDarkCurrent(int count) override;
  bool GetDarkCurrent(double* red, double* green, double* blue) override;
  bool GetIntegrationTime(double* seconds) override;
  bool GetSerialText(char* text, int size) override;
  long GetSerialNumber() override;
  bool Calibrate(int kind) override;
  bool GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) override;
  bool Refresh(int) override;
  int GetCalibratorType() override;
  bool IsGammaFamilyType() override;
  // One channel's reading: the instrument's channel measurement (type 21)
  // or its raw counts times the channel's scale factor.
  void MeasureRedChannel() override { MeasureChannel(0); }
  void MeasureGreenChannel() override { MeasureChannel(1); }
  void MeasureBlueChannel() override { MeasureChannel(2); }
  // Y and x, y from the three channel readings relative to the reference
  // readings, through the primaries' chromaticities.
  void ComputeYxyFromChannels(YxyMeasurement* out) override;
  void SetRedPrimary(const YxyMeasurement& m) override { primaries_[0] = m; }
  void SetGreenPrimary(const YxyMeasurement& m) override { primaries_[1] = m; }
  void SetBluePrimary(const YxyMeasurement& m) override { primaries_[2] = m; }
  bool SupportsLED() override { return Capability(7); }
  void LEDOn() override { SetLED(15); }
  void LEDOff() override { SetLED(0); }
  void SetLED(int value) override;

  int MeasureDarkCurrent(int count);
  bool IsLCDType();
  bool SelectCalibration(int set);
  int GetSelectedCalibration() const { return selectedSet_; }
  // Any instrument measures a CRT; the LCD kind needs an LCD calibration.
  bool IsCalibrationKindSupported(bool lcd);
  int MeasureYxyEx();
  bool AutoMeasureYxy(int count);
  // The periods per measurement to the instrument, unless it needs no connection.
  int ApplyPeriods();
  bool ReadIntegrationTime();
  bool ApplyIntegrationTime();
  bool ApplyIntegrationTimeIfSupported();
  void SetIntegrationTime(double seconds) { integrationTime_ = seconds; }
  double IntegrationTime() const { return integrationTime_; }
  bool GetRGBFromLastYxy(double* rgb);
  // The current readings become the reference; each primary's Y becomes
  // its channel's share of their sum.
  void ComputePrimariesFromChannels();
  const YxyMeasurement& Primary(int channel) const { return primaries_[channel]; }
  void SetChannelValue(int channel, double value) { channels_[channel] = value; }
  // Raw counts less the dark offset, never below 0; kNoRawCounts when the
  // driver measured nothing (its status was not 0).
  static constexpr long kNoRawCounts = -1;
  long MeasureRawCounts();
  void SetDarkOffset(int32_t offset) { darkOffset_ = offset; }
  // The dark offset becomes the raw counts read now (0 when none could be
  // read); returns the counts or kNoRawCounts.
  long MeasureDarkOffset();
  // Opens the instrument that the record names on the library's default
  // block; the status tells the outcome.
  bool Configure(const CalibratorConnection& connection);
  double RefreshFrequency() const { return frequency_; }
  const YxyMeasurement& LastMeasurement() const { return last_; }
  // The calibration header of a type-21 instrument, copied at its open.
  const uint8_t* CalHeaderCopy() const { return calHeader_; }

  int32_t status = kUnset;
  int32_t family = kUnset;
  int32_t gammaConnection = kUnset;
  int32_t chromaConnection = kUnset;
  int16_t port = 1;
  int32_t periods = 32;
  uint8_t found = 0;

 private:
  bool Capability(int code);
  bool OpenGamma(CaldataBlock* block);
  bool OpenChroma(CaldataBlock* block);
  bool OpenChromaUsb(CaldataBlock* block);
  void MeasureChannel(int channel);
  int RgbFromYxy(const YxyMeasurement& yxy, double* rgb);
  void AfterGammaUsbOpen();
  void AfterChromaUsbOpen();
  void SetGammaOptions();

  uint8_t calHeader_[kCalHeaderSize] = {};
  CaldataBlock* block_ = nullptr;
  char name_[64] = "No Calibrator";
  char revision_[64] = {};
  uint8_t options_[3] = {};
  uint16_t unit_ = 1;
  int32_t darkOffset_ = 0;
  int32_t selectedSet_ = 0;
  double frequency_ = 0;
  double integrationTime_ = 0;
  YxyMeasurement last_{};
  YxyMeasurement primaries_[3] = {{6.0, 0.618, 0.342, 0.04}, {20.0, 0.297, 0.603, 0.1}, {3.7, 0.15, 0.079, 0.771}};
  double primaryXYZ_[3][3] = {};
  double scale_[3] = {0.01711, 0.01397, 0.0172};
  double channels_[3] = {};
  double reference_[3] = {1.0, 1.0, 1.0};
};

class CCalibratorList {
 public:
  virtual ~CCalibratorList();
  // A colorimeter that a search finds is appended; false (list unchanged)
  // when none is found.
  virtual bool FindDevices();
  virtual void Clear();
  // The colorimeter that the driver's default block already holds open.
  virtual bool AttachDefault();
  void Add(CCalibrator* device) { devices_.push_back(device); }
  CCalibrator* First() const { return devices_.empty() ? nullptr : devices_.front(); }
  int Count() const { return static_cast<int>(devices_.size()); }

 private:
  std::vector<CCalibrator*> devices_;
};
