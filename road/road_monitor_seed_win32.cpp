// road_monitor_seed: the start of the road while the monitor wizard cannot
// yet be driven end to end through its windows; it leaves what the wizard
// leaves on the virtual monitor of "vmonitor.dll".  The 216-patch chart
// is measured through a calibration ramp on the virtual card, the monitor
// profile is computed with that ramp as 'vcgt', installed as "Road
// Monitor.icm" and associated with the first screen as the final page
// does, and the screen's record switches the reminder on with an interval
// of one day.  Exit code 0 when all of it was done.
#include <windows.h>

#include <cstdio>

#include "colorlib/measure/meas_data.h"
#include "framework/core/system_services.h"
#include "framework/platform/paths.h"
#include "outside/virtualmonitor/virtual_card_ramps_win32.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/vx_profile_install.h"
#include "wizard/monitor/tests/virtual_monitor_chart.h"
#include "wizard/monitor/vx_monitor_profile.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {

// A patch as the display colorimeter reads it: XYZ in cd/m2.
void MeasurePatch(const double* rgb, double* xyz) {
  double yxy[3] = {};
  VmMeasure(rgb[0] / 255, rgb[1] / 255, rgb[2] / 255, yxy);
  xyz[0] = yxy[1] / yxy[2] * yxy[0];
  xyz[1] = yxy[0];
  xyz[2] = (1 - yxy[1] - yxy[2]) / yxy[2] * yxy[0];
}

bool Fail(const char* what) {
  std::printf("monitor seed: %s\n", what);
  return false;
}

// The profile computed and installed; the data's end writes the record.
bool ProfileAndRecord() {
  TVxMonitorWizardData data;
  const int32_t kind = kVxMonitorKind, easy = 0;
  data.Init(nullptr, &kind, &easy, VxInstrumentFacts{});
  data.canSetVideoLut = 1;
  monitor_test::MeasureChart(&data, MeasurePatch);
  TVxMonitorProfileHooks hooks;
  hooks.optionsPath = "Z:\\nonexistent\\ProfilingOptions.txt";
  {
    wizard_test::BoxAnswerer answerer;
    if (VxComputeMonitorProfile(&data, hooks) != kQsaOk) return Fail("the profile cannot be computed");
  }
  char temp[kQsaPathSize] = {}, exported[kQsaPathSize];
  if (QsaGetTempPath(temp) != kQsaOk) return Fail("no temporary folder");
  QsaAppendPathComponent(exported, temp, "Road Monitor.icm");
  if (TSMExportProfile(data.engineHandle, exported) != kQsaOk) return Fail("the profile cannot be written");
  if (QsaInstallProfileForScreen(exported, 0) != 1) return Fail("the profile cannot be installed");
  data.profileSaved = data.isSaved = 1;
  data.useCalibrationReminder = 1;
  data.maxDaysCalibrationReminder = 1;
  std::printf("monitor seed: installed \"Road Monitor.icm\" for the first screen, reminder after 1 day\n");
  return true;
}

}  // namespace

int main() {
  VirtualCardGammaRamps card;
  QsaInstallGammaRamps(&card);
  uint16_t ramp[3][256];
  monitor_test::TestRamp(ramp);
  card.Write(0, &ramp[0][0]);
  VmUseManualClock(1);
  VmAdvanceClock(10000);
  const bool done = ProfileAndRecord();
  QsaInstallGammaRamps(nullptr);
  return done ? 0 : 1;
}
