// The 45-patch easy CMYK chart printed on the simulated press and read as
// spectra, profiled as the printer wizard profiles it; lcms2 reads the
// profile's 'A2B1' against the readings the profile was made from, both at
// absolute intent and at relative intent against the measured paper.  The
// readings' colours come from the press's own colorimetry.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "engine/api/tsmcore.h"
#include "engine/printer/reduced_chart.h"
#include "framework/core/config_file.h"
#include "framework/platform/tests/temp_names.h"
#include "outside/press/press_model.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/vx_profile_calculation.h"

namespace fs = std::filesystem;

namespace {

// What a patch is to the printer: its bound in dE00 follows.
enum class Kind { kPaper, kSolid, kBlackRamp, kGreyRamp, kOther };

Kind KindOf(const double* cmyk) {
  const double c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
  const bool solidInks = std::all_of(cmyk, cmyk + 4, [](double v) { return v == 0 || v == 100; });
  if (c == 0 && m == 0 && y == 0 && k == 0) return Kind::kPaper;
  if (solidInks) return Kind::kSolid;
  if (c == 0 && m == 0 && y == 0) return Kind::kBlackRamp;
  if (c == m && m == y && k == 0) return Kind::kGreyRamp;
  return Kind::kOther;
}

double BoundOf(Kind kind) { return kind == Kind::kOther ? 2.0 : 1.0; }

// The press's XYZ (Y 100 for the perfect white) of a CMYK colour.
void PressXyzOf(const double* cmyk, double xyz[3]) { PressXyz(PressModel::Fogra39L().Reflectance(cmyk), xyz); }

// CIELAB of XYZ (Y 100 scale) against the ICC's D50, after scaling each
// component by D50 over white (the relative intent's scaling).
cmsCIELab LabAgainst(const double xyz[3], const double white[3]) {
  const cmsCIEXYZ* d50 = cmsD50_XYZ();
  const cmsCIEXYZ scaled{xyz[0] / white[0] * d50->X, xyz[1] / white[1] * d50->Y, xyz[2] / white[2] * d50->Z};
  cmsCIELab lab;
  cmsXYZ2Lab(d50, &lab, &scaled);
  return lab;
}

struct Readings {
  std::vector<double> cmyk;     // 4 per patch, the chart's values
  std::vector<double> spectra;  // kPressBands per patch
};

Readings PressReadings() {
  Readings r;
  const QsaReducedChartEntry* chart = QsaBuiltInReducedChart(4);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    r.cmyk.insert(r.cmyk.end(), chart[i].device, chart[i].device + 4);
    const PressSpectrum s = PressModel::Fogra39L().Reflectance(chart[i].device);
    r.spectra.insert(r.spectra.end(), s.begin(), s.end());
  }
  return r;
}

// The wizard's printer run on the readings, its profile saved to path.
void ProfileAsTheWizard(const Readings& readings, const std::string& path) {
  TVxProfilingData data;
  data.deviceKind = kVxDevicePrinter;
  data.referenceData = QsaMeasDataNew(kQsaSigCMYK, kQsaReducedChartPatches, 0);
  data.sampleData = QsaMeasDataNew(kQsaSigSpectrum, kQsaReducedChartPatches, 0);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    double device[10] = {};
    std::copy(&readings.cmyk[4 * size_t(i)], &readings.cmyk[4 * size_t(i) + 4], device);
    ASSERT_EQ(QsaMeasDataSetPatch(data.referenceData, i, device), kQsaOk);
    ASSERT_EQ(QsaMeasDataSetRow(data.sampleData, i, &readings.spectra[size_t(kPressBands) * size_t(i)]), kQsaOk);
  }
  ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);
  const fs::path folder = fs::path(temp_names::UniqueTempPath("easy_chart_run"));
  fs::create_directories(folder);
  std::ofstream(folder / "Config") << "";
  const TVxConfigFile config((folder / "Config").string());
  const std::string none = (folder / "none.txt").string();
  TVxCalculationHooks hooks;
  hooks.config = &config;
  hooks.optionsPath = none.c_str();
  wizard_test::BoxAnswerer answerer;
  ASSERT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
  ASSERT_EQ(TSMExportProfile(data.engineHandle, path.c_str()), kQsaOk);
  fs::remove_all(folder);
}

class EasyChartProfileByLcms : public testing::Test {
 protected:
  static void SetUpTestSuite() { wizard_test::RegisterGamutMappings(); }
};

// Paper, solids and the black and grey ramps within 1 dE00 of their
// readings, every other patch within 2, at both intents.
TEST_F(EasyChartProfileByLcms, TheProfileGivesBackTheReadingsItWasMadeFrom) {
  const Readings readings = PressReadings();
  const std::string path = temp_names::UniqueTempPath("easy_chart.icc");
  ASSERT_NO_FATAL_FAILURE(ProfileAsTheWizard(readings, path));
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  const double paperCmyk[4] = {0, 0, 0, 0};
  double paper[3];
  PressXyzOf(paperCmyk, paper);
  const double* d50 = PressWhite();
  struct Intent {
    const char* name;
    cmsUInt32Number intent;
    const double* white;
  };
  for (const Intent& intent : {Intent{"absolute", INTENT_ABSOLUTE_COLORIMETRIC, d50},
                               Intent{"relative", INTENT_RELATIVE_COLORIMETRIC, paper}}) {
    cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, intent.intent, 0);
    ASSERT_NE(forward, nullptr);
    double mean = 0, worst = 0;
    for (int i = 0; i < kQsaReducedChartPatches; ++i) {
      const double* cmyk = &readings.cmyk[4 * size_t(i)];
      double xyz[3];
      PressXyzOf(cmyk, xyz);
      const cmsCIELab want = LabAgainst(xyz, intent.white);
      cmsCIELab got;
      cmsDoTransform(forward, cmyk, &got, 1);
      const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
      mean += de / kQsaReducedChartPatches;
      worst = std::max(worst, de);
      EXPECT_LT(de, BoundOf(KindOf(cmyk))) << intent.name << " CMYK " << cmyk[0] << " " << cmyk[1] << " " << cmyk[2]
                                           << " " << cmyk[3] << ": Lab " << got.L << " " << got.a << " " << got.b << " against "
                                           << want.L << " " << want.a << " " << want.b;
      if (cmyk[0] + cmyk[1] + cmyk[2] == 0 && (cmyk[3] == 75 || cmyk[3] == 100))
        std::printf("%s: K %g %% at L* %.1f, read %.1f\n", intent.name, cmyk[3], got.L, want.L);
    }
    std::printf("%s: A2B1 against its readings mean dE00 %.2f, max %.2f\n", intent.name, mean, worst);
    cmsDeleteTransform(forward);
  }
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
  std::remove(path.c_str());
}

}  // namespace
