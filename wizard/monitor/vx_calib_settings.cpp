/*
 * Maps the wizard data's luminance and gamma fields to list entry numbers and back, working only
 * on the data passed in, so the settings page can call it before its lists are complete.
 */
#include "wizard/monitor/vx_calib_settings.h"

#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

VxLuminanceShown VxShowLuminance(const TVxMonitorWizardData& data) {
  // Adding 0.5 rounds a positive target to the nearest whole number: 119.6 shows as 120.
  const int32_t value = static_cast<int32_t>(data.targetLuminance + 0.5);
  if (!data.useTargetLuminance) return {kVxLuminanceNone, 90154, value};
  const int32_t entry = VxLuminanceEntryFor(data.targetLuminance);
  return {entry, entry == kVxLuminanceCustom ? 90155 : 90154, value};
}

bool VxChooseLuminanceEntry(TVxMonitorWizardData* data, int32_t entry) {
  if (entry <= 2) {
    data->useTargetLuminance = 0;
    return true;
  }
  const int32_t value = VxLuminanceOfEntry(entry);
  if (!value) return false;
  data->useTargetLuminance = 1;
  data->targetLuminance = value;
  return true;
}

void VxChooseGammaEntry(TVxMonitorWizardData* data, int32_t entry, const char* text, int32_t nativeIndex) {
  data->gammaSelection = entry;
  // Entry 13 gives 2.2 and entry 21 gives 3.0; entry 22 gives 3.1 and so counts as native too.
  if (!data->isDisplayLt && (entry == nativeIndex || entry * 0.1 + 0.9 > 3.0)) {
    data->useNativeGamma = 1;
    return;
  }
  data->useNativeGamma = 0;
  data->gamma = VxLeadingNumber(text);
}

void VxSettleGammaAtSetUp(TVxMonitorWizardData* data, int32_t nativeIndex) {
  if (data->isDisplayLt) return;
  if (data->useNativeGamma) data->gammaSelection = nativeIndex;
  if (data->gammaSelection == nativeIndex && data->whitePointSelection != kVxWhiteNative) {
    data->gammaSelection = kVxGammaEntry22;
    data->gamma = 2.2;
    data->useNativeGamma = 0;
  }
}
