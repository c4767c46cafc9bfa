// The monitor profile read back by lcms2: its 'vcgt' is the screen's ramp
// at the time of the computation, and the profile predicts the virtual
// monitor's colours.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/api/tsmcore.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "wizard/monitor/tests/virtual_monitor_chart.h"
#include "wizard/monitor/vx_monitor_profile.h"

namespace {

struct Profile {
  explicit Profile(const char* path) : handle(cmsOpenProfileFromFile(path, "r")) {}
  ~Profile() {
    if (handle) cmsCloseProfile(handle);
  }
  cmsHPROFILE handle;
};

// The measured colour of device values 0..255 as the profile should give
// it: adapted by the profile's own 'chad' and relative to the measured white.
cmsCIEXYZ MeasuredRelative(const monitor_test::VirtualMonitorChart& chart, const double* chad, const double rgb[3]) {
  const double white[3] = {255, 255, 255};
  double xyz[3], w[3];
  chart.ui.Measure(rgb, xyz);
  chart.ui.Measure(white, w);
  cmsCIEXYZ out{};
  double* rows[3] = {&out.X, &out.Y, &out.Z};
  for (int r = 0; r < 3; ++r) *rows[r] = (chad[3 * r] * xyz[0] + chad[3 * r + 1] * xyz[1] + chad[3 * r + 2] * xyz[2]) / w[1];
  return out;
}

}  // namespace

TEST(MonitorProfileByLcms, RampAsVcgtAndColoursPredicted) {
  monitor_test::VirtualMonitorChart chart;
  TVxMonitorWizardData data;
  data.canSetVideoLut = 1;
  chart.Measure(&data);
  TVxMonitorProfileHooks hooks;
  hooks.optionsPath = "/nonexistent/ProfilingOptions.txt";
  ASSERT_EQ(VxComputeMonitorProfile(&data, hooks), kQsaOk);
  char path[kQsaPathSize] = {};
  ASSERT_EQ(QsaMakeTempFilePath(path), kQsaOk);
  ASSERT_EQ(TSMExportProfile(data.engineHandle, path), kQsaOk);
  Profile profile(path);
  ASSERT_NE(profile.handle, nullptr);
  EXPECT_EQ(cmsGetDeviceClass(profile.handle), cmsSigDisplayClass);

  auto* vcgt = static_cast<cmsToneCurve**>(cmsReadTag(profile.handle, cmsSigVcgtTag));
  ASSERT_NE(vcgt, nullptr);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(cmsEvalToneCurve16(vcgt[c], cmsUInt16Number(i * 257)), chart.ramp[c][i]) << c << " " << i;

  const auto* chad = static_cast<const double*>(cmsReadTag(profile.handle, cmsSigChromaticAdaptationTag));
  ASSERT_NE(chad, nullptr);
  cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
  cmsHTRANSFORM toXyz =
      cmsCreateTransform(profile.handle, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(toXyz, nullptr);
  std::mt19937 random(48);
  std::uniform_real_distribution<double> level(0.0, 255.0);
  double sum = 0, worst = 0;
  const int n = 50;
  for (int k = 0; k < n; ++k) {
    const double rgb[3] = {level(random), level(random), level(random)};
    const double unit[3] = {rgb[0] / 255, rgb[1] / 255, rgb[2] / 255};
    cmsCIEXYZ predicted;
    cmsDoTransform(toXyz, unit, &predicted, 1);
    const cmsCIEXYZ measured = MeasuredRelative(chart, chad, rgb);
    cmsCIELab a, b;
    cmsXYZ2Lab(cmsD50_XYZ(), &a, &predicted);
    cmsXYZ2Lab(cmsD50_XYZ(), &b, &measured);
    const double de = cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
    sum += de;
    worst = std::max(worst, de);
  }
  cmsDeleteTransform(toXyz);
  cmsCloseProfile(xyzProfile);
  std::printf("virtual monitor, 50 random RGB: dE00 mean %.3f max %.3f\n", sum / n, worst);
  EXPECT_LT(sum / n, 1.0);
  EXPECT_LT(worst, 1.0);
  QsaDeleteFile(path);
}
