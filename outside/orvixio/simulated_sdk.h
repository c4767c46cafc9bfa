#pragma once
// The simulated instruments behind the device SDK stand-in, as one object
// with the SDK's operations: a hand-held spectrophotometer, a scanning
// table carrying a spectrophotometer of its own, and a display colorimeter
// (with or without its own ambient-light mode), chosen by the settings.
// Everything is told through text options; results are 0 for success and
// otherwise come with a "LastError" text.
//
// Devices: the spectrophotometers answer to "Orvix0", "Orvix1", ... (the
// hand-held first, "Orvix" is the first of them), the colorimeter to
// "OrvixDisplay" (sub-type "Lt" for its light variant, else "Std"; the
// spectrophotometers "Pro").  Reflectance readings need a calibration on the white
// tile in a reflectance mode; emission and ambient readings do not.  The
// option "SensorRect" ("left,top,width,height") moves the display sensor.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outside/orvixio/display_sensor.h"
#include "outside/orvixio/printed_chart.h"
#include "outside/orvixio/reading_noise.h"
#include "outside/orvixio/sdk_option_store.h"
#include "outside/orvixio/simulation_settings.h"

enum class SimDeviceRole { kHandHeld, kTableSpectro, kDisplay };

struct SimDevice {
  SimDeviceRole role;
  std::string serial;
  std::string mode;             // "MeasurementMode"
  bool reflectanceCalibrated = false;
};

// One reading: its spectrum and its XYZ (reflectances relative to a
// perfect white of Y = 100, light in cd/m2 or lux).
struct SimSample {
  double spectrum[36];
  double xyz[3];
};

using SimKeyCallback = void (*)(int event, int value);

// Statuses of the simulated SDK.
enum : int {
  kSimOk = 0,
  kSimFailed = 1,           // the reason is in "LastError"
  kSimBadArgument = 2,
  kSimNeedsCalibration = 3,  // table scan before a reflectance calibration
  kSimScanFailed = 7,        // table scan read no usable patches
};

class SimulatedSdk {
 public:
  explicit SimulatedSdk(const OrvixIOSettings& settings, ScreenSource* screen = nullptr,
                        MonitorSource* monitor = nullptr);

  int SetOption(const std::string& key, const std::string& value);
  std::string GetOption(const std::string& key);
  int CheckDevice() const { return Current() ? kSimOk : kSimFailed; }
  int Calibrate();
  int TriggerMeasurement();
  int SampleCount() const { return int(samples_.size()); }
  int GetSpectrum(float out[36], int sample);
  int GetTristimulus(float out[3], int sample);

  // Key: a press is seen once by CheckKey (0 while pressed); the key
  // callback, when set, is returned for the caller to run outside any lock.
  int CheckKey(SimKeyCallback* pressed);
  SimKeyCallback SetKeyCallback(SimKeyCallback callback);
  SimKeyCallback PressKey();
  // A press of the key written to the key file and not seen yet, pressed
  // now (*pressed true): the key callback to run for it.
  SimKeyCallback TakeWrittenPress(bool* pressed);

  // The scanning table (positions in mm).
  int CheckTable() const { return settings_.table ? kSimOk : kSimFailed; }
  int GetTablePosition(float* x, float* y);
  int MoveTable(float x, float y);
  int ParkTable();
  int ScanTableRow(float x1, float y1, float x2, float y2);

  // Simulation controls: the hand-held instrument's place on the chart.
  void PlaceHandHeld(int patch, int strip);
  SdkOptionStore& Options() { return options_; }
  const PrintedChart& Chart();

 private:
  SimDevice* Current();
  const SimDevice* Current() const;
  int Fail(const std::string& lastError, int status = kSimFailed);
  int Succeed();
  void ResetAll();
  std::vector<std::string> ModesOf(const SimDevice& device) const;
  std::string SubType(const SimDevice* device) const;
  int SetSensorRect(const std::string& value);
  std::string SensorRectText() const;
  int SetMeasurementMode(const std::string& mode);
  int SetDeviceType(const std::string& type);
  int CalibrationFault();
  bool ReadyForReflectance(const SimDevice& device);
  int MeasureEmission();
  int MeasureAmbient(int count);
  int MeasurePatches(const std::vector<int>& patches);
  int MeasureStrip(int strip, int firstPatch = 0);
  int MeasureHandHeld(bool scanning);
  int MeasureUnderHead();
  bool AddEmissionSample(const double xyz[3]);
  void AddReflectanceSample(PressSpectrum reflectance);
  std::vector<int> PatchesAlong(double x1, double y1, double x2, double y2);
  int PatchUnder(double x, double y);
  bool ScanTooFast();
  bool InsideTable(double x, double y) const;

  OrvixIOSettings settings_;
  ScreenSource* screen_;
  MonitorSource* monitor_;
  SdkOptionStore options_;
  std::vector<SimDevice> devices_;
  std::string deviceType_;
  std::vector<SimSample> samples_;
  std::unique_ptr<PrintedChart> chart_;
  QsaStatus chartStatus_ = kQsaOk;
  MeasurementNoise noise_;
  ReadingNoise displayNoise_;
  std::mt19937 stray_;
  std::normal_distribution<double> strayNormal_{0.0, 1.0};
  double head_[2] = {0, 0};
  int handPatch_ = 0;
  int handStrip_ = 0;
  bool keyPressed_ = false;
  int keyQueries_ = 0;
  int swipes_ = 0;       // strips scanned by hand so far
  int filePresses_ = 0;  // the key file's presses already seen
  size_t handPlace_ = 0;  // the next of the hand's table places (two numbers each)
  SimKeyCallback keyCallback_ = nullptr;
};
