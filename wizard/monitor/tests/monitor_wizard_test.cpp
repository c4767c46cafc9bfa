#include <gtest/gtest.h>

#include <set>

#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard.h"

namespace {

TVxPageStep* AnyPage(TVxProfilingData*, TQsaObject*) { return new TVxPageStep; }

TVxMonitorPageFactories AllPages() {
  return {AnyPage, AnyPage, AnyPage, AnyPage, AnyPage, AnyPage, AnyPage,
          AnyPage, AnyPage, AnyPage, AnyPage, AnyPage, AnyPage};
}

std::set<int32_t> AvailableSteps(const TVxWizard& wizard) {
  std::set<int32_t> steps;
  for (int i = 0; i < wizard.GetStepCount(); ++i)
    if (wizard.GetStep(i).IsAvailable()) steps.insert(wizard.GetStep(i).stepNumber);
  return steps;
}

// Every flag that can switch a step on set, every one that switches a step
// off cleared.
void OpenEveryStep(TVxMonitorWizardData* d) {
  d->advancedMode = d->doAmbientLightCheck = d->deviceHasAmbientMode = 1;
  d->isLCDDisplay = d->useTargetLuminance = 1;
  d->usePrecalibration = d->noMonitorCalibration = d->isLaptopDisplay = d->nativeWhiteSelected = 0;
  d->colorimeterHasAmbientMode = 0;
}

}  // namespace

TEST(MonitorWizard, ProjectorNeverHasTheDisplayKindAmbientOrAdjustmentSteps) {
  const int32_t advanced = 1;
  TVxProjectorWizard projector(nullptr, &advanced, AllPages(), VxInstrumentFacts{});
  OpenEveryStep(&projector.MonitorData());
  EXPECT_EQ(AvailableSteps(projector), (std::set<int32_t>{4, 8, 9, 14, 15}));
  EXPECT_STREQ(projector.WizardName(), "ProjectorWizard");
  EXPECT_EQ(projector.MonitorData().kindName, "Projector");

  const int32_t monitor = 0;
  TVxMonitorWizard wizard(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
  OpenEveryStep(&wizard.MonitorData());
  EXPECT_EQ(AvailableSteps(wizard), (std::set<int32_t>{2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15}));
  EXPECT_STREQ(wizard.WizardName(), "MonitorWizard");
}

TEST(MonitorWizard, StepsFollowTheData) {
  const int32_t advanced = 1, monitor = 0;
  TVxMonitorWizard wizard(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
  TVxMonitorWizardData& d = wizard.MonitorData();
  OpenEveryStep(&d);
  d.isLCDDisplay = 0;  // a CRT: brightness, no LCD luminance
  EXPECT_EQ(AvailableSteps(wizard), (std::set<int32_t>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}));
  d.usePrecalibration = 1;
  d.colorimeterHasAmbientMode = 1;
  d.doAmbientLightCheck = 0;
  EXPECT_EQ(AvailableSteps(wizard), (std::set<int32_t>{2, 4, 9, 14, 15}));
  d.advancedMode = 0;
  d.usePrecalibration = 0;
  EXPECT_EQ(AvailableSteps(wizard), (std::set<int32_t>{2, 9, 14, 15}));
}

#ifndef _WIN32
// Without a registry the records cannot be read: the wizard then runs on
// its defaults and holds no records, so its end writes none.
TEST(MonitorWizard, UnreadRecordsAreNeverWritten) {
  const int32_t advanced = 0, monitor = 0;
  TVxMonitorWizard wizard(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
  EXPECT_EQ(wizard.MonitorData().monitorTree, nullptr);
  EXPECT_EQ(wizard.MonitorData().whitePointSelection, kVxWhiteNative);  // easy mode on the defaults
  EXPECT_EQ(wizard.MonitorData().calibrationValid, 0);
}
#endif
