#pragma once
// The data of the monitor and projector wizards: the calibration targets,
// what is known of the screen, the instrument and the display, the
// calibration measurements kept from one run to the next (in the screen's
// record "MonitorID<n>", which the reminder reads too) and the screen's
// video-card ramp at the start of the wizard.
#include <cstdint>

#include "framework/core/status.h"
#include "framework/platform/display_model.h"
#include "framework/platform/geometry.h"
#include "framework/platform/kesa_string.h"
#include "wizard/core/vx_calibrator.h"
#include "wizard/monitor/vx_device_data.h"

class TQsaObject;
struct QsaPropertyTree;
struct QsaVideoLut;

constexpr int32_t kVxCalibrationVersion = 102;  // "Version" of a record holding a calibration set
// Red, green, blue, then 11 greys from black to white; X, Y, Z first.
using VxCalibrationSet = CalibrationColor[kCalibrationRecords];

// What the wizard learns of the current instrument when it starts.
struct VxInstrumentFacts {
  bool present = false;
  bool isDisplayLt = false;          // the LT display colorimeter
  bool isDisplayColorimeter = false;  // short name "VxDisp"
  bool hasAmbientMode = false;        // measuring mode 3 supported
};

class TVxMonitorWizardData : public TVxDeviceData, public TVxDisplayFacts {
 public:
  TVxMonitorWizardData();
  // Writes this screen's record, restores the start ramp when no profile
  // was saved, frees the ramp.
  ~TVxMonitorWizardData() override;

  // Defaults, screen, "Config", instrument, the stored record and the
  // start ramp of the current screen.
  void Init(TQsaObject* owner, const int32_t* kind, const int32_t* advanced, const VxInstrumentFacts& instrument);

  // The steps of Init, each on its own.
  void SetDefaults(TQsaObject* owner, int32_t wizardKind, int32_t advanced);
  void ApplyInstrumentMode(const VxInstrumentFacts& instrument);  // before the record is read
  void ApplyInstrument(const VxInstrumentFacts& instrument);      // after it
  // Reads the values of this screen's record (screenCount: screens in the
  // system), then settles the targets.
  void ReadRecord(const QsaPropertyTree* record, int32_t screenCount);
  // The display kind kept by the last run; without one (a fresh start)
  // the kind the monitor reports (reportedLCD: 1 for a flat panel).
  void ReadPreferences(const QsaPropertyTree* preferences, int32_t reportedLCD);
  // Fills an empty tree with this screen's record.  The calibration set,
  // its date and the reminder come from this run when it measured and
  // saved a profile, else from the previous record (may be null): the set
  // when that holds a plausible one.
  QsaStatus WriteRecord(const QsaPropertyTree* previous, QsaPropertyTree* record) const;
  void WritePreferences(QsaPropertyTree* preferences) const;

  double KelvinForSelection(int32_t s) const;
  int32_t SelectionForKelvin(double k) const;
  double GammaForSelection(int32_t s) const;
  int32_t SelectionForGamma(double g) const;
  // "VxP", "VxDLt" or "VxD", then "PRJ", "CRT", "Lap" or "LCD".
  KesaString::Utilities::String GetDisplayKindName() const;
  void ApplyEasyModeTargets();
  bool UsesPrecalibration() const { return usePrecalibration && kind == kVxMonitorKind && advancedMode; }
  void SetUsePrecalibration(int32_t use) { usePrecalibration = use; }

  // The final page's display hooks: before saving, a digitally controlled
  // monitor's saved state is deleted when the pre-calibration was not used
  // (the library's answers are not needed).
  bool IsProjectorData() const override { return kind == kVxProjectorKind; }
  void PrepareDisplayProfileSave() override;
  // The profile was saved: the pre-calibration's run is kept (its saved
  // monitor state updated); also writes the screen's record at once, so
  // that it outlives a program that ends abnormally after the save.
  void NoteDisplayProfileSaved() override;
  // Until its profile is saved, a pre-calibration that ended well is one
  // piece with the rest of the run: the monitor holds its settings, and
  // leaving the run (any step but the final page, or the wizard's end)
  // gives the monitor back what the pre-calibration found.
  void HoldPrecalibration() { precalibrationHeld = 1; }
  void GiveMonitorBack();
  // The questions before leaving say so while the monitor would be given
  // back, and what of it would not be (VxLeavingNote); the answer to the
  // question (VxLeavingAnswered).
  std::string LeavingNote() const override;
  void LeavingAnswered(bool agreed) override;
  TVxDisplayFacts* DisplayFacts() override { return this; }
  bool InSummaryMode() const override { return !isDisplayLt; }
  bool UsesLtColorimeter() const override { return isDisplayLt != 0; }
  int32_t& ReminderFlag() override { return useCalibrationReminder; }
  int32_t& ReminderDays() override { return maxDaysCalibrationReminder; }
  bool KeepsStartRamp() const override { return canSetVideoLut && startVideoLut; }
  void RestoreStartRamp() override { RestoreStartVideoLut(); }
  int32_t Screen() const override { return static_cast<int32_t>(monitorId); }
  VxDisplaySummaryValues SummaryValues() const override;

  // Ramps of the screen; every one a no-op that succeeds when the
  // screen's ramp cannot be set.
  void LoadLinearVideoLut() const;
  QsaStatus LoadCalibrationLut(const VxCalibrationSet& entries) const;
  QsaStatus ApplyStoredCalibration();
  QsaStatus SetCalibrationMeasurements(const VxCalibrationSet& entries);
  void RestoreStartVideoLut() const;

  TQsaObject* owner = nullptr;
  int32_t whitePointSelection = 4;
  int32_t gammaSelection = 13;
  double intensity = 1.0;
  double kelvin = 6500.0;
  double gamma = 2.2;
  double targetLuminance = 100.0;
  double whiteXYZ[3] = {95.04, 100.0, 108.89};
  uint32_t monitorId = 0;
  int32_t noMonitorCalibration = 0;
  VxCalibrationSet calibrationXYZ = {};
  char date[256] = {};
  int32_t canSetVideoLut = 0;
  int32_t calibrationValid = 0;
  int32_t useTargetLuminance = 0;
  int32_t doAmbientLightCheck = 0;
  int32_t advancedMode = 0;
  int32_t usePrecalibration = 0;
  int32_t vxtuneMonitorId = -1;
  int32_t minLuminanceMeasured = 0;
  double minLuminance = 100.0;
  int32_t whiteMeasured = 0;
  double measuredWhiteXYZ[3] = {};
  int32_t profileGammaValid = 0;
  double profileGamma = 2.2;
  int32_t useNativeGamma = 0;
  int32_t ambientMeasured = 0;
  double ambientTemperature = 6500.0;
  double ambientLuminance = 0.0;
  DisplayModel displayModel = {};
  int32_t primariesMeasured = 0;
  int32_t rgbNotAvailable = 0;
  int32_t nativeWhiteSelected = 0;
  int32_t profileSaved = 0;
  int32_t precalibrationHeld = 0;  // the monitor holds a pre-calibration's settings (HoldPrecalibration)
  int32_t useCalibrationReminder = 1;
  int32_t maxDaysCalibrationReminder = 7;
  QsaPoint sensorPoint = {};
  int32_t isDisplayColorimeter = 0;
  int32_t colorimeterHasAmbientMode = 0;
  int32_t isDisplayLt = 0;
  int32_t deviceHasAmbientMode = 0;
  int32_t monitorControllable = 0;
  QsaPoint patchCorner1 = {}, patchCorner2 = {};
  uint8_t patchAreaKnown = 0;
  int32_t isLCDDisplay = 0;
  int32_t isLaptopDisplay = 0;
  // The records of all screens as read at the start; null when they could
  // not be read (nothing is written then).
  QsaPropertyTree* monitorTree = nullptr;
  QsaVideoLut* startVideoLut = nullptr;

 private:
  void ReadTargets(const QsaPropertyTree* record);
  void ReadStoredCalibration(const QsaPropertyTree* record, int32_t screenCount);
  void SettleWhitePoint();
  void SettleGamma();
  QsaStatus WriteCalibrationSet(const QsaPropertyTree* previous, QsaPropertyTree* record) const;
  void WriteReminder(const QsaPropertyTree* previous, QsaPropertyTree* record) const;
  void LoadMonitorRecord(int32_t screenCount);
  void SaveMonitorRecord();
  void WriteMonitorRecord() const;
  void KeepStartVideoLut();
};

// 0 for a plausible set, -1 when not (distinct primaries, rising greys,
// black below white); 20003 for a null set.
QsaStatus VxValidateCalibrationMeasurements(const VxCalibrationSet* entries);
// The set's entries from a stored 'XYZ ' measurement set's settings;
// 20003 when it has fewer than 14 patches, else the reader's status.
QsaStatus VxCalibrationSetFromSettings(const QsaPropertyTree* record, VxCalibrationSet* entries);
// The white XYZ scaled to Y = 100 and its colour temperature.
void VxWhiteAtY100(const double xyz[3], double out[3]);
int32_t VxColorTemperatureOfXYZ(const double xyz[3]);

// The factor by which device values may be scaled so that the display
// model, its primaries made to add up to the white, shows the target:
// 255 over the largest device value of the target (510 when that is not
// above 0.5).  20003 for a null argument, else 0 or the failing status.
QsaStatus VxDisplayModelWhiteScale(const DisplayModel* model, const double white[3], const double target[3],
                                   double* scale);
