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
  virtual const char* GetName() { return "V0.0"; }
  virtual bool SupportsCalibration(int kind) = 0;
  virtual bool SupportsDarkCurrent() { return false; }
  virtual bool CalibrateDarkCurrent(int count) = 0;
  virtual bool GetIntegrationTime(double* seconds) = 0;
  virtual long GetSerialNumber() { return 0; }
  virtual bool Calibrate(int kind) = 0;
  virtual bool GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) = 0;
  virtual int GetCalibratorType() = 0;
  // A device that reads one channel at a time and combines the readings.
  virtual bool IsGammaFamilyType() { return false; }
  virtual bool SupportsRGBdataConversion() { return false; }
  virtual void MeasureRedChannel() {}
  virtual void MeasureGreenChannel() {}
  virtual void MeasureBlueChannel() {}
  virtual void ComputeYxyFromChannels(YxyMeasurement*) {}
  virtual void SetRedPrimary(const YxyMeasurement&) {}
  virtual void SetGreenPrimary(const YxyMeasurement&) {}
  virtual void SetBluePrimary(const YxyMeasurement&) {}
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
  bool GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) override;
  int GetCalibratorType() override { return 0; }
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
  const char* GetName() override { return name_; }
  bool SupportsCalibration(int kind) override;
  bool SupportsDarkCurrent() override;
  bool CalibrateDarkCurrent(int count) override;
  bool GetIntegrationTime(double* seconds) override;
  long GetSerialNumber() override;
  bool Calibrate(int kind) override;
  bool GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) override;
  int GetCalibratorType() override;
  bool IsGammaFamilyType() override;
  bool SupportsRGBdataConversion() override { return !IsGammaFamilyType(); }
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
  // The current readings become the reference; each primary's Y becomes
  // its channel's share of their sum.
  void ComputePrimariesFromChannels();
  const YxyMeasurement& Primary(int channel) const { return primaries_[channel]; }
  void SetChannelValue(int channel, double value) { channels_[channel] = value; }

  bool AutoMeasureYxy(int count);
  bool SelectCalibration(int set);
  // Raw counts less the dark offset, never below 0.
  long MeasureRawCounts();
  void SetDarkOffset(int32_t offset) { darkOffset_ = offset; }
  bool SupportsLED();
  void LEDOn();
  void LEDOff();
  // The ambient light: Y, x, y (type 25 reads luminance only, x and y 0).
  bool MeasureAmbient(double* reading);
  // The instrument's dark signal per channel.
  bool GetDarkCurrent(double* red, double* green, double* blue);
  // The display's refresh frequency measured, and the integration time
  // set from it; the driver's answer.
  int MeasureRefreshAndSetIntegrationTime();
  bool IsLCDType();
  bool SupportsCapability2() { return Capability(2); }
  bool SupportsCapability3() { return Capability(3); }
  // The dark offset becomes the raw counts read now.
  long MeasureDarkOffset();
  double RefreshFrequency() const { return frequency_; }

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
  void AfterChromaUsbOpen();
  void SetGammaOptions();

  CaldataBlock* block_ = nullptr;
  char name_[64] = "No Calibrator";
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
