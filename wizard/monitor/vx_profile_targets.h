#pragma once
// The calibration settings page's target rules that need no window: the
// native white taken from the stored measurements, and the three targets
// taken over from an existing display profile's parameters tag.
#include <cstdint>

#include "colorlib/icc/profile.h"
#include "framework/core/status.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

// With a valid calibration set: the white becomes its white measurement at
// Y = 100 and the kelvin its colour temperature.  A display that is neither
// an LCD nor a projector then loses its luminance target (its luminance
// cannot be set apart from the white); true when that happened.
bool VxTakeNativeWhite(TVxMonitorWizardData* data);

// Reads the profile's header and its 'Pmtr' tag and takes the targets from
// its "Options": the white (".WhiteX/Y/Z", else ".MntrTargetTemperature",
// else the native white), ".MntrTargetLuminance" and ".MntrTargetGamma"
// (absent: native gamma, selection nativeGammaIndex); then previews them
// with the stored calibration.  5021 for a profile that is not a display
// profile, 20704 for one that is not RGB, -1 without a readable tag, the
// header reading's or the preview's status otherwise.  The targets change
// only when the tag was read.
QsaStatus VxImportTargetsFromProfile(const QsaProfileLocation* location, TVxMonitorWizardData* data,
                                     int32_t nativeGammaIndex);
// The string shown for a failed import: 90160 for a display profile that is
// not RGB, 90161 for any other failure, 0 for success or a cancel.
int32_t VxImportFailureText(QsaStatus status);
