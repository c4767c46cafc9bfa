#pragma once
// The calibration target: gamma, white point, luminance targets, three
// correction curves and the preset's name, in one fixed record of 1816
// bytes that preset files and the per-monitor record hold byte for byte;
// and the preset object that wraps one record with its file.
#include <cstdint>

constexpr int kRampSize = 256;
constexpr int kCalibrationParametersSize = 1816;
constexpr int kCalibrationParametersFormat = 3;
constexpr int kPresetNameSize = 128;

// Three 256-entry 16-bit curves: red, green, blue.
struct RgbLut {
  uint16_t red[kRampSize];
  uint16_t green[kRampSize];
  uint16_t blue[kRampSize];
  void SetRed(int i, uint16_t v) { red[i] = v; }
  void SetGreen(int i, uint16_t v) { green[i] = v; }
  void SetBlue(int i, uint16_t v) { blue[i] = v; }
};
void StoreRgbLut(const RgbLut& lut, uint8_t* bytes);
void LoadRgbLut(const uint8_t* bytes, RgbLut* lut);

struct CalibrationParametersRecord {
  uint32_t length;
  int16_t format;
  double gamma;
  uint8_t spareFlagA;
  RgbLut curves;
  uint8_t reserved[20];
  double whitePointKelvin;
  uint8_t useCieXY;
  double whiteX;
  double whiteY;
  uint8_t whiteLuminanceSet;
  uint8_t blackLuminanceSet;
  uint8_t nativeGamma;
  uint8_t spareFlagB;
  double whiteLuminance;
  double blackLuminance;
  char presetName[kPresetNameSize];
  uint8_t spareFlagC;
  double ambientLuminance;
  uint8_t reserved2[8];
  int16_t lastRunBrightness;
  double spareValue;
  double greyRampLuminanceRange;
  uint8_t builtIn;
  int32_t spareWord;
};

// The fields at their offsets; the gaps of bytes are left as they are.
void StoreCalibrationParameters(const CalibrationParametersRecord& r, uint8_t* bytes);
void LoadCalibrationParameters(const uint8_t* bytes, CalibrationParametersRecord* r);
// All zero, then length, format and the identity curves (entry i is i).
void InitCalibrationParameters(CalibrationParametersRecord* r);
// A white point given neither as CIE x,y nor as a colour temperature (one
// of 0 K or below): the monitor's own white is kept.
inline bool KeepsNativeWhite(const CalibrationParametersRecord& r) { return !r.useCieXY && !(r.whitePointKelvin > 0); }
// A name that may name a preset file: 1 to 127 characters, none of them a
// control character, a separator or one that file names may not hold, and
// not "." or "..".
bool IsPlainPresetName(const char* name);

class CCalibrationParameters {
 public:
  CCalibrationParameters();
  explicit CCalibrationParameters(const CalibrationParametersRecord& record) : record_(record) {}
  virtual ~CCalibrationParameters() = default;

  virtual bool IsValid() { return true; }
  // Removes the preset's file (only for a plain name) and deletes this.
  virtual bool DeleteWithFile();
  virtual bool DeleteFileAndSelf(const char* path);
  // Writes the record to the file named by the preset; false for a name
  // that is not plain.
  virtual bool Save();
  virtual bool SaveTo(const char* path);
  // Loads the file of a plain name from the data folder.
  virtual bool Load(const char* name);
  // A file that fails validation is removed, but only inside the data folder.
  virtual bool LoadFrom(const char* path);
  virtual bool Equals(const CalibrationParametersRecord& other);
  virtual bool EqualsPreset(CCalibrationParameters* other) { return Equals(other->record_); }
  virtual bool HasExplicitTargets();
  virtual bool Validate(const uint8_t* bytes, long count);

  void SetName(const char* name);
  const char* GetName() const { return record_.presetName; }
  CalibrationParametersRecord* GetRecord() { return &record_; }
  void SetGamma(double gamma) { record_.gamma = gamma; }
  void SetWhitePointKelvin(double kelvin) { record_.whitePointKelvin = kelvin; }
  void SetBuiltIn(bool builtIn) { record_.builtIn = builtIn ? 1 : 0; }
  bool IsBuiltIn() const { return record_.builtIn != 0; }

 private:
  CalibrationParametersRecord record_;
};

// The path of the file of a plain preset name in the data folder.
bool BuildPresetPath(const char* name, char* buffer);
