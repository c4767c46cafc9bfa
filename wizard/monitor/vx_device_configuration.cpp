/*
 * Keeps the state of the instrument for one measuring purpose and turns it into text numbers for
 * the page. The constructor sets the first state, CalibrateWith picks the instrument kind and
 * modes from the purpose, and its status becomes both the new state and the stored failure. Texts
 * then reads state, failure, table flag and wizard data together. The white tile check is also
 * usable on its own, and it leaves the instrument switched to reflectance when that is supported.
 */
#include "wizard/monitor/vx_device_configuration.h"

#include <cstring>

#include "colorlib/spaces/color_space_codes.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {

// The texts of the spectrophotometers on a white tile: the hand-held one
// placed on its own, the table's instrument on the table's.
constexpr int32_t kTextOnTile = 90040, kTextTileFailed = 90048, kTextTileDirty = 90053, kTextNotOnTile = 90054;
constexpr int32_t kTextTableTile = 90055, kTextTableTileDirty = 90056, kTextTableNotOverTile = 90057,
                  kTextTableTileFailed = 90058;

bool IsTable(TTarvikDevice* device) { return std::strcmp(device->GetId(), kDeviceVxIO) == 0; }

}  // namespace

TVxDeviceConfiguration::TVxDeviceConfiguration(TVxDeviceData* data, int32_t purpose, bool allowNext)
    : data_(data), purpose_(purpose), allowNext_(allowNext), state_(kVxDeviceMissing) {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device || !device->IsConnected()) return;
  table_ = IsTable(device);
  // Calibrations made before the page opened are dropped, so the user has to calibrate here before
  // CanGoNext agrees, unless allowNext was given.
  device->ClearCalibrations();
  state_ = kVxDeviceReady;
}

bool TVxDeviceConfiguration::IsMonitorWizard() const { return data_ && data_->deviceKind == kVxDeviceMonitor; }
bool TVxDeviceConfiguration::IsProjector() const { return IsMonitorWizard() && data_->kind == kVxProjectorKind; }
bool TVxDeviceConfiguration::IsLCD() const {
  // The cast gives null for the data of another wizard and for null data, so both count as not an
  // LCD.
  const auto* monitor = dynamic_cast<const TVxMonitorWizardData*>(data_);
  return monitor && monitor->isLCDDisplay;
}

bool TVxDeviceConfiguration::IsDisplayColorimeter() const {
  const auto* monitor = dynamic_cast<const TVxMonitorWizardData*>(data_);
  return monitor && monitor->isDisplayColorimeter;
}

int32_t TVxDeviceConfiguration::ReadyText() const {
  if (purpose_ == kVxPurposeAmbient || purpose_ == kVxPurposeCameraLight) return 90052;
  if (table_) return kTextTableTile;
  if (!IsMonitorWizard()) return kTextOnTile;
  return IsProjector() ? 90041 : IsDisplayColorimeter() ? 90042 : kTextOnTile;
}

// What failed, as far as the instrument told it: a dirty tile, or an
// instrument not lying on it, else the texts by instrument.
int32_t TVxDeviceConfiguration::FailureText() const {
  // The light purposes use no white tile, so they are answered before the tile failures are looked
  // at.
  if (purpose_ == kVxPurposeAmbient || purpose_ == kVxPurposeCameraLight) return 90052;
  if (failure_ == kQsaCalibrationTileDirty) return table_ ? kTextTableTileDirty : kTextTileDirty;
  if (failure_ == kQsaCalibrationNotPlaced) return table_ ? kTextTableNotOverTile : kTextNotOnTile;
  if (table_) return kTextTableTileFailed;
  if (!IsMonitorWizard()) return kTextTileFailed;
  return IsProjector() ? 90047 : IsDisplayColorimeter() ? 90049 : kTextTileFailed;
}

VxDevicePageTexts TVxDeviceConfiguration::Texts() const {
  switch (state_) {
    case kVxDeviceMissing: return {0, nullptr, false, 90046};
    case kVxDeviceCalibrating: return {90043, "DeviceFeedback1", false, 0};
    case kVxDeviceCalibrated: return {0, nullptr, true, 90045};
    case kVxDeviceCalibrationFailed: return {90430, "DeviceFeedback2", true, FailureText()};
    default: return {0, nullptr, true, ReadyText()};
  }
}

bool TVxDeviceConfiguration::CanGoNext() const {
  if (allowNext_) return true;
  TTarvikDevice* device = VxGetCurrentDevice(true);
  // Asks the instrument itself and not state_, so the answer follows the device that is current at
  // the time of the call.
  return device && device->IsCalibratedFor(purpose_);
}

void TVxDeviceConfiguration::OnConnectionChanged(bool connected) {
  state_ = connected ? kVxDeviceReady : kVxDeviceMissing;
}

QsaStatus TVxDeviceConfiguration::Calibrate() { return CalibrateWith(VxGetCurrentDevice(true)); }

QsaStatus VxCheckDeviceOnWhiteTile(TTarvikDevice* device) {
  if (!device) return kQsaBadArgument;
  if (device->SelectKindQuiet(kDeviceReflectiveSecond) != kQsaOk ||
      device->SetMeasurementMode(kModeSingleReflectance) != kQsaOk)
    return kQsaOk;  // no reflectance: nothing to check
  device->SetBeep(0);
  double lab[3] = {};
  // An instrument that reads nothing before its calibration gives no
  // verdict here; its calibration then checks the tile itself.
  if (VxMeasureColor(device, kQsaSigLab, lab) != kQsaOk) return kQsaOk;
  return VxCheckWhiteTile(lab);
}

// Starts from kQsaNoDevice, so a null device ends in the missing state without touching anything
// else. With a device, each step runs only while the status is still OK.
QsaStatus TVxDeviceConfiguration::CalibrateWith(TTarvikDevice* device) {
  state_ = kVxDeviceCalibrating;
  QsaStatus status = kQsaNoDevice;
  if (device) {
    table_ = IsTable(device);
    if (IsMonitorWizard()) device->SetScreenType(IsLCD() ? kScreenLCD : kScreenCRT);
    int32_t kind = kDeviceEmissiveAmbient;
    // Every branch below replaces the first mode. Camera light, for example, ends with the single
    // and scanning ambient modes and a count of 2, while display uses single emission and a count
    // of 1.
    int32_t modes[2] = {purpose_, 0};
    int32_t count = 1;
    status = kQsaOk;
    if (purpose_ == kVxPurposeDisplay) {
      if (IsMonitorWizard() && !IsProjector()) status = VxCheckDeviceOnWhiteTile(device);
      modes[0] = kModeSingleEmission;
    } else if (purpose_ == kVxPurposeAmbient) {
      modes[0] = kModeSingleAmbientLight;
    } else if (purpose_ == kVxPurposeCameraLight) {
      modes[0] = kModeSingleAmbientLight;
      modes[1] = kModeScanningAmbientLight;
      count = 2;
    } else {
      kind = kDeviceReflectiveSecond;
      modes[0] = kModeSingleReflectance;
      modes[1] = kModeScanningReflectance;
      count = 2;
    }
    // Must follow the tile check, which selects the reflective kind on instruments that have it.
    if (status == kQsaOk) status = device->SelectKindQuiet(kind);
    if (status == kQsaOk) status = device->Calibrate(modes, count, 1);
  }
  // The status is stored even on success, which clears an older failure. kQsaOk leads to
  // calibrated, kQsaNoDevice to missing, and any other status, such as kQsaCalibrationTileDirty,
  // to failed with its own message.
  failure_ = status;
  state_ = status == kQsaOk ? kVxDeviceCalibrated : status == kQsaNoDevice ? kVxDeviceMissing
                                                                           : kVxDeviceCalibrationFailed;
  return status;
}
