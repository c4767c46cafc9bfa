// Preparing a monitor for a calibration: its saved record and preset, its
// definition file and colour preset, and the control tests behind them.
#include <algorithm>
#include <cstring>
#include <memory>

#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/preset_list.h"

namespace {

// The enum below names positions in this table, and the results of a preset entry use the same
// positions, so both must keep one order: results[kTestRedGain] is the outcome for 0x16, the third
// code.
constexpr int kTestCodes[kPresetTestCodes] = {0x10, 0x12, 0x16, 0x6C, 0x54};
enum { kTestBrightness, kTestContrast, kTestRedGain, kTestRedBias, kTestColorCurve };
constexpr uint16_t kNecManufacturer = 0xA338;
constexpr uint16_t kNecPresetModel = 25022;
constexpr uint32_t kUsbSettleMs = 40;

// Without a list, or with a list that has no default, the target keeps what it held.
void CopyDefaultPreset(CPresetList* presets, CalibrationParametersRecord* target) {
  if (CCalibrationParameters* preset = presets ? presets->GetDefault() : nullptr) *target = *preset->GetRecord();
}

}  // namespace

bool CVesaMonitorBase::OnStart() {
  const int prologue = EdidPrologueValue(edidInfo_);
  // A prologue value of 0 means there is nothing to send, so no write is made.
  if (prologue != 0) SetVcpValue(0xF5, static_cast<int16_t>(prologue));
  ApplyColorPreset();
  return true;
}

bool CVesaMonitorBase::ApplyColorPreset() {
  // The checks short-circuit: a monitor without a digital route, or with the preset still at -1,
  // gets no write and the result is false.
  return IsRunningDigitally() && GetColorPreset() != -1 && SetVcpValue(kVcpColorPresetCode, GetColorPreset());
}

// The order matters: the saved record is tried first, then the definition file is applied over it,
// and only if neither gave a colour preset are presets tested on the monitor. False comes back
// only when a fresh record is needed and no EDID can be had.
bool CVesaMonitorBase::PrepareFromDsdb(CPresetList* presets) {
  shown_ = CShownVcp();
  if (edidPresent_) ParseEdid(record_->edid, &edidInfo_);
  BuildDsdbFileName(dsdbName_);
  CopyDefaultPreset(presets, &record_->parameters);
  dsdbFresh_ = false;
  bool loaded = AdoptSavedRecord();
  ApplyEdidColorimetry();
  // A saved record without a preset name counts as not loaded. By then it has replaced the whole
  // record, including the default preset copied above, which is why that copy is made again below.
  if (loaded && record_->parameters.presetName[0] == 0) loaded = false;
  if (!loaded) {
    if (!StartFreshRecord()) return false;
    CopyDefaultPreset(presets, &record_->parameters);
    WriteDsdb(dsdbName_, record_, false);
  }
  MatchPreset(presets);
  xmlProfileEnabled_ = false;
  if (LoadDefinitionFile()) WriteMonitorDsdb();
  // This waits until the definition file has been loaded, since ddcPermitted_ decides it. The null
  // controller then takes the place of the real one, so the steps below run without a digital
  // route.
  if (connection_.controller->NeedsDefinitionEntry() && !ddcPermitted_) {
    DisableDigital("No MDF Entry for SupportVxtune");
    SetController(new CNullController(this));
  }
  // The tests write to the monitor and take time, so they run only while no preset is known. If
  // they find none, the preset stays at -1 and they run again at the next preparation.
  if (IsDigitallyCapable() && GetColorPreset() == -1) {
    SetColorPreset(static_cast<int16_t>(ChooseColorPreset()));
    SetMaxGainsFromPresetTests();
    WriteMonitorDsdb();
  }
  ReadControls();
  // The flags come from the present marks of the controls, so this follows ReadControls. It also
  // replaces the manualGains and colorCurvePassed that ChooseColorPreset stored.
  TakeAdjustmentFlags();
  if (IsDigitallyCapable() && edidInfo_.manufacturer == kNecManufacturer && edidInfo_.productCode == kNecPresetModel) {
    SetVcpValue(0xD8, GetColorPreset());
  }
  return true;
}

// A saved record of the same digital capability becomes the monitor's; one
// of another capability is left aside and marked as a mismatch.
bool CVesaMonitorBase::AdoptSavedRecord() {
  // Loading goes into a separate record, so a failed load or a capability mismatch leaves the
  // monitor's own record untouched.
  std::unique_ptr<DsdbRecord> saved(new DsdbRecord);
  if (LoadDsdb(dsdbName_, saved.get()) != kDsdbOk) return false;
  if ((saved->digitallyCapable != 0) != IsDigitallyCapable()) {
    dsdbMismatch_ = true;
    DiagLogWarning(kEnumerationLog, "DSDB %s was written for another digital capability: not used\n", dsdbName_);
    return false;
  }
  *record_ = *saved;
  // The monitor keeps its own setting for reversed biases, which has to follow the record just
  // adopted.
  SetBiasesReversed(record_->biasesReversed != 0);
  MarkAllValid();
  return true;
}

bool CVesaMonitorBase::StartFreshRecord() {
  dsdbFresh_ = true;
  // The EDID identifies the monitor, so without a known block one is read from the monitor itself,
  // and a failure ends the preparation. dsdbFresh_ is already set by then.
  if (!edidPresent_ && !ReadEdidFromMonitor()) return false;
  // Entries 6 and 7 are the overall gain and bias limits; they start at 255 until a definition
  // file lowers them.
  Colorimetry()->limits[6] = 255;
  Colorimetry()->limits[7] = 255;
  if (rampAvailable_) ReadCurrentRamp();
  record_->word4 = 0;
  record_->colorimetry.freshMark = 0;
  record_->length = kDsdbRecordSize;
  record_->parameters.lastRunBrightness = record_->controls[kVcpIndexBrightness].sControlValue;
  record_->word9348 = 0;
  record_->word9352 = 0;
  record_->digitallyCapable = IsDigitallyCapable() ? 1 : 0;
  return true;
}

void CVesaMonitorBase::MatchPreset(CPresetList* presets) {
  presetCreated_ = presetReplaced_ = false;
  if (!presets) return;
  // The name is copied because the parameters may be overwritten below, while SetDefault still
  // needs it at the end.
  const std::string name = record_->parameters.presetName;
  CCalibrationParameters* preset = presets->FindByName(name.c_str());
  // Where both exist but differ, the list wins: the record takes the preset's values and is
  // written back. A name the list lacks goes the other way, from the record into the list.
  if (preset && !preset->Equals(record_->parameters)) {
    presetReplaced_ = true;
    record_->parameters = *preset->GetRecord();
    record_->digitallyCapable = IsDigitallyCapable() ? 1 : 0;
    WriteMonitorDsdb();
  } else if (!preset) {
    presetCreated_ = true;
    presets->Add(new CCalibrationParameters(record_->parameters));
    presets->Save();
  }
  presets->SetDefault(name.c_str());
}

void CVesaMonitorBase::TakeAdjustmentFlags() {
  const VcpControl* c = record_->controls;
  brightnessAdjustable_ = c[kVcpIndexBrightness].present;
  contrastAdjustable_ = c[kVcpIndexContrast].present;
  gainAdjustable_[0] = c[kVcpIndexRedGain].present;
  gainAdjustable_[1] = c[kVcpIndexGreenGain].present;
  gainAdjustable_[2] = c[kVcpIndexBlueGain].present;
  record_->manualGains = c[kVcpIndexRedGain].present;
  record_->colorCurvePassed = c[kVcpIndexColorCurveAdjust].present;
}

// Returns the preset to use, or -1 when none can be tested or none passes. Each candidate is
// selected in turn and its controls are tried, then the monitor goes back to the preset it was in;
// the caller stores and applies the choice.
int CVesaMonitorBase::ChooseColorPreset() {
  // Over USB every write of the preset puts the monitor into its user
  // preset: testing presets there could only take it out of its own.
  if (connection_.connectionType == kConnectionEizoUsb) return -1;
  SetVcpValue(0x08, 1);
  MonitorPause(200);
  std::memset(presetTests_, 0, sizeof presetTests_);
  int16_t current = 0, maximum = 0;
  // Without a readable current preset there would be nothing to go back to after the tests.
  if (!GetVcpValue(kVcpColorPresetCode, &current, &maximum)) return -1;
  int16_t candidates[kMccsMaxPresetValues];
  int count = 0;
  // Values 1 and 2 are never candidates: a list of 1, 5, 8 leaves 5 and 8, tested as entries 0 and
  // 1. A list of only 1 and 2 leaves none, and the numbered fallback below does not step in
  // because the list was not empty.
  for (int i = 0; i < caps_.presetCount; ++i) {
    if (caps_.presetValues[i] != 1 && caps_.presetValues[i] != 2) candidates[count++] = caps_.presetValues[i];
  }
  if (caps_.presetCount == 0) {
    for (int16_t v = 0; v < kPresetTestEntries; ++v) candidates[count++] = v;
  }
  // The table has one entry per candidate position; later candidates are not tried.
  for (int i = 0; i < count && i < kPresetTestEntries; ++i) RunPresetTests(i, candidates[i]);
  SetVcpValue(kVcpColorPresetCode, current);  // the preset the monitor was in
  const int chosen = PickTestedPreset();
  if (chosen < 0) return -1;
  const PresetTestEntry& entry = presetTests_[chosen];
  record_->manualBrightness = entry.results[kTestBrightness];
  record_->manualContrast = entry.results[kTestContrast];
  record_->manualGains = entry.results[kTestRedGain];
  record_->colorCurvePassed = entry.results[kTestColorCurve];
  return entry.preset;
}

void CVesaMonitorBase::RunPresetTests(int index, int16_t preset) {
  PresetTestEntry& entry = presetTests_[index];
  int16_t value = 0, maximum = 0;
  // The preset must read back as written. Otherwise the entry stays zeroed, and its tested mark of
  // 0 keeps it out of the choice and of the gain limits.
  if (!SetVcpValue(kVcpColorPresetCode, preset) || !GetVcpValue(kVcpColorPresetCode, &value, &maximum) || value != preset) {
    return;
  }
  entry.tested = 1;
  entry.preset = preset;
  for (int t = 0; t < kPresetTestCodes; ++t) entry.results[t] = TestListedControl(kTestCodes[t]) ? 1 : 0;
  // Gains are read only where red gain responds; elsewhere they stay 0, which
  // SetMaxGainsFromPresetTests ignores.
  if (!entry.results[kTestRedGain]) return;
  const int gainCodes[3] = {0x16, 0x18, 0x1A};
  for (int channel = 0; channel < 3; ++channel) {
    GetVcpValue(gainCodes[channel], &entry.gains[channel], &maximum);
    MonitorPause(kUsbSettleMs);
  }
}

// The first tested entry passing, in order of preference: brightness,
// contrast, red gain and red bias; brightness, contrast and red gain;
// brightness, contrast and colour curve; brightness and colour curve.
int CVesaMonitorBase::PickTestedPreset() const {
  static const int kRules[4][4] = {{kTestBrightness, kTestContrast, kTestRedGain, kTestRedBias},
                                   {kTestBrightness, kTestContrast, kTestRedGain, -1},
                                   {kTestBrightness, kTestContrast, kTestColorCurve, -1},
                                   {kTestBrightness, kTestColorCurve, -1, -1}};
  // Rules form the outer loop, so a better rule beats an earlier entry: if entry 0 lacks only red
  // bias and entry 3 passes all four, entry 3 is chosen. A -1 in a rule is padding and passes.
  for (const auto& rule : kRules) {
    for (int i = 0; i < kPresetTestEntries; ++i) {
      const PresetTestEntry& e = presetTests_[i];
      bool passes = e.tested != 0;
      for (int t : rule) passes = passes && (t < 0 || e.results[t]);
      if (passes) return i;
    }
  }
  return -1;
}

bool CVesaMonitorBase::TestListedControl(int code) {
  if (!IsVcpListed(code)) return false;
  int16_t value = 0, maximum = 0;
  GetVcpValue(code, &value, &maximum);
  const int16_t original = value;
  // Steps by one and stays within the maximum: 50 of 100 tries 51, 100 of 100 tries 99. Any change
  // from the original counts as a pass, not just the exact test value.
  const int16_t test = original == maximum ? original - 1 : original + 1;
  if (!SetVcpValue(code, test)) return false;
  if (!GetVcpValue(code, &value, &maximum) || value == original) return false;
  SetVcpValue(code, original);
  return true;
}

// Unlike TestListedControl, this talks to the controller directly, does not ask whether the code
// is listed, and demands that the exact test value reads back. Port 0 marks a USB route, where
// every transfer is followed by a settling pause.
bool CVesaMonitorBase::TestControl(int code) {
  CMonitorController* controller = connection_.controller;
  const bool usb = connection_.port == 0;
  if (usb && !controller) return false;
  auto settle = [usb] {
    if (usb) MonitorPause(kUsbSettleMs);
  };
  // resultCode starts at 1 so that a reply that leaves it unset counts as a failure; it is set
  // again before the second read for the same reason.
  int16_t maximum = 0, value = 0, resultCode = 1;
  const int16_t status = controller->GetVcp(connection_, code, &maximum, &value, &resultCode);
  settle();
  if (status != kControllerOk || resultCode != 0) return false;
  const int16_t original = value;
  // Stepping down wherever possible avoids relying on the maximum: 50 tries 49, and only 0 tries
  // 1.
  const int16_t test = original != 0 ? original - 1 : original + 1;
  controller->SetVcp(connection_, code, test);
  settle();
  resultCode = 1;
  const int16_t readBack = controller->GetVcp(connection_, code, &maximum, &value, &resultCode);
  settle();
  // The original goes back before the read is judged, so a failed test restores it too.
  controller->SetVcp(connection_, code, original);
  settle();
  return readBack == kControllerOk && resultCode == 0 && value == test;
}

void CVesaMonitorBase::DecideBrightnessContrastAdjustable() {
  brightnessAdjustable_ = connection_.controller->CanAdjustBrightness();
  contrastAdjustable_ = connection_.controller->CanAdjustContrast();
}

void CVesaMonitorBase::DecideColorCurveAdjustable() {
  // Working gains rule the colour curve out without a test. Without them, a failed test leaves the
  // earlier mark as it is.
  if (record_->manualGains) {
    record_->colorCurvePassed = 0;
  } else if (TestControl(0x54)) {
    record_->colorCurvePassed = 1;
  }
}

// Takes the largest gain per channel over the tested presets: 200, 190, 180 and 150, 240, 0 give
// 200, 240, 180. A channel that stayed at 0 keeps its present limit.
void CVesaMonitorBase::SetMaxGainsFromPresetTests() {
  int16_t largest[3] = {};
  for (const PresetTestEntry& e : presetTests_) {
    if (!e.tested) continue;
    for (int channel = 0; channel < 3; ++channel) largest[channel] = std::max(largest[channel], e.gains[channel]);
  }
  int16_t* limits = Colorimetry()->limits;
  for (int channel = 0; channel < 3; ++channel) {
    if (largest[channel] > 0) limits[channel] = largest[channel];
  }
}
