// End to end through the library's exports: "scanned" RGB values of the
// ColorChecker references (made from their Lab values through a known RGB
// profile, with a little noise) become scanner and camera profiles, and an
// independent ICC engine evaluates the profiles' tables on the scanned
// values against the references.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/tests/known_scanner.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsmcore.h"
#include "framework/platform/tests/temp_names.h"

namespace {

struct Patch {
  double lab[3];
  double rgb[3];
};

// The Lab values of an argyll-ref .cie file (columns LAB_L, LAB_A, LAB_B,
// or XYZ_X, XYZ_Y, XYZ_Z from 0 to 100, taken to Lab against D50).
std::vector<Patch> ReadReference(const std::string& path) {
  std::ifstream in(path);
  std::vector<Patch> patches;
  std::string line;
  int column = -1;
  bool format = false, data = false, xyz = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (words.empty()) continue;
    if (words[0] == "BEGIN_DATA_FORMAT" || words[0] == "BEGIN_DATA") {
      format = words[0] == "BEGIN_DATA_FORMAT";
      data = !format;
    } else if (words[0] == "END_DATA_FORMAT" || words[0] == "END_DATA") {
      format = data = false;
    } else if (format) {
      const auto lab = std::find(words.begin(), words.end(), "LAB_L");
      xyz = lab == words.end();
      column = static_cast<int>((xyz ? std::find(words.begin(), words.end(), "XYZ_X") : lab) - words.begin());
    } else if (data && column > 0 && static_cast<int>(words.size()) >= column + 3) {
      Patch p{};
      for (int c = 0; c < 3; ++c) p.lab[c] = std::stod(words[size_t(column + c)]);
      if (xyz) {
        const cmsCIEXYZ tristimulus{p.lab[0] / 100, p.lab[1] / 100, p.lab[2] / 100};
        cmsCIELab lab;
        cmsXYZ2Lab(cmsD50_XYZ(), &lab, &tristimulus);
        p.lab[0] = lab.L, p.lab[1] = lab.a, p.lab[2] = lab.b;
      }
      patches.push_back(p);
    }
  }
  return patches;
}

// Device values of every patch, with a deterministic noise of up to 0.6.
void Scan(std::vector<Patch>* patches) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr), device = KnownScannerProfile();
  cmsHTRANSFORM t = cmsCreateTransform(lab, TYPE_Lab_DBL, device, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  unsigned seed = 12345;
  for (Patch& p : *patches) {
    cmsCIELab in{p.lab[0], p.lab[1], p.lab[2]};
    cmsDoTransform(t, &in, p.rgb, 1);
    for (double& v : p.rgb) {
      seed = seed * 1103515245u + 12345u;
      const double noise = ((seed >> 16) % 1000) / 1000.0 * 1.2 - 0.6;
      v = std::clamp(v * 255 + noise, 0.0, 255.0);
    }
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  cmsCloseProfile(device);
}

void WriteFiles(const std::vector<Patch>& patches, const std::string& devicePath, const std::string& labPath) {
  FILE* device = std::fopen(devicePath.c_str(), "w");
  FILE* lab = std::fopen(labPath.c_str(), "w");
  const int n = static_cast<int>(patches.size());
  std::fprintf(device, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
                       "NUMBER_OF_SETS %d\nBEGIN_DATA\n", n);
  std::fprintf(lab, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                    "NUMBER_OF_SETS %d\nBEGIN_DATA\n", n);
  for (int i = 0; i < n; ++i) {
    const Patch& p = patches[size_t(i)];
    std::fprintf(device, "%d %.3f %.3f %.3f\n", i + 1, p.rgb[0], p.rgb[1], p.rgb[2]);
    std::fprintf(lab, "%d %.3f %.3f %.3f\n", i + 1, p.lab[0], p.lab[1], p.lab[2]);
  }
  std::fprintf(device, "END_DATA\n");
  std::fprintf(lab, "END_DATA\n");
  std::fclose(device);
  std::fclose(lab);
}

struct InputCase {
  const char* name;
  int16_t deviceType;
  int16_t size;
  const char* key;  // an option set before the calculation, or null
  const char* value;
  const char* method;  // ".Method" after the calculation (null: not set)
  double meanLimit;    // of the relative colorimetric dE00 on the chart
  // ... on colours held out of it: the mean and the largest of those of
  // chroma up to 40, the mean of those over the whole of the scanner's gamut.
  double heldOutMean, heldOutWorst, gamutMean;
  // The held-out colours at colprof's mean or better, and those of the
  // scanner's gamut that the encoding holds at its mean, 95th percentile
  // and largest difference or better.
  bool likeColprof = false;
  // The held-out colours at colprof's 95th percentile and largest
  // difference or better too.
  bool worstLikeColprof = false;
};

using Options = std::vector<std::pair<const char*, const char*>>;

void MakeInputProfile(const InputCase& c, const std::vector<Patch>& patches, const std::string& path,
                 const Options& more = {}) {
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  decltype(&TSMInit) init;
  decltype(&TSMExit) exit;
  decltype(&TSMReadReferenceData) readReference;
  decltype(&TSMReadMeasurementData) readMeasurement;
  decltype(&TSMSetOption) setOption;
  decltype(&TSMGetOption) getOption;
  decltype(&TSMSetProfileSize) setSize;
  decltype(&TSMCalcProfile) calc;
  decltype(&TSMExportProfile) exportProfile;
  FindTsmcoreFunction(library, "TSMInit", &init);
  FindTsmcoreFunction(library, "TSMExit", &exit);
  FindTsmcoreFunction(library, "TSMReadReferenceData", &readReference);
  FindTsmcoreFunction(library, "TSMReadMeasurementData", &readMeasurement);
  FindTsmcoreFunction(library, "TSMSetOption", &setOption);
  FindTsmcoreFunction(library, "TSMGetOption", &getOption);
  FindTsmcoreFunction(library, "TSMSetProfileSize", &setSize);
  FindTsmcoreFunction(library, "TSMCalcProfile", &calc);
  FindTsmcoreFunction(library, "TSMExportProfile", &exportProfile);
  const std::string device = temp_names::UniqueTempPath("scanned_rgb.txt");
  const std::string lab = temp_names::UniqueTempPath("chart_lab.txt");
  WriteFiles(patches, device, lab);
  TsmHandle* handle = init(c.deviceType);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(readReference(handle, lab.c_str()), kQsaOk);
  EXPECT_EQ(readMeasurement(handle, device.c_str()), kQsaOk);
  EXPECT_EQ(setSize(handle, c.size), kQsaOk);
  Options options = more;
  if (c.key) options.emplace_back(c.key, c.value);
  // The reference charts have no neutral border to correct the light by.
  if (c.deviceType == kTsmCamera) options.emplace_back(".DCCompensation", "No");
  for (const auto& [key, value] : options) EXPECT_EQ(setOption(handle, key, value), kQsaOk);
  EXPECT_EQ(calc(handle, c.name, nullptr, nullptr), kQsaOk);
  char method[256] = {};
  if (c.method) {
    EXPECT_EQ(getOption(handle, ".Method", method), kQsaOk);
    EXPECT_STREQ(method, c.method);
  }
  EXPECT_EQ(exportProfile(handle, path.c_str()), kQsaOk);
  exit(handle);
  CloseTsmcore(library);
}

// The reference made relative to the chart's white (the lightest patch).
cmsCIELab RelativeReference(const Patch& p, const Patch& white) {
  cmsCIELab lab{p.lab[0], p.lab[1], p.lab[2]}, w{white.lab[0], white.lab[1], white.lab[2]}, out;
  cmsCIEXYZ xyz, wxyz;
  cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
  cmsLab2XYZ(cmsD50_XYZ(), &wxyz, &w);
  const cmsCIEXYZ* d50 = cmsD50_XYZ();
  cmsCIEXYZ rel{xyz.X / wxyz.X * d50->X, xyz.Y / wxyz.Y * d50->Y, xyz.Z / wxyz.Z * d50->Z};
  cmsXYZ2Lab(cmsD50_XYZ(), &out, &rel);
  return out;
}

// The mean, the 95th percentile and the largest of a set's dE00.
struct Accuracy {
  double mean, p95, worst;
};

Accuracy Figures(std::vector<double> errors) {
  if (errors.empty()) return {0, 0, 0};
  std::sort(errors.begin(), errors.end());
  double sum = 0;
  for (double e : errors) sum += e;
  return {sum / errors.size(), errors[size_t(std::lround(0.95 * (errors.size() - 1)))], errors.back()};
}

// Whether the tables' Lab encoding holds the colour (a* and b* from -128
// to 127: the greenest colours of a wide gamut lie beyond).
bool InEncoding(const cmsCIELab& lab) {
  return lab.L >= 0 && lab.L <= 100 && lab.a >= -128 && lab.a <= 127 && lab.b >= -128 && lab.b <= 127;
}

// A scanner's profile (and an old-version camera's) is relative to the
// chart's white; a current camera's white is what its model gives for full
// RGB (the D50 white for these charts), so its colours are the references
// as they stand (chartWhite null).  With encodedOnly only the colours whose
// reference the encoding holds count.
Accuracy Evaluate(cmsHPROFILE profile, cmsUInt32Number intent, const std::vector<Patch>& patches,
                  const Patch* chartWhite, bool encodedOnly = false) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, intent, 0);
  std::vector<double> errors;
  for (const Patch& p : patches) {
    const double rgb[3] = {p.rgb[0] / 255, p.rgb[1] / 255, p.rgb[2] / 255};
    cmsCIELab got;
    cmsDoTransform(t, rgb, &got, 1);
    const cmsCIELab want = chartWhite ? RelativeReference(p, *chartWhite) : cmsCIELab{p.lab[0], p.lab[1], p.lab[2]};
    if (!encodedOnly || InEncoding(want)) errors.push_back(cmsCIE2000DeltaE(&got, &want, 1, 1, 1));
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  return Figures(errors);
}

// A deterministic uniform number source.
class Uniform {
 public:
  explicit Uniform(unsigned seed) : seed_(seed) {}
  double operator()(double lo, double hi) {
    seed_ = seed_ * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed_ >> 8) % 100000) / 100000.0;
  }

 private:
  unsigned seed_;
};

// Colours held out of the charts, scanned like them: 300 of chroma up to
// 40 inside the scanner's gamut, and 500 of random device values, over the
// whole of its gamut, most of them beyond the charts' reach.
struct HeldOutColours {
  std::vector<Patch> moderate, gamut;
};

HeldOutColours ScannedHeldOutColours() {
  HeldOutColours held;
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr), device = KnownScannerProfile();
  cmsHTRANSFORM toDevice = cmsCreateTransform(lab, TYPE_Lab_DBL, device, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHTRANSFORM toLab = cmsCreateTransform(device, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  Uniform uniform(2024);
  while (held.moderate.size() < 300) {
    const cmsCIELab in{uniform(20, 95), uniform(-40, 40), uniform(-40, 40)};
    double rgb[3];
    cmsDoTransform(toDevice, &in, rgb, 1);
    if (std::hypot(in.a, in.b) <= 40 && std::all_of(rgb, rgb + 3, [](double v) { return v > 0 && v < 1; }))
      held.moderate.push_back(Patch{{in.L, in.a, in.b}, {}});
  }
  for (int i = 0; i < 500; ++i) {
    const double rgb[3] = {uniform(0, 1), uniform(0, 1), uniform(0, 1)};
    cmsCIELab out;
    cmsDoTransform(toLab, rgb, &out, 1);
    held.gamut.push_back(Patch{{out.L, out.a, out.b}, {}});
  }
  cmsDeleteTransform(toDevice);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(device);
  Scan(&held.moderate);
  Scan(&held.gamut);
  return held;
}

// colprof's shaper/matrix profile (-as) of the same scans, judged the
// same way by lcms2 (relative to its own white): on the held-out colours of
// chroma up to 40 and on those of the scanner's gamut that the tables'
// encoding holds (the stricter of the subsets of a scanner's and a
// camera's white).  engine/api/bench/compare_input_profiles.py makes the
// same comparison in one run.
struct ColprofFigures {
  const char* chart;
  Accuracy moderate, encoded;
};

const ColprofFigures& ColprofOn(const std::string& chart) {
  static const ColprofFigures kFigures[] = {{"ColorChecker.cie", {0.55, 1.20, 2.11}, {0.41, 0.91, 2.66}},
                                            {"ColorCheckerPassport.cie", {0.48, 1.00, 1.74}, {0.52, 1.44, 2.21}}};
  return chart == kFigures[0].chart ? kFigures[0] : kFigures[1];
}

class InputProfileByLcms : public ::testing::TestWithParam<InputCase> {};

// The chart comes back close, and so do colours held out of it: the
// tables' models reach beyond the chart as the device does.
TEST_P(InputProfileByLcms, TablesReproduceTheChartAndBeyond) {
  const InputCase c = GetParam();
  const HeldOutColours held = ScannedHeldOutColours();
  for (const char* chart : {"ColorChecker.cie", "ColorCheckerPassport.cie"}) {
    std::vector<Patch> patches = ReadReference(std::string("/usr/share/color/argyll/ref/") + chart);
    ASSERT_GE(patches.size(), 24u) << chart;
    Scan(&patches);
    const std::string path = temp_names::UniqueTempPath(std::string("input_") + c.name + ".icc");
    MakeInputProfile(c, patches, path);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetPCS(profile), c.size == 0 ? cmsSigXYZData : cmsSigLabData);
    EXPECT_TRUE(cmsIsMatrixShaper(profile));
    EXPECT_EQ(cmsIsTag(profile, cmsSigAToB0Tag), c.size > 0);
    const bool camera = c.deviceType == kTsmCamera && !(c.key && std::strcmp(c.key, ".DCOldVersion") == 0);
    const Patch* white = camera ? nullptr
                                : &*std::max_element(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) {
                                    return a.lab[0] < b.lab[0];
                                  });
    const Accuracy colorimetric = Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, patches, white);
    const Accuracy perceptual = Evaluate(profile, INTENT_PERCEPTUAL, patches, white);
    const Accuracy moderate = Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, held.moderate, white);
    const Accuracy gamut = Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, held.gamut, white);
    const Accuracy encoded = Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, held.gamut, white, true);
    std::printf("%s %s: relative colorimetric mean dE00 %.2f max %.2f; perceptual mean %.2f max %.2f; held out: "
                "C* <= 40 mean %.2f 95th percentile %.2f max %.2f, the scanner's gamut mean %.2f max %.2f, as far as "
                "the encoding holds it mean %.2f 95th percentile %.2f max %.2f\n",
                c.name, chart, colorimetric.mean, colorimetric.worst, perceptual.mean, perceptual.worst,
                moderate.mean, moderate.p95, moderate.worst, gamut.mean, gamut.worst, encoded.mean, encoded.p95,
                encoded.worst);
    EXPECT_LT(colorimetric.mean, c.meanLimit) << chart;
    EXPECT_LT(colorimetric.worst, 3 * c.meanLimit) << chart;
    EXPECT_LT(moderate.mean, c.heldOutMean) << chart;
    EXPECT_LT(moderate.worst, c.heldOutWorst) << chart;
    EXPECT_LT(gamut.mean, c.gamutMean) << chart;
    const ColprofFigures& colprof = ColprofOn(chart);
    if (c.likeColprof) {
      EXPECT_LE(moderate.mean, colprof.moderate.mean) << chart;
      EXPECT_LE(encoded.mean, colprof.encoded.mean) << chart;
      EXPECT_LE(encoded.p95, colprof.encoded.p95) << chart;
      EXPECT_LE(encoded.worst, colprof.encoded.worst) << chart;
    }
    if (c.worstLikeColprof) {
      EXPECT_LE(moderate.p95, colprof.moderate.p95) << chart;
      EXPECT_LE(moderate.worst, colprof.moderate.worst) << chart;
    }
    cmsCloseProfile(profile);
  }
}

std::vector<Patch> ScannedColorChecker() {
  std::vector<Patch> patches = ReadReference("/usr/share/color/argyll/ref/ColorChecker.cie");
  Scan(&patches);
  return patches;
}

// The grid points of an 'mft2' table as stored (-1 for another type).
int GridPoints(cmsHPROFILE profile, cmsTagSignature tag) {
  unsigned char bytes[64] = {};
  if (cmsReadRawTag(profile, tag, bytes, sizeof bytes) < 40) return 0;
  return std::memcmp(bytes, "mft2", 4) == 0 ? bytes[10] : -1;
}

// The table tags: the grid of profile size 2, one table shared by the
// three intents with "CopyPerceptualToColRI", none without LUTs.
TEST(InputProfileTables, GridSharingAndLutSwitch) {
  const std::vector<Patch> patches = ScannedColorChecker();
  const std::string path = temp_names::UniqueTempPath("input_tables.icc");
  struct Case {
    int16_t device;
    Options options;
    int a2b0Grid, a2b1Grid;
    bool shared;
  };
  const Case cases[] = {{kTsmScanner, {}, 25, 25, false},
                        {kTsmCamera, {{"CopyPerceptualToColRI", "1"}}, 25, 25, true},
                        {kTsmScanner, {{"CopyPerceptualToColRI", "1"}, {".Method", "0"}}, 25, 25, true},
                        {kTsmCamera, {{"CopyPerceptualToColRI", "1"}, {".DCMixedLUT", "No"}}, 25, 25, true},
                        {kTsmScanner, {{"GridSizeA2B0", "9"}, {"GridSizeA2B1", "5"}, {".Method", "3"}}, 9, 5, false},
                        {kTsmScanner, {{"CopyPerceptualToColRI", "1"}, {".Method", "3"}}, 25, 25, false},
                        {kTsmCamera, {{".DCActivateLUT", "No"}}, 0, 0, false}};
  for (const Case& c : cases) {
    MakeInputProfile(InputCase{"tables", c.device, 2, nullptr, nullptr, nullptr, 0, 0, 0, 0}, patches, path, c.options);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(cmsIsMatrixShaper(profile));
    EXPECT_EQ(GridPoints(profile, cmsSigAToB0Tag), c.a2b0Grid);
    EXPECT_EQ(GridPoints(profile, cmsSigAToB1Tag), c.a2b1Grid);
    // lcms names the first tag of a shared block, whichever of the three it is.
    EXPECT_EQ(cmsTagLinkedTo(profile, cmsSigAToB2Tag) != 0, c.a2b0Grid > 0);
    EXPECT_EQ(cmsTagLinkedTo(profile, cmsSigAToB1Tag) != 0, c.shared);
    cmsCloseProfile(profile);
  }
}

// A scanner with ProPhoto's published primaries and white, a 1.8 power, a
// mild tone curve of its own per channel and a deterministic noise of up
// to 0.2 % of full scale.
class WideGamutScanner {
 public:
  WideGamutScanner() {
    cmsCIExyY white{0.3457, 0.3585, 1};
    device_ = KnownRgbDevice(white, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, 1.8);
    lab_ = cmsCreateLab4Profile(nullptr);
    toDevice_ = cmsCreateTransform(lab_, TYPE_Lab_DBL, device_, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  }
  ~WideGamutScanner() {
    cmsDeleteTransform(toDevice_);
    cmsCloseProfile(lab_);
    cmsCloseProfile(device_);
  }
  // The scanned values of a colour (0..255); false when it lies outside the scanner's gamut.
  bool Scan(const double* lab, bool noisy, double* rgb) {
    const double kCurves[3] = {0.92, 1.0, 1.1};
    cmsCIELab in{lab[0], lab[1], lab[2]};
    cmsDoTransform(toDevice_, &in, rgb, 1);
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      inside = inside && rgb[c] > 0 && rgb[c] < 1;
      seed_ = seed_ * 1103515245u + 12345u;
      const double noise = noisy ? ((seed_ >> 16) % 1000) / 1000.0 - 0.5 : 0;
      rgb[c] = std::clamp(255 * std::pow(std::clamp(rgb[c], 0.0, 1.0), kCurves[c]) + noise, 0.0, 255.0);
    }
    return inside;
  }

 private:
  cmsHPROFILE device_, lab_;
  cmsHTRANSFORM toDevice_;
  unsigned seed_ = 4711;
};

// A chart of 300 colours spread over lightness and chroma inside the
// scanner's gamut, a neutral ramp and a white.
std::vector<Patch> ScannedWideChart(WideGamutScanner* scanner) {
  std::vector<Patch> patches;
  unsigned seed = 99;
  auto uniform = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) % 100000) / 100000.0;
  };
  while (patches.size() < 300) {
    Patch p{{uniform(15, 95), uniform(-80, 80), uniform(-80, 80)}, {}};
    if (scanner->Scan(p.lab, true, p.rgb)) patches.push_back(p);
  }
  for (double l = 5; l <= 96; l += 5) {
    Patch p{{l, 0, 0}, {}};
    scanner->Scan(p.lab, true, p.rgb);
    patches.push_back(p);
  }
  return patches;
}

// The matrix/TRC profile of a wide-gamut scanner keeps greys grey: a* and
// b* of a neutral ramp scanned without noise stay within 1 of 0.
TEST(InputProfileByLcms, WideGamutScannerKeepsNeutrals) {
  WideGamutScanner scanner;
  const std::vector<Patch> chart = ScannedWideChart(&scanner);
  const std::string path = temp_names::UniqueTempPath("wide_scanner.icc");
  MakeInputProfile(InputCase{"wide scanner", kTsmScanner, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0}, chart, path);
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(t, nullptr);
  for (double l = 10; l <= 90; l += 10) {
    const double grey[3] = {l, 0, 0};
    double rgb[3];
    scanner.Scan(grey, false, rgb);
    for (double& v : rgb) v /= 255;
    cmsCIELab got;
    cmsDoTransform(t, rgb, &got, 1);
    EXPECT_NEAR(got.a, 0, 1) << "grey L* " << l;
    EXPECT_NEAR(got.b, 0, 1) << "grey L* " << l;
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
}

// Colours printed on a tinted paper darker than the scanner's white, the
// paper among the chart's patches, and colours held out of the chart
// scanned the same way (without noise).
struct TintedPaperCharts {
  std::vector<Patch> chart, heldOut;
  Patch paper{{95, 1, -4}, {}};
};

TintedPaperCharts ScanTintedPaper(WideGamutScanner* scanner) {
  TintedPaperCharts charts;
  charts.chart = ScannedWideChart(scanner);
  scanner->Scan(charts.paper.lab, true, charts.paper.rgb);
  charts.chart.push_back(charts.paper);
  unsigned seed = 7;
  auto uniform = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) % 100000) / 100000.0;
  };
  while (charts.heldOut.size() < 200) {
    Patch p{{uniform(10, 94), uniform(-70, 70), uniform(-70, 70)}, {}};
    if (scanner->Scan(p.lab, false, p.rgb)) charts.heldOut.push_back(p);
  }
  return charts;
}

// A colour relative to the paper: X, Y and Z each over the paper's and
// times the D50 white's, as media-relative colorimetry is defined.
cmsCIELab RelativeToPaper(const double* lab, const double* paperLab) {
  cmsCIELab colour{lab[0], lab[1], lab[2]}, paper{paperLab[0], paperLab[1], paperLab[2]}, out;
  cmsCIEXYZ xyz, white;
  cmsLab2XYZ(cmsD50_XYZ(), &xyz, &colour);
  cmsLab2XYZ(cmsD50_XYZ(), &white, &paper);
  const cmsCIEXYZ* d50 = cmsD50_XYZ();
  const cmsCIEXYZ relative{xyz.X / white.X * d50->X, xyz.Y / white.Y * d50->Y, xyz.Z / white.Z * d50->Z};
  cmsXYZ2Lab(cmsD50_XYZ(), &out, &relative);
  return out;
}

struct IntentErrors {
  double mean = 0, worst = 0, cast[2] = {0, 0};  // cast: the mean signed a* and b* errors
};

// The held-out colours through the profile at an intent, against the
// colours (relative to the paper for the relative intent).
IntentErrors HeldOutErrors(cmsHPROFILE profile, cmsUInt32Number intent, const TintedPaperCharts& charts) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, intent, 0);
  IntentErrors e;
  const double n = double(charts.heldOut.size());
  for (const Patch& p : charts.heldOut) {
    const double rgb[3] = {p.rgb[0] / 255, p.rgb[1] / 255, p.rgb[2] / 255};
    cmsCIELab got;
    cmsDoTransform(t, rgb, &got, 1);
    const cmsCIELab want = intent == INTENT_RELATIVE_COLORIMETRIC ? RelativeToPaper(p.lab, charts.paper.lab)
                                                                  : cmsCIELab{p.lab[0], p.lab[1], p.lab[2]};
    const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    e.mean += de / n;
    e.worst = std::max(e.worst, de);
    e.cast[0] += (got.a - want.a) / n;
    e.cast[1] += (got.b - want.b) / n;
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  return e;
}

// A chart on a tinted paper darker than the scanner's white: at every
// profile size the media white is the paper's (never above the PCS white),
// and colours held out of the chart come back at both colorimetric
// intents, absolute ones as they are and relative ones relative to the
// paper, without a cast and close on every colour.
TEST(InputProfileByLcms, TintedPaperHoldsAtBothIntents) {
  WideGamutScanner scanner;
  const TintedPaperCharts charts = ScanTintedPaper(&scanner);
  // Limits of both intents' dE00 and of the cast; the tables follow the
  // scanner less closely than its own matrix and curves (the darkest
  // held-out colours lie below the chart's, where the scan's noise is a
  // few per cent of the values).
  struct Case {
    int16_t size;
    double mean, worst, cast;
  };
  for (const Case& c : {Case{0, 0.15, 1.2, 0.1}, Case{1, 0.5, 4.0, 0.25}, Case{2, 0.5, 4.0, 0.25}}) {
    const std::string path = temp_names::UniqueTempPath("tinted_paper_" + std::to_string(c.size) + ".icc");
    MakeInputProfile(InputCase{"tinted paper", kTsmScanner, c.size, nullptr, nullptr, nullptr, 0, 0, 0, 0}, charts.chart, path);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
    ASSERT_NE(white, nullptr);
    cmsCIELab whiteLab, paper{charts.paper.lab[0], charts.paper.lab[1], charts.paper.lab[2]};
    cmsXYZ2Lab(cmsD50_XYZ(), &whiteLab, white);
    EXPECT_LE(white->Y, 1.0) << "size " << c.size;
    EXPECT_LT(cmsCIE2000DeltaE(&whiteLab, &paper, 1, 1, 1), 0.3)
        << "size " << c.size << ": media white " << whiteLab.L << " " << whiteLab.a << " " << whiteLab.b;
    for (cmsUInt32Number intent : {INTENT_RELATIVE_COLORIMETRIC, INTENT_ABSOLUTE_COLORIMETRIC}) {
      const IntentErrors e = HeldOutErrors(profile, intent, charts);
      std::printf("tinted paper, size %d, intent %u: held-out mean dE00 %.3f max %.3f, cast a* %+.3f b* %+.3f\n",
                  c.size, intent, e.mean, e.worst, e.cast[0], e.cast[1]);
      EXPECT_LT(e.mean, c.mean) << "size " << c.size << " intent " << intent;
      EXPECT_LT(e.worst, c.worst) << "size " << c.size << " intent " << intent;
      EXPECT_NEAR(e.cast[0], 0, c.cast) << "size " << c.size << " intent " << intent;
      EXPECT_NEAR(e.cast[1], 0, c.cast) << "size " << c.size << " intent " << intent;
    }
    cmsCloseProfile(profile);
  }
}

// The Lab lcms2 gives for device values (0..255) at an intent.
cmsCIELab ThroughProfile(cmsHPROFILE profile, cmsUInt32Number intent, const double* rgb) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, intent, 0);
  const double in[3] = {rgb[0] / 255, rgb[1] / 255, rgb[2] / 255};
  cmsCIELab out{};
  if (t) cmsDoTransform(t, in, &out, 1);
  if (t) cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  return out;
}

// A camera in front of the scanner's gamma 2.2: each channel's light times
// the exposure and the channel's gain (a white balance the camera leaves
// to the profile), clipped at its top level: full drive, or a level below
// it where the camera's own encoding tops out (a decoded JPEG's 254).
struct Camera {
  double exposure;
  double gains[3];
  double top = 255;
};

// Whether the camera clips a channel of the patch's scanned values (which
// it replaces by those it photographs).  A clipped channel reads the top
// level less the sensor's noise (up to 0.6 of 255), which the scan's noise,
// before the light was clipped, no longer gives.
bool Photograph(const Camera& camera, Patch* p, Uniform* noise) {
  bool clipped = false;
  for (int c = 0; c < 3; ++c) {
    const double light = std::pow(p->rgb[c] / 255, 2.2) * camera.exposure * camera.gains[c];
    const double level = 255 * std::pow(light, 1 / 2.2);
    clipped = clipped || level > camera.top;
    p->rgb[c] = level > camera.top ? camera.top - (*noise)(0, 0.6) : level;
  }
  return clipped;
}

// The colours the camera photographs without clipping.
std::vector<Patch> Photographed(const Camera& camera, std::vector<Patch> patches) {
  Uniform noise(7);
  patches.erase(std::remove_if(patches.begin(), patches.end(),
                               [&](Patch& p) { return Photograph(camera, &p, &noise); }),
                patches.end());
  return patches;
}

// The stated white's device values come back as the PCS white (relative)
// and as the stated white (absolute), within the limit; the relative one's
// difference.
double ExpectWhiteComesBack(cmsHPROFILE profile, const double* drive, const cmsCIELab& stated, double limit,
                          const std::string& where) {
  const cmsCIELab pcsWhite{100, 0, 0}, relative = ThroughProfile(profile, INTENT_RELATIVE_COLORIMETRIC, drive);
  const cmsCIELab absolute = ThroughProfile(profile, INTENT_ABSOLUTE_COLORIMETRIC, drive);
  const double difference = cmsCIE2000DeltaE(&relative, &pcsWhite, 1, 1, 1);
  EXPECT_LT(difference, limit) << where << ": " << relative.L << " " << relative.a << " " << relative.b;
  EXPECT_LT(cmsCIE2000DeltaE(&absolute, &stated, 1, 1, 1), limit) << where << ": " << absolute.L;
  return difference;
}

// "No"'s figures within "Yes"'s: the mean within 0.1 dE00, the 95th
// percentile and the largest within 0.3 (a single patch's noise, which the
// two whites weigh differently); at size 0, whose matrix is pinned at the
// white patch, carrying that patch's noise into every colour, the largest
// within 0.5.
void ExpectAsCloseAsModelled(const Accuracy& no, const Accuracy& yes, int size, const std::string& where) {
  EXPECT_LT(no.mean, yes.mean + 0.1) << where;
  EXPECT_LT(no.p95, yes.p95 + 0.3) << where;
  EXPECT_LT(no.worst, yes.worst + (size == 0 ? 0.5 : 0.3)) << where;
}

// A chart photographed by a camera, how closely its stated white comes
// back, and how closely colprof's profile of the same photographs gives
// the chart.  The white comes back within 0.1 dE00 (the table's 16-bit
// encoding and the input curves' entries around the white's node), or
// more where the white patch lies within 1 % of full drive unclipped: the
// input curves then bend sharply at the white (four times as steep above
// it), and the profile's curves, of 511 entries, interpolate across the
// bend (0.09 to 0.10 at sizes 1 to 3 with the white at 253 of 255).  A
// white patch the camera clipped lies on the tables' top node in the
// channels it clipped.  colprof: the chart's mean dE00 of colprof's own
// profile (its default table profile, -qm) of the photographs as this
// test hands them to the library, judged as "No"'s tables are, or 0 where
// not compared (engine/api/bench/compare_input_profiles.py makes the same
// comparison on photographs of a device computed alike, where colprof's
// figures move by up to 0.08).
struct CameraWhiteCase {
  const char* chart;
  Camera camera;
  double whiteLimit;
  double colprof = 0;
};

class CameraStatedWhite : public ::testing::TestWithParam<CameraWhiteCase> {};

// A camera profile states as its white either what its model gives for
// full drive (".DCCalcWhitePoint" "Yes": the D50 white its models are held
// to there) or the chart's white patch ("No"), and the device values of
// that white come back as it.  The camera's exposure (a stop under to a
// stop over), a white balance left to the profile and the charts' whites
// vary.  With "No" the chart's colours, relative to its white patch, come
// back as closely as with "Yes" as they stand, and so do the colours of the
// camera's gamut beyond the chart (those lighter than the white patch,
// which "No" clips, left out), at every size.  Where the camera clipped
// the white patch, the light of full drive lies below the white patch's,
// so "Yes", which holds full drive at the D50 white, is no measure.  At
// every exposure colprof is compared at, "No"'s tables give the chart as
// closely as colprof's profile does: the mean within 0.05 dE00 of its
// (one patch's 1.2 over the chart's 24), the white patch the camera
// clipped dragging no colour along.
TEST_P(CameraStatedWhite, IsTheWhiteItsTablesGive) {
  const CameraWhiteCase& k = GetParam();
  std::vector<Patch> patches = ReadReference(std::string("/usr/share/color/argyll/ref/") + k.chart);
  ASSERT_GE(patches.size(), 24u) << k.chart;
  Scan(&patches);
  const size_t whiteIndex = size_t(std::max_element(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) {
                                     return a.lab[0] < b.lab[0];
                                   }) - patches.begin());
  // (A stop over, this noise leaves the light grey's lowest channel above
  // the white patch's.)
  Uniform noise(8);
  bool whiteClipped = false;
  for (size_t i = 0; i < patches.size(); ++i)
    if (Photograph(k.camera, &patches[i], &noise) && i == whiteIndex) whiteClipped = true;
  const std::vector<Patch> beyond = Photographed(k.camera, ScannedHeldOutColours().gamut);
  const Patch& white = patches[whiteIndex];
  char setting[128];
  std::snprintf(setting, sizeof setting, "%s exposure %.2f gains %.3f %.3f %.3f (white %.1f %.1f %.1f)", k.chart,
                k.camera.exposure, k.camera.gains[0], k.camera.gains[1], k.camera.gains[2], white.rgb[0],
                white.rgb[1], white.rgb[2]);
  for (int16_t size = 0; size <= 3; ++size) {
    Accuracy yes[2] = {};
    for (const char* calculate : {"Yes", "No"}) {
      const bool modelled = std::strcmp(calculate, "Yes") == 0;
      const std::string path = temp_names::UniqueTempPath(std::string("camera_white_") + calculate + ".icc");
      MakeInputProfile(InputCase{"camera white", kTsmCamera, size, ".DCCalcWhitePoint", calculate, nullptr, 0, 0, 0, 0},
                       patches, path);
      cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
      ASSERT_NE(profile, nullptr);
      const auto* wtpt = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
      ASSERT_NE(wtpt, nullptr);
      cmsCIELab stated, expected = modelled ? cmsCIELab{100, 0, 0} : cmsCIELab{white.lab[0], white.lab[1], white.lab[2]};
      cmsXYZ2Lab(cmsD50_XYZ(), &stated, wtpt);
      const std::string where = std::string(setting) + " size " + std::to_string(size) + " " + calculate;
      EXPECT_LT(cmsCIE2000DeltaE(&stated, &expected, 1, 1, 1), modelled ? 0.5 : 0.05) << where;
      const double full[3] = {255, 255, 255};
      const double back = ExpectWhiteComesBack(profile, modelled ? full : white.rgb, stated, k.whiteLimit, where);
      const Patch* relativeTo = modelled ? nullptr : &white;
      const Accuracy figures[2] = {Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, patches, relativeTo),
                                   Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, beyond, relativeTo, true)};
      std::printf("camera white %s: white back within %.3f, chart %.2f / %.2f / %.2f, beyond it %.2f / %.2f / %.2f "
                  "(mean / 95th / max dE00)\n",
                  where.c_str(), back, figures[0].mean, figures[0].p95, figures[0].worst, figures[1].mean, figures[1].p95,
                  figures[1].worst);
      for (int i = 0; i < 2; ++i) {
        if (modelled)
          yes[i] = figures[i];
        else if (!whiteClipped)
          ExpectAsCloseAsModelled(figures[i], yes[i], size, where + (i ? " beyond the chart" : " chart"));
      }
      if (!modelled && size > 0 && k.colprof > 0) {
        EXPECT_LT(figures[0].mean, k.colprof + 0.05) << where;
      }
      cmsCloseProfile(profile);
    }
  }
}

// Exposures a stop under to a little over (the white patch at 253 of 255),
// a camera balanced for a warmer light (its white patch reads about 244,
// 233, 199), the three charts.  The SpyderChecker's bluish white clips the
// scanner's blue at full exposure; it is photographed a little under.
// From 1.15 up the camera clips the white patch (at 1.4 the yellow's red
// too; balanced for the warmer light, its red and green but not its
// blue); a stop over, the white patch and the light grey both read 255,
// 255, 255: the white is the lighter of them, and the chart's light
// colours are lost to every profile (colprof's, whose white lands
// elsewhere, loses more).
const Camera kCast{1, {1, 0.953, 0.822}};
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraStatedWhite,
    ::testing::Values(CameraWhiteCase{"ColorChecker.cie", {1, {1, 1, 1}}, 0.1, 0.38},
                      CameraWhiteCase{"ColorChecker.cie", {1.15, {1, 1, 1}}, 0.1, 0.22},
                      CameraWhiteCase{"ColorChecker.cie", {1.25, {1, 1, 1}}, 0.1, 0.28},
                      CameraWhiteCase{"ColorChecker.cie", {1.4, {1, 1, 1}}, 0.1, 0.25},
                      CameraWhiteCase{"ColorChecker.cie", {1.25, {1, 1, 1}, 254}, 0.1, 0.26},
                      CameraWhiteCase{"ColorChecker.cie", {0.9, {1, 1, 1}}, 0.1},
                      CameraWhiteCase{"ColorChecker.cie", {0.73, {1, 1, 1}}, 0.1},
                      CameraWhiteCase{"ColorChecker.cie", {0.5, {1, 1, 1}}, 0.1},
                      CameraWhiteCase{"ColorChecker.cie", {1.08, {1, 1, 1}}, 0.15},
                      CameraWhiteCase{"ColorChecker.cie", kCast, 0.1},
                      CameraWhiteCase{"ColorChecker.cie", {1.15, {1, 0.953, 0.822}}, 0.1, 0.24},
                      CameraWhiteCase{"ColorChecker.cie", {0.73, {1, 0.953, 0.822}}, 0.1},
                      CameraWhiteCase{"ColorCheckerPassport.cie", {1, {1, 1, 1}}, 0.1},
                      CameraWhiteCase{"ColorCheckerPassport.cie", {0.73, {1, 0.953, 0.822}}, 0.1},
                      CameraWhiteCase{"SpyderChecker24.cie", {0.73, {1, 1, 1}}, 0.1},
                      CameraWhiteCase{"ColorChecker.cie", {2, {1, 1, 1}}, 0.1, 3.78}));

// The light a camera photographs the chart in, and how far its exposure
// takes the white patch's lightest channel beyond the camera's top: to
// `over` times the light of the top.
struct OwnTopCase {
  const char* light;
  double gains[3];
  double over;
};

// The camera of that light and exposure whose own top is the given level.
Camera ExposedFor(const OwnTopCase& k, const Patch& white, double top) {
  double lightest = 0;
  for (int c = 0; c < 3; ++c) lightest = std::max(lightest, std::pow(white.rgb[c] / 255, 2.2) * k.gains[c]);
  return Camera{k.over * std::pow(top / 255, 2.2) / lightest, {k.gains[0], k.gains[1], k.gains[2]}, top};
}

// How closely a profile stating the white patch (".DCCalcWhitePoint" "No")
// of the chart a camera photographed gives the chart and the colours of
// the camera's gamut beyond it, relative to the white patch.
struct OwnTopFigures {
  Accuracy chart, beyond;
  double white[3];
};

OwnTopFigures PhotographAndProfile(const Camera& camera, std::vector<Patch> patches, size_t whiteIndex, int16_t size,
                                   const std::vector<Patch>& gamut) {
  Uniform noise(8);
  for (Patch& p : patches) Photograph(camera, &p, &noise);
  const Patch& white = patches[whiteIndex];
  const std::string path = temp_names::UniqueTempPath("camera_top.icc");
  MakeInputProfile(InputCase{"camera top", kTsmCamera, size, ".DCCalcWhitePoint", "No", nullptr, 0, 0, 0, 0}, patches,
                   path);
  OwnTopFigures figures{{}, {}, {white.rgb[0], white.rgb[1], white.rgb[2]}};
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  EXPECT_NE(profile, nullptr);
  if (!profile) return figures;
  figures.chart = Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, patches, &white);
  figures.beyond = Evaluate(profile, INTENT_RELATIVE_COLORIMETRIC, Photographed(camera, gamut), &white, true);
  cmsCloseProfile(profile);
  return figures;
}

class CameraOwnTop : public ::testing::TestWithParam<OwnTopCase> {};

// The ColorChecker photographed by cameras whose own top is full drive, a
// decoded JPEG's 254, or 250, in a neutral, a warm and a cool light,
// exposed just right (the white patch's lightest channel about two levels
// under the top) or a little over (its light a sixth over the top's; in
// the tinted lights that channel alone is clipped, in the warm light the
// next one a level under the top).  Whatever the top, the chart and the
// camera's colours beyond it come back as closely as at full drive: the
// means within 0.05 dE00.  A white exposed just right is the chart's
// lightest light, not clipped, also where one channel alone stands highest:
// beyond the chart the 95th percentile stays under 1.2 dE00 and the
// largest under 3.5 (taken as clipped, the white gives 1.4 and 4.4 there
// at size 0 in the tinted lights).
TEST_P(CameraOwnTop, ChartAsCloseWhateverTheTop) {
  const OwnTopCase& k = GetParam();
  std::vector<Patch> scanned = ReadReference("/usr/share/color/argyll/ref/ColorChecker.cie");
  ASSERT_GE(scanned.size(), 24u);
  Scan(&scanned);
  const size_t whiteIndex = size_t(std::max_element(scanned.begin(), scanned.end(), [](const Patch& a, const Patch& b) {
                                     return a.lab[0] < b.lab[0];
                                   }) - scanned.begin());
  const std::vector<Patch> gamut = ScannedHeldOutColours().gamut;
  for (int16_t size : {0, 3}) {
    OwnTopFigures atFullDrive{};
    for (double top : {255.0, 254.0, 250.0}) {
      const Camera camera = ExposedFor(k, scanned[whiteIndex], top);
      const OwnTopFigures f = PhotographAndProfile(camera, scanned, whiteIndex, size, gamut);
      if (top == 255) atFullDrive = f;
      char where[160];
      std::snprintf(where, sizeof where, "%s light, %.2f of the top %.0f (white %.1f %.1f %.1f), size %d", k.light,
                    k.over, top, f.white[0], f.white[1], f.white[2], size);
      std::printf("camera top: %s: chart %.2f / %.2f / %.2f, beyond it %.2f / %.2f / %.2f (mean / 95th / max dE00)\n",
                  where, f.chart.mean, f.chart.p95, f.chart.worst, f.beyond.mean, f.beyond.p95, f.beyond.worst);
      EXPECT_LT(f.chart.mean, atFullDrive.chart.mean + 0.05) << where;
      EXPECT_LT(f.beyond.mean, atFullDrive.beyond.mean + 0.05) << where;
      if (k.over < 1) {
        EXPECT_LT(f.beyond.p95, 1.2) << where;
        EXPECT_LT(f.beyond.worst, 3.5) << where;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lights, CameraOwnTop,
                         ::testing::Values(OwnTopCase{"neutral", {1, 1, 1}, 0.98},
                                           OwnTopCase{"neutral", {1, 1, 1}, 1.16},
                                           OwnTopCase{"warm", {1, 0.85, 0.6}, 0.98},
                                           OwnTopCase{"warm", {1, 0.85, 0.6}, 1.16},
                                           OwnTopCase{"cool", {0.65, 0.8, 1}, 0.98},
                                           OwnTopCase{"cool", {0.65, 0.8, 1}, 1.16}),
                         [](const ::testing::TestParamInfo<OwnTopCase>& info) {
                           return std::string(info.param.light) + (info.param.over < 1 ? "_just_right" : "_over");
                         });

// The limits of the mean on the chart (the largest: three times it).
// colprof's shaper/matrix profile of the same scans comes to about 0.2 and
// 0.4-0.5 (engine/api/bench/compare_input_profiles.py); the cameras are
// held near it, the scanners within 1.  Beyond the chart the tables follow
// their smooth models, whose channel curves keep the device's toe below
// the chart's darkest patches: the matrix/TRC tags and the polynomial and
// mixed tables come to colprof's figures or better on the held-out colours
// (ColprofOn) as far as the Lab encoding holds them; the whole gamut's
// largest errors are those of the encoding (a* down to -128 only).  A
// scanner's curves leave out what single patches of the chart scatter, so
// its held-out colours' 95th percentile and largest difference come to
// colprof's too; a camera's (the smooth method's, from the chart's greys)
// carry each grey's noise to the colours near it, about 0.1 beyond
// colprof's largest.  The mixed scanner and the camera hold the same at
// profile sizes 1 and 3 (the wizard's camera size), whose grids place
// their darkest cells differently.  The inverse model (the chart's residuals over a
// model of the scatter curves) and the fixed 19-term model are held only
// where they stand.
INSTANTIATE_TEST_SUITE_P(
    Methods, InputProfileByLcms,
    ::testing::Values(
        InputCase{"scanner_matrix", kTsmScanner, 0, nullptr, nullptr, nullptr, 3.0, 0.8, 4, 0.8, true, true},
        InputCase{"scanner_inverse", kTsmScanner, 2, ".Method", "5", "5", 2.0, 1.0, 4.5, 1.5},
        InputCase{"scanner_polynomial", kTsmScanner, 2, ".Method", "1", "1", 1.0, 1.5, 6, 2.0, true, true},
        InputCase{"scanner_mixed", kTsmScanner, 2, ".Method", "2", "2", 1.0, 1.5, 5, 2.0, true, true},
        InputCase{"scanner_mixed_size1", kTsmScanner, 1, ".Method", "2", "2", 1.0, 1.5, 5, 2.0, true, true},
        InputCase{"scanner_fixed", kTsmScanner, 2, ".Method", "3", "3", 2.0, 3.0, 40, 10},
        InputCase{"scanner_extent", kTsmScanner, 2, ".Extent", "1", nullptr, 2.0, 1.0, 4.5, 1.5},
        InputCase{"camera_multimatrix", kTsmCamera, 2, nullptr, nullptr, "2", 0.6, 0.7, 3, 1.2, true},
        InputCase{"camera_multimatrix_size1", kTsmCamera, 1, nullptr, nullptr, "2", 0.6, 0.7, 3, 1.2, true},
        InputCase{"camera_multimatrix_size3", kTsmCamera, 3, nullptr, nullptr, "2", 0.6, 0.7, 3, 1.2, true},
        InputCase{"camera_polynomial", kTsmCamera, 2, ".DCMixedLUT", "No", "1", 0.6, 0.7, 3, 1.2, true},
        InputCase{"camera_exact", kTsmCamera, 2, ".DCMixedLUT", "Exact", "2", 0.6, 0.7, 3, 1.2, true},
        InputCase{"camera_old", kTsmCamera, 2, ".DCOldVersion", "Yes", "0", 2.0, 1.0, 4, 1.5}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace
