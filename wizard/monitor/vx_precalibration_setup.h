#pragma once
// The positioning page's part of the pre-calibration: whether it sets the
// pre-calibration up, the set-up itself through Vxtune (the host measures,
// the monitor under the centre of the wizard's screen, whether it can be
// adjusted digitally), and the checks of the projector's positioning.
#include <cstdint>

#include "framework/platform/geometry.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

class TVxConfigFile;

// How long after the page was shown (or drawn) the set-up starts.
constexpr uint32_t kVxPrecalibrationSetUpDelay = 700;

// Set up only for a monitor in advanced mode, not when the page was reached
// with Back, not for a screen listed under "NoMonitorCalibration" and not
// when the "Config" key "SkipVxtune" contains "1".
bool VxWantsPrecalibrationSetUp(const TVxMonitorWizardData& data, int32_t enteredBackwards,
                                const TVxConfigFile& config);
// True once more than the delay has passed since startTicks (0: the page
// has been drawn, so any later slice).
bool VxPrecalibrationSetUpDue(uint32_t now, uint32_t startTicks);
// Vxtune is loaded when nothing is bound yet.  VxtuneInit for the display
// technology with the host measuring; when the session is ready the monitor
// under the point is looked up, asked whether it is digitally enabled and,
// if so, selected.  The choice of the pre-calibration then holds only for a
// controllable monitor.
void VxSetUpPrecalibration(TVxMonitorWizardData* data, QsaPoint screenCentre);

// The instrument must lie inside the screen inset on every side by a tenth
// of the screen's width.
bool VxSensorInsideScreen(const QsaRect& screen, QsaPoint sensor);
// The instrument's integration time after a saturated reading: a tenth of
// the current one, at least 0.1.
double VxIntegrationAfterSaturation(double current);
