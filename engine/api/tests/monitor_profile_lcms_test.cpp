// End to end through the library's exports: a synthetic display's
// measurements become a monitor profile, and an independent ICC engine
// converts the patches' RGB through it back to their measured colours.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/tests/synthetic_display.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsmcore.h"
#include "framework/platform/tests/temp_names.h"
#include "outside/orvixio/reading_noise.h"
#include "outside/virtualmonitor/virtual_monitor.h"

namespace {

struct Exports {
  decltype(&TSMInit) init;
  decltype(&TSMExit) exit;
  decltype(&TSMReadReferenceData) readReference;
  decltype(&TSMReadMeasurementData) readMeasurement;
  decltype(&TSMSetOption) setOption;
  decltype(&TSMSetProfileSize) setSize;
  decltype(&TSMCalcProfile) calc;
  decltype(&TSMExportProfile) exportProfile;
};

// The profile of the synthetic display, made through the exports; key
// (when given) is set to value before the calculation.
void MakeProfile(void* library, int16_t size, const char* version, const std::string& path,
                 const char* key = nullptr, const char* value = nullptr,
                 const std::vector<SyntheticPatch>& patches = SyntheticDisplayPatches()) {
  Exports e{};
  FindTsmcoreFunction(library, "TSMInit", &e.init);
  FindTsmcoreFunction(library, "TSMExit", &e.exit);
  FindTsmcoreFunction(library, "TSMReadReferenceData", &e.readReference);
  FindTsmcoreFunction(library, "TSMReadMeasurementData", &e.readMeasurement);
  FindTsmcoreFunction(library, "TSMSetOption", &e.setOption);
  FindTsmcoreFunction(library, "TSMSetProfileSize", &e.setSize);
  FindTsmcoreFunction(library, "TSMCalcProfile", &e.calc);
  FindTsmcoreFunction(library, "TSMExportProfile", &e.exportProfile);
  const std::string device = temp_names::UniqueTempPath("display_rgb.txt");
  const std::string measured = temp_names::UniqueTempPath("display_xyz.txt");
  WriteSyntheticDisplayFiles(patches, device, measured);
  TsmHandle* handle = e.init(kTsmMonitor);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(e.readReference(handle, device.c_str()), kQsaOk);
  EXPECT_EQ(e.readMeasurement(handle, measured.c_str()), kQsaOk);
  EXPECT_EQ(e.setOption(handle, "Copyright", "Test display"), kQsaOk);
  EXPECT_EQ(e.setSize(handle, size), kQsaOk);
  EXPECT_EQ(e.setOption(handle, "ICCProfileVersion", version), kQsaOk);
  if (key) {
    EXPECT_EQ(e.setOption(handle, key, value), kQsaOk);
  }
  EXPECT_EQ(e.calc(handle, "Synthetic display", nullptr, nullptr), kQsaOk);
  EXPECT_EQ(e.exportProfile(handle, path.c_str()), kQsaOk);
  e.exit(handle);
}

// The measured colour as the profile should give it: adapted by the
// profile's own 'chad' and relative to the measured white.
void ExpectedLab(const double* xyz, const double* chad, double whiteY, cmsCIELab* lab) {
  cmsCIEXYZ adapted{};
  double* out[3] = {&adapted.X, &adapted.Y, &adapted.Z};
  for (int r = 0; r < 3; ++r)
    *out[r] = (chad[3 * r] * xyz[0] + chad[3 * r + 1] * xyz[1] + chad[3 * r + 2] * xyz[2]) / whiteY;
  cmsXYZ2Lab(cmsD50_XYZ(), lab, &adapted);
}

struct ProfileCase {
  int16_t size;
  const char* version;
  cmsUInt32Number intent;
};

class MonitorProfileByLcms : public ::testing::TestWithParam<ProfileCase> {};

// Device RGB out through the profile and back in: the tables invert each other.
void RoundTrip(cmsHPROFILE profile, cmsUInt32Number intent) {
  cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
  cmsHTRANSFORM in = cmsCreateTransform(profile, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL, intent, 0);
  cmsHTRANSFORM out = cmsCreateTransform(xyzProfile, TYPE_XYZ_DBL, profile, TYPE_RGB_DBL, intent, 0);
  ASSERT_NE(out, nullptr);
  double worst = 0;
  for (double r : {0.1, 0.5, 0.9})
    for (double g : {0.2, 0.6})
      for (double b : {0.3, 0.8}) {
        const double rgb[3] = {r, g, b};
        double back[3];
        cmsCIEXYZ xyz;
        cmsDoTransform(in, rgb, &xyz, 1);
        cmsDoTransform(out, &xyz, back, 1);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(back[c] - rgb[c]));
      }
  EXPECT_LT(worst, 0.01);
  cmsDeleteTransform(in);
  cmsDeleteTransform(out);
  cmsCloseProfile(xyzProfile);
}

TEST_P(MonitorProfileByLcms, ConvertsThePatchesToTheirMeasuredColours) {
  const ProfileCase c = GetParam();
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path =
      temp_names::UniqueTempPath("synthetic_display_" + std::to_string(c.size) + c.version + ".icc");
  MakeProfile(library, c.size, c.version, path);
  CloseTsmcore(library);

  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(cmsIsCLUT(profile, c.intent, LCMS_USED_AS_INPUT), c.size > 0);
  EXPECT_EQ(cmsIsCLUT(profile, c.intent, LCMS_USED_AS_OUTPUT), c.size > 0);
  const auto* chad = static_cast<const double*>(cmsReadTag(profile, cmsSigChromaticAdaptationTag));
  ASSERT_NE(chad, nullptr);
  cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(profile, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL, c.intent, 0);
  ASSERT_NE(transform, nullptr);
  const auto patches = SyntheticDisplayPatches();
  const double whiteY = patches.back().xyz[1];
  double sum = 0, worst = 0;
  for (const SyntheticPatch& p : patches) {
    const double rgb[3] = {p.rgb[0] / 255, p.rgb[1] / 255, p.rgb[2] / 255};
    cmsCIEXYZ xyz;
    cmsDoTransform(transform, rgb, &xyz, 1);
    cmsCIELab got, want;
    cmsXYZ2Lab(cmsD50_XYZ(), &got, &xyz);
    ExpectedLab(p.xyz, chad, whiteY, &want);
    const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    sum += de;
    worst = std::max(worst, de);
    EXPECT_LT(de, 1.0) << p.rgb[0] << " " << p.rgb[1] << " " << p.rgb[2];
  }
  std::printf("monitor profile size %d, version %s, intent %u: mean dE00 %.3f, max %.3f over %zu patches\n", c.size,
              c.version, c.intent, sum / patches.size(), worst, patches.size());
  RoundTrip(profile, c.intent);
  cmsDeleteTransform(transform);
  cmsCloseProfile(xyzProfile);
  cmsCloseProfile(profile);
}

// Lab of device colours back to device values through the mapped inverse
// table: inside the gamut (levels 0.4 and 0.6) the device values come
// back; near its boundary the mapping moves colours inwards (most in the
// thin dark blue corner, up to about 11 dE00), little on average.
void ExpectMappedRoundTrip(cmsHPROFILE profile, cmsHTRANSFORM forward, cmsHPROFILE labProfile) {
  cmsHTRANSFORM inverse = cmsCreateTransform(labProfile, TYPE_Lab_DBL, profile, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(inverse, nullptr);
  double worstInside = 0, worstDe = 0, sumDe = 0;
  for (int i = 0; i < 6 * 6 * 6; ++i) {
    const double rgb[3] = {(i / 36) / 5.0, (i / 6 % 6) / 5.0, (i % 6) / 5.0};
    double back[3];
    cmsCIELab lab, again;
    cmsDoTransform(forward, rgb, &lab, 1);
    cmsDoTransform(inverse, &lab, back, 1);
    cmsDoTransform(forward, back, &again, 1);
    worstDe = std::max(worstDe, cmsCIE2000DeltaE(&lab, &again, 1, 1, 1));
    sumDe += cmsCIE2000DeltaE(&lab, &again, 1, 1, 1);
    const bool inside = std::min({rgb[0], rgb[1], rgb[2]}) > 0.25 && std::max({rgb[0], rgb[1], rgb[2]}) < 0.75;
    for (int c = 0; c < 3 && inside; ++c) worstInside = std::max(worstInside, std::abs(back[c] - rgb[c]));
  }
  std::printf("mapped round trip: inside max %.4f, all colours mean dE00 %.2f, max %.2f\n", worstInside,
              sumDe / 216, worstDe);
  EXPECT_LT(worstInside, 0.01);
  EXPECT_LT(sumDe / 216, 1.5);
  cmsDeleteTransform(inverse);
}

// The gamut-mapped tables: a Lab profile whose inverse table, filled from
// the display model's inverse, takes the forward table's colours back to
// the device values they came from.
TEST(MappedMonitorProfileByLcms, InverseTableReturnsTheDeviceValues) {
  for (const char* version : {"2.4", "4.2"}) {
    void* library = OpenTsmcore();
    ASSERT_NE(library, nullptr);
    const std::string path = temp_names::UniqueTempPath(std::string("synthetic_display_mapped") + version + ".icc");
    MakeProfile(library, 2, version, path, ".MonitorLUTModel", "0");
    CloseTsmcore(library);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetPCS(profile), cmsSigLabData);
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform =
        cmsCreateTransform(profile, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(transform, nullptr);
    const auto* chad = static_cast<const double*>(cmsReadTag(profile, cmsSigChromaticAdaptationTag));
    ASSERT_NE(chad, nullptr);
    const auto patches = SyntheticDisplayPatches();
    double sum = 0, worst = 0;
    for (const SyntheticPatch& p : patches) {
      const double rgb[3] = {p.rgb[0] / 255, p.rgb[1] / 255, p.rgb[2] / 255};
      cmsCIELab got, want;
      cmsDoTransform(transform, rgb, &got, 1);
      ExpectedLab(p.xyz, chad, patches.back().xyz[1], &want);
      const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
      sum += de;
      worst = std::max(worst, de);
    }
    std::printf("mapped monitor profile, version %s: mean dE00 %.3f, max %.3f\n", version, sum / patches.size(),
                worst);
    EXPECT_LT(sum / patches.size(), 1.0) << version;
    ExpectMappedRoundTrip(profile, transform, labProfile);
    cmsDeleteTransform(transform);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(profile);
  }
}

// A display with sRGB's tone curve measured on the 5 x 5 x 5 grid: between
// black and the first level (64) the curve is neither a power nor a
// straight line, and the 12.5 % grey of every profile size lies within
// 0.5 L* of what the display shows (L* 12.19 by sRGB's published curve).
TEST(MonitorProfileByLcms, DarkGreyOfSrgbToneCurve) {
  const double level = 0.125, want = 116 * std::cbrt(SyntheticDisplayTone(DisplayTone::kSrgb, level)) - 16;
  for (int16_t size : {0, 1, 2}) {
    void* library = OpenTsmcore();
    ASSERT_NE(library, nullptr);
    const std::string path = temp_names::UniqueTempPath("srgb_display_" + std::to_string(size) + ".icc");
    MakeProfile(library, size, "2.4", path, nullptr, nullptr, SyntheticDisplayPatches(1.0, DisplayTone::kSrgb));
    CloseTsmcore(library);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(transform, nullptr);
    const double grey[3] = {level, level, level};
    cmsCIELab got;
    cmsDoTransform(transform, grey, &got, 1);
    EXPECT_NEAR(got.L, want, 0.5) << "profile size " << size;
    cmsDeleteTransform(transform);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(profile);
  }
}

using DisplayLight = std::function<void(const double rgb[3], double xyz[3])>;

struct Errors {
  double mean, worst;
};

// CIEDE2000 of 100 random colours through the profile against the
// display's own light, relative to its white and adapted by the 'chad'.
Errors RandomColourErrors(cmsHPROFILE profile, const DisplayLight& light) {
  const auto* chad = static_cast<const double*>(cmsReadTag(profile, cmsSigChromaticAdaptationTag));
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM transform =
      cmsCreateTransform(profile, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  if (!chad || !transform) return {1e9, 1e9};
  const double full[3] = {255, 255, 255};
  double white[3], sum = 0, worst = 0;
  light(full, white);
  unsigned seed = 17;
  for (int k = 0; k < 100; ++k) {
    double rgb[3], unit[3], xyz[3];
    for (int c = 0; c < 3; ++c) {
      seed = seed * 1103515245u + 12345u;
      rgb[c] = (seed >> 16) % 256;
      unit[c] = rgb[c] / 255;
    }
    light(rgb, xyz);
    cmsCIELab got, want;
    cmsDoTransform(transform, unit, &got, 1);
    ExpectedLab(xyz, chad, white[1], &want);
    const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    sum += de;
    worst = std::max(worst, de);
  }
  cmsDeleteTransform(transform);
  cmsCloseProfile(labProfile);
  return {sum / 100, worst};
}

double ProjectorError(cmsHPROFILE profile) { return RandomColourErrors(profile, SyntheticProjectorXYZ).mean; }

// A display whose channels do not add up (a projector with a white segment
// and drive leaking between channels): no matrix can describe it, and the
// tables of profile size 2, made from the same 125 patches, follow it
// where the matrix/TRC profile cannot.
TEST(MonitorProfileByLcms, TablesFollowADisplayThatDoesNotAddUp) {
  double errors[2];
  for (int16_t size : {0, 2}) {
    void* library = OpenTsmcore();
    ASSERT_NE(library, nullptr);
    const std::string path = temp_names::UniqueTempPath("projector_" + std::to_string(size) + ".icc");
    MakeProfile(library, size, "2.4", path, nullptr, nullptr, SyntheticProjectorPatches());
    CloseTsmcore(library);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    errors[size / 2] = ProjectorError(profile);
    cmsCloseProfile(profile);
  }
  std::printf("projector: 100 random colours, mean dE00 %.3f (matrix/TRC), %.3f (size 2)\n", errors[0], errors[1]);
  EXPECT_GT(errors[0], 2.0);
  EXPECT_LT(errors[1], 0.6);
}

// The projector wizard's chart: the RGB cube of six levels, the greys in
// steps of 17 between its levels, and the white read eight times more.
std::vector<std::vector<double>> ProjectorWizardChart() {
  std::vector<std::vector<double>> chart;
  for (int r = 0; r <= 255; r += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int b = 0; b <= 255; b += 51) chart.push_back({double(r), double(g), double(b)});
  for (int v = 17; v < 255; v += 17)
    if (v % 51 != 0) chart.push_back({double(v), double(v), double(v)});
  for (int k = 0; k < 8; ++k) chart.push_back({255, 255, 255});
  return chart;
}

// The light (cd/m2) the monitor shows for device values 0..255.
void MonitorLight(const VirtualMonitor& monitor, const double rgb[3], double xyz[3]) {
  const VirtualYxy m = monitor.Measure(rgb[0] / 255, rgb[1] / 255, rgb[2] / 255);
  xyz[0] = m.x / m.y * m.Y;
  xyz[1] = m.Y;
  xyz[2] = (1 - m.x - m.y) / m.y * m.Y;
}

// The chart read off the monitor one patch a second by a display
// colorimeter that scatters as its maker states, each reading kept with
// two decimals as the wizard's measurement files hold it.
std::vector<SyntheticPatch> ReadChart(ManualClock* clock, const VirtualMonitor& monitor) {
  const StatedRepeatability stated = DisplayColorimeterRepeatability(false);
  ReadingNoise noise(stated, 41, true);
  std::vector<SyntheticPatch> patches;
  for (const auto& rgb : ProjectorWizardChart()) {
    SyntheticPatch p{{rgb[0], rgb[1], rgb[2]}, {}};
    MonitorLight(monitor, p.rgb, p.xyz);
    const double seconds = DisplayIntegrationSeconds(stated, p.xyz[1]);
    for (double& v : p.xyz) v = std::round(noise.Read(v, seconds) * 100) / 100;
    patches.push_back(p);
    clock->Advance(1000);
  }
  return patches;
}

// The simulated monitor's projector panel (S-shaped tone curves, a white
// segment that makes mixtures brighter than their primaries, primaries
// that move with the drive, a grey black) read as on the projector road:
// the chart begins half a minute after the lamp was switched on, so the
// lamp still warms up while it is read (the first patches some 6 % dark).
// The matrix/TRC profile of those readings is judged against the warm
// projector; a matrix fitted to the light itself lent the red primary a
// share of the blue (dE00 5.8 at full red on the road).
TEST(MonitorProfileByLcms, MatrixProfileOfAProjectorPanelWarmingUp) {
  VirtualPanel panel;
  ASSERT_TRUE(VirtualPanelOfKind("projector", &panel));
  ManualClock clock;
  VirtualMonitor monitor(&clock, panel);
  clock.Advance(30 * 1000);
  const std::vector<SyntheticPatch> readings = ReadChart(&clock, monitor);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("projector_panel.icc");
  MakeProfile(library, 0, "2.4", path, nullptr, nullptr, readings);
  CloseTsmcore(library);
  clock.Advance(60 * 60 * 1000);
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  const Errors errors = RandomColourErrors(
      profile, [&](const double rgb[3], double xyz[3]) { MonitorLight(monitor, rgb, xyz); });
  cmsCloseProfile(profile);
  std::printf("projector panel warming up: 100 random colours, mean dE00 %.3f, max %.3f\n", errors.mean,
              errors.worst);
  EXPECT_LT(errors.mean, 1.0);
  EXPECT_LT(errors.worst, 2.0);
}

INSTANTIATE_TEST_SUITE_P(SizesAndVersions, MonitorProfileByLcms,
                         ::testing::Values(ProfileCase{0, "2.4", INTENT_RELATIVE_COLORIMETRIC},
                                           ProfileCase{2, "2.4", INTENT_PERCEPTUAL},
                                           ProfileCase{2, "2.4", INTENT_RELATIVE_COLORIMETRIC},
                                           ProfileCase{2, "4.2", INTENT_PERCEPTUAL}));

}  // namespace
