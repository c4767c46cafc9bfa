// The monitor profile read back by lcms2: its 'vcgt' is the screen's ramp
// at the time of the computation, and the profile predicts the virtual
// monitor's colours.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>

#include "engine/api/tsmcore.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "wizard/monitor/tests/virtual_monitor_accuracy.h"
#include "wizard/monitor/vx_monitor_profile.h"

namespace {

struct Profile {
  explicit Profile(const char* path) : handle(cmsOpenProfileFromFile(path, "r")) {}
  ~Profile() {
    if (handle) cmsCloseProfile(handle);
  }
  cmsHPROFILE handle;
};

// The wizard's profile of the chart measured on the virtual monitor, saved at path.
void ComputeProfile(const monitor_test::VirtualMonitorChart& chart, char* path) {
  TVxMonitorWizardData data;
  data.canSetVideoLut = 1;
  chart.Measure(&data);
  TVxMonitorProfileHooks hooks;
  hooks.optionsPath = "/nonexistent/ProfilingOptions.txt";
  ASSERT_EQ(VxComputeMonitorProfile(&data, hooks), kQsaOk);
  ASSERT_EQ(QsaMakeTempFilePath(path), kQsaOk);
  ASSERT_EQ(TSMExportProfile(data.engineHandle, path), kQsaOk);
}

}  // namespace

TEST(MonitorProfileByLcms, RampAsVcgtAndColoursPredicted) {
  monitor_test::VirtualMonitorChart chart;
  char path[kQsaPathSize] = {};
  ASSERT_NO_FATAL_FAILURE(ComputeProfile(chart, path));
  Profile profile(path);
  ASSERT_NE(profile.handle, nullptr);
  EXPECT_EQ(cmsGetDeviceClass(profile.handle), cmsSigDisplayClass);

  auto* vcgt = static_cast<cmsToneCurve**>(cmsReadTag(profile.handle, cmsSigVcgtTag));
  ASSERT_NE(vcgt, nullptr);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(cmsEvalToneCurve16(vcgt[c], cmsUInt16Number(i * 257)), chart.ramp[c][i]) << c << " " << i;

  ASSERT_NE(cmsReadTag(profile.handle, cmsSigChromaticAdaptationTag), nullptr);
  const monitor_test::ProfileAccuracy accuracy = monitor_test::PredictionAccuracy(chart, profile.handle);
  std::printf("virtual monitor, 50 random RGB: dE00 mean %.3f max %.3f\n", accuracy.mean, accuracy.max);
  EXPECT_GE(accuracy.mean, 0.0);
  EXPECT_LT(accuracy.mean, 1.0);
  EXPECT_LT(accuracy.max, 1.0);
  QsaDeleteFile(path);
}

// The screen's black shows in the darkest colours: a profile whose black
// were 0 would miss dark saturated colours by 2 to 3 dE00 on a monitor whose
// black is a quarter percent of its white.
TEST(MonitorProfileByLcms, DarkColoursOfAVisibleBlackPredicted) {
  const double darkColours[][3] = {{0, 0, 40}, {10, 5, 60}, {40, 0, 0}, {0, 30, 0}, {20, 20, 20}, {0, 0, 0}};
  for (double blackLuminance : {0.12, 0.30, 0.60}) {
    monitor_test::VirtualMonitorChart chart(blackLuminance);
    char path[kQsaPathSize] = {};
    ASSERT_NO_FATAL_FAILURE(ComputeProfile(chart, path));
    Profile profile(path);
    ASSERT_NE(profile.handle, nullptr);
    const monitor_test::ProfileColours colours(profile.handle);
    ASSERT_TRUE(colours.Valid());
    for (const auto& rgb : darkColours)
      EXPECT_LT(colours.Difference(chart, rgb), 0.5)
          << blackLuminance << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2];
    const monitor_test::ProfileAccuracy accuracy = monitor_test::PredictionAccuracy(chart, profile.handle);
    EXPECT_LT(accuracy.max, 1.0) << blackLuminance;
    QsaDeleteFile(path);
  }
}

// The monitor as its pre-calibration leaves it, measured through the ramp
// the calibration optimiser loaded: the ramp bends the darker levels of
// each channel away from any one gamma, and the profile's curves follow it.
TEST(MonitorProfileByLcms, PreCalibratedMonitorBehindItsRampPredicted) {
  monitor_test::VirtualMonitorChart chart{VirtualPanel()};
  monitor_test::PreCalibrate(&chart);
  char path[kQsaPathSize] = {};
  ASSERT_NO_FATAL_FAILURE(ComputeProfile(chart, path));
  Profile profile(path);
  ASSERT_NE(profile.handle, nullptr);
  const monitor_test::ProfileAccuracy accuracy = monitor_test::PredictionAccuracy(chart, profile.handle);
  std::printf("pre-calibrated virtual monitor, 50 random RGB: dE00 mean %.3f max %.3f\n", accuracy.mean, accuracy.max);
  EXPECT_LT(accuracy.max, 1.0);
  QsaDeleteFile(path);
}
