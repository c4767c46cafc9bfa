// The profile calculation through the engine: what the engine is told for
// reduced and full printer charts, the options file's place and items,
// cancelling, and the check's comparison and monitor gamma.
#include "wizard/core/vx_profile_calculation.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "wizard/core/tests/screen_picture.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <utility>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_settings.h"
#include "framework/core/config_file.h"
#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/paths.h"
#include "wizard/core/tests/loaded_main_object.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/vx_profile_check.h"
#include "wizard/core/vx_profile_stamp.h"

namespace fs = std::filesystem;

namespace {

std::string Option(TsmHandle* handle, const char* key) {
  char value[kTsmOptionValueSize] = {};
  TSMGetOption(handle, key, value);
  return value;
}

struct Separation {
  int16_t type = 0;
  double widthK = 0, startK = 0, maxC = 0, maxM = 0, maxY = 0, maxK = 0;
};

Separation SeparationOf(TsmHandle* handle) {
  Separation s;
  TSMGetCMYKSeparationParam(handle, &s.type, &s.widthK, &s.startK, &s.maxC, &s.maxM, &s.maxY, &s.maxK);
  return s;
}

// A folder of its own below the test's temporary folder, emptied first.
fs::path FreshFolder(const std::string& name) {
  fs::path folder = fs::temp_directory_path() / ("wizard_calc_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The main object with the preferences of the test.
int16_t CancelAtOnce(void*, float) { return 1; }

class ProfileCalculation : public testing::Test {
 protected:
  static void SetUpTestSuite() { wizard_test::RegisterGamutMappings(); }
};

TEST_F(ProfileCalculation, ReducedAndFullPrinterChartsTellTheEngineTheirSettings) {
  const fs::path folder = FreshFolder("config");
  WriteText(folder / "Config", "GamutMappingMethod=NewGamutMapping L0.3\n");
  const TVxConfigFile listed((folder / "Config").string());
  struct Case {
    int patches;
    const TVxConfigFile* config;
    const char* method;
    bool reduced;
  };
  WriteText(folder / "Unlisted", "GamutMappingMethod=Min DeltaE Mapping\n");
  const TVxConfigFile unlisted((folder / "Unlisted").string());
  for (const Case& c : {Case{50, &listed, kVxDefaultGamutMethod, true}, Case{51, &listed, "NewGamutMapping L0.3", false},
                        Case{51, &unlisted, kVxDefaultGamutMethod, false}}) {
    SCOPED_TRACE(c.patches);
    TVxProfilingData data;
    wizard_test::LoadPrinterChart(&data, c.patches);
    data.predefinedSeparation = 3;
    ASSERT_EQ(VxOpenEngine(&data), kQsaOk);
    ASSERT_EQ(VxSetEngineOptions(&data, *c.config, nullptr), kQsaOk);
    TsmHandle* handle = data.engineHandle;
    EXPECT_EQ(Option(handle, "GamutMappingMethod"), c.method);
    EXPECT_EQ(Option(handle, ".TC22_VXPILOT"), c.reduced ? "true" : "");
    EXPECT_EQ(Option(handle, ".RefineGray"), c.reduced ? "false" : "");
    EXPECT_EQ(Option(handle, "BalanceBlackPoint"), "1");
    EXPECT_EQ(Option(handle, "CopyPerceptualToColRI"), "1");
    EXPECT_EQ(Option(handle, "CompensateFluorescence"), "0");
    const Separation s = SeparationOf(handle);
    if (c.reduced) {
      // Separation 6, black from 35 up to 90, 360 % total ink.
      EXPECT_EQ(s.type, 6);
      EXPECT_DOUBLE_EQ(s.startK, 35.0);
      EXPECT_DOUBLE_EQ(s.maxK, 90.0);
      EXPECT_DOUBLE_EQ(s.maxC + s.maxM + s.maxY + s.maxK, 360.0);
    } else {
      TsmHandle* predefined = TSMInit(kTsmPrinter);
      TSMSetPredefinedSeparation(predefined, 3);
      const Separation p = SeparationOf(predefined);
      TSMExit(predefined);
      EXPECT_EQ(s.type, p.type);
      EXPECT_DOUBLE_EQ(s.startK, p.startK);
      EXPECT_DOUBLE_EQ(s.maxK, p.maxK);
      EXPECT_DOUBLE_EQ(s.maxC, p.maxC);
    }
  }
}

TEST_F(ProfileCalculation, OnlyFullChartsAreCheckedAndVersionFourPreferenceReachesTheHeader) {
  LoadedMainObject main;
  QsaSetIntegerProperty(main.Preferences(), "ICCProfileVersion", 0x4100000);
  const fs::path folder = FreshFolder("reduced");
  WriteText(folder / "Config", "");
  const TVxConfigFile config((folder / "Config").string());
  const std::string none = (folder / "none.txt").string();
  for (int patches : {45, 51}) {
    SCOPED_TRACE(patches);
    TVxProfilingData data;
    // A chart of at most 50 patches is profiled as the reduced chart, which
    // the engine checks itself.
    if (patches == 45) wizard_test::LoadReducedPrinterChart(&data);
    else wizard_test::LoadPrinterChart(&data, patches);
    // A measurement that the check flags as implausible (a light grey
    // measured as a saturated red); in the reduced chart a reddish black
    // tint that the engine's own check still accepts.
    const double red[10] = {50, 70, 60}, reddish[10] = {57, 45, 20};
    QsaMeasDataSetPatch(data.sampleData, 10, patches == 45 ? reddish : red);
    TVxCalculationHooks hooks;
    hooks.config = &config;
    hooks.optionsPath = none.c_str();
    wizard_test::BoxAnswerer answerer;
    ASSERT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
    if (patches == 45) EXPECT_EQ(data.CountPatchErrors(), 0);
    EXPECT_EQ(data.errorFlags[10], patches == 45 ? 0 : 1);
    EXPECT_EQ(data.checkFailed, 0);
    EXPECT_EQ(Option(data.engineHandle, "ICCProfileVersion"), "4.1");
    QsaProfileRec* profile = nullptr;
    ASSERT_EQ(TSMGetProfileRef(data.engineHandle, &profile), kQsaOk);
    EXPECT_EQ(profile->header.version, 0x04100000u);
    int32_t stamp = 0;
    EXPECT_EQ(QsaCheckProfileStamp(profile, &stamp), kQsaOk);
    EXPECT_EQ(stamp, kQsaStampAllTags);
  }
  QsaSetIntegerProperty(main.Preferences(), "ICCProfileVersion", 0x2400000);
}

#ifdef _WIN32
// A printer run whose chart is measured by the wizard: a patch far from
// the profile asks whether to keep the profile; No, also Return (its
// default, as the profile is in doubt), is a cancel that asks for the
// measuring step.
TEST_F(ProfileCalculation, DeclinedRemeasureQuestionCancelsAndAsksForTheMeasuringStep) {
  const fs::path folder = FreshFolder("declined");
  WriteText(folder / "Config", "");
  const TVxConfigFile config((folder / "Config").string());
  const std::string none = (folder / "none.txt").string();
  for (const int answer : {IDNO, wizard_test::kReturnKey}) {
    SCOPED_TRACE(answer == IDNO ? "No" : "Return");
    struct MeasuredPrinterData : TVxProfilingData {
      int32_t MeasuresChart() const override { return 1; }
    } data;
    wizard_test::LoadPrinterChart(&data, 51);
    const double red[10] = {50, 70, 60};
    QsaMeasDataSetPatch(data.sampleData, 10, red);
    TVxCalculationHooks hooks;
    hooks.config = &config;
    hooks.optionsPath = none.c_str();
    wizard_test::BoxAnswerer answerer(answer);
    EXPECT_EQ(VxCalculateProfile(&data, hooks), kQsaCancelled);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(kVxTextRemeasureChart)});
    EXPECT_EQ(data.remeasureRequested, 1);
    EXPECT_EQ(data.remeasureAllowance, 1);
    EXPECT_EQ(data.checkFailed, 1);
    EXPECT_EQ(data.errorFlags[10], 1);
  }
}

// A scanner run whose profile differs noticeably from its reference: only a
// reference measured with the instrument, with patches in error and still
// to be measured again, gets the question whether to keep the profile, and
// only No (also Return, its default) asks for measuring it again; a
// reference from a file, one without implausible patches, or one measured
// too often gets the note alone, which says what likely went wrong and how
// to go back.
TEST_F(ProfileCalculation, OnlyAMeasuredScannerReferenceInErrorIsOfferedAgain) {
  struct ScannerData : TVxProfilingData {
    bool IsScannerWizardData() const override { return true; }
    int32_t MeasuresChart() const override { return measured; }
    int32_t measured = 0;
  };
  struct Case {
    const char* what;
    int32_t measured, allowance, answer;
    bool implausible;  // else a patch 20 lighter: noticeable, not in error
    int32_t text;
    QsaStatus status;
    int32_t requested, allowanceAfter;
  };
  const Case cases[] = {
      {"from a file", 0, 2, IDNO, true, kVxTextScanInaccurate, kQsaOk, 0, 2},
      {"measured, kept", 1, 2, IDYES, true, kVxTextRemeasureReference, kQsaOk, 0, 2},
      {"measured, again", 1, 2, IDNO, true, kVxTextRemeasureReference, kQsaCancelled, 1, 1},
      {"measured, Return", 1, 2, wizard_test::kReturnKey, true, kVxTextRemeasureReference, kQsaCancelled, 1, 1},
      {"measured, plausible", 1, 2, IDNO, false, kVxTextScanInaccurate, kQsaOk, 0, 2},
      {"measured too often", 1, 0, IDNO, true, kVxTextScanInaccurate, kQsaOk, 0, 0},
  };
  const fs::path folder = FreshFolder("scanner");
  const std::string none = (folder / "none.txt").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The synthetic display's profile stands in for the scanner's: its RGB
    // values are the scan.  The reference is what the colour library's own
    // RGB conversion makes of them, which the plausibility rules accept
    // patch by patch while the profile differs from it noticeably.
    ScannerData data;
    wizard_test::CalculateSyntheticDisplay(&data, none.c_str());
    std::swap(data.referenceData, data.sampleData);
    QsaMeasDataFree(data.referenceData);
    data.referenceData = QsaMeasDataDuplicate(data.sampleData);
    ASSERT_NE(data.referenceData, nullptr);
    ASSERT_EQ(QsaMeasDataConvertWith(data.referenceData, kQsaSigLab, QsaConvertPatchCallback), kQsaOk);
    data.deviceKind = kVxDeviceScanner;
    data.measured = c.measured;
    data.remeasureAllowance = c.allowance;
    double first[10] = {};
    ASSERT_EQ(QsaMeasDataGetPatch(data.referenceData, 0, first), kQsaOk);
    const double wrong[10] = {50, 80, 0}, lighter[10] = {first[0] + 20, first[1], first[2]};
    ASSERT_EQ(QsaMeasDataSetPatch(data.referenceData, 0, c.implausible ? wrong : lighter), kQsaOk);
    ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);
    TVxProfileCheck check;
    InitProfileCheck(&check, &data, nullptr);
    const std::string picture = std::string(TEST_OUTPUT_DIR) + "/scanner_profile_inaccurate.jpg";
    wizard_test::BoxAnswerer answerer({c.answer}, 1,
                                      c.text == kVxTextScanInaccurate ? wizard_test::PictureOfBox(picture) : nullptr);
    EXPECT_EQ(RunProfileCheck(&check), c.status);
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_EQ(answerer.Texts()[0], QsaGetString(c.text));
    EXPECT_EQ(data.remeasureRequested, c.requested);
    EXPECT_EQ(data.remeasureAllowance, c.allowanceAfter);
    FreeProfileCheck(&check);
  }
}
#endif

TEST_F(ProfileCalculation, OnlyStringItemsOfTheOptionsFilePass) {
  const fs::path folder = FreshFolder("items");
  WriteText(folder / "ProfilingOptions.txt",
            "Copyright = \"Made by the test\"\nBlackCompensation = 1\nMonitorGammaModel = true\n"
            ".Nested = {\n\t.Inner = \"x\"\n}\n.Plain = \"kept\"\n");
  TsmHandle* handle = TSMInit(kTsmMonitor);
  VxApplyOptionsFile(handle, (folder / "ProfilingOptions.txt").string().c_str());
  EXPECT_EQ(Option(handle, "Copyright"), "Made by the test");
  EXPECT_EQ(Option(handle, ".Plain"), "kept");
  EXPECT_EQ(Option(handle, "BlackCompensation"), "");
  EXPECT_EQ(Option(handle, "MonitorGammaModel"), "");
  EXPECT_EQ(Option(handle, ".Nested"), "");
  VxApplyOptionsFile(handle, (folder / "missing.txt").string().c_str());  // no error, nothing changes
  EXPECT_EQ(Option(handle, "Copyright"), "Made by the test");
  TSMExit(handle);
}

// The process's environment variable; an empty value removes it.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
  _putenv_s(name, value.c_str());
#else
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
#endif
}

#ifdef _WIN32
constexpr const char* kTempVariable = "TMP";
constexpr const char* kUserDataVariable = "APPDATA";
#else
constexpr const char* kTempVariable = "TMPDIR";
constexpr const char* kUserDataVariable = "XDG_DATA_HOME";
#endif

// The options come from the user's data folder only, never from the
// current folder; the measurement files go to the user's temporary folder
// and are gone after a cancel.
TEST_F(ProfileCalculation, CancelLeavesNoTemporaryFileAndOptionsComeFromTheUserFolder) {
  const fs::path temp = FreshFolder("temp"), user = FreshFolder("user"), current = FreshFolder("current");
  fs::create_directories(user / "Norvane");
  WriteText(user / "Norvane" / "ProfilingOptions.txt", "Copyright = \"user folder\"\n");
  WriteText(current / "ProfilingOptions.txt", "Copyright = \"current folder\"\n");
  const fs::path before = fs::current_path();
  fs::current_path(current);
  const std::string oldTemp = Variable(kTempVariable), oldUser = Variable(kUserDataVariable);
  SetVariable(kTempVariable, temp.string());
  SetVariable(kUserDataVariable, user.string());
  char path[kQsaPathSize];
  ASSERT_EQ(VxProfilingOptionsPath(path, sizeof path), kQsaOk);
  EXPECT_EQ(fs::path(path), user / "Norvane" / "ProfilingOptions.txt");

  TVxProfilingData data;
  wizard_test::LoadPrinterChart(&data, 60);
  TVxCalculationHooks hooks;
  hooks.progress = CancelAtOnce;
  EXPECT_EQ(VxCalculateProfile(&data, hooks), kQsaCancelled);
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_EQ(Option(data.engineHandle, "Copyright"), "user folder");

  fs::current_path(before);
  SetVariable(kTempVariable, oldTemp);
  SetVariable(kUserDataVariable, oldUser);
}

TEST_F(ProfileCalculation, CheckComparesOnlyDeviceSpacesAndMonitorGammaOfAFlatMidGrey) {
  TVxProfilingData data;
  wizard_test::LoadSyntheticDisplay(&data);
  TVxCalculationHooks hooks;
  const fs::path folder = FreshFolder("monitor");
  const std::string none = (folder / "none.txt").string();
  hooks.optionsPath = none.c_str();
  {
    wizard_test::BoxAnswerer answerer;
    ASSERT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
  }

  TVxProfileCheck check;
  InitProfileCheck(&check, &data, nullptr);
  check.count = 3;
  QsaMeasDataPtr lab(QsaMeasDataNew(kQsaSigLab, 3, 0));
  EXPECT_EQ(CompareWithProfile(&check, lab.get(), lab.get()), kQsaNoConversion);

  double gamma = 0;
  ASSERT_EQ(MonitorProfileGamma(&check, &gamma), kQsaOk);
  EXPECT_NEAR(gamma, 2.2, 0.15);
  // Mid grey as dark as black: the luminance rise is nil.
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(TSMGetProfileRef(data.engineHandle, &profile), kQsaOk);
  const uint16_t flat[3] = {0, 0, 65535};
  for (uint32_t tag : {0x72545243u, 0x67545243u, 0x62545243u}) ASSERT_EQ(QsaICCSetCurveTag(profile, tag, 3, flat), kQsaOk);
  ASSERT_EQ(MonitorProfileGamma(&check, &gamma), kQsaOk);
  EXPECT_EQ(gamma, 4.0);
  data.deviceKind = kVxDevicePrinter;
  EXPECT_EQ(MonitorProfileGamma(&check, &gamma), kQsaBadArgument);
  EXPECT_EQ(MonitorProfileGamma(&check, nullptr), kQsaBadArgument);
  FreeProfileCheck(&check);
}

// Implausible measurements: far from the reference, hues apart across the
// 0/360 seam counted the short way, and for printers only a lightness
// outside the chart's measured paper white and black.
TEST(ProfileCheck, PlausibilityRulesAndPrinterLightnessBounds) {
  struct Case {
    double reference[3], measured[3];
    int32_t printer, scanner;
  };
  const Case cases[] = {
      {{97, 0, 0}, {90, 0, 0}, 0, 0},      // the paper white: W = 90
      {{1, 0, 0}, {5, 0, 0}, 0, 0},        // the black: K = 5
      {{50, 0, 0}, {50, 0, 0}, 0, 0},
      {{50, 0, 0}, {50, 80, 0}, 1, 1},     // CIE94 difference above 50
      {{50, 60, -5}, {50, 60, 5}, 0, 0},   // hues 355 and 5: 10 apart
      {{50, 40, 30}, {50, -10, 55}, 1, 1}, // hues 37 and 100
      {{80, 0, 0}, {93, 0, 0}, 1, 0},      // lighter than the paper white
      {{10, 0, 0}, {3, 0, 0}, 1, 0},       // darker than the black
  };
  const int n = int(std::size(cases));
  for (int32_t kind : {kVxDevicePrinter, kVxDeviceScanner}) {
    SCOPED_TRACE(kind);
    TVxProfilingData data;
    data.referenceData = QsaMeasDataNew(kQsaSigLab, n, 0);
    data.sampleData = QsaMeasDataNew(kQsaSigLab, n, 0);
    for (int i = 0; i < n; ++i) {
      double r[10] = {cases[i].reference[0], cases[i].reference[1], cases[i].reference[2]};
      double m[10] = {cases[i].measured[0], cases[i].measured[1], cases[i].measured[2]};
      QsaMeasDataSetPatch(data.referenceData, i, r);
      QsaMeasDataSetPatch(data.sampleData, i, m);
    }
    ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);
    TVxProfileCheck check;
    InitProfileCheck(&check, &data, nullptr);
    ASSERT_EQ(CheckPlausibility(&check, data.referenceData, data.sampleData, kind), kQsaOk);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(data.errorFlags[i], kind == kVxDevicePrinter ? cases[i].printer : cases[i].scanner) << i;
  }
}

}  // namespace
