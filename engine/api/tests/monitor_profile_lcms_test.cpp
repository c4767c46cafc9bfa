// End to end through the library's exports: a synthetic display's
// measurements become a monitor profile, and an independent ICC engine
// converts the patches' RGB through it back to their measured colours.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/tests/synthetic_display.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsmcore.h"
#include "framework/platform/gamma_ramps.h"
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
void MakeProfileWith(const Exports& e, int16_t size, const char* version, const std::string& path, const char* key,
                     const char* value, const std::vector<SyntheticPatch>& patches) {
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
  MakeProfileWith(e, size, version, path, key, value, patches);
}

// The measured colour as the profile should give it: adapted by the
// profile's own 'chad' (Bradford from the white, given as XYZ, where the
// profile has none) and relative to the measured white.
void ExpectedLab(const double* xyz, const double* chad, const double* white, cmsCIELab* lab) {
  cmsCIEXYZ adapted{};
  double* out[3] = {&adapted.X, &adapted.Y, &adapted.Z};
  if (chad) {
    for (int r = 0; r < 3; ++r)
      *out[r] = (chad[3 * r] * xyz[0] + chad[3 * r + 1] * xyz[1] + chad[3 * r + 2] * xyz[2]) / white[1];
  } else {
    const cmsCIEXYZ source{white[0] / white[1], 1, white[2] / white[1]};
    const cmsCIEXYZ relative{xyz[0] / white[1], xyz[1] / white[1], xyz[2] / white[1]};
    cmsAdaptToIlluminant(&adapted, &source, cmsD50_XYZ(), &relative);
  }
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
  const double* white = patches.back().xyz;
  double sum = 0, worst = 0;
  for (const SyntheticPatch& p : patches) {
    const double rgb[3] = {p.rgb[0] / 255, p.rgb[1] / 255, p.rgb[2] / 255};
    cmsCIEXYZ xyz;
    cmsDoTransform(transform, rgb, &xyz, 1);
    cmsCIELab got, want;
    cmsXYZ2Lab(cmsD50_XYZ(), &got, &xyz);
    ExpectedLab(p.xyz, chad, white, &want);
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
      ExpectedLab(p.xyz, chad, patches.back().xyz, &want);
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
    ExpectedLab(xyz, chad, white, &want);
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

// The entry of a card ramp that scales a channel by gain at level 0..255.
uint16_t CardRampEntry(double gain, int level) { return static_cast<uint16_t>(std::lround(gain * level * 257)); }

// The chart read off the monitor one patch a second by a display
// colorimeter that scatters as its maker states, each reading kept with
// two decimals as the wizard's measurement files hold it.
std::vector<SyntheticPatch> ReadChart(ManualClock* clock, const VirtualMonitor& monitor, const double* gains = nullptr) {
  const StatedRepeatability stated = DisplayColorimeterRepeatability(false);
  ReadingNoise noise(stated, 41, true);
  std::vector<SyntheticPatch> patches;
  for (const auto& rgb : ProjectorWizardChart()) {
    SyntheticPatch p{{rgb[0], rgb[1], rgb[2]}, {}};
    double drive[3];
    for (int c = 0; c < 3; ++c) drive[c] = gains ? CardRampEntry(gains[c], int(rgb[c])) / 257.0 : rgb[c];
    MonitorLight(monitor, drive, p.xyz);
    const double seconds = DisplayIntegrationSeconds(stated, p.xyz[1]);
    for (double& v : p.xyz) v = std::round(noise.Read(v, seconds) * 100) / 100;
    patches.push_back(p);
    clock->Advance(1000);
  }
  return patches;
}

// The simulated monitor's projector panel with its chart read as on the
// projector road: half a minute after the lamp was switched on.
struct ProjectorOnTheRoad {
  static VirtualPanel Panel() {
    VirtualPanel panel;
    VirtualPanelOfKind("projector", &panel);
    return panel;
  }
  explicit ProjectorOnTheRoad(const double* gains = nullptr) : monitor(&clock, Panel()) {
    clock.Advance(30 * 1000);
    readings = ReadChart(&clock, monitor, gains);
  }
  ManualClock clock;
  VirtualMonitor monitor;
  std::vector<SyntheticPatch> readings;
};

// The simulated monitor's projector panel (S-shaped tone curves, a white
// segment that makes mixtures brighter than their primaries, primaries
// that move with the drive, a grey black) read as on the projector road:
// the chart begins half a minute after the lamp was switched on, so the
// lamp still warms up while it is read (the first patches some 6 % dark).
// The matrix/TRC profile of those readings is judged against the warm
// projector; a matrix fitted to the light itself lent the red primary a
// share of the blue (dE00 5.8 at full red on the road).
TEST(MonitorProfileByLcms, MatrixProfileOfAProjectorPanelWarmingUp) {
  ProjectorOnTheRoad projector;
  ManualClock& clock = projector.clock;
  const VirtualMonitor& monitor = projector.monitor;
  const std::vector<SyntheticPatch>& readings = projector.readings;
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

// The readings' white: the mean of the chart's white patches.
void ReadingsWhite(const std::vector<SyntheticPatch>& readings, double* white) {
  int count = 0;
  std::fill(white, white + 3, 0.0);
  for (const SyntheticPatch& p : readings)
    if (p.rgb[0] == 255 && p.rgb[1] == 255 && p.rgb[2] == 255) {
      for (int c = 0; c < 3; ++c) white[c] += p.xyz[c];
      ++count;
    }
  for (int c = 0; c < 3; ++c) white[c] /= std::max(count, 1);
}

// How well a profile reproduces readings (lcms2, relative colorimetric):
// each reading relative to the white, adapted by the profile's 'chad'
// (Bradford from the white when it has none), against the profile's colour.
// The white's own readings are left out: each profile takes its white to
// the PCS white, and what they scatter about it says nothing of the fit.
Errors FitToReadings(const char* path, const std::vector<SyntheticPatch>& readings, const double* white) {
  cmsHPROFILE profile = cmsOpenProfileFromFile(path, "r");
  if (!profile) return {1e9, 1e9};
  const auto* chad = static_cast<const double*>(cmsReadTag(profile, cmsSigChromaticAdaptationTag));
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  Errors e{0, 0};
  int count = 0;
  for (const SyntheticPatch& p : readings) {
    if (p.rgb[0] == 255 && p.rgb[1] == 255 && p.rgb[2] == 255) continue;
    const double rgb[3] = {p.rgb[0] / 255, p.rgb[1] / 255, p.rgb[2] / 255};
    cmsCIELab got, want;
    cmsDoTransform(t, rgb, &got, 1);
    ExpectedLab(p.xyz, chad, white, &want);
    const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    e.mean += de;
    e.worst = std::max(e.worst, de);
    ++count;
  }
  e.mean /= std::max(count, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(labProfile);
  cmsCloseProfile(profile);
  return e;
}

// ArgyllCMS colprof's shaper/matrix profile of the readings (null when it fails).
std::string ColprofShaperMatrix(const std::vector<SyntheticPatch>& readings, const double* white) {
  const std::string base = temp_names::UniqueTempPath("colprof_projector");
  FILE* ti3 = std::fopen((base + ".ti3").c_str(), "w");
  if (!ti3) return {};
  std::fprintf(ti3, "CTI3\n\nDESCRIPTOR \"projector\"\nDEVICE_CLASS \"DISPLAY\"\nCOLOR_REP \"RGB_XYZ\"\n"
                    "NORMALIZED_TO_Y_100 \"YES\"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
                    "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS %zu\nBEGIN_DATA\n",
               readings.size());
  for (size_t i = 0; i < readings.size(); ++i) {
    const SyntheticPatch& p = readings[i];
    std::fprintf(ti3, "%zu %.4f %.4f %.4f %.5f %.5f %.5f\n", i + 1, p.rgb[0] / 2.55, p.rgb[1] / 2.55, p.rgb[2] / 2.55,
                 p.xyz[0] * 100 / white[1], p.xyz[1] * 100 / white[1], p.xyz[2] * 100 / white[1]);
  }
  std::fprintf(ti3, "END_DATA\n");
  std::fclose(ti3);
  const std::string command = "colprof -qm -as " + base + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? base + ".icc" : std::string();
}

// The projector wizard's profile ("BlackCompensation" 1, matrix and curves)
// of the projector panel read as on the projector road reproduces its own
// readings of the chart's colours, the darkest included, at least as well
// as colprof's shaper/matrix profile of the same readings, on average and
// at the largest difference (lcms2 judges both); a profile that took the
// projector's grey black to 0 missed its darkest readings by about 5 dE00.
void ExpectFitAtLeastAsColprofs(const std::string& path, const std::vector<SyntheticPatch>& readings) {
  double white[3];
  ReadingsWhite(readings, white);
  const std::string peer = ColprofShaperMatrix(readings, white);
  ASSERT_FALSE(peer.empty()) << "colprof made no profile";
  const Errors ours = FitToReadings(path.c_str(), readings, white), theirs = FitToReadings(peer.c_str(), readings, white);
  std::printf("projector profile against its readings: mean dE00 %.3f max %.3f; colprof -as mean %.3f max %.3f\n",
              ours.mean, ours.worst, theirs.mean, theirs.worst);
  EXPECT_LE(ours.mean, theirs.mean);
  EXPECT_LE(ours.worst, theirs.worst);
}

TEST(MonitorProfileByLcms, ProjectorProfileReproducesItsReadings) {
  const std::vector<SyntheticPatch> readings = ProjectorOnTheRoad().readings;
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("projector_compensated.icc");
  MakeProfile(library, 0, "2.4", path, "BlackCompensation", "1", readings);
  CloseTsmcore(library);
  ExpectFitAtLeastAsColprofs(path, readings);
}

// A video card holding a given ramp.
class FixedCardRamp : public QsaGammaRamps {
 public:
  explicit FixedCardRamp(const std::vector<uint16_t>& ramp) : ramp_(ramp) {}
  QsaStatus Read(int, uint16_t* ramp) override {
    std::copy(ramp_.begin(), ramp_.end(), ramp);
    return kQsaOk;
  }
  QsaStatus Write(int, const uint16_t*) override { return kQsaOk; }

 private:
  std::vector<uint16_t> ramp_;
};

// The card ramp that scales each channel by its gain.
std::vector<uint16_t> RampOfGains(const double* gains) {
  std::vector<uint16_t> ramp(3 * 256);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ramp[c * 256 + i] = CardRampEntry(gains[c], i);
  return ramp;
}

// The projector wizard's profile of readings taken through a card ramp,
// made while the card holds that ramp, fits them at least as well as
// colprof's shaper/matrix: matrix and curves alone, and with the tables of
// profile size 2 (whose model once took the ramp's white for full drive of
// every channel and missed by up to 9 dE00).
void ExpectFitThroughCardRamp(const std::vector<uint16_t>& cardRamp, const std::vector<SyntheticPatch>& readings,
                              const std::string& name) {
  for (int16_t size : {0, 2}) {
    SCOPED_TRACE(size);
    FixedCardRamp ramp(cardRamp);
    QsaGammaRamps* previous = QsaInstallGammaRamps(&ramp);
    const Exports linked{&TSMInit, &TSMExit, &TSMReadReferenceData, &TSMReadMeasurementData,
                         &TSMSetOption, &TSMSetProfileSize, &TSMCalcProfile, &TSMExportProfile};
    const std::string path = temp_names::UniqueTempPath(name + "_" + std::to_string(size) + ".icc");
    MakeProfileWith(linked, size, "2.4", path, "BlackCompensation", "1", readings);
    QsaInstallGammaRamps(previous);
    ExpectFitAtLeastAsColprofs(path, readings);
  }
}

// The same through the card ramp that takes the projector's white towards
// D65, as on the projector road: the panel then shows each grey with its
// channels driven apart, at levels the chart's ramps of one channel do not
// show, and a grey near white that the channels do not quite add up to
// (colprof's shaper/matrix, fitted to all the readings, follows it) must
// not be missed by more than colprof misses its worst reading.
TEST(MonitorProfileByLcms, ProjectorProfileThroughACardRampReproducesItsReadings) {
  const double gains[3] = {1, 0.935, 0.86};
  ExpectFitThroughCardRamp(RampOfGains(gains), ProjectorOnTheRoad(gains).readings, "projector_card_ramp");
}

// The projector road's readings of its chart and the card ramp they were
// read through (tests/data/projector_road_readings.txt); false when the
// file is missing or short.
bool ReadProjectorRoadReadings(std::vector<SyntheticPatch>* readings, std::vector<uint16_t>* ramp) {
  std::ifstream in(std::string(SUITE_TEST_DIR) + "/tests/data/projector_road_readings.txt");
  ramp->assign(3 * 256, 0);
  std::string line;
  int rampLines = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "RAMP") {
      int index = -1;
      unsigned entries[3] = {};
      words >> index >> entries[0] >> entries[1] >> entries[2];
      if (index < 0 || index > 255) return false;
      for (int c = 0; c < 3; ++c) (*ramp)[c * 256 + index] = static_cast<uint16_t>(entries[c]);
      ++rampLines;
    } else if (kind == "PATCH") {
      SyntheticPatch p{};
      words >> p.rgb[0] >> p.rgb[1] >> p.rgb[2] >> p.xyz[0] >> p.xyz[1] >> p.xyz[2];
      readings->push_back(p);
    }
  }
  return rampLines == 256 && readings->size() > 200;
}

// The projector road's own readings, through its card ramp (taking the
// panel's white to D65, so that each grey drives the channels apart): the
// chart's ramps of one channel stop at 204, and the greys above it, which
// the panel's channels do not quite add up to, were missed by up to 3.1
// dE00 where colprof's worst reading is missed by 2.0.
TEST(MonitorProfileByLcms, ProjectorRoadReadingsThroughItsCardRamp) {
  std::vector<SyntheticPatch> readings;
  std::vector<uint16_t> cardRamp;
  ASSERT_TRUE(ReadProjectorRoadReadings(&readings, &cardRamp));
  ExpectFitThroughCardRamp(cardRamp, readings, "projector_road_readings");
}

INSTANTIATE_TEST_SUITE_P(SizesAndVersions, MonitorProfileByLcms,
                         ::testing::Values(ProfileCase{0, "2.4", INTENT_RELATIVE_COLORIMETRIC},
                                           ProfileCase{2, "2.4", INTENT_PERCEPTUAL},
                                           ProfileCase{2, "2.4", INTENT_RELATIVE_COLORIMETRIC},
                                           ProfileCase{2, "4.2", INTENT_PERCEPTUAL}));

}  // namespace
