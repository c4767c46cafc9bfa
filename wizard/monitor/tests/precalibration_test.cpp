// The pre-calibration's portable parts: when the positioning page sets it
// up and what it asks Vxtune, the projector's position checks, the
// measuring page's states and calibration patches, and a run's callbacks
// over an in-test Vxtune and instrument SDK, its measurement file and its
// ending while the worker still waits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/config_file.h"
#include "framework/core/system_services.h"
#include "framework/platform/tests/temp_names.h"
#include "outside/orvixio/reading_noise.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "wizard/core/tests/fake_orvixio.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/tests/fake_vxtune.h"
#include "wizard/monitor/vx_monitor_measuring.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_precalibration_run.h"
#include "wizard/monitor/vx_precalibration_setup.h"

namespace {

// The stream is a temporary that is destroyed, and so flushed and closed, at the end of its
// statement. The text is therefore on disk before the config object gets the path.
TVxConfigFile ConfigWith(const char* text) {
  const std::string path = temp_names::UniqueTempPath("precalibration_config");
  std::ofstream(path, std::ios::binary) << text;
  return TVxConfigFile(path);
}

// A monitor's data in advanced mode.
struct AdvancedMonitor : TVxMonitorWizardData {
  // Sets just the two conditions the set-up demands and leaves the rest at the wizard data's
  // defaults, so a test shows each further setting it relies on.
  AdvancedMonitor() {
    kind = kVxMonitorKind;
    advancedMode = 1;
  }
};

// The first case meets every condition and the refused ones each break a single one, so a failure
// names the condition that went wrong. The SkipVxtune=0 case shows that the key's value counts,
// not its presence.
TEST(PrecalibrationSetUp, OnlyForAMonitorInAdvancedModeWithoutSkipVxtune) {
  const TVxConfigFile plain = ConfigWith("Other=1\n");
  struct Case {
    const char* name;
    void (*change)(TVxMonitorWizardData*);
    // Passed to the decision beside the data; a page reached with Back does not set the
    // pre-calibration up again.
    int32_t backwards;
    const char* config;
    bool wanted;
  } cases[] = {
      {"advanced monitor", [](TVxMonitorWizardData*) {}, 0, "Other=1\n", true},
      {"easy mode", [](TVxMonitorWizardData* d) { d->advancedMode = 0; }, 0, "Other=1\n", false},
      {"projector", [](TVxMonitorWizardData* d) { d->kind = kVxProjectorKind; }, 0, "Other=1\n", false},
      {"reached with Back", [](TVxMonitorWizardData*) {}, 1, "Other=1\n", false},
      {"no calibration", [](TVxMonitorWizardData* d) { d->noMonitorCalibration = 1; }, 0, "Other=1\n", false},
      {"SkipVxtune=1", [](TVxMonitorWizardData*) {}, 0, "SkipVxtune=1\n", false},
      {"SkipVxtune=0", [](TVxMonitorWizardData*) {}, 0, "SkipVxtune=0\n", true},
  };
  for (const Case& c : cases) {
    AdvancedMonitor data;
    c.change(&data);
    EXPECT_EQ(VxWantsPrecalibrationSetUp(data, c.backwards, ConfigWith(c.config)), c.wanted) << c.name;
  }
}

// The wait must be exceeded, not just reached: 1700 - 1000 is exactly 700 and not yet due, 1701 -
// 1000 is 701 and due.
TEST(PrecalibrationSetUp, StartsOnlyAfter700Milliseconds) {
  EXPECT_FALSE(VxPrecalibrationSetUpDue(1700, 1000));
  EXPECT_TRUE(VxPrecalibrationSetUpDue(1701, 1000));
  EXPECT_TRUE(VxPrecalibrationSetUpDue(701, 0));          // drawn: counted from 0
  // The difference is taken in unsigned 32-bit arithmetic: 0xFFFFFD00 lies 768 ticks before the
  // wrap, so 100 is 868 ticks later and due. Comparing the two times directly would fail here.
  EXPECT_TRUE(VxPrecalibrationSetUpDue(100, 0xFFFFFD00));  // across the tick counter's wrap
}

// Gives each test a fresh pair of fakes: an instrument SDK with one display colorimeter attached,
// and a Vxtune that logs its calls as text. The run, the host and the bindings are global, so
// whatever a test leaves behind has to be undone in TearDown.
class Precalibration : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeOrvixIO& sdk = InstallFakeOrvixIO();
    sdk.instruments = {{"OrvixDisplay", "33"}};
    sdk.options["DeviceType"] = "OrvixDisplay";
    sdk.options["LastError"] = "no error";
  }
  void TearDown() override {
    // The order matters: a run still going is cancelled through Vxtune, so it has to end while the
    // fake is bound, and the devices are released before their SDK is unbound. The wait of 0 keeps
    // a test that left a dead worker from stalling here.
    VxEndPrecalibration(0);
    VxReleaseCurrentDevices();
    VxBindOrvixIO(nullptr);
    VxBindVxtune(nullptr);
  }
  // Initialised when the fixture is constructed, which is before SetUp and the test body, so a
  // test can change the fake's answers straight away.
  FakeVxtune& vxtune = InstallFakeVxtune();
};

TEST_F(Precalibration, SetUpSelectsTheControllableMonitorUnderTheScreenCentre) {
  AdvancedMonitor data;
  data.isLCDDisplay = 1;
  data.SetUsePrecalibration(1);
  // QsaPoint holds the vertical value first, while Vxtune is asked with the horizontal one first:
  // {384, 512} becomes "monitorAt 512 384".
  VxSetUpPrecalibration(&data, QsaPoint{384, 512});
  // The whole log is compared, so the order counts too: open the session, find the monitor under
  // the point, ask whether it can be controlled, and only then select it. The first argument of
  // init follows isLCDDisplay; it is 0 in the tests that leave that flag alone.
  EXPECT_EQ(vxtune.calls, (std::vector<std::string>{"init 1 1 0", "monitorAt 512 384", "enabled 2", "select 2"}));
  EXPECT_EQ(data.vxtuneMonitorId, 2);
  EXPECT_EQ(data.monitorControllable, 1);
  EXPECT_TRUE(data.UsesPrecalibration());
}

TEST_F(Precalibration, SetUpSwitchesThePrecalibrationOffForAnUncontrollableMonitor) {
  AdvancedMonitor data;
  data.SetUsePrecalibration(1);
  vxtune.digitallyEnabled = false;
  VxSetUpPrecalibration(&data, QsaPoint{10, 20});
  // The log ends with the question: a monitor that cannot be controlled is never selected, and the
  // user's choice to pre-calibrate is cleared so that the later pages go on without it.
  EXPECT_EQ(vxtune.calls, (std::vector<std::string>{"init 0 1 0", "monitorAt 20 10", "enabled 2"}));
  EXPECT_EQ(data.monitorControllable, 0);
  EXPECT_FALSE(data.UsesPrecalibration());
}

TEST_F(Precalibration, SetUpWithoutASessionKeepsWhatWasKnown) {
  AdvancedMonitor data;
  data.SetUsePrecalibration(1);
  data.monitorControllable = 1;
  data.vxtuneMonitorId = 5;
  // A refused session ends the set-up after init. The monitor id 5 and the choice made earlier
  // stay as they were, since nothing new was learnt about the monitor.
  vxtune.initAnswer = 3;  // no measuring device
  VxSetUpPrecalibration(&data, QsaPoint{10, 20});
  EXPECT_EQ(vxtune.calls, std::vector<std::string>{"init 0 1 0"});
  EXPECT_EQ(data.vxtuneMonitorId, 5);
  EXPECT_TRUE(data.UsesPrecalibration());
}

TEST(ProjectorPositioning, SensorMustLieATenthOfTheWidthInsideTheScreen) {
  // The margin is a tenth of the width on both axes, here 100, and its edges count as inside: h
  // may run from 100 to 900 and v from 100 to 668. A tenth of the height would be about 77 and
  // would let v = 99 through.
  const QsaRect screen{0, 0, 768, 1000};  // top, left, bottom, right
  // Listed horizontal first for reading; the call below swaps them because QsaPoint takes the
  // vertical value first.
  struct Case {
    int16_t h, v;
    bool inside;
  } cases[] = {{500, 384, true}, {100, 384, true}, {99, 384, false}, {900, 384, true},
               {901, 384, false}, {500, 99, false}, {500, 668, true}, {500, 669, false}};
  for (const Case& c : cases)
    EXPECT_EQ(VxSensorInsideScreen(screen, QsaPoint{c.v, c.h}), c.inside) << c.h << "," << c.v;
}

// A tenth of 2.0 is 0.2, but a tenth of 0.5 would be 0.05 and is raised to the floor of 0.1. At
// 0.1 the time no longer changes, so repeated saturation cannot shorten it further.
TEST(ProjectorPositioning, SaturationCutsTheIntegrationToATenthButNotBelow01) {
  for (auto [current, next] : {std::pair{5.0, 0.5}, {2.0, 0.2}, {1.0, 0.1}, {0.5, 0.1}, {0.1, 0.1}})
    EXPECT_DOUBLE_EQ(VxIntegrationAfterSaturation(current), next) << current;
}

TEST(MeasuringPatches, PrimariesThenGreysShownAsTheirCutBytes) {
  // Eleven greys in steps of a tenth, with the fraction cut off and not rounded: 0.1 * 255 is 25.5
  // and shows as 25, 0.5 * 255 is 127.5 and shows as 127.
  const int greys[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
  double rgb[3];
  ASSERT_EQ(VxCalibrationPatch(0, rgb), kQsaOk);
  EXPECT_EQ(VxPatchColour(rgb).red, 255);
  EXPECT_EQ(VxPatchColour(rgb).green, 0);
  ASSERT_EQ(VxCalibrationPatch(2, rgb), kQsaOk);
  EXPECT_EQ(VxPatchColour(rgb).blue, 255);
  EXPECT_EQ(VxPatchColour(rgb).red, 0);
  for (int i = 0; i < 11; ++i) {
    // The primaries take indices 0 to 2, so grey i is patch 3 + i and the last one is patch 13.
    ASSERT_EQ(VxCalibrationPatch(3 + i, rgb), kQsaOk);
    const QsaRGB c = VxPatchColour(rgb);
    EXPECT_EQ(c.red, greys[i]);
    EXPECT_EQ(c.green, greys[i]);
    EXPECT_EQ(c.blue, greys[i]);
  }
  // An index just past the last patch and one below the first are both refused with the cancelled
  // status, so a caller has to check the status before it uses rgb.
  EXPECT_EQ(VxCalibrationPatch(14, rgb), kQsaCancelled);
  EXPECT_EQ(VxCalibrationPatch(-1, rgb), kQsaCancelled);
  EXPECT_EQ(VxChartPatchKind(QsaRGB{255, 255, 255}), kVxWhitePatch);
  EXPECT_EQ(VxChartPatchKind(QsaRGB{0, 0, 0}), kVxBlackPatch);
  // The match is exact: one step of blue away from black already makes an ordinary patch, whose
  // reading sets neither the white nor the minimum luminance.
  EXPECT_EQ(VxChartPatchKind(QsaRGB{0, 0, 1}), kVxOtherPatch);
}

TEST(MeasuringStates, FirstStateAndTheStateAfterThePrecalibration) {
  // "first" is the state the page starts in, "after" the one that follows a pre-calibration.
  // Native gamma skips the linear table only at the start; after a pre-calibration the table is
  // loaded whenever the video card's table can be set.
  struct Case {
    int32_t precalibration, canSetLut, nativeGamma, first, after;
  } cases[] = {
      {1, 1, 0, kVxMeasureStartPrecalibration, kVxMeasureLoadLinearLut},
      {1, 1, 1, kVxMeasureStartPrecalibration, kVxMeasureLoadLinearLut},  // native gamma too
      {1, 0, 0, kVxMeasureStartPrecalibration, kVxMeasureShowChartPatch},
      {0, 1, 0, kVxMeasureLoadLinearLut, kVxMeasureLoadLinearLut},
      {0, 1, 1, kVxMeasureShowChartPatch, kVxMeasureLoadLinearLut},
      {0, 0, 0, kVxMeasureShowChartPatch, kVxMeasureShowChartPatch},
  };
  for (const Case& c : cases) {
    AdvancedMonitor data;
    data.SetUsePrecalibration(c.precalibration);
    data.canSetVideoLut = c.canSetLut;
    data.useNativeGamma = c.nativeGamma;
    EXPECT_EQ(VxFirstMeasuringState(data), c.first) << c.precalibration << c.canSetLut << c.nativeGamma;
    EXPECT_EQ(VxStateAfterPrecalibration(data), c.after) << c.precalibration << c.canSetLut << c.nativeGamma;
  }
}

// The chart beside the program: the cube of six levels, then the greys in
// steps of 17 that the cube does not hold.
std::vector<QsaRGB> ExpectedChart() {
  // The cube gives 6 * 6 * 6 = 216 patches with blue changing fastest, so its last one, index 215,
  // is white.
  const uint8_t levels[] = {0, 51, 102, 153, 204, 255};
  std::vector<QsaRGB> chart;
  for (uint8_t r : levels)
    for (uint8_t g : levels)
      for (uint8_t b : levels) chart.push_back({r, g, b});
  // Multiples of 3 are left out because 17 * 3 = 51 is the cube's own step; k = 1, 2, 4, 5 and so
  // on to 14 add ten greys.
  for (int k = 1; k <= 14; ++k)
    if (k % 3) chart.push_back({uint8_t(17 * k), uint8_t(17 * k), uint8_t(17 * k)});
  // With the cube's own white this makes nine whites, and 216 + 10 + 8 = 234 patches in all.
  chart.insert(chart.end(), 8, QsaRGB{255, 255, 255});  // the white read again
  return chart;
}

TEST(MeasuringChart, LoadedBesideTheProgramAndPreparedForLabReadings) {
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  TVxMonitorWizardData data;
  ASSERT_EQ(VxLoadMonitorTestChart(&data, folder), kQsaOk);
  const std::vector<QsaRGB> expected = ExpectedChart();
  ASSERT_EQ(QsaMeasDataGetCount(data.referenceData), int(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const QsaRGB c = VxChartPatchColour(data.referenceData, int32_t(i));
    EXPECT_TRUE(c.red == expected[i].red && c.green == expected[i].green && c.blue == expected[i].blue) << i;
  }
  EXPECT_EQ(VxChartPatchColour(data.referenceData, 1000).red, expected.back().red);  // clamped
  int16_t count = 0;
  ASSERT_EQ(VxPrepareMonitorSamples(&data, "OrvixDisplay", &count), kQsaOk);
  EXPECT_EQ(count, int16_t(expected.size()));
  EXPECT_EQ(QsaMeasDataGetColorSpace(data.sampleData), kQsaSigLab);
  EXPECT_STREQ(QsaMeasDataGetKeyword(data.sampleData, "INSTRUMENTATION", ""), "OrvixDisplay");
  // Lab values, because the samples were prepared in Lab. The kind passed along with a reading
  // decides what else is noted from it besides the stored sample.
  const double white[3] = {100, 0, 0}, black[3] = {10, 0, 0}, grey[3] = {50, 0, 0};
  ASSERT_EQ(VxStoreChartReading(&data, 215, white, kVxWhitePatch), kQsaOk);
  EXPECT_EQ(data.whiteMeasured, 1);
  EXPECT_NEAR(data.measuredWhiteXYZ[1], 100.0, 1e-6);
  ASSERT_EQ(VxStoreChartReading(&data, 0, black, kVxBlackPatch), kQsaOk);
  EXPECT_EQ(data.minLuminanceMeasured, 1);
  // Y = 100 * ((10 + 16) / 116)^3 = 1.126: the lightness is turned back into a luminance relative
  // to a white of 100.
  EXPECT_NEAR(data.minLuminance, 1.1260, 1e-3);  // L* 10
  ASSERT_EQ(VxStoreChartReading(&data, 5, grey, kVxOtherPatch), kQsaOk);
  double stored[10];
  QsaMeasDataGetPatch(data.sampleData, 5, stored);
  EXPECT_DOUBLE_EQ(stored[0], 50.0);
  // A failed load does not keep the chart loaded before: the reference data is null afterwards, so
  // users of it must check the load's status.
  EXPECT_NE(VxLoadMonitorTestChart(&data, "/nonexistent"), kQsaOk);
  EXPECT_EQ(data.referenceData, nullptr);
}

// The office panel's white read by the display colorimeter at every white
// of the chart, scattering as its maker states: the data's white is the
// mean of those readings, which lies within the stated scatter of a mean of
// nine readings around the white the panel gives off.
TEST(MeasuringChart, TheMeasuredWhiteIsTheMeanOfTheChartsWhiteReadings) {
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  TVxMonitorWizardData data;
  ASSERT_EQ(VxLoadMonitorTestChart(&data, folder), kQsaOk);
  int16_t count = 0;
  ASSERT_EQ(VxPrepareMonitorSamples(&data, "OrvixDisplay", &count), kQsaOk);
  VirtualPanel panel;
  ASSERT_TRUE(VirtualPanelOfKind("office", &panel));
  ManualClock clock;
  clock.Advance(3600 * 1000);  // warmed up
  const VirtualMonitor monitor(&clock, panel);
  const VirtualYxy light = monitor.Measure(1, 1, 1);
  // Yxy turned into XYZ: X = x / y * Y and Z = (1 - x - y) / y * Y.
  const double white[3] = {light.x / light.y * light.Y, light.Y, (1 - light.x - light.y) / light.y * light.Y};
  const StatedRepeatability stated = DisplayColorimeterRepeatability(false);
  const double seconds = DisplayIntegrationSeconds(stated, white[1]);
  ReadingNoise colorimeter(stated, 7, true);
  double sum[3] = {}, last[10] = {};  // colours are ten values wide
  int readings = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (VxChartPatchKind(VxChartPatchColour(data.referenceData, i)) != kVxWhitePatch) continue;
    // The assignment runs first, so last keeps the newest reading while sum gathers them all;
    // after the loop last is the ninth white.
    for (int c = 0; c < 3; ++c) sum[c] += last[c] = colorimeter.Read(white[c], seconds);
    QsaColorRec lab{};
    // Readings are handed over in Lab, so the noisy XYZ value is converted first. The data turns
    // it back, which is why the mean is compared with a small relative tolerance and not exactly.
    ASSERT_EQ(QsaColorConvert(kQsaSigXYZ, last, kQsaSigLab, &lab), kQsaOk);
    ASSERT_EQ(VxStoreChartReading(&data, i, lab.value, kVxWhitePatch), kQsaOk);
    ++readings;
  }
  ASSERT_EQ(readings, 9);
  EXPECT_EQ(data.whiteMeasured, 1);
  for (int c = 0; c < 3; ++c) {
    const double share = stated.relative * white[c];
    // The relative part and the fixed floor are independent scatter and add as squares; a reading
    // longer than the stated time scatters less, by the square root of the ratio.
    const double sigma = std::sqrt(share * share + stated.floor * stated.floor) * std::sqrt(stated.seconds / seconds);
    EXPECT_NEAR(data.measuredWhiteXYZ[c], sum[c] / readings, 1e-6 * white[c]) << c;
    // Three standard deviations of a mean of nine: 3 * sigma / 3, which is just the sigma of a
    // single reading.
    EXPECT_NEAR(data.measuredWhiteXYZ[c], white[c], 3 * sigma / std::sqrt(readings)) << c;
    // Rules out that each white simply overwrites the one before it.
    EXPECT_NE(data.measuredWhiteXYZ[c], last[c]) << c;
  }
}

// Records what the callbacks hand the measuring page.
struct RecordingHost : TVxPrecalibrationHost {
  bool fieldOpen = true;
  std::vector<QsaRGB> shown;
  int prepared = 0, measured = 0;
  std::vector<int32_t> finished;
  // The answer tells the run whether the patch could be shown; with the field closed nothing is
  // recorded, and the run must not count the patch either.
  bool ShowPrecalibrationPatch(QsaRGB colour) override {
    if (fieldOpen) shown.push_back(colour);
    return fieldOpen;
  }
  void PrepareMeasurement() override { ++prepared; }
  void PrecalibrationMeasured() override { ++measured; }
  void PrecalibrationFinished(int32_t result) override { finished.push_back(result); }
};

// A file that is missing or cannot be opened gives an empty text and no error.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Precalibration, RunShowsMeasuresAndWritesDDCMeasurements) {
  // Used as a prefix that the file name is appended to directly. A file left under the same name
  // is removed, so what is loaded below was written by this run.
  vxtune.outputFolder = temp_names::UniqueTempPath("");
  std::remove((vxtune.outputFolder + "DDCMeasurements.txt").c_str());
  RecordingHost host;
  VxSetPrecalibrationHost(&host);
  AdvancedMonitor data;
  data.gamma = 2.2;
  data.kelvin = 6500;
  data.useTargetLuminance = 1;
  data.targetLuminance = 120;
  VxRegisterPrecalibration(data);
  EXPECT_EQ(vxtune.Count("parameters 2.20 6500 1 120.0"), 1u);
  ASSERT_TRUE(VxStartPrecalibration());
  EXPECT_FALSE(VxPrecalibrationEnded());
  // The script of the run: a request 1 shows the colour that follows, a 5 measures, a 4 ends the
  // run with its result. The loop below serves them until none is left.
  vxtune.requests = {{1, 0x1FF, 128, 0}, {5}, {1, 0, 0, 255}, {5}, {4, kVxtuneCompleted}};
  while (VxVxtune().executeNextStep()) {
  }
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0].red, 255);  // the low byte
  EXPECT_EQ(host.shown[0].green, 128);
  EXPECT_EQ(host.measured, 2);
  EXPECT_EQ(host.prepared, 2);
  EXPECT_EQ(vxtune.measureResults, (std::vector<int>{1, 1}));
  double expected[3] = {};  // what the instrument reads in 'Yxy '
  VxGetCurrentDevice(true)->TriggerMeasurement();
  ASSERT_EQ(VxGetCurrentDevice(true)->ReadColor(kQsaSigYxy, expected), kQsaOk);
  // Guards the comparison below: without it, a device that reads nothing would let zeros match
  // zeros.
  ASSERT_GT(expected[0], 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(vxtune.measured[i], expected[i], 1e-9) << i;
  EXPECT_EQ(host.finished, std::vector<int32_t>{kVxtuneCompleted});
  EXPECT_TRUE(VxPrecalibrationEnded());
  EXPECT_EQ(VxPrecalibrationPatches(), nullptr);  // freed
  // Filled by the loader and owned by the test, which frees it after reading the values.
  QsaMeasData* file = nullptr;
  ASSERT_EQ(QsaMeasDataLoad((vxtune.outputFolder + "DDCMeasurements.txt").c_str(), kQsaSigYxy, true, false, &file),
            kQsaOk)
      << FileText(vxtune.outputFolder + "DDCMeasurements.txt");
  ASSERT_EQ(QsaMeasDataGetCount(file), 2);
  double values[10];
  QsaMeasDataGetPatch(file, 1, values);
  // The tolerance is wider than for the values given to Vxtune, since these went through a text
  // file with a limited number of digits.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], expected[i], 1e-3) << i;
  QsaMeasDataFree(file);
  // The shown colours are written beside the readings, so each measurement can be matched to its
  // patch.
  EXPECT_NE(FileText(vxtune.outputFolder + "DDCMeasurements.txt").find("RGB_B"), std::string::npos);
}

// Vxtune is given the white chosen; for the display's own white it is
// told to keep the monitor's, not the colour temperature an earlier run
// measured and the data keeps.
TEST_F(Precalibration, RegisteringGivesTheChosenWhiteAndKeepsANativeOne) {
  const struct {
    const char* name;
    int32_t selection;
    double kelvin;
    const char* told;
  } cases[] = {
      {"6500 K", VxSelectionForKelvin(6500, false), 6500, "parameters 2.20 6500 1 120.0"},
      {"custom 5000 K", kVxWhiteCustom, 5000, "parameters 2.20 5000 1 120.0"},
      {"native, after a run that measured 5500 K", kVxWhiteNative, 5500, "parameters 2.20 0 1 120.0"},
  };
  for (const auto& c : cases) {
    // The fake serves all the cases, so its log is emptied for the count to cover this case alone.
    vxtune.calls.clear();
    AdvancedMonitor data;
    data.whitePointSelection = c.selection;
    data.kelvin = c.kelvin;
    data.useTargetLuminance = 1;
    data.targetLuminance = 120;
    VxRegisterPrecalibration(data);
    EXPECT_EQ(vxtune.Count(c.told), 1u) << c.name;
  }
}

TEST_F(Precalibration, WithoutAFieldOrAHostNothingIsRecordedOrMeasured) {
  RecordingHost host;
  host.fieldOpen = false;
  VxSetPrecalibrationHost(&host);
  vxtune.outputFolder = temp_names::UniqueTempPath("none_");
  std::remove((vxtune.outputFolder + "DDCMeasurements.txt").c_str());
  // The data is a temporary that is gone after this statement, so the run started next cannot lean
  // on it.
  VxRegisterPrecalibration(AdvancedMonitor());
  ASSERT_TRUE(VxStartPrecalibration());
  // First part, with a host whose field is closed: the patch is refused and not recorded, yet the
  // measurement still succeeds and its reading is kept.
  vxtune.requests = {{1, 1, 2, 3}, {5}};
  while (VxVxtune().executeNextStep()) {
  }
  EXPECT_EQ(VxPrecalibrationPatches(), nullptr);
  EXPECT_NE(VxPrecalibrationReadings(), nullptr);
  // Second part, with the host taken away in mid-run: the measure request now answers 0, and the
  // end of the run reaches no page.
  VxSetPrecalibrationHost(nullptr);
  vxtune.requests = {{5}, {4, kVxtuneCompleted}};
  while (VxVxtune().executeNextStep()) {
  }
  EXPECT_EQ(vxtune.measureResults, (std::vector<int>{1, 0}));
  EXPECT_TRUE(host.finished.empty());
  EXPECT_FALSE(std::ifstream(vxtune.outputFolder + "DDCMeasurements.txt").good());  // one set only
}

// The page leaves (unplugged instrument, Back, closing) while the worker
// waits for its next request: the run is cancelled, the worker's finished
// request served with the page detached, and a new run can start.
TEST_F(Precalibration, EndingARunningPrecalibrationLeavesNoWorkerWaiting) {
  RecordingHost host;
  VxSetPrecalibrationHost(&host);
  VxRegisterPrecalibration(AdvancedMonitor());
  ASSERT_TRUE(VxStartPrecalibration());
  // Still waiting when the page leaves. Ending the run must serve this request as well as the
  // finished one that the cancel brings, or the worker would stay blocked on it.
  vxtune.requests = {{1, 10, 10, 10}};
  EXPECT_TRUE(VxEndPrecalibration(1000));
  EXPECT_EQ(vxtune.Count("cancel"), 1u);
  EXPECT_FALSE(vxtune.workerAlive);
  EXPECT_TRUE(vxtune.requests.empty());
  EXPECT_TRUE(host.finished.empty());  // the page was detached first
  EXPECT_EQ(VxPrecalibrationHost(), nullptr);
  EXPECT_TRUE(VxStartPrecalibration());  // a new run, not a second one beside the first
  EXPECT_TRUE(VxEndPrecalibration(1000));
  EXPECT_TRUE(VxEndPrecalibration(1000));  // nothing left to end
  // Two runs, two cancels: the third call finds nothing running, answers true and asks nothing of
  // Vxtune.
  EXPECT_EQ(vxtune.Count("cancel"), 2u);
}

TEST_F(Precalibration, EndingGivesUpOnAWorkerThatNeverFinishes) {
  ASSERT_TRUE(VxStartPrecalibration());
  vxtune.workerAlive = false;  // a cancel then leaves no finished request
  // With no finished request to come, the wait of 30 runs out and false tells the caller that the
  // worker was not seen to end.
  EXPECT_FALSE(VxEndPrecalibration(30));
}

TEST(VxtuneBinding, UnboundOrIncompleteAnswersAsALibraryWithoutSession) {
  VxBindVxtune(nullptr);
  EXPECT_FALSE(VxIsVxtuneBound());
  EXPECT_EQ(VxVxtune().init(1, true, false), 0);
  int id = 7;
  EXPECT_FALSE(VxVxtune().getMonitorIDFromPoint(0, 0, &id));
  EXPECT_FALSE(VxVxtune().startPrecalibration());
  // Starts out non-empty, so the empty text afterwards shows that the call wrote to the buffer
  // even without a library.
  char path[8] = "x";
  VxVxtune().getOutputFilesPath(path, sizeof path);
  EXPECT_STREQ(path, "");
  // Binding is all or nothing: with a single entry point set the table is refused as a whole, so
  // init answers 0 and not the 1 of the function given here.
  VxtuneEntryPoints partial{};
  partial.init = [](int, bool, bool) { return 1; };
  VxBindVxtune(&partial);
  EXPECT_FALSE(VxIsVxtuneBound());
  EXPECT_EQ(VxVxtune().init(1, true, false), 0);
}

}  // namespace
