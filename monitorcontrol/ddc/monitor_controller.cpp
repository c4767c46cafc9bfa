/*
 * Supplies the default behaviour of a monitor route, on which derived controllers build by
 * overriding the transport calls. Here those calls only report that they are not implemented or
 * failed, while the value offsets, code mappings and table depth are really stored. Reading the
 * control group runs from ReadControlGroup1 through DoReadControlGroup1 to ReadControl, which
 * calls the virtual GetVcp and records the answer in the caller's control table. That table must
 * be in VCP code table order, since FindVcpIndex picks the element.
 */
#include "monitorcontrol/ddc/monitor_controller.h"

#include <cmath>
#include <cstring>

#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/ddc/vcp_table.h"

namespace {

constexpr int kReadAttempts = 4;
constexpr uint32_t kRetryPauseMs = 100;
// Brightness, contrast, the gains, the biases and colour curve adjust.
constexpr int kGroup1Codes[] = {0x10, 0x12, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70, 0x54};

int16_t ClampToInt16(double value) {
  // The negated test lets NaN in, because every comparison with NaN is false; NaN then fails value
  // > 0 as well and becomes -32768. Without it NaN would reach the cast, which is undefined for
  // it.
  if (!(value > -32768.0)) return value > 0 ? 32767 : -32768;  // also NaN
  return value < 32767.0 ? static_cast<int16_t>(value) : 32767;
}

// A successful read: the scale and the per-mille field follow the maximum
// (a maximum of 0 gives no scale rather than an infinite one).
void StoreScale(VcpControl* control) {
  // A maximum of 100 gives a scale of 10.0; a negative maximum gives 0.0, as zero does.
  control->scale = control->maximum > 0 ? 1000.0 / control->maximum : 0.0;
  control->perMille = ClampToInt16(std::trunc(control->perMille * control->scale));
}

}  // namespace

// A virtual call made in a constructor runs this class's own ResetTables, so an override in a
// derived class is not reached from here.
CMonitorController::CMonitorController(CVesaMonitorBase* owner) : owner_(owner) { ResetTables(); }

const char* CMonitorController::GetName() { return "<<Base Class>>"; }

bool CMonitorController::Open(MonitorConnection*, int) {
  // Offsets, mappings and the table depth and channels set before Open are lost, so they have to
  // be set after it.
  ResetTables();
  return true;
}

bool CMonitorController::Close(MonitorConnection*, int) { return true; }

int16_t CMonitorController::SetVcp(MonitorConnection, int, int16_t) { return kControllerNotImplemented; }

int16_t CMonitorController::GetVcp(MonitorConnection, int, int16_t*, int16_t*, int16_t*) {
  return kControllerNotImplemented;
}

bool CMonitorController::ReadControlGroup1(MonitorConnection connection, VcpControl table[]) {
  return DoReadControlGroup1(connection, table);
}

int16_t CMonitorController::ReadEdid(MonitorConnection, uint8_t[]) { return kControllerNotImplemented; }

int16_t CMonitorController::ReadCapabilities(MonitorConnection, char*, int16_t*) {
  return kControllerFailed;
}

bool CMonitorController::IsDigital() { return true; }

void CMonitorController::ResetTables() {
  for (int code = 0; code < kVcpCodeCount; ++code) {
    valueOffset_[code] = 0;
    codeMapping_[code] = code;
  }
  lutDepth_ = 0;
  lutChannels_ = 0;
}

bool CMonitorController::DoReadControlGroup1(MonitorConnection connection, VcpControl table[]) {
  // The result of each read is dropped and the group reports true regardless; which controls exist
  // shows in their present fields afterwards.
  for (int code : kGroup1Codes) ReadControl(connection, this, code, &table[FindVcpIndex(code)]);
  return true;
}

// Asks up to four times, but only a refusal by the monitor (status ok, nonzero result code) leads
// to another attempt. True means the control was asked about, not that it was read: after four
// refusals the result is still true, with present cleared and 400 ms spent in pauses.
bool CMonitorController::ReadControl(MonitorConnection connection, CMonitorController* controller,
                                     int code, VcpControl* control) {
  // Once present is cleared the monitor is not asked again, until something else sets the field.
  if (!control->present) return false;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    int16_t maximum = 0, current = 0, resultCode = 0;
    const int16_t status = controller->GetVcp(connection, code, &maximum, &current, &resultCode);
    control->code = code;
    // No answer proves nothing about the control: what is known stays.
    if (status != kControllerOk) return true;
    control->maximum = maximum;
    control->sControlValue = current;
    control->minimum = 0;
    if (resultCode == 0) {
      StoreScale(control);
      // A refusal earlier in this loop may have cleared the field, so a later success has to
      // restore it.
      control->present = 1;
      return true;
    }
    // The monitor says it lacks the code.
    control->scale = 0;
    control->perMille = 0;
    control->present = 0;
    MonitorPause(kRetryPauseMs);
  }
  return true;
}

bool CMonitorController::NeedsDefinitionEntry() { return false; }

void CMonitorController::SetValueOffset(int code, int16_t offset) {
  if (IsCode(code)) valueOffset_[code] = offset;
}

int16_t CMonitorController::GetValueOffset(int code) { return IsCode(code) ? valueOffset_[code] : 0; }

// A code outside 0..255 maps to itself, while SetCodeMapping ignores such a code.
int CMonitorController::GetCodeMapping(int code) { return IsCode(code) ? codeMapping_[code] : code; }

void CMonitorController::SetCodeMapping(int code, int mapped) {
  if (IsCode(code)) codeMapping_[code] = mapped;
}

bool CMonitorController::SaveCurrentSettings(MonitorConnection) { return true; }

bool CMonitorController::CanAdjustBrightness() { return true; }

bool CMonitorController::CanAdjustContrast() { return true; }

void CMonitorController::SetLutDepth(int depth) { lutDepth_ = depth; }

void CMonitorController::SetLutChannels(int channels) { lutChannels_ = channels; }

int CMonitorController::GetLutDepth() { return lutDepth_; }

int CMonitorController::GetLutChannels() { return lutChannels_; }

int CMonitorController::CheckDdcSupport(MonitorConnection) { return kDdcNotSupported; }

bool CMonitorController::CanLoadLut(MonitorConnection) { return false; }

bool CMonitorController::WriteLut(const double[], const double[], const double[], int) { return false; }

bool CMonitorController::ReadLutWords(MonitorLutWords*) { return false; }

bool CMonitorController::WriteLutWords(const MonitorLutWords&) { return false; }

bool CMonitorController::LutWordsKnown(MonitorLutWords*) { return false; }

void CMonitorController::ForgetLutWords() {}

unsigned CMonitorController::LutWritesTaken() { return 0; }

bool CMonitorController::LutWordsAlike(const MonitorLutWords& a, const MonitorLutWords& b) {
  // This default is an exact comparison with no tolerance. Comparing bytes is enough because the
  // structure holds nothing but 16-bit integers, with no padding between them.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool CMonitorController::IdentityLutWords(MonitorLutWords*) { return false; }

bool CMonitorController::SelectsColorPreset(int16_t) { return true; }
