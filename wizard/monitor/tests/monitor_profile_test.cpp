#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "engine/api/tsmcore.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "wizard/core/vx_profile_stamp.h"
#include "wizard/monitor/tests/virtual_monitor_chart.h"
#include "wizard/monitor/vx_monitor_profile.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/tests/fake_vxtune.h"

namespace {

std::map<std::string, std::string> OptionMap(const TVxMonitorWizardData& data) {
  std::map<std::string, std::string> options;
  for (const VxEngineOption& o : VxMonitorProfileOptions(data)) {
    EXPECT_EQ(options.count(o.key), 0u) << o.key;
    options[o.key] = o.value;
  }
  return options;
}

std::string Option(const std::map<std::string, std::string>& options, const char* key) {
  const auto found = options.find(key);
  return found == options.end() ? "(none)" : found->second;
}

const char kNoOptionsFile[] = "/nonexistent/ProfilingOptions.txt";

}  // namespace

// The options follow the display kind, the ramp and the targets: black
// compensation only for a projector, the target gamma only with a settable
// ramp and no native gamma, the laptop's own gamma model, the white point
// only when it is not the native one.
TEST(MonitorProfile, OptionsFollowTheDisplayAndTheTargets) {
  struct Case {
    int32_t kind, laptop, ramp, nativeGamma, white;
    const char *black, *gamma, *model, *temperature, *whiteX;
  };
  const Case cases[] = {
      {kVxMonitorKind, 0, 1, 0, 4, "0", "2.2", "1", "6500", "(none)"},
      {kVxMonitorKind, 1, 1, 0, 4, "0", "2.2", "2", "6500", "(none)"},
      {kVxMonitorKind, 0, 1, 1, 4, "0", "(none)", "1", "6500", "(none)"},
      {kVxMonitorKind, 0, 0, 0, kVxWhiteCustom, "0", "(none)", "1", "6500", "(none)"},
      {kVxMonitorKind, 0, 1, 0, kVxWhiteCustom, "0", "2.2", "1", "6500", "95.0400"},
      {kVxMonitorKind, 0, 1, 0, kVxWhiteNative, "0", "2.2", "1", "(none)", "(none)"},
      {kVxProjectorKind, 0, 1, 0, 4, "1", "2.2", "(none)", "6500", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << c.laptop << c.ramp << c.nativeGamma << c.white);
    TVxMonitorWizardData data;
    data.kind = c.kind;
    data.isLaptopDisplay = c.laptop;
    data.canSetVideoLut = c.ramp;
    data.useNativeGamma = c.nativeGamma;
    data.whitePointSelection = c.white;
    const auto options = OptionMap(data);
    EXPECT_EQ(Option(options, "BlackCompensation"), c.black);
    EXPECT_EQ(Option(options, "UseNativeGamma"), c.nativeGamma ? "1" : "0");
    EXPECT_EQ(Option(options, ".MntrTargetGamma"), c.gamma);
    EXPECT_EQ(Option(options, "MonitorGammaModel"), c.model);
    EXPECT_EQ(Option(options, ".MntrTargetTemperature"), c.temperature);
    EXPECT_EQ(Option(options, ".WhiteX"), c.whiteX);
    EXPECT_EQ(Option(options, ".MntrLuminance"), "(none)");
  }
}

// What was measured reaches the engine with the agreed precision.
TEST(MonitorProfile, MeasuredValuesAsOptions) {
  TVxMonitorWizardData data;
  data.useTargetLuminance = 1;
  data.targetLuminance = 119.6;
  data.minLuminanceMeasured = 1;
  data.minLuminance = 0.25;
  data.whiteMeasured = 1;
  data.measuredWhiteXYZ[0] = 114.05, data.measuredWhiteXYZ[1] = 120.2, data.measuredWhiteXYZ[2] = 130.67;
  data.ambientMeasured = 1;
  data.ambientTemperature = 5003.4;
  data.ambientLuminance = 161.5;
  const auto options = OptionMap(data);
  EXPECT_EQ(Option(options, ".MntrTargetLuminance"), "120");
  EXPECT_EQ(Option(options, ".MntrMinLuminance"), "0.2");
  EXPECT_EQ(Option(options, ".MntrLuminance"), "120");
  EXPECT_EQ(Option(options, ".MntrTemperatur"), std::to_string(VxColorTemperatureOfXYZ(data.measuredWhiteXYZ)));
  EXPECT_EQ(Option(options, ".MntrAmbientTemperature"), "5003");
  EXPECT_EQ(Option(options, ".MntAbientLuminance"), "162");
}

// A profile computed from the virtual monitor's chart: the engine has the
// options, the profile holds the screen's ramp as 'vcgt' and the stamp of
// its kind (2 for a monitor, 1 for a projector); without a settable ramp
// there is no 'vcgt'.
TEST(MonitorProfile, ComputedProfileCarriesRampAndStamp) {
  struct Case {
    int32_t kind, ramp, stamp;
    const char *black, *model;
  };
  for (const Case& c : {Case{kVxMonitorKind, 1, kQsaStampAllTags, "0", "1"},
                        Case{kVxProjectorKind, 1, kQsaStampDisplay, "1", ""},
                        Case{kVxMonitorKind, 0, kQsaStampAllTags, "0", "1"}}) {
    SCOPED_TRACE(testing::Message() << c.kind << c.ramp);
    monitor_test::VirtualMonitorChart chart;
    TVxMonitorWizardData data;
    data.kind = c.kind;
    data.canSetVideoLut = c.ramp;
    chart.Measure(&data);
    TVxMonitorProfileHooks hooks;
    hooks.optionsPath = kNoOptionsFile;
    ASSERT_EQ(VxComputeMonitorProfile(&data, hooks), kQsaOk);
    char value[kTsmOptionValueSize] = {};
    TSMGetOption(data.engineHandle, "BlackCompensation", value);
    EXPECT_STREQ(value, c.black);
    value[0] = 0;
    TSMGetOption(data.engineHandle, "MonitorGammaModel", value);
    EXPECT_STREQ(value, c.model);
    QsaProfileRec* profile = nullptr;
    ASSERT_EQ(TSMGetProfileRef(data.engineHandle, &profile), kQsaOk);
    int32_t stamp = 0;
    EXPECT_EQ(QsaCheckProfileStamp(profile, &stamp), kQsaOk);
    EXPECT_EQ(stamp, c.stamp);
    int found = 0;
    QsaICCFindTag(profile, QsaFourCC("vcgt"), &found);
    EXPECT_EQ(found != 0, c.ramp != 0);
    EXPECT_EQ(data.profileGammaValid, 1);
  }
}

// An item of the options file replaces the option of the same name.
TEST(MonitorProfile, OptionsFileOverridesTheComputedOptions) {
  char path[kQsaPathSize] = {};
  ASSERT_EQ(QsaMakeTempFilePath(path), kQsaOk);
  QsaPropertyTree* tree = QsaNewPropertyTree();
  QsaSetStringProperty(tree, "BlackCompensation", "1");
  ASSERT_EQ(QsaWritePropertyTreeToFile(tree, path), kQsaOk);
  QsaDisposePropertyTree(tree, true);
  monitor_test::VirtualMonitorChart chart;
  TVxMonitorWizardData data;
  chart.Measure(&data);
  TVxMonitorProfileHooks hooks;
  hooks.optionsPath = path;
  ASSERT_EQ(VxComputeMonitorProfile(&data, hooks), kQsaOk);
  char value[kTsmOptionValueSize] = {};
  TSMGetOption(data.engineHandle, "BlackCompensation", value);
  EXPECT_STREQ(value, "1");
  QsaDeleteFile(path);
}

// A chart the engine cannot read fails with the engine's status and
// leaves the handle with the data.
TEST(MonitorProfile, EmptyChartFails) {
  TVxMonitorWizardData data;
  data.referenceData = QsaMeasDataNew(kQsaSigRGB, 0, 0);
  data.sampleData = QsaMeasDataNew(kQsaSigXYZ, 0, 0);
  TVxMonitorProfileHooks hooks;
  hooks.optionsPath = kNoOptionsFile;
  EXPECT_NE(VxComputeMonitorProfile(&data, hooks), kQsaOk);
  EXPECT_NE(data.engineHandle, nullptr);
}

// Measurements that cannot be written to the temporary folder fail the
// calculation with the folder noted for the measuring page's box, not as
// a fault of the measurements.
TEST(MonitorProfile, AnUnwritableTemporaryFolderIsNoted) {
#ifdef _WIN32
  const char* const variables[] = {"TMP", "TEMP"};
  const std::string missing = "Z:\\nonexistent folder\\";
#else
  const char* const variables[] = {"TMPDIR"};
  const std::string missing = "/nonexistent folder/";
#endif
  std::map<std::string, std::string> kept;
  for (const char* name : variables) {
    const char* value = std::getenv(name);
    kept[name] = value ? value : "";
    temp_folders::SetVariable(name, missing);
  }
  monitor_test::VirtualMonitorChart chart;
  TVxMonitorWizardData data;
  chart.Measure(&data);
  TVxMonitorProfileHooks hooks;
  hooks.optionsPath = kNoOptionsFile;
  const QsaStatus status = VxComputeMonitorProfile(&data, hooks);
  for (const auto& [name, value] : kept) temp_folders::SetVariable(name.c_str(), value);
  EXPECT_NE(status, kQsaOk);
  EXPECT_EQ(data.unwritableFolder, missing);
  // A later calculation that can write its measurements clears the note.
  ASSERT_EQ(VxComputeMonitorProfile(&data, hooks), kQsaOk);
  EXPECT_EQ(data.unwritableFolder, "");
}

// Before a display profile is saved, a digitally controlled monitor's
// saved state is deleted when the pre-calibration was not used; the
// pre-calibration's is updated only once the profile was saved (its
// install may fail).
TEST(MonitorProfile, SavedMonitorStateBeforeSaving) {
  struct Case {
    int32_t precalibration, advanced, kind, id;
    bool digital;
    const char* call;  // the one change asked of the library, "" for none
  };
  const Case cases[] = {
      {1, 1, kVxMonitorKind, 3, true, ""},                {0, 1, kVxMonitorKind, 3, true, "deleteDSDB 3"},
      {1, 0, kVxMonitorKind, 3, true, "deleteDSDB 3"},    {1, 1, kVxProjectorKind, 3, true, "deleteDSDB 3"},
      {0, 1, kVxMonitorKind, 3, false, ""},               {0, 1, kVxMonitorKind, -1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.precalibration << c.advanced << c.kind << c.id << c.digital);
    FakeVxtune& vxtune = InstallFakeVxtune();
    vxtune.digitallyEnabled = c.digital;
    TVxMonitorWizardData data;
    data.usePrecalibration = c.precalibration;
    data.advancedMode = c.advanced;
    data.kind = c.kind;
    data.vxtuneMonitorId = c.id;
    data.PrepareDisplayProfileSave();
    EXPECT_EQ(vxtune.Count("updateDSDB") + vxtune.Count("deleteDSDB"), *c.call ? 1u : 0u);
    if (*c.call) EXPECT_EQ(vxtune.Count(c.call), 1u);
  }
  VxBindVxtune(nullptr);
}
