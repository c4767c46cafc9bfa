#pragma once
// The base of every measuring instrument the wizards use: a measuring kind
// chosen on it, then calibration, triggering and reading.  The base
// supports no kind and answers 20005 for what only an instrument can do.
// User-interface thread only.
#include <cstdint>

#include "framework/core/status.h"

// Measuring kinds.
enum TDeviceKind : int32_t {
  kDeviceReflective = 0,
  kDeviceEmissive = 1,
  kDeviceNoKind = 2,  // never supported
  kDeviceReflectiveSecond = 3,
  kDeviceEmissiveAmbient = 4,
};

// The identities of the instruments.
inline constexpr char kDeviceTarvik[] = "DeviceTarvik";  // hand-held spectrophotometer
inline constexpr char kDeviceVxIO[] = "DeviceVxIO";      // the scanning table's spectrophotometer
inline constexpr char kDeviceVxDisplay[] = "DeviceVxDisplay";
inline constexpr char kDeviceVxDisplayCRT[] = "DeviceVxDisplayCRT";
inline constexpr char kDeviceVxDisplayLCD[] = "DeviceVxDisplayLCD";

// True for the three display-colorimeter identities.
bool VxIsDisplayId(const char* id);
// True for kinds 1 and 4 (emission), and for 0 and 3 (reflection).
inline bool VxIsEmissiveKind(int32_t kind) { return kind == kDeviceEmissive || kind == kDeviceEmissiveAmbient; }
inline bool VxIsReflectiveKind(int32_t kind) {
  return kind == kDeviceReflective || kind == kDeviceReflectiveSecond;
}

constexpr int kDeviceSpectrumBands = 36;
constexpr int kDeviceConditionValues = 10;

class TDevice {
 public:
  // The identity is a static text; it is not copied.
  explicit TDevice(const char* id) : id_(id) {}
  virtual ~TDevice() = default;
  TDevice(const TDevice&) = delete;
  TDevice& operator=(const TDevice&) = delete;

  virtual void Destroy() { delete this; }
  // 0 when the kind is supported, else 20306 (the base supports none).
  virtual QsaStatus IsKindSupported(int32_t kind);
  // Stores kind and variant when the kind is supported; 0.
  virtual QsaStatus SelectKind(int32_t kind, int16_t variant);
  virtual QsaStatus Reserved4() { return kQsaNotImplemented; }
  virtual QsaStatus Reconnect() { return kQsaNotImplemented; }
  virtual QsaStatus Reserved6() { return kQsaOk; }
  virtual const char* GetId() const { return id_; }
  // The measuring conditions as measurement files name them, into out;
  // 20003 for null.
  virtual QsaStatus GetMeasurementDescriptor(char* out);
  virtual QsaStatus CalibrateEmission() { return kQsaOk; }
  virtual QsaStatus CalibrateReflectance() { return kQsaOk; }
  // 1 while a measurement waits to be read.
  virtual int32_t PollKey() { return 0; }
  virtual QsaStatus Reserved12(int32_t) { return kQsaNotImplemented; }
  virtual QsaStatus ReadData(char* buffer, int32_t size) { return kQsaNotImplemented; }
  virtual QsaStatus ReadDataAt(char* buffer, int32_t ignored, int32_t size) { return ReadData(buffer, size); }
  // Reads and drops measurements while one is pending; 0.
  virtual QsaStatus ClearPendingMeasurement();
  virtual QsaStatus TriggerMeasurement() { return kQsaNotImplemented; }
  virtual QsaStatus ReadColor(uint32_t space, double* out3) { return kQsaNotImplemented; }
  virtual QsaStatus ReadSpectrum(double* out36) { return kQsaNotImplemented; }
  virtual QsaStatus SetParameters(int32_t first, int32_t second);
  virtual void SetBeep(int32_t on) { beep_ = on; }
  virtual int32_t GetKind() const { return kind_; }
  virtual int16_t GetVariant() const { return variant_; }
  virtual int32_t GetSetting24() const { return setting24_; }
  // 1 when the identity and the text are both present and equal.
  virtual int32_t HasId(const char* text) const;
  // 1 when HasId holds for one of the first count texts.
  virtual int32_t HasAnyId(const char* const* list, int32_t count) const;
  // 1 for the identities of the suite's instruments.
  virtual int32_t IsKnownId() const;
  virtual QsaStatus CalibrateIfNeeded() { return kQsaOk; }
  virtual int32_t SupportsCrtAmbientLight() { return 0; }
  virtual int32_t IsEmissionCalibrated() const { return 0; }
  // Ten doubles: 255, 255, 255 and seven zeros, copied into out; out.
  virtual double* GetDefaultConditions(double* out) const;
  virtual QsaStatus CalibrateDefault() { return CalibrateEmission(); }

  int32_t GetParameter1() const { return param1_; }
  int32_t GetParameter2() const { return param2_; }
  int32_t GetBeep() const { return beep_; }

 protected:
  void StoreKind(int32_t kind, int16_t variant) {
    kind_ = kind;
    variant_ = variant;
  }
  void SetKindField(int32_t kind) { kind_ = kind; }
  void SetSetting24(int32_t value) { setting24_ = value; }

 private:
  const char* id_;
  int32_t kind_ = kDeviceReflective;
  int16_t variant_ = -1;
  int32_t param1_ = 0;
  int32_t param2_ = 0;
  int32_t setting24_ = 0;
  int32_t beep_ = 1;
};
