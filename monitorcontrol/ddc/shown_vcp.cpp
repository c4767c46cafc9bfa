#include "monitorcontrol/ddc/shown_vcp.h"

#include "monitorcontrol/ddc/vcp_table.h"

namespace {

bool IsCode(int code) { return code >= 0 && code < kVcpCodeCount; }

}  // namespace

void CShownVcp::Read(int code, int16_t value) { Shows(code, {true, value}); }

void CShownVcp::Taken(int code, int16_t value, bool selected) {
  Shows(code, {code != kVcpColorPresetCode || selected, value});
  Shown& preset = shown_[kVcpColorPresetCode];
  if (IsGainCode(code) && preset.known && !IsUserColorPreset(preset.value))
    preset = userPreset_ >= 0 ? Shown{true, userPreset_} : Shown{};
}

bool CShownVcp::Value(int code, int16_t* value) const {
  if (!IsCode(code) || !shown_[code].known) return false;
  *value = shown_[code].value;
  return true;
}

void CShownVcp::Shows(int code, Shown shown) {
  if (!IsCode(code)) return;
  shown_[code] = shown;
  if (code == kVcpColorPresetCode && shown.known && IsUserColorPreset(shown.value)) userPreset_ = shown.value;
}
