/*
 * Decides whether and when the positioning page prepares a pre-calibration, opens the Vxtune
 * session for the monitor under a given point, and checks where the sensor lies. What the session
 * reports goes into the wizard data, from which the pre-calibration choice is renewed last.
 */
#include "wizard/monitor/vx_precalibration_setup.h"

#include <algorithm>

#include "framework/core/config_file.h"
#include "wizard/monitor/vx_vxtune.h"

bool VxWantsPrecalibrationSetUp(const TVxMonitorWizardData& data, int32_t enteredBackwards,
                                const TVxConfigFile& config) {
  if (data.kind == kVxProjectorKind || enteredBackwards || data.noMonitorCalibration) return false;
  if (config.ValueContains("SkipVxtune", "1")) return false;
  return data.advancedMode != 0;
}

bool VxPrecalibrationSetUpDue(uint32_t now, uint32_t startTicks) {
  // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFF00 to 0x200 it gives
  // 768, which is over 700.
  return now - startTicks > kVxPrecalibrationSetUpDelay;
}

void VxSetUpPrecalibration(TVxMonitorWizardData* data, QsaPoint screenCentre) {
  VxLoadVxtune();
  // Fetched after loading, because VxVxtune picks the bound table or the do-nothing one at the
  // moment of the call.
  const VxtuneEntryPoints& vxtune = VxVxtune();
  const int technology = data->isLCDDisplay ? kVxtuneLCD : kVxtuneOtherTechnology;
  if (vxtune.init(technology, true, false) == kVxtuneReady) {
    // A copy, so that a failed lookup leaves the stored id unchanged.
    int id = data->vxtuneMonitorId;
    if (vxtune.getMonitorIDFromPoint(screenCentre.h, screenCentre.v, &id)) {
      data->vxtuneMonitorId = id;
      data->monitorControllable = vxtune.getMonitorDigitallyEnabled(id) ? 1 : 0;
    } else {
      data->monitorControllable = 0;
    }
    if (data->monitorControllable) vxtune.selectMonitor(data->vxtuneMonitorId);
  }
  data->SetUsePrecalibration(data->monitorControllable && data->UsesPrecalibration());
}

bool VxSensorInsideScreen(const QsaRect& screen, QsaPoint sensor) {
  QsaRect inner = screen;
  const auto inset = static_cast<int16_t>((screen.right - screen.left) / 10);
  QsaInsetRect(&inner, inset, inset);
  return QsaPointInRect(sensor, &inner);
}

// 5.0 becomes 0.5; 0.4 would give 0.04 and is held at 0.1.
double VxIntegrationAfterSaturation(double current) { return std::max(0.1, current / 10); }
