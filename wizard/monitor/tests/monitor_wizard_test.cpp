#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/monitor/tests/fake_vxtune.h"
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

// A pre-calibration that ended well holds the monitor at its settings
// until the profile is saved.  Every way the wizard leaves a page (its
// navigation: Next, Back, a step chosen, as the main window asks for
// them) to any step of its own table but the final page, and its end
// (quitting, the close button, the start page, another wizard), gives the
// monitor back, once; after the profile was saved none does, and the run
// is kept (its saved monitor state updated).
TEST(MonitorWizard, LeavingAHeldPrecalibrationGivesTheMonitorBackOnce) {
  using Way = std::function<TVxPageStep*(TVxMonitorWizard&, int32_t*)>;
  const struct {
    const char* name;
    Way go;
  } ways[] = {
      {"Next", [](TVxMonitorWizard& w, int32_t* step) { return w.NextPage(step); }},
      {"Back", [](TVxMonitorWizard& w, int32_t* step) { return w.PreviousPage(step); }},
      {"a step chosen", [](TVxMonitorWizard& w, int32_t* step) { return w.PageForStep(step); }},
  };
  const int32_t advanced = 1, monitor = 0;
  // The wizard's own steps, each one open (on an LCD, all but the CRT's brightness).
  std::vector<const TVxWizardStep*> steps;
  TVxMonitorWizard list(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
  OpenEveryStep(&list.MonitorData());
  for (int i = 0; i < list.GetStepCount(); ++i)
    if (list.GetStep(i).IsAvailable()) steps.push_back(&list.GetStep(i));
  for (const auto& way : ways) {
    for (size_t i = 0; i < steps.size(); ++i) {
      // From the step before (Next), after (Back, which passes over the
      // instrument steps), or anywhere (chosen) to this step of the table.
      const int32_t to = steps[i]->stepNumber;
      const std::string name = way.name;
      if (name == "Back" && (i + 1 == steps.size() || steps[i]->skipOnBack)) continue;
      const int32_t start = name == "Next" ? (i ? steps[i - 1]->stepNumber : kVxStartPageStep)
                            : name == "Back" ? steps[i + 1]->stepNumber
                                             : to;
      for (const bool saved : {false, true}) {
        int32_t from = start;
        SCOPED_TRACE(testing::Message() << way.name << " to step " << to << (saved ? ", profile saved" : ""));
        FakeVxtune& vxtune = InstallFakeVxtune();
        {
          TVxMonitorWizard wizard(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
          OpenEveryStep(&wizard.MonitorData());
          wizard.MonitorData().HoldPrecalibration();
          if (saved) wizard.MonitorData().NoteDisplayProfileSaved();
          std::unique_ptr<TVxPageStep> page(way.go(wizard, &from));
          ASSERT_NE(page, nullptr);
          ASSERT_EQ(from, to);
          const bool givenBack = !saved && to != kVxMonitorDoneStep;
          EXPECT_EQ(vxtune.Count("cancel"), givenBack ? 1u : 0u);
          EXPECT_EQ(wizard.MonitorData().precalibrationHeld, !saved && !givenBack);
          EXPECT_EQ(vxtune.Count("updateDSDB"), 0u);  // the pre-calibration was not used (switched off)
        }
        // The wizard's end: a run still held is given back then.
        EXPECT_EQ(vxtune.Count("cancel"), saved ? 0u : 1u);
      }
    }
  }
  // With the pre-calibration used, saving keeps the run.
  FakeVxtune& vxtune = InstallFakeVxtune();
  {
    TVxMonitorWizard wizard(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
    TVxMonitorWizardData& d = wizard.MonitorData();
    d.usePrecalibration = 1;
    d.vxtuneMonitorId = 3;
    d.HoldPrecalibration();
    d.PrepareDisplayProfileSave();
    EXPECT_EQ(vxtune.Count("updateDSDB"), 0u);  // not before the profile was saved: its install may fail
    d.NoteDisplayProfileSaved();
    EXPECT_EQ(vxtune.Count("updateDSDB 3"), 1u);
  }
  EXPECT_EQ(vxtune.Count("cancel"), 0u);
  VxBindVxtune(nullptr);
}

// What a held run's give-back could not set back (the colour preset over
// USB, say) is told at once, at a step left and at the wizard's end, with
// what to do in the monitor's menu; the library tells it once.
TEST(MonitorWizard, WhatTheMonitorDidNotGetBackIsToldWhenAHeldRunIsLeft) {
  const int32_t advanced = 1, monitor = 0;
  [[maybe_unused]] const std::string told = "The monitor could not be put back into its colour preset \"6500 K\", which it had "
                           "before its automatic adjustment: choose \"6500 K\" again in the monitor's own menu.";
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "the wizard's end" : "a step left");
    FakeVxtune& vxtune = InstallFakeVxtune();
    wizard_test::BoxAnswerer answerer;
    {
      TVxMonitorWizard wizard(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
      OpenEveryStep(&wizard.MonitorData());
      wizard.MonitorData().HoldPrecalibration();
      vxtune.notGivenBack = kVxtuneNotBackPreset;
      vxtune.notBackPreset = "6500 K";
      int32_t step = kVxMonitorPositionStep;
      if (!atTheEnd) std::unique_ptr<TVxPageStep>(wizard.PageForStep(&step));
    }
    EXPECT_EQ(vxtune.Count("cancel"), 1u);
    EXPECT_EQ(vxtune.Count("notGivenBack"), 1u);
    EXPECT_EQ(vxtune.notGivenBack, 0) << "not told";
#ifdef _WIN32
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{told});
#endif
  }
  VxBindVxtune(nullptr);
}

// The question before leaving a held run says what leaving sets back and
// what it will not, as the library foretells it (over USB a factory
// preset, a table it could not read), as often as it is asked; the box
// after the give-back that follows the question answered Yes tells only
// what the question did not: nothing, or what the monitor then refused
// besides.  A question answered No foretells nothing: the give-back after
// it (the measuring stopped, say) tells all it could not set back.
TEST(MonitorWizard, TheQuestionBeforeLeavingSaysWhatWillNotBeSetBack) {
  const int32_t advanced = 1, monitor = 0;
  const std::string lead = "Leaving now sets the monitor back to the settings it had before its automatic adjustment",
                    preset = "its colour preset \"6500 K\", which it cannot be put back into",
                    table = "its own table, which could not be read: the monitor gets the identity table in its place.",
                    advice = " Reset the monitor's colour settings in its own menu, or load its table again with the "
                             "program that made it.";
  const std::string presetTold = "The monitor could not be put back into its colour preset \"6500 K\", which it had "
                                 "before its automatic adjustment: choose \"6500 K\" again in the monitor's own menu.";
  const std::string controlsTold = "The monitor did not take back these settings it had before its automatic "
                                   "adjustment: Brightness 70. Set each again to the value given in the monitor's "
                                   "own menu.";
  const std::string keptTold = "The monitor's own table could not be read, so it could not be set back, and the "
                               "monitor did not take the identity table in its place either: it keeps the table its "
                               "automatic adjustment left in it." + advice;
  const int both = kVxtuneNotBackPreset | kVxtuneNotBackTable;
  const struct {
    int foretold, notGivenBack;
    std::string asked, told;
    bool agreed = true;
  } cases[] = {
      {0, 0, lead + ".", ""},
      {0, kVxtuneNotBackPreset, lead + ".", presetTold},
      {kVxtuneNotBackPreset, kVxtuneNotBackPreset, lead + ", all but " + preset +
       ": choose \"6500 K\" again in the monitor's own menu.", ""},
      {kVxtuneNotBackPreset, kVxtuneNotBackPreset | kVxtuneNotBackControls, lead + ", all but " + preset +
       ": choose \"6500 K\" again in the monitor's own menu.", controlsTold},
      {kVxtuneNotBackTable, kVxtuneNotBackTable, lead + ", all but " + table + advice, ""},
      {kVxtuneNotBackTable, kVxtuneNotBackTable | kVxtuneNotBackTableKept, lead + ", all but " + table + advice,
       keptTold},
      {both, both, lead + ", all but " + preset + ", and " + table +
       " Choose \"6500 K\" again in the monitor's own menu, and load its table again with the program that made it.",
       ""},
      {kVxtuneNotBackPreset, kVxtuneNotBackPreset, lead + ", all but " + preset +
       ": choose \"6500 K\" again in the monitor's own menu.", presetTold, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "foretold " << c.foretold << ", not given back " << c.notGivenBack
                                    << (c.agreed ? ", answered Yes" : ", answered No"));
    FakeVxtune& vxtune = InstallFakeVxtune();
    wizard_test::BoxAnswerer answerer;
    {
      TVxMonitorWizard wizard(nullptr, &advanced, &monitor, AllPages(), VxInstrumentFacts{});
      OpenEveryStep(&wizard.MonitorData());
      wizard.MonitorData().HoldPrecalibration();
      vxtune.held = true;
      vxtune.foretold = c.foretold;
      vxtune.notGivenBack = c.notGivenBack;
      vxtune.notBackPreset = "6500 K";
      vxtune.notBackControls = "Brightness 70";
      EXPECT_EQ(wizard.MonitorData().LeavingNote(), c.asked);
      EXPECT_EQ(wizard.MonitorData().LeavingNote(), c.asked) << "asked again";
      wizard.MonitorData().LeavingAnswered(c.agreed);
    }
    EXPECT_EQ(vxtune.Count("cancel"), 1u);
    EXPECT_EQ(vxtune.notGivenBack, 0) << "not told";
#ifdef _WIN32
    EXPECT_EQ(answerer.Texts(), c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
#endif
  }
  VxBindVxtune(nullptr);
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
