// End to end through the camera wizard's data: the shipped camera chart
// reference is loaded as the start page loads it; an independent colour
// engine "photographs" the chart through a known camera-like RGB response
// (wide primaries, gamma 2.0, D50 white) under uneven light (6 % weaker
// from the first strip to the last, 3 % from the top of a strip to its
// bottom); the photograph goes through the chart checks and the wizard's
// profile calculation with its camera options (the light's unevenness
// corrected on the chart's neutral border), the profile is saved, and the
// independent engine evaluates the saved profile against the references
// on the camera's values under even light.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/spectral_tables.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/tests/known_scanner.h"
#include "framework/core/config_file.h"
#include "framework/core/main_object.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/print/tests/photographing_camera.h"
#include "wizard/print/tests/saved_input_profile.h"
#include "wizard/print/vx_dc_wizard_data.h"

namespace {

#if defined(CAMERA_REFERENCE)
using camera_test::kPatches;
using camera_test::kStrip;
using camera_test::kStrips;

// The camera as an RGB profile.
cmsHPROFILE CameraResponse() {
  const auto& p = camera_test::kPrimaries;
  return KnownRgbDevice({camera_test::kWhite[0], camera_test::kWhite[1], 1},
                        {{p[0][0], p[0][1], 1}, {p[1][0], p[1][1], 1}, {p[2][0], p[2][1], 1}}, camera_test::kGamma);
}

// The light on patch i: strips run left to right, patches top to bottom.
double LightOn(int i) {
  return camera_test::LightAt(double(i / kStrip) / (kStrips - 1), double(i % kStrip) / (kStrip - 1));
}

// The camera's values (0..255) of every patch of the reference (Lab) under
// the light light(i).
template <typename Light>
QsaMeasData* Photograph(const QsaMeasData* reference, Light light) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr), camera = CameraResponse();
  cmsHTRANSFORM t = cmsCreateTransform(lab, TYPE_Lab_DBL, camera, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  QsaMeasData* photo = QsaMeasDataNew(kQsaSigRGB, kPatches, kStrip);
  for (int i = 0; i < kPatches; ++i) {
    double values[10] = {};
    QsaMeasDataGetPatch(reference, i, values);
    const cmsCIELab in{values[0], values[1], values[2]};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &in);
    xyz.X *= light(i), xyz.Y *= light(i), xyz.Z *= light(i);
    cmsCIELab lit;
    cmsXYZ2Lab(cmsD50_XYZ(), &lit, &xyz);
    double rgb[3];
    cmsDoTransform(t, &lit, rgb, 1);
    const double camera_values[10] = {rgb[0] * 255, rgb[1] * 255, rgb[2] * 255};
    QsaMeasDataSetPatch(photo, i, camera_values);
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  cmsCloseProfile(camera);
  return photo;
}

struct Accuracy {
  double mean = 0, worst = 0;
};

// The saved profile on the camera's values against the references.
Accuracy Evaluate(const std::string& path, cmsUInt32Number intent, const QsaMeasData* camera,
                  const QsaMeasData* reference) {
  cmsHPROFILE saved = cmsOpenProfileFromFile(path.c_str(), "r");
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(saved, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, intent, 0);
  Accuracy a;
  for (int i = 0; toLab && i < kPatches; ++i) {
    double v[10] = {}, lab[10] = {};
    QsaMeasDataGetPatch(camera, i, v);
    QsaMeasDataGetPatch(reference, i, lab);
    const double rgb[3] = {v[0] / 255, v[1] / 255, v[2] / 255};
    cmsCIELab got;
    cmsDoTransform(toLab, rgb, &got, 1);
    const cmsCIELab want{lab[0], lab[1], lab[2]};
    const double d = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    a.mean += d / kPatches, a.worst = std::max(a.worst, d);
  }
  EXPECT_NE(toLab, nullptr);
  if (toLab) cmsDeleteTransform(toLab);
  cmsCloseProfile(labProfile);
  if (saved) cmsCloseProfile(saved);
  return a;
}

TEST(CameraEndToEnd, PhotographedChartIsCheckedProfiledAndSaved) {
  TMainObj main;
  main.LoadPreferences();
  static const bool registered = (TsmRegisterGamutMappings(), true);
  (void)registered;
  TVxDCWizardData data(1, 0);
  ASSERT_EQ(VxLoadCameraReference(&data, CAMERA_REFERENCE), 0);
  QsaMeasDataPtr reference(QsaMeasDataFromSpectra(data.referenceData, QsaIlluminantD50Spectrum, nullptr, kQsaSigLab));
  ASSERT_NE(reference, nullptr);
  data.sampleData = Photograph(reference.get(), LightOn);
  EXPECT_EQ(data.RunChartChecks(nullptr), kQsaOk);

  const std::string root = ::testing::TempDir(), none = root + "camera_no_options.txt";
  TVxConfigFile config(root + "camera_config");
  TVxCalculationHooks hooks;
  hooks.config = &config;
  hooks.optionsPath = none.c_str();
  ASSERT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
  const std::string path = root + "Camera.icc";
  ASSERT_NO_FATAL_FAILURE(editor_test::SaveInputProfile(data.engineHandle, path));
  QsaMeasDataPtr even(Photograph(reference.get(), [](int) { return camera_test::kEvenLight; }));
  const Accuracy colorimetric = Evaluate(path, INTENT_ABSOLUTE_COLORIMETRIC, even.get(), reference.get());
  const Accuracy perceptual = Evaluate(path, INTENT_PERCEPTUAL, even.get(), reference.get());
  std::printf("Camera profile of the photographed chart against the references (dE00 over %d patches): "
              "absolute colorimetric mean %.2f max %.2f; perceptual mean %.2f max %.2f\n",
              kPatches, colorimetric.mean, colorimetric.worst, perceptual.mean, perceptual.worst);
  EXPECT_LT(colorimetric.mean, 1.5);
  EXPECT_LT(colorimetric.worst, 3.0);
}
#endif

}  // namespace
