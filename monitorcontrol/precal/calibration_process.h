#pragma once
// The calibration engine: the selected monitor, the measuring device and
// the monitor's working record; showing and measuring patches, the
// monitor's photometry controls, the state of a run and the callbacks
// that tell the host about patches and the end of a run.
#include <atomic>
#include <cstdint>
#include <string>

#include "monitorcontrol/ddc/monitor_data.h"
#include "monitorcontrol/precal/found_state.h"
#include "monitorcontrol/precal/measuring_device.h"

class CVesaMonitorBase;

constexpr int kStatePatchLimit = 256;
constexpr int kPreparedPatchCount = 22;
constexpr int kFirstGreyPatch = 4;

// The run's patches and their measurements, kept in the monitor's record.
struct ProcessState {
  uint8_t valid;
  int16_t patchCount;
  int32_t curveMode;
  double patches[kStatePatchLimit][3];  // red, green, blue levels 0..1
  YxyMeasurement measured[kStatePatchLimit];
};
// The fields at their offsets in the 24096-byte block; other bytes kept.
void StoreProcessState(const ProcessState& state, uint8_t* block);
void LoadProcessState(const uint8_t* block, ProcessState* state);

// Pairs the selected monitor with the measuring device.
class CMonitorSelection {
 public:
  virtual ~CMonitorSelection() = default;
  CVesaMonitorBase* monitor = nullptr;
  CCalibrator* device = nullptr;
  CMonitorData* data = nullptr;
};

using ProcessFinishedCallback = int (*)(int result);
using ProcessPatchCallback = int (*)(uint16_t red, uint16_t green, uint16_t blue);
using ProcessProgressCallback = int (*)(int percent);

// Operation states.
enum : int {
  kOperationBusy = -1,
  kOperationStopRequested = 0,
  kOperationStopping = 1,
  kOperationStopped = 2,
};

class CCalibrationProcess {
 public:
  virtual ~CCalibrationProcess() = default;

  void SetFinishedCallback(ProcessFinishedCallback f) { finished_ = f; }
  void SetPatchCallback(ProcessPatchCallback f) { patch_ = f; }
  void SetProgressCallback(ProcessProgressCallback f) { progress_ = f; }
  void SetSelection(CMonitorSelection* selection) { selection_ = selection; }
  // How long a shown patch settles before it is measured; 200 ms.  With 0
  // the adjustment steps do not pause either.
  void SetPatchSettleMilliseconds(int milliseconds) { settleMilliseconds_ = milliseconds; }
  void Pause(int milliseconds);

  bool Prepare();
  // Stop false: the operation state.  Stop true: sets the request and the
  // mark; 1 when a busy run will stop (or is stopping), else -2.
  int RequestStop(bool stop, bool failedMeasurement);
  bool IsStopRequested() const { return stopRequested_.load(); }
  void SetStopRequest(bool stop) { stopRequested_ = stop; }
  int GetOperationState() const { return operationState_.load(); }
  void SetOperationState(int state) { operationState_ = state; }
  bool GetFailedMeasurementMark() const { return failedMeasurement_.load(); }
  void SetFailedMeasurementMark(bool mark) { failedMeasurement_ = mark; }
  // Stops a run whose monitor did not take what it was sent (a control,
  // the run's table, keeping its settings), unless a stop was asked for
  // before: the run then ends for that reason (kRunMonitorRefused).
  void StopAsRefusedByMonitor();
  bool GetMonitorRefusedMark() const { return monitorRefused_.load(); }
  // A run starts with neither mark set.
  void ClearStopMarks();
  // False (busy flags cleared, state stopped) once a stop is requested.
  bool CheckContinue();
  void ClearBusyFlags();
  void NotifyFinished(int result);
  // x, y of the targets (CIE x,y mode, the daylight locus, or the
  // monitor's own white as the run measured it at its start); Y untouched.
  bool GetTargetChromaticity(YxyMeasurement* target);
  // The targets keep the monitor's own white.
  bool KeepsNativeWhite() { return Targets() && ::KeepsNativeWhite(*Targets()); }
  long GetDeviceSerialNumber();

  bool ShowPatch(int red, int green, int blue);
  bool ShowPatchLevels(double red, double green, double blue);
  bool MeasureOnScreen(YxyMeasurement* out);
  bool MeasurePatch(YxyMeasurement* out, int red, int green, int blue);
  bool MeasurePatchLevels(YxyMeasurement* out, double red, double green, double blue);
  static bool ToXYZ(const YxyMeasurement& m, double* xyz);
  bool ComputeRelativeRGB(const YxyMeasurement& m, double* rgb);

  bool GetGains(int16_t* rgb);
  bool SetGains(const int16_t* rgb);
  bool GetBiases(int16_t* rgb);
  bool SetBiases(const int16_t* rgb);
  bool GetBrightness(int16_t* value);
  bool SetBrightness(int16_t value);
  bool GetContrast(int16_t* value);
  bool SetContrast(int16_t value);
  bool HasBrightness();
  bool HasContrast();
  bool HasGains();
  bool HasBiasControl();
  // The colour-curve control is present, or passed the monitor's test.
  bool HasColorCurve();

  CVesaMonitorBase* Monitor() { return monitor_; }
  CCalibrator* Device() { return device_; }
  DsdbRecord* Record() { return record_; }
  CalibrationParametersRecord* Targets() { return record_ ? &record_->parameters : nullptr; }
  ProcessState& State() { return state_; }
  ProcessState& CharacterisationCopy() { return characterisation_; }

  // Working values of the adjustment steps.
  YxyMeasurement lastWhite{};
  YxyMeasurement lastBlack{};
  double dRatio = 0;
  double CR = 0;
  int16_t contrast = 0;
  int16_t previousContrast = 0;
  int16_t contrastOfMaximum = -1;
  double lumBlack = 0;
  double m_dLmax = 0;
  double previousBlack[2] = {};
  uint8_t busyWhite = 0, busyMeasuring = 0, busyBlack = 0, busyLuminance = 0;
  YxyMeasurement nativeWhite{};
  // The monitor's own white at the run's starting controls, measured where
  // the targets keep it (all 0 otherwise).
  YxyMeasurement ownWhite{};
  double targetRgb[3] = {};
  double measuredRgb[3] = {};
  double whiteRatios[3] = {1, 1, 1};
  int16_t newContrast = 0;
  // What the run found of the monitor, set back when a run stops; the
  // contrast at which the run's top greys merged and that was lowered (-1
  // when none was).
  FoundMonitorState found;
  int16_t contrastClippedAt = -1;
  // A run that ended well is held until its host keeps it (saves the
  // monitor's state) or leaves it (the monitor gets back what the run
  // found); a new run starts from what it found, a new selection lets it
  // go.  The folder of its report.
  std::atomic<bool> runHeld{false};
  std::string reportFolder;
  // What the last give-back did, and whether its host has yet to be told
  // what it could not set back.
  GivenBackState givenBack;
  std::atomic<bool> givenBackUntold{false};
  // The run is kept as the monitor stands: nothing of it is given back any
  // more, and nothing a give-back could not set back is kept for later runs.
  void KeepRun();

 private:
  bool Ready() const { return prepared_ && device_; }
  bool Combine(YxyMeasurement* out, int red, int green, int blue);
  bool ReadingTaken(bool taken);
  bool ReadPair(int index, int16_t* value);
  bool WriteControl(int index, int16_t value);
  bool ControlAnswered(int index, bool answered);

  std::atomic<bool> stopRequested_{false};
  std::atomic<int> operationState_{kOperationStopped};
  std::atomic<bool> failedMeasurement_{false};
  std::atomic<bool> monitorRefused_{false};
  bool prepared_ = false;
  int settleMilliseconds_ = 200;
  ProcessFinishedCallback finished_ = nullptr;
  ProcessPatchCallback patch_ = nullptr;
  ProcessProgressCallback progress_ = nullptr;
  CMonitorSelection* selection_ = nullptr;
  CVesaMonitorBase* monitor_ = nullptr;
  CCalibrator* device_ = nullptr;
  DsdbRecord* record_ = nullptr;
  ProcessState state_{};
  ProcessState characterisation_{};
};

// Componentwise data1 / data2; false (ratio unchanged) for a zero divisor.
bool vxscmCalcAbsoluteRatio(const double* data1, const double* data2, double* ratio);
void vxscmRootScaleRatio(double* v);
// Divides by the green component; false (unchanged) when it is 0.
bool vxscmCalcRelativeRatio(double* v);
