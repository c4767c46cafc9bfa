// End to end: a scan of an IT8-like chart made by the test (reference
// values of three published charts, rendered through a known RGB profile
// by an independent colour engine, turned by a few degrees, written as a
// compressed TIFF by an independent image tool) is checked, cropped at its
// corners, read patch by patch against the standard reference and
// profiled through the engine; the independent engine then evaluates the
// saved profile on the scanned colours against the references (absolute
// colorimetric: the profile's media white undone).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/tests/known_scanner.h"
#include "engine/api/tsmcore.h"
#include "framework/core/config_file.h"
#include "framework/core/main_object.h"
#include "imaging/formats/color_document.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/print/tests/saved_input_profile.h"
#include "wizard/print/tests/scanner_test_folders.h"

namespace {

#if defined(SCANNER_REFERENCES) && defined(SCANNER_CONVERT)
// The chart's rows of 12 patches run down its columns (the charts' layout):
// 10 columns of 12 patches.
constexpr int kRowLength = 12, kColumns = 10, kWidth = 1000, kHeight = 760;
constexpr double kTurn = 2.5 * 3.14159265358979 / 180;  // degrees, counter-clockwise on the screen
constexpr double kChartWidth = 700, kChartHeight = 660;

// The Lab values of a published reference file (Lab or XYZ columns).
std::vector<cmsCIELab> ReadReference(const std::string& path) {
  QsaMeasData* set = nullptr;
  EXPECT_EQ(QsaMeasDataLoad(path.c_str(), kQsaSigLab, false, false, &set), kQsaOk) << path;
  QsaMeasDataPtr owner(set);
  std::vector<cmsCIELab> patches;
  for (int i = 0; set && i < set->count; ++i) {
    const double* v = set->values + i * set->channels;
    patches.push_back(cmsCIELab{v[0], v[1], v[2]});
  }
  return patches;
}

// 120 patches: both colour checkers' and the first 48 of the passport's.
std::vector<cmsCIELab> ChartReferences() {
  std::vector<cmsCIELab> chart;
  for (const auto& [file, take] : {std::pair{"ColorChecker.cie", 24}, {"SpyderChecker.cie", 48},
                                   {"ColorCheckerPassport.cie", 48}}) {
    const std::vector<cmsCIELab> read = ReadReference(std::string(SCANNER_REFERENCES) + "/" + file);
    EXPECT_GE(int(read.size()), take) << file;
    chart.insert(chart.end(), read.begin(), read.begin() + std::min<int>(take, int(read.size())));
  }
  return chart;
}

std::string ReferenceText(const std::vector<cmsCIELab>& chart) {
  std::string text = "CGATS.17\nQSAROWLENGTH " + std::to_string(kRowLength) +
                     "\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                     "NUMBER_OF_SETS " + std::to_string(chart.size()) + "\nBEGIN_DATA\n";
  char line[128];
  for (size_t i = 0; i < chart.size(); ++i) {
    std::snprintf(line, sizeof line, "%zu %.2f %.2f %.2f\n", i + 1, chart[i].L, chart[i].a, chart[i].b);
    text += line;
  }
  return text + "END_DATA\n";
}

std::vector<std::array<uint8_t, 3>> RenderPatches(const std::vector<cmsCIELab>& chart) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr), device = KnownScannerProfile();
  cmsHTRANSFORM t = cmsCreateTransform(lab, TYPE_Lab_DBL, device, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  std::vector<std::array<uint8_t, 3>> rgb(chart.size());
  for (size_t i = 0; i < chart.size(); ++i) cmsDoTransform(t, &chart[i], rgb[i].data(), 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  cmsCloseProfile(device);
  return rgb;
}

// Chart point (s right, t down, both 0..1) to image column and row.
void ChartToImage(double s, double t, double* x, double* y) {
  const double u = (s - 0.5) * kChartWidth, v = (t - 0.5) * kChartHeight;
  *x = kWidth / 2.0 + u * std::cos(kTurn) + v * std::sin(kTurn);
  *y = kHeight / 2.0 - u * std::sin(kTurn) + v * std::cos(kTurn);
}

// The scan as a binary PPM; grey surround, a little noise on every pixel.
void WritePpm(const std::string& path, const std::vector<std::array<uint8_t, 3>>& patches) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  unsigned seed = 7;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double u = x - kWidth / 2.0, v = y - kHeight / 2.0;
      const double s = (u * std::cos(kTurn) - v * std::sin(kTurn)) / kChartWidth + 0.5;
      const double t = (u * std::sin(kTurn) + v * std::cos(kTurn)) / kChartHeight + 0.5;
      std::array<uint8_t, 3> pixel{70, 70, 70};
      if (s >= 0 && s < 1 && t >= 0 && t < 1) pixel = patches[size_t(int(s * kColumns) * kRowLength + int(t * kRowLength))];
      for (uint8_t& c : pixel) {
        seed = seed * 1103515245u + 12345u;
        c = uint8_t(std::clamp(int(c) + int((seed >> 16) % 3) - 1, 0, 255));
      }
      out.write(reinterpret_cast<const char*>(pixel.data()), 3);
    }
}

// The chart's white: the white patch of the colour checker that opens it
// (its 19th, the first of the grey row).
cmsCIELab Paper(const std::vector<cmsCIELab>& chart) { return chart[18]; }

// Relative colorimetric, the profile's media white is the paper: the white
// point tag holds it, and every patch comes out as its reference scaled
// from the paper to D50 (lcms2's absolute intent undoes the same scaling).
void ExpectRelativeToThePaper(cmsHPROFILE saved, const QsaMeasData* samples, const std::vector<cmsCIELab>& chart) {
  const cmsCIELab paper = Paper(chart);
  cmsCIEXYZ paperXYZ;
  cmsLab2XYZ(cmsD50_XYZ(), &paperXYZ, &paper);
  const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(saved, cmsSigMediaWhitePointTag));
  ASSERT_NE(white, nullptr);
  cmsCIELab whiteLab;
  cmsXYZ2Lab(cmsD50_XYZ(), &whiteLab, white);
  std::printf("media white of the profile: Lab %.1f %.1f %.1f; the chart's paper %.1f %.1f %.1f\n", whiteLab.L,
              whiteLab.a, whiteLab.b, paper.L, paper.a, paper.b);
  EXPECT_LT(cmsCIE2000DeltaE(&whiteLab, &paper, 1, 1, 1), 1.0);
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM relative =
      cmsCreateTransform(saved, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(relative, nullptr);
  const cmsCIEXYZ* d50 = cmsD50_XYZ();
  double sum = 0, worst = 0;
  for (int i = 0; i < samples->count; ++i) {
    const double* v = samples->values + i * samples->channels;
    const double rgb[3] = {v[0] / 255, v[1] / 255, v[2] / 255};
    cmsCIELab got, want;
    cmsDoTransform(relative, rgb, &got, 1);
    cmsCIEXYZ xyz;
    cmsLab2XYZ(d50, &xyz, &chart[size_t(i)]);
    xyz.X *= d50->X / paperXYZ.X, xyz.Y *= d50->Y / paperXYZ.Y, xyz.Z *= d50->Z / paperXYZ.Z;
    cmsXYZ2Lab(d50, &want, &xyz);
    const double d = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    sum += d, worst = std::max(worst, d);
  }
  std::printf("Scanner profile (relative colorimetric) against the references relative to the paper: mean dE00 %.2f, "
              "max %.2f over %d patches\n", sum / samples->count, worst, samples->count);
  EXPECT_LT(sum / samples->count, 1.5);
  cmsDeleteTransform(relative);
  cmsCloseProfile(labProfile);
}

TEST(ScannerEndToEnd, ScannedChartIsCroppedMeasuredAndProfiled) {
  TMainObj main;
  main.LoadPreferences();
  static const bool registered = (TsmRegisterGamutMappings(), true);
  (void)registered;
  scanner_test::Folders f("scanner_end_to_end", false, false);
  const std::vector<cmsCIELab> chart = ChartReferences();
  ASSERT_EQ(int(chart.size()), kColumns * kRowLength);
  scanner_test::WriteFile(f.Shipped(), ReferenceText(chart));
  const std::vector<std::array<uint8_t, 3>> rendered = RenderPatches(chart);
  const std::string ppm = (f.root / "scan.ppm").string(), tiff = (f.root / "scan.tif").string();
  WritePpm(ppm, rendered);
  ASSERT_EQ(std::system((std::string(SCANNER_CONVERT) + " " + ppm + " -compress lzw " + tiff).c_str()), 0);

  TVxScannerWizardData data;
  ASSERT_EQ(VxCheckScannedImage(tiff.c_str()), 0);
  data.scannedImagePath = tiff;
  ASSERT_EQ(VxLoadStandardScannerReference(&data, f.folders), kQsaOk);
  std::unique_ptr<THandlePict> image(QsaOpenPictureHandle(tiff.c_str(), 1024, 768));
  ASSERT_NE(image, nullptr);
  int32_t corners[8];
  const double unit[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // P0 bottom-left .. P3 top-left
  for (int i = 0; i < 4; ++i) {
    double x, y;
    ChartToImage(unit[i][0], unit[i][1], &x, &y);
    corners[2 * i] = int32_t(std::lround(x)), corners[2 * i + 1] = int32_t(std::lround(y));
  }
  ASSERT_EQ(VxApplyScannerCrop(&data, image.get(), corners), kQsaOk);
  ASSERT_EQ(data.sampleData->colorSpace, kQsaSigRGB);
  ASSERT_EQ(data.sampleData->count, kColumns * kRowLength);
  double worstRead = 0;
  for (int i = 0; i < data.sampleData->count; ++i)
    for (int c = 0; c < 3; ++c)
      worstRead = std::max(worstRead, std::fabs(data.sampleData->values[i * data.sampleData->channels + c] -
                                                rendered[size_t(i)][size_t(c)]));
  EXPECT_LT(worstRead, 2.0) << "the patches read from the scan";

  TVxConfigFile config((f.root / "Config").string());
  TVxCalculationHooks hooks;
  hooks.config = &config;
  const std::string none = (f.root / "none.txt").string();
  hooks.optionsPath = none.c_str();
  ASSERT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
  const std::string path = (f.root / "Scanner.icc").string();
  ASSERT_NO_FATAL_FAILURE(editor_test::SaveInputProfile(data.engineHandle, path));

  cmsHPROFILE saved = cmsOpenProfileFromFile(path.c_str(), "r");
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab =
      cmsCreateTransform(saved, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, 0);
  ASSERT_NE(toLab, nullptr);
  double sum = 0, worst = 0;
  for (int i = 0; i < data.sampleData->count; ++i) {
    const double* v = data.sampleData->values + i * data.sampleData->channels;
    const double rgb[3] = {v[0] / 255, v[1] / 255, v[2] / 255};
    cmsCIELab got;
    cmsDoTransform(toLab, rgb, &got, 1);
    const cmsCIELab& want = chart[size_t(i)];
    const double d = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    sum += d, worst = std::max(worst, d);
  }
  const double mean = sum / data.sampleData->count;
  std::printf("Scanner profile (absolute colorimetric) of the cropped scan against the references: mean dE00 %.2f, max %.2f over %d patches\n",
              mean, worst, data.sampleData->count);
  EXPECT_LT(mean, 1.0);
  // The largest error is the light blue patch whose blue the scan clips
  // (colprof's shaper/matrix profile of the same data: 3.1).
  EXPECT_LT(worst, 7.0);
  cmsDeleteTransform(toLab);
  ExpectRelativeToThePaper(saved, data.sampleData, chart);
  cmsCloseProfile(labProfile);
  cmsCloseProfile(saved);
}
#endif

}  // namespace
