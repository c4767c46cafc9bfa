#pragma once
// The calibration settings page's choices without its window: what the
// luminance list shows for the data, and what choosing a luminance or a
// gamma entry does to the data.
#include <cstdint>

#include "framework/core/status.h"

class TVxMonitorWizardData;

// The luminance list as it shows the data: the selected entry, the string
// of the last (custom) entry and, for 90155, the value formatted into it.
struct VxLuminanceShown {
  int32_t entry;
  int32_t customText;  // 90154 ("custom...") or 90155 (the custom value)
  int32_t value;
};
VxLuminanceShown VxShowLuminance(const TVxMonitorWizardData& data);
// Entries 1 and 2 switch the target off, 3..9 set it; the custom entry
// (the dialog's) is left to the caller.  False for the custom entry.
bool VxChooseLuminanceEntry(TVxMonitorWizardData* data, int32_t entry);
// A gamma entry and its text: the native entry (nativeIndex), or one past
// the last gamma, keeps the display's own response; any other takes the
// text's number.  The LT colorimeter's list has no native entry.
void VxChooseGammaEntry(TVxMonitorWizardData* data, int32_t entry, const char* text, int32_t nativeIndex);
// At set-up: native gamma shows as the native entry; a native gamma with
// a white point that is not native falls back to entry 13 (2.2).
void VxSettleGammaAtSetUp(TVxMonitorWizardData* data, int32_t nativeIndex);
