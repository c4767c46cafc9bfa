/*
 * Keeps one entry per VCP code with its value and how it became known. Reads and accepted writes
 * both pass through Shows, which drops codes outside the table and remembers the last user preset
 * seen.
 */
#include "monitorcontrol/ddc/shown_vcp.h"

#include "monitorcontrol/ddc/vcp_table.h"

namespace {

bool IsCode(int code) { return code >= 0 && code < kVcpCodeCount; }

}  // namespace

void CShownVcp::Read(int code, int16_t value) { Shows(code, {From::kRead, value}); }

void CShownVcp::Taken(int code, int16_t value, bool selected) {
  // A preset write that does not select the preset leaves the entry as moved, so Value refuses it
  // until the next read.
  Shows(code, {code != kVcpColorPresetCode || selected ? From::kTaken : From::kMoved, value});
  Shown& preset = shown_[kVcpColorPresetCode];
  const bool inFactoryPreset =
      (preset.from == From::kRead || preset.from == From::kTaken) && !IsUserColorPreset(preset.value);
  // A gain write in a factory preset switches to the remembered user preset; at -1 none was seen,
  // so the preset becomes unknown.
  if (IsGainCode(code) && inFactoryPreset)
    preset = userPreset_ >= 0 ? Shown{From::kTaken, userPreset_} : Shown{From::kMoved, preset.value};
}

bool CShownVcp::Value(int code, int16_t* value) const {
  if (!IsCode(code) || (shown_[code].from != From::kRead && shown_[code].from != From::kTaken)) return false;
  *value = shown_[code].value;
  return true;
}

bool CShownVcp::Settled(int code, int16_t reply) const {
  if (!IsCode(code)) return true;
  const Shown& shown = shown_[code];
  return shown.from == From::kNothing || shown.from == From::kRead ||
         (shown.from == From::kTaken && shown.value == reply);
}

void CShownVcp::Shows(int code, Shown shown) {
  if (!IsCode(code)) return;
  shown_[code] = shown;
  if (code == kVcpColorPresetCode && shown.from != From::kMoved && IsUserColorPreset(shown.value))
    userPreset_ = shown.value;
}
