// The per-screen records in the registry, written by the wizard's data
// when the wizard ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/core/main_object.h"
#include "framework/core/monitor_record.h"
#include "framework/core/property_tree.h"
#include "framework/core/registry_tree.h"
#include "monitorcontrol/ddc/registry_edid.h"
#include "outside/virtualmonitor/vmonitor_api.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_system_profiles.h"
#include "wizard/monitor/tests/monitor_calibration_set.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard.h"

namespace {


TVxPageStep* AnyPage(TVxProfilingData*, TQsaObject*) { return new TVxPageStep; }
const TVxMonitorPageFactories kPages = {AnyPage, AnyPage, AnyPage, AnyPage, AnyPage, AnyPage, AnyPage,
                                        AnyPage, AnyPage, AnyPage, AnyPage, AnyPage, AnyPage};

VxPropertyTreePtr ReadRecords() {
  VxPropertyTreePtr records(QsaNewPropertyTree());
  EXPECT_EQ(VxReadMonitorRecords(records.get()), kQsaOk);
  return records;
}

// Another screen's record, which no run of the wizard on this screen may touch.
void SeedOtherScreen() {
  VxPropertyTreePtr records(QsaNewPropertyTree());
  QsaPropertyTree* other = QsaGetOrAddSubTree(records.get(), "MonitorID77");
  QsaSetBoolProperty(other, "UseCalibrationReminder", true);
  QsaSetIntegerProperty(other, "MaxDaysCalibrationReminder", 3);
  ASSERT_EQ(QsaWriteUserSettings(records.get(), "KesaCalibration", "MoniCalibration"), kQsaOk);
}

void ExpectOtherScreenKept(const QsaPropertyTree* records) {
  const QsaPropertyTree* other = QsaGetSubTree(records, "MonitorID77");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(QsaGetIntegerProperty(other, "MaxDaysCalibrationReminder", 0), 3);
}

// The records are the reminder's too: every test leaves none behind.
class MonitorRecord : public ::testing::Test {
 protected:
  void SetUp() override { RemoveRecords(); }
  void TearDown() override { RemoveRecords(); }
  static void RemoveRecords() {
    QsaDeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Kesa\\KesaCalibration\\MoniCalibration");
  }
};

TEST_F(MonitorRecord, EndOfWizardWritesOnlyThisScreensRecord) {
  SeedOtherScreen();
  const int32_t advanced = 1, monitor = 0;
  uint32_t screen = 0;
  {
    TVxMonitorWizard wizard(nullptr, &advanced, &monitor, kPages, VxInstrumentFacts{});
    TVxMonitorWizardData& d = wizard.MonitorData();
    screen = d.monitorId;
    FillCalibrationSet(&d.calibrationXYZ);
    d.calibrationValid = d.profileSaved = 1;
    d.whitePointSelection = 10;
    d.kelvin = 5800;
  }
  VxPropertyTreePtr records = ReadRecords();
  ExpectOtherScreenKept(records.get());
  const QsaPropertyTree* mine = QsaGetSubTree(records.get(), VxMonitorRecordName(screen).c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(QsaGetIntegerProperty(mine, "Version", 0), kVxCalibrationVersion);
  EXPECT_EQ(QsaGetIntegerProperty(mine, "WhitePointSelection", 0), 10);

  // The next run finds the set and the targets again; quitting it in easy
  // mode without a saved profile keeps the set and the advanced run's
  // targets, which easy mode does not set, for the next advanced run.
  const int32_t easy = 0;
  {
    TVxMonitorWizard wizard(nullptr, &easy, &monitor, kPages, VxInstrumentFacts{});
    EXPECT_EQ(wizard.MonitorData().calibrationValid, 1);
    EXPECT_EQ(wizard.MonitorData().whitePointSelection, kVxWhiteNative);
  }
  records = ReadRecords();
  ExpectOtherScreenKept(records.get());
  mine = QsaGetSubTree(records.get(), VxMonitorRecordName(screen).c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(QsaGetIntegerProperty(mine, "Version", 0), kVxCalibrationVersion);
  for (const char* name : {"WhitePointSelection", "Kelvin", "Gamma", "UseNativeGamma", "UseTargetLuminance",
                           "targetLuminance"})
    EXPECT_TRUE(QsaHasProperty(mine, name)) << name;
  EXPECT_EQ(QsaGetIntegerProperty(mine, "WhitePointSelection", 0), 10);
  EXPECT_DOUBLE_EQ(QsaGetDoubleProperty(mine, "Kelvin", 0), 5800);
  EXPECT_TRUE(QsaHasProperty(mine, "GammaSelection"));
  {
    TVxMonitorWizard wizard(nullptr, &advanced, &monitor, kPages, VxInstrumentFacts{});
    EXPECT_EQ(wizard.MonitorData().whitePointSelection, 10);
    EXPECT_DOUBLE_EQ(wizard.MonitorData().kelvin, 5800);
  }
}

// The record is written as soon as the profile is saved, so that a program
// ending abnormally afterwards leaves it for the reminder.
TEST_F(MonitorRecord, ASavedProfileWritesTheRecordAtOnce) {
  const int32_t advanced = 1, monitor = 0;
  TVxMonitorWizard wizard(nullptr, &advanced, &monitor, kPages, VxInstrumentFacts{});
  TVxMonitorWizardData& d = wizard.MonitorData();
  FillCalibrationSet(&d.calibrationXYZ);
  d.calibrationValid = 1;
  d.useCalibrationReminder = 1;
  d.maxDaysCalibrationReminder = 14;
  EXPECT_EQ(QsaGetSubTree(ReadRecords().get(), VxMonitorRecordName(d.monitorId).c_str()), nullptr);
  d.NoteDisplayProfileSaved();
  VxPropertyTreePtr records = ReadRecords();
  const QsaPropertyTree* mine = QsaGetSubTree(records.get(), VxMonitorRecordName(d.monitorId).c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(QsaGetIntegerProperty(mine, "Version", 0), kVxCalibrationVersion);
  EXPECT_TRUE(QsaGetBoolProperty(mine, "UseCalibrationReminder", false));
  EXPECT_EQ(QsaGetIntegerProperty(mine, "MaxDaysCalibrationReminder", 0), 14);
}

// On a fresh start (no display kind kept) the monitor's own report sets
// the kind: an EDID that declares a digital input (a flat panel; byte 20,
// bit 7) makes it an LCD, an analogue one a tube monitor.  A kind kept by
// an earlier run wins over the report.
TEST(MonitorDisplayKind, AFreshStartTakesTheMonitorsOwnReport) {
  TMainObj main;
  main.LoadPreferences();
  QsaPropertyTree* preferences = VxGetPreferences();
  ASSERT_NE(preferences, nullptr);
  KesaString::Utilities::String screen;
  TVxMultiScreenHandler screens;
  screens.GetScreenName(&screen, screens.GetCurrentScreen());
  const KesaString::Utilities::String monitor = QsaGetMonitorDeviceId(screen);
  ASSERT_GT(monitor.Length(), 0u) << "the screen's monitor";
  uint8_t digital[128] = {}, analogue[128] = {}, before[128] = {};
  VmEdid(digital);
  ASSERT_NE(digital[20] & 0x80, 0) << "the virtual panel's EDID";
  std::copy(digital, digital + 128, analogue);
  analogue[20] = 0x0E;  // analogue input, separate syncs
  int sum = 0;
  for (int i = 0; i < 127; ++i) sum += analogue[i];
  analogue[127] = uint8_t((256 - sum % 256) % 256);
  const bool had = ReadMonitorEdidFromRegistry(monitor.CStr(), before);
  const struct {
    const char* what;
    const uint8_t* edid;
    int32_t kept;  // the kept kind, -1 none
    int32_t lcd;
  } cases[] = {{"digital, fresh", digital, -1, 1},
               {"analogue, fresh", analogue, -1, 0},
               {"digital, a tube kept", digital, 0, 0},
               {"analogue, a panel kept", analogue, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(VmSeedMonitorEdid(monitor.CStr(), c.edid), 1);
    QsaRemoveProperty(preferences, "IsLCDDisplay");
    if (c.kept >= 0) QsaSetIntegerProperty(preferences, "IsLCDDisplay", c.kept);
    const int32_t easy = 0, kind = 0;
    TVxMonitorWizard wizard(nullptr, &easy, &kind, kPages, VxInstrumentFacts{});
    EXPECT_EQ(wizard.MonitorData().isLCDDisplay, c.lcd);
  }
  // The registry as before: a block that reads as no report when there was none.
  const uint8_t none[128] = {};
  VmSeedMonitorEdid(monitor.CStr(), had ? before : none);
  QsaRemoveProperty(preferences, "IsLCDDisplay");
}

}  // namespace
