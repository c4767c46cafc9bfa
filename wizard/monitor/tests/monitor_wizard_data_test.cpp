/*
 * Exercises the wizard's run data, chiefly how it passes from one run to the next through a
 * settings record. Most tests fill a TVxMonitorWizardData, let WriteRecord put it into a fresh
 * property tree, and then inspect the tree or read it into a second object. WriteRecord's first
 * argument is the record of the earlier run, from which values are carried over; null stands for a
 * screen without one. Two flags, calibrationValid and profileSaved, together decide whether a
 * run's own calibration enters the record. The remaining tests cover the plausibility check, the
 * display kind names and the white scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/core/main_object.h"
#include "framework/core/monitor_record.h"
#include "framework/core/property_tree.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/monitor/tests/monitor_calibration_set.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {


// A new tree for each case matters, since many checks ask whether a property is absent and a
// leftover from an earlier case would spoil them.
VxPropertyTreePtr NewTree() { return VxPropertyTreePtr(QsaNewPropertyTree()); }

const char* const kAdvancedValues[] = {"WhitePointSelection", "Kelvin", "Gamma", "UseNativeGamma",
                                       "UseTargetLuminance", "targetLuminance"};

// Data with a valid set, as after measuring.
void Measured(TVxMonitorWizardData* data) {
  // The set and its flag are separate, so both have to be filled. profileSaved is left alone: a
  // test that wants an installed calibration sets it itself.
  FillCalibrationSet(&data->calibrationXYZ);
  data->calibrationValid = 1;
}

}  // namespace

TEST(MonitorWizardData, EasyModeRecordOmitsTheAdvancedTargets) {
  for (int32_t advanced : {0, 1}) {
    TVxMonitorWizardData data;
    data.advancedMode = advanced;
    VxPropertyTreePtr record = NewTree();
    ASSERT_EQ(data.WriteRecord(nullptr, record.get()), kQsaOk);
    for (const char* name : kAdvancedValues) EXPECT_EQ(QsaHasProperty(record.get(), name), advanced != 0) << name;
    // These are written in both modes, so an easy record still carries the entry GammaSelection
    // but not the number Gamma.
    for (const char* name : {"Intensity", "GammaSelection", "WhiteX", "MonitorID", "Version"})
      EXPECT_TRUE(QsaHasProperty(record.get(), name)) << name;
    EXPECT_FALSE(QsaHasProperty(record.get(), "DoAmbientLightCheck"));
  }
}

// The display kind chosen in one run of the wizard is where the next run
// starts: the run's data leaves it in the program's preferences.
TEST(MonitorWizardData, TheDisplayKindIsKeptForTheNextRun) {
  TMainObj main;
  // The preferences have to be loaded first; the pointer checked next is what the runs below store
  // into and read from.
  main.LoadPreferences();
  ASSERT_NE(VxGetPreferences(), nullptr);
  // Going 1, 0, 1 changes the stored kind in both directions, so a value left over from an earlier
  // pass cannot satisfy the next one.
  for (int32_t lcd : {1, 0, 1}) {
    {
      // Nothing is saved explicitly: the kind reaches the preferences when run is destroyed at the
      // end of this block, which is why next is created after it.
      TVxMonitorWizardData run;
      run.isLCDDisplay = run.isLaptopDisplay = lcd;
    }
    TVxMonitorWizardData next;
    next.ReadPreferences(VxGetPreferences(), 1 - lcd);  // the kept kind, not the monitor's report
    EXPECT_EQ(next.isLCDDisplay, lcd);
    EXPECT_EQ(next.isLaptopDisplay, lcd);
  }
}

TEST(MonitorWizardData, Version102OnlyAfterASavedProfile) {
  // Both flags are needed for 102; with either one missing the version is written as 0 and the
  // record has no Colors.
  struct Case { int32_t valid, saved, version; } cases[] = {{1, 1, 102}, {1, 0, 0}, {0, 1, 0}};
  for (const Case& c : cases) {
    TVxMonitorWizardData data;
    Measured(&data);
    // Overrides the flag Measured has just set. The set itself stays filled, so the third case
    // shows that the flag decides and not the contents.
    data.calibrationValid = c.valid;
    data.profileSaved = c.saved;
    VxPropertyTreePtr record = NewTree();
    ASSERT_EQ(data.WriteRecord(nullptr, record.get()), kQsaOk);
    // The default of -1 tells a missing Version from one written as 0.
    EXPECT_EQ(QsaGetIntegerProperty(record.get(), "Version", -1), c.version) << c.valid << c.saved;
    EXPECT_EQ(QsaHasProperty(record.get(), "Colors"), c.version == 102);
  }
}

// The reminder and the calibration's date come with a calibration made and
// installed: a run quit before (or without saving) keeps those of the last
// installed calibration, and on a screen without one switches no reminder
// on, which the reminder program would take for a calibration due.
TEST(MonitorWizardData, TheReminderComesOnlyWithAnInstalledCalibration) {
  TVxMonitorWizardData installed;
  Measured(&installed);
  installed.profileSaved = 1;
  installed.useCalibrationReminder = 1;
  // The earlier calibration uses 14 days and the runs below 7, and the dates differ too, so each
  // result shows which of the two it came from.
  installed.maxDaysCalibrationReminder = 14;
  std::snprintf(installed.date, sizeof installed.date, "%s", "3/4/2024");
  VxPropertyTreePtr earlier = NewTree();
  ASSERT_EQ(installed.WriteRecord(nullptr, earlier.get()), kQsaOk);
  const struct {
    const char* what;
    const QsaPropertyTree* previous;
    int32_t measured, saved;
    bool reminder;
    int32_t days;
    const char* date;
  } runs[] = {{"quit before measuring, no earlier calibration", nullptr, 0, 0, false, 0, nullptr},
              {"measured but not saved, no earlier calibration", nullptr, 1, 0, false, 0, nullptr},
              {"quit before measuring after an installed calibration", earlier.get(), 0, 0, true, 14, "3/4/2024"},
              {"measured but not saved after an installed calibration", earlier.get(), 1, 0, true, 14, "3/4/2024"},
              {"calibrated and installed", nullptr, 1, 1, true, 7, "5/6/2024"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    TVxMonitorWizardData data;
    data.useCalibrationReminder = 1;  // the final page's choice, as it stands
    data.maxDaysCalibrationReminder = 7;
    // An unmeasured run holds a placeholder date, which must not reach the record: the first case
    // expects no Date property at all.
    std::snprintf(data.date, sizeof data.date, "%s", run.measured ? "5/6/2024" : "-/-");
    if (run.measured) Measured(&data);
    data.profileSaved = run.saved;
    VxPropertyTreePtr record = NewTree();
    ASSERT_EQ(data.WriteRecord(run.previous, record.get()), kQsaOk);
    // As the reminder program reads it: absent counts as off.
    EXPECT_EQ(QsaGetBoolProperty(record.get(), "UseCalibrationReminder", false), run.reminder);
    // With nothing to carry over, the run's 7 days must not appear either; absent reads as 0 here.
    EXPECT_EQ(QsaGetIntegerProperty(record.get(), "MaxDaysCalibrationReminder", 0), run.days);
    EXPECT_EQ(QsaHasProperty(record.get(), "Date"), run.date != nullptr);
    if (run.date) EXPECT_EQ(std::string(QsaGetStringProperty(record.get(), "Date", "")), run.date);
  }
}

TEST(MonitorWizardData, StoredSetIsKeptWithItsVersionOnlyWhenPlausible) {
  TVxMonitorWizardData measured;
  Measured(&measured);
  measured.profileSaved = 1;
  VxPropertyTreePtr previous = NewTree();
  ASSERT_EQ(measured.WriteRecord(nullptr, previous.get()), kQsaOk);

  // This object has no measurements of its own, so the version and the set found in its record can
  // come only from previous.
  TVxMonitorWizardData later;  // quit before saving
  VxPropertyTreePtr kept = NewTree();
  ASSERT_EQ(later.WriteRecord(previous.get(), kept.get()), kQsaOk);
  EXPECT_EQ(QsaGetIntegerProperty(kept.get(), "Version", -1), 102);
  VxCalibrationSet read = {};
  ASSERT_EQ(VxCalibrationSetFromSettings(kept.get(), &read), kQsaOk);
  // Entry 13 had Y 120 in the measured set; finding it again shows that the values were carried
  // over and not just the version number.
  EXPECT_NEAR(read[13].value[1], 120.0, 1e-3);

  // Black as bright as white: the stored set is not plausible any more.
  VxCalibrationSet broken;
  FillCalibrationSet(&broken);
  // Lifts entry 3 above the 120 of entry 13.
  broken[3].value[1] = 130.0;
  TVxMonitorWizardData writer;
  // A calibration set is a plain array, which cannot be assigned, hence the memcpy.
  std::memcpy(writer.calibrationXYZ, broken, sizeof broken);
  writer.calibrationValid = writer.profileSaved = 1;
  VxPropertyTreePtr implausible = NewTree();
  // The status is not checked, as this record serves only as the earlier one for the next write.
  writer.WriteRecord(nullptr, implausible.get());
  VxPropertyTreePtr rewritten = NewTree();
  ASSERT_EQ(later.WriteRecord(implausible.get(), rewritten.get()), kQsaOk);
  // The implausible set loses its version, so a later reader does not take it for a finished
  // calibration.
  EXPECT_EQ(QsaGetIntegerProperty(rewritten.get(), "Version", -1), 0);
}

TEST(MonitorWizardData, RecordReadsBackItsTargetsAndSet) {
  TVxMonitorWizardData first;
  first.advancedMode = 1;
  first.whitePointSelection = 10;
  first.kelvin = 5800;
  // Set apart from the kelvin on purpose: a white worked out again from 5800 K would not give 97.0
  // and would show up below.
  first.whiteXYZ[0] = 97.0;
  first.targetLuminance = 125;
  first.useTargetLuminance = 1;
  first.maxDaysCalibrationReminder = 14;
  Measured(&first);
  first.profileSaved = 1;
  VxPropertyTreePtr record = NewTree();
  ASSERT_EQ(first.WriteRecord(nullptr, record.get()), kQsaOk);

  TVxMonitorWizardData second;
  // Has to be set before ReadRecord, which treats the stored targets differently in the two modes,
  // as the easy case further down shows.
  second.advancedMode = 1;
  second.ReadRecord(record.get(), 1);
  EXPECT_EQ(second.whitePointSelection, 10);
  EXPECT_EQ(second.kelvin, 5800);
  EXPECT_EQ(second.whiteXYZ[0], 97.0);  // custom white stays as read
  EXPECT_EQ(second.targetLuminance, 125);
  EXPECT_EQ(second.useTargetLuminance, 1);
  EXPECT_EQ(second.maxDaysCalibrationReminder, 14);
  EXPECT_EQ(second.calibrationValid, 1);
  EXPECT_NEAR(second.calibrationXYZ[0].value[0], 49.4, 1e-4);

  // Easy mode replaces the targets by native white and gamma 2.2.
  TVxMonitorWizardData easy;
  easy.ReadRecord(record.get(), 1);
  EXPECT_EQ(easy.whitePointSelection, kVxWhiteNative);
  EXPECT_EQ(easy.nativeWhiteSelected, 1);
  EXPECT_DOUBLE_EQ(easy.gamma, 2.2);
  EXPECT_EQ(easy.useTargetLuminance, 0);

  // With two screens a record of another screen's number is not used.
  TVxMonitorWizardData other;
  // The record was written under the default monitorId, so 1 does not match it. The second
  // argument of ReadRecord is the number of screens; with 2 the mismatch makes it pass over the
  // stored calibration.
  other.monitorId = 1;
  other.ReadRecord(record.get(), 2);
  EXPECT_EQ(other.calibrationValid, 0);
}

// A projector's targets page offers no luminance target, so the record of
// its screen, which a monitor run of that screen wrote with one, gives the
// projector none (its summary and profile name none), and the projector's
// end keeps the monitor's choice for the monitor's next run.
TEST(MonitorWizardData, AProjectorTakesNoLuminanceTargetAndKeepsTheMonitors) {
  TVxMonitorWizardData monitor;
  monitor.advancedMode = 1;
  monitor.useTargetLuminance = 1;
  monitor.targetLuminance = 120;
  VxPropertyTreePtr record = NewTree();
  ASSERT_EQ(monitor.WriteRecord(nullptr, record.get()), kQsaOk);
  // Both modes matter: an easy run without an earlier record writes no luminance target, yet here
  // even the easy projector has to hand on the monitor's.
  for (int32_t advanced : {1, 0}) {
    SCOPED_TRACE(advanced);
    TVxMonitorWizardData projector;
    projector.kind = kVxProjectorKind;
    projector.advancedMode = advanced;
    projector.ReadRecord(record.get(), 1);
    EXPECT_EQ(projector.useTargetLuminance, 0);
    EXPECT_FALSE(projector.SummaryValues().useTargetLuminance);
    projector.useTargetLuminance = 0;
    // Differs from the monitor's 120, so the 120 expected below can only have come from the
    // earlier record and not from the projector's own data.
    projector.targetLuminance = 100;
    VxPropertyTreePtr written = NewTree();
    ASSERT_EQ(projector.WriteRecord(record.get(), written.get()), kQsaOk);
    EXPECT_TRUE(QsaGetBoolProperty(written.get(), "UseTargetLuminance", false));
    EXPECT_EQ(QsaGetDoubleProperty(written.get(), "targetLuminance", 0), 120);
  }
}

TEST(MonitorWizardData, StoredGammaAndLtTargets) {
  // A stored 1.8 or 2.0 wins over its selection, as in the second case, where 13 alone would mean
  // 2.2. A stored 2.4 is not taken and the selection decides: 13 gives 2.2, and 10 gives 1.9.
  struct Case { double gamma; int32_t selection; double expected; } cases[] = {
      {1.8, 13, 1.8}, {2.0, 13, 2.0}, {2.4, 13, 2.2}, {2.4, 10, 1.9}};
  for (const Case& c : cases) {
    VxPropertyTreePtr record = NewTree();
    QsaSetDoubleProperty(record.get(), "Gamma", c.gamma);
    QsaSetIntegerProperty(record.get(), "GammaSelection", c.selection);
    TVxMonitorWizardData data;
    data.advancedMode = 1;
    data.ReadRecord(record.get(), 1);
    EXPECT_NEAR(data.gamma, c.expected, 1e-9) << c.gamma;
  }
  VxPropertyTreePtr record = NewTree();
  // Selection 4 means 6500 K in the ordinary numbering. With this instrument 6500 K is selection
  // 2, so the number has to change for the white to stay the same.
  QsaSetIntegerProperty(record.get(), "WhitePointSelection", 4);
  QsaSetDoubleProperty(record.get(), "Gamma", 2.4);
  TVxMonitorWizardData lt;
  VxInstrumentFacts instrument;
  instrument.present = instrument.isDisplayLt = instrument.isDisplayColorimeter = true;
  // The instrument's mode is applied before the record is read and the rest afterwards.
  // advancedMode ends as 1 although the test never sets it.
  lt.ApplyInstrumentMode(instrument);
  lt.ReadRecord(record.get(), 1);
  lt.ApplyInstrument(instrument);
  EXPECT_EQ(lt.advancedMode, 1);
  EXPECT_EQ(lt.whitePointSelection, 2);
  EXPECT_EQ(lt.kelvin, 6500);
  // The stored 2.4 has no entry in the short list and ends as 2.2, selection 2.
  EXPECT_DOUBLE_EQ(lt.gamma, 2.2);
  EXPECT_EQ(lt.gammaSelection, 2);
}

TEST(MonitorWizardData, PlausibilityOfCalibrationSets) {
  EXPECT_EQ(VxValidateCalibrationMeasurements(nullptr), kQsaBadArgument);
  VxCalibrationSet set;
  FillCalibrationSet(&set);
  EXPECT_EQ(VxValidateCalibrationMeasurements(&set), kQsaOk);
  VxCalibrationSet oneInversion = {};
  std::memcpy(oneInversion, set, sizeof set);
  // Exchanges the luminance of two neighbouring entries; a single step out of order is tolerated,
  // as real readings may scatter.
  std::swap(oneInversion[6].value[1], oneInversion[7].value[1]);
  EXPECT_EQ(VxValidateCalibrationMeasurements(&oneInversion), kQsaOk);
  VxCalibrationSet closePrimaries = {};
  std::memcpy(closePrimaries, set, sizeof set);
  // Entry 1 becomes a copy of entry 0 with X moved by just 0.1. Two primaries that close together
  // cannot describe a display, and the set is refused.
  closePrimaries[1] = closePrimaries[0];
  closePrimaries[1].value[0] += 0.1;
  EXPECT_EQ(VxValidateCalibrationMeasurements(&closePrimaries), -1);
}

TEST(MonitorWizardData, DisplayKindNames) {
  // The name is built from parts: VxP or VxD by the colorimeter flag, then Lt, then the display.
  // The more specific display wins: a laptop gives Lap although the LCD flag is set too, and kind
  // 1 gives PRJ over LCD.
  struct Case { int32_t colorimeter, lt, kind, lcd, laptop; const char* name; } cases[] = {
      {0, 0, 0, 0, 0, "VxPCRT"}, {1, 0, 0, 1, 0, "VxDLCD"}, {1, 1, 0, 1, 1, "VxDLtLap"}, {1, 0, 1, 1, 0, "VxDPRJ"}};
  for (const Case& c : cases) {
    TVxMonitorWizardData data;
    data.isDisplayColorimeter = c.colorimeter;
    data.isDisplayLt = c.lt;
    data.kind = c.kind;
    data.isLCDDisplay = c.lcd;
    data.isLaptopDisplay = c.laptop;
    EXPECT_STREQ(data.GetDisplayKindName().CStr(), c.name);
  }
}

TEST(MonitorWizardData, WhiteScaleComesWithItsOwnStatus) {
  const double white[3] = {95.04, 100.0, 108.89};
  // A value no valid scale would have, so the check after the failed call shows that the output
  // was left untouched.
  double scale = -1.0;
  EXPECT_EQ(VxDisplayModelWhiteScale(nullptr, white, white, &scale), kQsaBadArgument);
  EXPECT_EQ(scale, -1.0);  // no status handed out as a factor

  // sRGB primaries, gamma 2.2 in every channel.
  DisplayModel model = {};
  // Point 50 has level 0.5 and intensity 0.5 to the power 2.2, about 0.218.
  for (int i = 0; i < DisplayModel::kCurvePoints; ++i) {
    model.level[i] = i / 100.0;
    model.red[i] = model.green[i] = model.blue[i] = std::pow(model.level[i], 2.2);
  }
  const double toRgb[3][3] = {{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};
  std::memcpy(model.xyzToRgb, toRgb, sizeof toRgb);
  ASSERT_EQ(VxDisplayModelWhiteScale(&model, white, white, &scale), kQsaOk);
  EXPECT_NEAR(scale, 1.0, 1e-3);
  const double half[3] = {white[0] / 2, white[1] / 2, white[2] / 2};
  ASSERT_EQ(VxDisplayModelWhiteScale(&model, white, half, &scale), kQsaOk);
  // The scale applies to device values, not to luminance: half the white needs 0.5 to the power
  // 1/2.2, about 0.73, and its inverse is 1.37 rather than 2. The wider tolerance leaves room for
  // reading the curve from a table.
  EXPECT_NEAR(scale, 1.0 / std::pow(0.5, 1 / 2.2), 2e-2);
}
