// The start of the road while the monitor wizard cannot yet be driven end
// to end through its windows: what the wizard leaves behind on the
// virtual monitor of "vmonitor.dll".  Its 216-patch chart is measured
// through a calibration ramp on the virtual card, the monitor profile is
// computed with that ramp as 'vcgt', installed and associated with the
// first screen as the final page does, and the screen's record switches
// the reminder on with an interval of one day.
#include <windows.h>

#include <gtest/gtest.h>

#include "colorlib/measure/meas_data.h"
#include "framework/core/platform_services.h"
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

TEST(RoadMonitorSeed, ProfileInstalledForTheFirstScreenWithItsRecord) {
  static VirtualCardGammaRamps card;  // outlives the data, whose end reads it
  QsaInstallGammaRamps(&card);
  uint16_t ramp[3][256];
  monitor_test::TestRamp(ramp);
  ASSERT_EQ(card.Write(0, &ramp[0][0]), kQsaOk);
  VmUseManualClock(1);
  VmAdvanceClock(10000);

  // The wizard's data for the first screen; its end writes the record.
  TVxMonitorWizardData data;
  const int32_t kind = kVxMonitorKind, easy = 0;
  data.Init(nullptr, &kind, &easy, VxInstrumentFacts{});
  data.canSetVideoLut = 1;
  monitor_test::MeasureChart(&data, MeasurePatch);
  TVxMonitorProfileHooks hooks;
  hooks.optionsPath = "Z:\\nonexistent\\ProfilingOptions.txt";
  {
    wizard_test::BoxAnswerer answerer;
    ASSERT_EQ(VxComputeMonitorProfile(&data, hooks), kQsaOk);
  }
  char temp[kQsaPathSize] = {}, exported[kQsaPathSize];
  ASSERT_EQ(QsaGetTempPath(temp), kQsaOk);
  QsaAppendPathComponent(exported, temp, "Road Monitor.icm");
  ASSERT_EQ(TSMExportProfile(data.engineHandle, exported), kQsaOk);
  EXPECT_EQ(QsaInstallProfileForScreen(exported, 0), 1);
  data.profileSaved = data.isSaved = 1;
  data.useCalibrationReminder = 1;
  data.maxDaysCalibrationReminder = 1;
}

}  // namespace
