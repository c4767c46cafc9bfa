/*
 * Holds the state of one monitor or projector run and moves it between the screen's stored record,
 * the preferences, the video card ramp and the pages. Init reads instrument, record and
 * preferences in a fixed order, because later sources override earlier ones, and remembers the
 * ramp found at the start. Measurements then come in through SetCalibrationMeasurements, which
 * loads the matching ramp. The flag profileSaved decides the end: a saved profile keeps ramp, date
 * and measurements, while otherwise the destructor restores the start ramp and the record keeps
 * its former calibration.
 */
#include "wizard/monitor/vx_monitor_wizard_data.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/config_file.h"
#include "framework/core/monitor_record.h"
#include "framework/core/property_tree.h"
#include "framework/platform/multi_screen_handler.h"
#include "framework/platform/video_lut.h"
#include "wizard/core/vx_display_model.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_system_profiles.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_precalibration_run.h"
#include "wizard/monitor/vx_vxtune.h"

namespace {

// The D65 white at Y = 100, used for a native white as long as no calibration has measured it.
const double kDefaultWhite[3] = {95.04, 100.0, 108.89};

// Fills the table with the identity ramp.
void FillLinear(QsaVideoLut* table) {
  const double black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, gamma[3] = {1, 1, 1};
  QsaFillVideoLut(table, black, white, gamma);
}

// A value the run does not write stays as the screen's record held it: an
// easy run keeps the targets of the last advanced one, a run without
// ambient mode the ambient light choice.
void KeepValues(const QsaPropertyTree* previous, QsaPropertyTree* r, std::initializer_list<const char*> names) {
  // Type 0 stands for a name the previous record does not have; it is then left out of the new one
  // too.
  for (const char* name : names)
    if (const int32_t type = QsaGetPropertyType(previous, name))
      QsaSetProperty(r, name, type, QsaGetPropertyValue(previous, name));
}

// Whether the calibration's grey steps, black to white, show the display
// clipping its lightest levels.
bool CalibrationGreysClip(const VxCalibrationSet& entries) {
  // Counts both ends: the records from the black one up to the last of the set.
  constexpr int32_t n = kCalibrationRecords - kCalibrationBlackRecord;
  double greys[n][3];
  for (int32_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) greys[i][c] = entries[kCalibrationBlackRecord + i].value[c];
  return GreysClip(n, greys);
}

}  // namespace

void VxWhiteAtY100(const double xyz[3], double out[3]) {
  // A white of (47.52, 50, 54.445) gets the scale 2 and becomes (95.04, 100, 108.89). With Y = 0
  // the result is all zero instead of a division by zero.
  const double scale = xyz[1] != 0.0 ? 100.0 / xyz[1] : 0.0;
  for (int i = 0; i < 3; ++i) out[i] = xyz[i] * scale;
}

int32_t VxColorTemperatureOfXYZ(const double xyz[3]) {
  QsaColorRec colour = {};
  colour.space = kQsaSigXYZ;
  VxWhiteAtY100(xyz, colour.value);
  return QsaColorTemperature(colour);
}

// Collects penalty points and accepts up to 3. The 5-point faults therefore reject a set on their
// own, while up to three grey steps out of order are tolerated as measuring noise would produce
// them.
QsaStatus VxValidateCalibrationMeasurements(const VxCalibrationSet* entries) {
  if (!entries) return kQsaBadArgument;
  const VxCalibrationSet& e = *entries;
  int32_t score = 0;
  // Compares the first three records in a ring, 0-1, 1-2 and 2-0; two of them closer than 5 in Lab
  // are too alike to be different colours of a working display.
  for (int32_t i = 0; i < 3; ++i)
    if (QsaColorDistance(kQsaSigXYZ, e[i].value, e[(i + 1) % 3].value, kQsaSigLab) < 5.0) score += 5;
  for (int32_t i = kCalibrationBlackRecord; i < kCalibrationWhiteRecord; ++i)
    if (e[i].value[1] > e[i + 1].value[1]) score += 1;
  // The negated comparison also catches a value that is not a number, for which a plain >= would
  // be false.
  if (!(e[kCalibrationBlackRecord].value[1] < e[kCalibrationWhiteRecord].value[1])) score += 5;
  return score <= 3 ? kQsaOk : -1;
}

QsaStatus VxCalibrationSetFromSettings(const QsaPropertyTree* record, VxCalibrationSet* entries) {
  QsaMeasData* read = nullptr;
  QsaStatus status = QsaMeasDataFromSettings(record, &read);
  // Takes ownership before the status is looked at, so the data is released on the failing paths
  // as well.
  QsaMeasDataPtr set(read);
  if (status != kQsaOk) return status;
  if (!set || QsaMeasDataGetCount(set.get()) < kCalibrationRecords) return kQsaBadArgument;
  if ((status = QsaMeasDataConvertWith(set.get(), kQsaSigXYZ, QsaColorConvert)) != kQsaOk) return status;
  // Stops at the first patch that cannot be read, with the earlier ones already written; entries
  // may be used only when the result is kQsaOk.
  for (int32_t i = 0; i < kCalibrationRecords && status == kQsaOk; ++i)
    status = QsaMeasDataGetPatch(set.get(), i, (*entries)[i].value);
  return status;
}

// Gives a monitor in easy mode as a start; Init sets the same fields again from the real kind and
// mode.
TVxMonitorWizardData::TVxMonitorWizardData() { SetDefaults(nullptr, kVxMonitorKind, 0); }

// The order matters: the record is written while the run's values are still there, the monitor is
// given back before the start ramp is restored, and the ramp's memory goes last.
TVxMonitorWizardData::~TVxMonitorWizardData() {
  SaveMonitorRecord();
  GiveMonitorBack();
  if (!profileSaved) RestoreStartVideoLut();
  QsaDisposeMemory(startVideoLut);
}

void TVxMonitorWizardData::SetDefaults(TQsaObject* wizardOwner, int32_t wizardKind, int32_t advanced) {
  kind = wizardKind;
  kindName = kind == kVxProjectorKind ? "Projector" : "Monitor";
  installAsSystemProfile = 1;
  isSaved = 0;
  deviceKind = kVxDeviceMonitor;
  perceptualMode = 1;
  deviceClass = 0x6D6E7472;  // 'mntr'
  profileSize = 0;
  owner = wizardOwner;
  advancedMode = advanced;
}

void TVxMonitorWizardData::PrepareDisplayProfileSave() {
  const VxtuneEntryPoints& vxtune = VxVxtune();
  // The identifier is tested before it is passed on; a negative one never reaches the entry
  // points.
  if (!UsesPrecalibration() && vxtuneMonitorId >= 0 && vxtune.getMonitorDigitallyEnabled(vxtuneMonitorId))
    vxtune.deleteMonitorDSDBFile(vxtuneMonitorId);
}

// What the monitor could not get back is told at once, with what its user
// can do about it in the monitor's menu, unless the question before
// leaving told it already.
void TVxMonitorWizardData::GiveMonitorBack() {
  // Called on page changes and again by the destructor. Clearing the flag first makes the later
  // calls do nothing, so the user is told once.
  if (!precalibrationHeld) return;
  precalibrationHeld = 0;
  VxGivePrecalibrationBack();
  VxTellNotGivenBack(nullptr);
}

std::string TVxMonitorWizardData::LeavingNote() const {
  return precalibrationHeld ? VxLeavingNote() : "";
}

// Agreement counts only while a run is held; otherwise there was nothing to agree to.
void TVxMonitorWizardData::LeavingAnswered(bool agreed) { VxLeavingAnswered(agreed && precalibrationHeld); }

// Has to run before the record is read: isDisplayLt selects the lists by which entries are
// translated, and advancedMode decides whether the stored targets are replaced by the easy ones.
void TVxMonitorWizardData::ApplyInstrumentMode(const VxInstrumentFacts& instrument) {
  isLCDDisplay = isLaptopDisplay = 0;
  if (!instrument.present) return;
  isDisplayLt = instrument.isDisplayLt;
  if (isDisplayLt) advancedMode = 1;
}

// Has to run after the record is read, since it overrules stored choices the instrument cannot
// serve, such as the ambient light check.
void TVxMonitorWizardData::ApplyInstrument(const VxInstrumentFacts& instrument) {
  if (!instrument.present) return;
  isDisplayColorimeter = instrument.isDisplayColorimeter;
  deviceHasAmbientMode = instrument.hasAmbientMode;
  colorimeterHasAmbientMode = deviceHasAmbientMode && isDisplayColorimeter;
  if (!deviceHasAmbientMode) doAmbientLightCheck = 0;
  if (!isDisplayLt) return;
  doAmbientLightCheck = 0;
  // The LT knows two gammas: a stored 2.0 becomes 1.8 with entry 1, a 2.1 becomes 2.2 with entry
  // 2.
  gamma = gamma <= 2.0 ? 1.8 : 2.2;
  gammaSelection = SelectionForGamma(gamma);
  useTargetLuminance = 0;
  useNativeGamma = 0;
}

double TVxMonitorWizardData::KelvinForSelection(int32_t s) const { return VxKelvinForSelection(s, isDisplayLt); }
int32_t TVxMonitorWizardData::SelectionForKelvin(double k) const { return VxSelectionForKelvin(k, isDisplayLt); }
double TVxMonitorWizardData::GammaForSelection(int32_t s) const { return VxGammaForSelection(s, isDisplayLt); }
int32_t TVxMonitorWizardData::SelectionForGamma(double g) const { return VxSelectionForGamma(g, isDisplayLt); }

KesaString::Utilities::String TVxMonitorWizardData::GetDisplayKindName() const {
  std::string name = !isDisplayColorimeter ? "VxP" : isDisplayLt ? "VxDLt" : "VxD";
  // The projector kind goes before the panel type, and the laptop flag counts only for an LCD. A
  // display colorimeter other than the LT on an LCD gives "VxDLCD".
  name += kind == kVxProjectorKind ? "PRJ" : !isLCDDisplay ? "CRT" : isLaptopDisplay ? "Lap" : "LCD";
  return name.c_str();
}

void TVxMonitorWizardData::ApplyEasyModeTargets() {
  if (advancedMode) return;
  whitePointSelection = kVxWhiteNative;
  gammaSelection = kVxGammaEntry22;
  gamma = 2.2;
  useNativeGamma = 0;
  useTargetLuminance = 0;
}

// Later steps build on earlier ones: the stored calibration must be known before the white point
// is settled, and the easy targets must be in place before both settling steps.
// nativeWhiteSelected comes last, from the final selection.
void TVxMonitorWizardData::ReadRecord(const QsaPropertyTree* record, int32_t screenCount) {
  ReadTargets(record);
  if (kind == kVxProjectorKind) useTargetLuminance = 0;  // its targets page offers none
  ReadStoredCalibration(record, screenCount);
  ApplyEasyModeTargets();
  SettleWhitePoint();
  SettleGamma();
  nativeWhiteSelected = whitePointSelection == kVxWhiteNative;
}

void TVxMonitorWizardData::ReadTargets(const QsaPropertyTree* r) {
  // The selections are read before the values, because they supply the defaults: a record with
  // entry 4 but no "Kelvin" gets 6500 from the longer list.
  whitePointSelection = QsaGetIntegerProperty(r, "WhitePointSelection", isDisplayLt ? 2 : whitePointSelection);
  gammaSelection = QsaGetIntegerProperty(r, "GammaSelection", gammaSelection);
  kelvin = QsaGetDoubleProperty(r, "Kelvin", KelvinForSelection(whitePointSelection));
  gamma = QsaGetDoubleProperty(r, "Gamma", GammaForSelection(gammaSelection));
  useNativeGamma = QsaGetBoolProperty(r, "UseNativeGamma", useNativeGamma);
  whiteXYZ[0] = QsaGetDoubleProperty(r, "WhiteX", whiteXYZ[0]);
  whiteXYZ[1] = QsaGetDoubleProperty(r, "WhiteY", whiteXYZ[1]);
  whiteXYZ[2] = QsaGetDoubleProperty(r, "WhiteZ", whiteXYZ[2]);
  useTargetLuminance = QsaGetBoolProperty(r, "UseTargetLuminance", useTargetLuminance);
  targetLuminance = QsaGetDoubleProperty(r, "targetLuminance", targetLuminance);
  useCalibrationReminder = QsaGetBoolProperty(r, "UseCalibrationReminder", useCalibrationReminder);
  maxDaysCalibrationReminder = QsaGetIntegerProperty(r, "MaxDaysCalibrationReminder", maxDaysCalibrationReminder);
  doAmbientLightCheck = QsaGetBoolProperty(r, "DoAmbientLightCheck", doAmbientLightCheck);
  QsaCopyStringProperty(r, "Date", date, sizeof date, "-/-");
}

void TVxMonitorWizardData::ReadStoredCalibration(const QsaPropertyTree* r, int32_t screenCount) {
  calibrationValid = 0;
  // With a single screen the stored number is ignored, so the calibration survives a change of
  // numbering; with several it must be this screen's.
  if (screenCount > 1 && static_cast<uint32_t>(QsaGetIntegerProperty(r, "MonitorID", 0)) != monitorId) return;
  // A missing version reads as 0, the same value WriteCalibrationSet stores when there is no
  // usable set.
  if (QsaGetIntegerProperty(r, "Version", 0) != kVxCalibrationVersion) return;
  calibrationValid = VxCalibrationSetFromSettings(r, &calibrationXYZ) == kQsaOk;
}

// Brings kelvin and whiteXYZ in line with the selection. A custom white is left exactly as the
// record gave it.
void TVxMonitorWizardData::SettleWhitePoint() {
  if (isDisplayLt) {
    // The LT list has the entries 1 to 3; an entry from the longer list, such as the native 8,
    // falls back to 2, which is 6500 K.
    if (whitePointSelection < 1 || whitePointSelection > 3) whitePointSelection = 2;
    kelvin = KelvinForSelection(whitePointSelection);
    QsaDaylightWhitePoint(whiteXYZ, std::floor(kelvin));
  } else if (whitePointSelection == kVxWhiteNative) {
    // Here just the temperature follows the measured white; ApplyStoredCalibration copies its XYZ
    // later.
    if (calibrationValid)
      kelvin = VxColorTemperatureOfXYZ(calibrationXYZ[kCalibrationWhiteRecord].value);
    else
      std::memcpy(whiteXYZ, kDefaultWhite, sizeof whiteXYZ);
  } else if (whitePointSelection != kVxWhiteCustom) {
    QsaDaylightWhitePoint(whiteXYZ, std::floor(kelvin));
  }
}

void TVxMonitorWizardData::SettleGamma() {
  const int32_t s = SelectionForGamma(gamma);
  // Entries 9 to 13 are the gammas 1.8 to 2.2. A stored 1.83 keeps its exact value and shows as
  // entry 9, while 2.4 would be entry 15, so gamma is taken from the stored selection instead.
  // With the LT the entry is 1 or 2, so there the selection always decides.
  if (s >= 9 && s <= 13)
    gammaSelection = s;
  else
    gamma = GammaForSelection(gammaSelection);
}

void TVxMonitorWizardData::ReadPreferences(const QsaPropertyTree* p, int32_t reportedLCD) {
  // The user's earlier choice wins; what the screen reports is just the default for a first run.
  isLCDDisplay = QsaGetIntegerProperty(p, "IsLCDDisplay", reportedLCD);
  // A laptop display is always an LCD too, so the flag is dropped when the LCD flag is off.
  isLaptopDisplay = isLCDDisplay ? QsaGetIntegerProperty(p, "IsLaptopDisplay", 0) : 0;
  usePrecalibration = QsaGetBoolProperty(p, "UseVxtune", usePrecalibration);
  rgbNotAvailable = QsaGetIntegerProperty(p, "RGBNotAvailable", rgbNotAvailable);
}

void TVxMonitorWizardData::WritePreferences(QsaPropertyTree* p) const {
  if (!p) return;
  QsaSetIntegerProperty(p, "RGBNotAvailable", rgbNotAvailable);
  QsaSetIntegerProperty(p, "IsLCDDisplay", isLCDDisplay);
  QsaSetIntegerProperty(p, "IsLaptopDisplay", isLaptopDisplay);
  QsaSetBoolProperty(p, "UseVxtune", usePrecalibration != 0);
}

// Fills a new record, so a value neither written nor taken over from the previous one is lost. A
// value this run has no say in therefore needs its KeepValues entry, and a new key needs a
// decision for the easy, projector and no-ambient cases.
QsaStatus TVxMonitorWizardData::WriteRecord(const QsaPropertyTree* previous, QsaPropertyTree* r) const {
  if (!r) return kQsaBadArgument;
  if (!advancedMode)
    KeepValues(previous, r, {"WhitePointSelection", "Kelvin", "Gamma", "UseNativeGamma", "UseTargetLuminance",
                             "targetLuminance"});
  if (!deviceHasAmbientMode) KeepValues(previous, r, {"DoAmbientLightCheck"});
  // Only a monitor's targets page offers a luminance target: a projector
  // keeps the monitor's choice of the screen's record.
  if (kind == kVxProjectorKind) KeepValues(previous, r, {"UseTargetLuminance", "targetLuminance"});
  if (advancedMode) QsaSetIntegerProperty(r, "WhitePointSelection", whitePointSelection);
  QsaSetDoubleProperty(r, "Intensity", intensity);
  if (advancedMode) QsaSetDoubleProperty(r, "Kelvin", kelvin);
  QsaSetIntegerProperty(r, "GammaSelection", gammaSelection);
  if (advancedMode) {
    QsaSetDoubleProperty(r, "Gamma", gamma);
    QsaSetBoolProperty(r, "UseNativeGamma", useNativeGamma != 0);
  }
  QsaSetDoubleProperty(r, "WhiteX", whiteXYZ[0]);
  QsaSetDoubleProperty(r, "WhiteY", whiteXYZ[1]);
  QsaSetDoubleProperty(r, "WhiteZ", whiteXYZ[2]);
  QsaSetIntegerProperty(r, "MonitorID", static_cast<int32_t>(monitorId));
  if (advancedMode && kind != kVxProjectorKind) {
    QsaSetBoolProperty(r, "UseTargetLuminance", useTargetLuminance != 0);
    QsaSetDoubleProperty(r, "targetLuminance", targetLuminance);
  }
  WriteReminder(previous, r);
  if (deviceHasAmbientMode) QsaSetBoolProperty(r, "DoAmbientLightCheck", doAmbientLightCheck != 0);
  return WriteCalibrationSet(previous, r);
}

// The reminder and the calibration's date belong to a calibration made and
// installed in this run; without one the record keeps those of the last
// such calibration, or has none, and the reminder program reminds of
// nothing that never happened.
void TVxMonitorWizardData::WriteReminder(const QsaPropertyTree* previous, QsaPropertyTree* r) const {
  // profileSaved must be set before the record is written, otherwise this run's date would be
  // passed over for the old one.
  if (!profileSaved) {
    KeepValues(previous, r, {"Date", "UseCalibrationReminder", "MaxDaysCalibrationReminder"});
    return;
  }
  QsaSetStringProperty(r, "Date", date);
  QsaSetBoolProperty(r, "UseCalibrationReminder", useCalibrationReminder != 0);
  QsaSetIntegerProperty(r, "MaxDaysCalibrationReminder", maxDaysCalibrationReminder);
}

QsaStatus TVxMonitorWizardData::WriteCalibrationSet(const QsaPropertyTree* previous, QsaPropertyTree* r) const {
  // Measurements of this run count only once their profile was saved; until then the previous set
  // stays in the record.
  const bool measuredNow = calibrationValid && profileSaved;
  VxCalibrationSet stored = {};
  const VxCalibrationSet* set = &calibrationXYZ;
  if (!measuredNow) {
    const bool keep = previous && VxCalibrationSetFromSettings(previous, &stored) == kQsaOk &&
                      VxValidateCalibrationMeasurements(&stored) == kQsaOk;
    // Version 0 makes ReadStoredCalibration refuse the record, so no patches need to be written.
    if (!keep) return QsaSetIntegerProperty(r, "Version", 0);
    set = &stored;
  }
  QsaMeasDataPtr data(QsaMeasDataNew(kQsaSigXYZ, kCalibrationRecords, 0));
  if (!data) return kQsaOutOfMemory;
  for (int32_t i = 0; i < kCalibrationRecords; ++i) QsaMeasDataSetPatch(data.get(), i, (*set)[i].value);
  // A kept set keeps its own version too; stamping it with the current one would let an outdated
  // set pass as valid later.
  const int32_t version = measuredNow ? kVxCalibrationVersion : QsaGetIntegerProperty(previous, "Version", 0);
  QsaSetIntegerProperty(r, "Version", version);
  return QsaMeasDataToSettings(data.get(), r);
}

void TVxMonitorWizardData::LoadLinearVideoLut() const {
  if (!canSetVideoLut) return;
  std::unique_ptr<QsaVideoLut, void (*)(void*)> table(QsaNewVideoLut(), QsaDisposeMemory);
  if (!table) return;
  FillLinear(table.get());
  QsaSetVideoLut(table.get(), static_cast<int>(monitorId));
}

QsaStatus TVxMonitorWizardData::ApplyStoredCalibration() {
  if (!calibrationValid) return kQsaOk;
  // Must come before the ramp is computed, because LoadCalibrationLut uses whiteXYZ as the white
  // to reach.
  if (whitePointSelection == kVxWhiteNative) std::memcpy(whiteXYZ, calibrationXYZ[kCalibrationWhiteRecord].value, sizeof whiteXYZ);
  const QsaStatus status = LoadCalibrationLut(calibrationXYZ);
  if (status != kQsaOk) calibrationValid = 0;
  return status;
}

QsaStatus TVxMonitorWizardData::SetCalibrationMeasurements(const VxCalibrationSet& entries) {
  // For the native white the measured white becomes the target itself, before the ramp is computed
  // from it.
  if (whitePointSelection == kVxWhiteNative) {
    std::memcpy(whiteXYZ, entries[kCalibrationWhiteRecord].value, sizeof whiteXYZ);
    kelvin = VxColorTemperatureOfXYZ(entries[kCalibrationWhiteRecord].value);
  }
  const QsaStatus status = LoadCalibrationLut(entries);
  if (status != kQsaOk) {
    // calibrationXYZ still holds the former set here, but that no longer belongs to the state of
    // the screen, so it is marked invalid rather than used.
    calibrationValid = 0;
    return status;
  }
  std::memcpy(calibrationXYZ, entries, sizeof calibrationXYZ);
  calibrationValid = 1;
  return kQsaOk;
}

void TVxMonitorWizardData::RestoreStartVideoLut() const {
  if (canSetVideoLut && startVideoLut) QsaSetVideoLut(startVideoLut, static_cast<int>(monitorId));
}

void TVxMonitorWizardData::KeepStartVideoLut() {
  if (!startVideoLut) startVideoLut = QsaNewVideoLut();
  if (!canSetVideoLut || !startVideoLut) return;
  // The identity ramp goes in first, so the table has defined contents even if the reading below
  // does not fill it.
  FillLinear(startVideoLut);
  QsaGetVideoLut(startVideoLut, static_cast<int>(monitorId));
}

void TVxMonitorWizardData::LoadMonitorRecord(int32_t screenCount) {
  VxPropertyTreePtr records(QsaNewPropertyTree());
  // The tree changes hands to monitorTree, which SaveMonitorRecord disposes of; after a failed
  // read the smart pointer frees it.
  if (records && VxReadMonitorRecords(records.get()) == kQsaOk) monitorTree = records.release();
  ReadRecord(QsaGetSubTree(monitorTree, VxMonitorRecordName(monitorId).c_str()), screenCount);
}

// Only a profile saved keeps the pre-calibration's run (an install that
// failed keeps nothing).
void TVxMonitorWizardData::NoteDisplayProfileSaved() {
  // Set before WriteMonitorRecord, whose reminder and calibration parts test it. Clearing
  // precalibrationHeld turns the later GiveMonitorBack into a no-op, which is what leaves the
  // adjusted monitor as it is.
  profileSaved = 1;
  precalibrationHeld = 0;
  if (UsesPrecalibration()) VxVxtune().updateDSDB(vxtuneMonitorId);
  WriteMonitorRecord();
}

void TVxMonitorWizardData::WriteMonitorRecord() const {
  if (!monitorTree) return;
  VxPropertyTreePtr record(QsaNewPropertyTree());
  // The previous record comes from the tree loaded at the start, so a second write in the same run
  // builds on the same values as the first.
  const QsaPropertyTree* previous = QsaGetSubTree(monitorTree, VxMonitorRecordName(monitorId).c_str());
  if (record && WriteRecord(previous, record.get()) == kQsaOk) VxWriteMonitorRecord(record.get(), monitorId);
}

void TVxMonitorWizardData::SaveMonitorRecord() {
  WritePreferences(VxGetPreferences());  // the display kind and the other choices of this run, for the next
  WriteMonitorRecord();
  QsaDisposePropertyTree(monitorTree, true);
  // Without the tree WriteMonitorRecord returns at once, so a later call neither writes nor
  // touches freed memory.
  monitorTree = nullptr;
}

// Succeeds without doing anything on a screen whose ramp cannot be set, and loads the identity
// ramp for the native gamma. The set is validated only on the remaining path, where a ramp is
// computed from it.
QsaStatus TVxMonitorWizardData::LoadCalibrationLut(const VxCalibrationSet& entries) const {
  if (!canSetVideoLut) return kQsaOk;
  if (useNativeGamma) {
    LoadLinearVideoLut();
    return kQsaOk;
  }
  std::unique_ptr<QsaVideoLut, void (*)(void*)> table(QsaNewVideoLut(), QsaDisposeMemory);
  if (!table) return kQsaOutOfMemory;
  QsaStatus status = VxValidateCalibrationMeasurements(&entries);
  if (status == kQsaOk) status = QsaComputeCalibrationLut(table.get(), entries, whiteXYZ, gamma, intensity, nullptr, nullptr, 1);
  if (status == kQsaOk) status = QsaSetVideoLut(table.get(), static_cast<int>(monitorId));
  return status;
}

void TVxMonitorWizardData::Init(TQsaObject* wizardOwner, const int32_t* wizardKind, const int32_t* advanced,
                                const VxInstrumentFacts& instrument) {
  // A null kind means a monitor, a null mode the easy one.
  SetDefaults(wizardOwner, wizardKind ? *wizardKind : kVxMonitorKind, advanced ? *advanced : 0);
  TVxMultiScreenHandler screens;
  const int32_t current = screens.GetCurrentScreen();
  // Two numberings are in use: current is the handler's index, monitorId the screen number that
  // the ramp calls and the record name take.
  monitorId = static_cast<uint32_t>(screens.GetScreenNumber(current));
  canSetVideoLut = QsaCanSetVideoLut(static_cast<int>(monitorId));
  KesaString::Utilities::String screenName;
  screens.GetScreenName(&screenName, current);
  if (screenName.CStr()[0]) noMonitorCalibration = TVxConfigFile().ListContains("NoMonitorCalibration", screenName.CStr());
  ApplyInstrumentMode(instrument);
  LoadMonitorRecord(QsaGetScreenCount());
  ReadPreferences(VxGetPreferences(), QsaScreenReportsDigitalPanel(current));
  // Comes after the preferences so that it overrules them: such a screen is treated as a plain LCD
  // whatever was stored.
  if (noMonitorCalibration) {
    isLCDDisplay = 1;
    isLaptopDisplay = 0;
  }
  ApplyInstrument(instrument);
  // Init itself loads no ramp, so this still catches the one the screen had before the wizard.
  KeepStartVideoLut();
  rgbNotAvailable = 0;
  patchCorner1 = patchCorner2 = QsaPoint{};
  patchAreaKnown = 0;
}

VxDisplaySummaryValues TVxMonitorWizardData::SummaryValues() const {
  VxDisplaySummaryValues v;
  v.nativeWhite = whitePointSelection == kVxWhiteNative;
  v.targetKelvin = kelvin;
  v.whiteMeasured = whiteMeasured != 0;
  std::memcpy(v.measuredWhite, measuredWhiteXYZ, sizeof v.measuredWhite);
  v.useTargetLuminance = useTargetLuminance != 0;
  v.targetLuminance = targetLuminance;
  v.blackMeasured = minLuminanceMeasured != 0;
  v.blackLuminance = minLuminance;
  v.nativeGamma = useNativeGamma != 0;
  v.targetGamma = gamma;
  v.gammaReached = profileGammaValid != 0;
  v.reachedGamma = profileGamma;
  // Clipping is judged from a valid calibration set only; without one the summary reports none.
  v.clipped = calibrationValid && CalibrationGreysClip(calibrationXYZ);
  return v;
}
