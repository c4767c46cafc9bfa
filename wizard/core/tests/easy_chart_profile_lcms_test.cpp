// The 45-patch easy charts printed on the simulated press and read as
// spectra, profiled as the printer wizard profiles them; lcms2 reads the
// profile's 'A2B1' against the readings the profile was made from, both at
// absolute intent and at relative intent against the measured paper.  The
// CMYK chart is printed as it is; the RGB chart by an RGB printer whose
// driver turns each colour into inks of the same press.  The readings'
// colours come from the press's own colorimetry.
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

// What a patch is to the printer: its bound in dE00 follows.  An RGB
// patch is judged by its inks' share (255 less the value).
enum class Kind { kPaper, kSolid, kBlackRamp, kGreyRamp, kOther };

Kind KindOf(const double* device, int channels) {
  double ink[4] = {};
  for (int c = 0; c < channels; ++c) ink[c] = channels == 3 ? (255 - device[c]) / 2.55 : device[c];
  const double c = ink[0], m = ink[1], y = ink[2], k = ink[3];
  const bool solidInks = std::all_of(ink, ink + 4, [](double v) { return v == 0 || v == 100; });
  if (c == 0 && m == 0 && y == 0 && k == 0) return Kind::kPaper;
  if (solidInks) return Kind::kSolid;
  if (c == 0 && m == 0 && y == 0) return Kind::kBlackRamp;
  if (c == m && m == y && k == 0) return Kind::kGreyRamp;
  return Kind::kOther;
}

double BoundOf(Kind kind) { return kind == Kind::kOther ? 2.0 : 1.0; }

// A printer of the press's inks: its device values and the spectrum it
// prints for them.
struct Printer {
  const char* name;
  icColorSpaceSignature space;
  int channels;
  PressSpectrum (*print)(const double* device);
};

PressSpectrum PressPrint(const double* cmyk) { return PressModel::Fogra39L().Reflectance(cmyk); }

// An RGB printer's driver: each ink the complement of its channel, black
// growing with the square of the three inks' common part, which it takes
// back from them by half.
PressSpectrum RgbPrint(const double* rgb) {
  double ink[3];
  for (int c = 0; c < 3; ++c) ink[c] = 1 - std::clamp(rgb[c], 0.0, 255.0) / 255;
  const double black = std::pow(std::min({ink[0], ink[1], ink[2]}), 2);
  const double cmyk[4] = {100 * (ink[0] - black / 2), 100 * (ink[1] - black / 2), 100 * (ink[2] - black / 2),
                          100 * black};
  return PressPrint(cmyk);
}

const Printer kCmykPress{"CMYK press", kQsaSigCMYK, 4, PressPrint};
const Printer kRgbPrinter{"RGB printer", kQsaSigRGB, 3, RgbPrint};

// The XYZ (Y 100 for the perfect white) the printer prints.
void PrintedXyz(const Printer& printer, const double* device, double xyz[3]) { PressXyz(printer.print(device), xyz); }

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
  std::vector<double> device;   // 4 per patch, the chart's values
  std::vector<double> spectra;  // kPressBands per patch
};

Readings PrintedReadings(const Printer& printer) {
  Readings r;
  const QsaReducedChartEntry* chart = QsaBuiltInReducedChart(printer.channels);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    r.device.insert(r.device.end(), chart[i].device, chart[i].device + 4);
    const PressSpectrum s = printer.print(chart[i].device);
    r.spectra.insert(r.spectra.end(), s.begin(), s.end());
  }
  return r;
}

// The wizard's printer run on the readings, its profile saved to path.
void ProfileAsTheWizard(const Printer& printer, const Readings& readings, const std::string& path) {
  TVxProfilingData data;
  data.deviceKind = kVxDevicePrinter;
  data.referenceData = QsaMeasDataNew(printer.space, kQsaReducedChartPatches, 0);
  data.sampleData = QsaMeasDataNew(kQsaSigSpectrum, kQsaReducedChartPatches, 0);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    double device[10] = {};
    std::copy(&readings.device[4 * size_t(i)], &readings.device[4 * size_t(i) + 4], device);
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

// The device values as lcms2 takes them: CMYK 0..100, RGB 0..1.
std::vector<double> LcmsDevice(const Printer& printer, const double* device) {
  std::vector<double> values(device, device + printer.channels);
  if (printer.channels == 3)
    for (double& v : values) v /= 255;
  return values;
}

class EasyChartProfileByLcms : public testing::TestWithParam<const Printer*> {
 protected:
  static void SetUpTestSuite() { wizard_test::RegisterGamutMappings(); }
};

// Paper, solids and the black and grey ramps within 1 dE00 of their
// readings, every other patch within 2, at both intents.
TEST_P(EasyChartProfileByLcms, TheProfileGivesBackTheReadingsItWasMadeFrom) {
  const Printer& printer = *GetParam();
  const Readings readings = PrintedReadings(printer);
  const std::string path = temp_names::UniqueTempPath("easy_chart.icc");
  ASSERT_NO_FATAL_FAILURE(ProfileAsTheWizard(printer, readings, path));
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  const double paperDevice[4] = {printer.channels == 3 ? 255.0 : 0, printer.channels == 3 ? 255.0 : 0,
                                 printer.channels == 3 ? 255.0 : 0, 0};
  double paper[3];
  PrintedXyz(printer, paperDevice, paper);
  const double* d50 = PressWhite();
  struct Intent {
    const char* name;
    cmsUInt32Number intent;
    const double* white;
  };
  const cmsUInt32Number format = printer.channels == 3 ? TYPE_RGB_DBL : TYPE_CMYK_DBL;
  for (const Intent& intent : {Intent{"absolute", INTENT_ABSOLUTE_COLORIMETRIC, d50},
                               Intent{"relative", INTENT_RELATIVE_COLORIMETRIC, paper}}) {
    cmsHTRANSFORM forward = cmsCreateTransform(profile, format, lab, TYPE_Lab_DBL, intent.intent, 0);
    ASSERT_NE(forward, nullptr);
    double mean = 0, worst = 0;
    for (int i = 0; i < kQsaReducedChartPatches; ++i) {
      const double* device = &readings.device[4 * size_t(i)];
      double xyz[3];
      PrintedXyz(printer, device, xyz);
      const cmsCIELab want = LabAgainst(xyz, intent.white);
      cmsCIELab got;
      cmsDoTransform(forward, LcmsDevice(printer, device).data(), &got, 1);
      const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
      mean += de / kQsaReducedChartPatches;
      worst = std::max(worst, de);
      const Kind kind = KindOf(device, printer.channels);
      EXPECT_LT(de, BoundOf(kind)) << intent.name << " device " << device[0] << " " << device[1] << " " << device[2]
                                   << " " << device[3] << ": Lab " << got.L << " " << got.a << " " << got.b
                                   << " against " << want.L << " " << want.a << " " << want.b;
      if (kind == Kind::kBlackRamp || kind == Kind::kGreyRamp)
        std::printf("%s, %s: %g %g %g %g at L* %.1f, read %.1f\n", printer.name, intent.name, device[0], device[1],
                    device[2], device[3], got.L, want.L);
    }
    std::printf("%s, %s: A2B1 against its readings mean dE00 %.2f, max %.2f\n", printer.name, intent.name, mean,
                worst);
    cmsDeleteTransform(forward);
  }
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Printers, EasyChartProfileByLcms, testing::Values(&kCmykPress, &kRgbPrinter),
                         [](const testing::TestParamInfo<const Printer*>& info) {
                           return info.param->channels == 3 ? "Rgb" : "Cmyk";
                         });

}  // namespace
