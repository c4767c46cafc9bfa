// End to end through the library's exports: a measured offset chart
// (1617 CMYK patches with their Lab) becomes a printer profile, and an
// independent ICC engine checks its tables against the measurements.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsmcore.h"

namespace {

constexpr const char* kChart = "/usr/share/color/icc/FOGRA39L.ti3";

struct Chart {
  std::vector<double> cmyk, lab;
  int count = 0;
};

// The CMYK and Lab columns of the chart's data rows.
Chart ReadChart(const char* path) {
  Chart chart;
  std::ifstream in(path);
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0) {
      data = true;
      continue;
    }
    if (line.rfind("END_DATA", 0) == 0 && line.rfind("END_DATA_FORMAT", 0) != 0) break;
    if (!data) continue;
    std::istringstream row(line);
    double id, v[10];
    if (!(row >> id >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6] >> v[7] >> v[8] >> v[9])) continue;
    chart.cmyk.insert(chart.cmyk.end(), v, v + 4);
    chart.lab.insert(chart.lab.end(), v + 7, v + 10);
    ++chart.count;
  }
  return chart;
}

template <typename F>
void Find(void* library, const char* name, F* out) {
  *out = reinterpret_cast<F>(FindTsmcoreExport(library, name));
  ASSERT_NE(*out, nullptr) << name;
}

using Options = std::vector<std::pair<const char*, const char*>>;

void MakeProfile(void* library, const Chart& chart, const std::string& path, int16_t size = 1,
                 const Options& options = {}) {
  decltype(&TSMInit) init;
  decltype(&TSMExit) exit;
  decltype(&TSMSetReferenceData) setReference;
  decltype(&TSMSetMeasurementData) setMeasurement;
  decltype(&TSMSetProfileSize) setSize;
  decltype(&TSMSetOption) setOption;
  decltype(&TSMCalcProfile) calc;
  decltype(&TSMExportProfile) exportProfile;
  Find(library, "TSMInit", &init);
  Find(library, "TSMExit", &exit);
  Find(library, "TSMSetReferenceData", &setReference);
  Find(library, "TSMSetMeasurementData", &setMeasurement);
  Find(library, "TSMSetProfileSize", &setSize);
  Find(library, "TSMSetOption", &setOption);
  Find(library, "TSMCalcProfile", &calc);
  Find(library, "TSMExportProfile", &exportProfile);
  TsmHandle* handle = init(kTsmPrinter);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(setReference(handle, 0x434D594Bu /* CMYK */, chart.count, chart.cmyk.data()), kQsaOk);
  EXPECT_EQ(setMeasurement(handle, 0x4C616220u /* Lab */, chart.count, chart.lab.data()), kQsaOk);
  EXPECT_EQ(setSize(handle, size), kQsaOk);
  for (const auto& [key, value] : options) EXPECT_EQ(setOption(handle, key, value), kQsaOk) << key;
  EXPECT_EQ(calc(handle, "Offset chart", nullptr, nullptr), kQsaOk);
  EXPECT_EQ(exportProfile(handle, path.c_str()), kQsaOk);
  exit(handle);
}

struct Spread {
  double mean = 0, worst = 0;
};

Spread Compare(cmsHTRANSFORM transform, const Chart& chart, const double* input, int channels,
               const std::vector<double>& want) {
  Spread s;
  for (int i = 0; i < chart.count; ++i) {
    cmsCIELab got, expected{want[3 * i], want[3 * i + 1], want[3 * i + 2]};
    cmsDoTransform(transform, input + size_t(i) * channels, &got, 1);
    const double de = cmsCIE2000DeltaE(&got, &expected, 1, 1, 1);
    s.mean += de / chart.count;
    s.worst = std::max(s.worst, de);
  }
  return s;
}

TEST(PrinterProfileByLcms, ReproducesTheMeasuredChart) {
  const Chart chart = ReadChart(kChart);
  ASSERT_EQ(chart.count, 1617);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = ::testing::TempDir() + "offset_chart.icc";
  MakeProfile(library, chart, path);
  CloseTsmcore(library);

  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  const auto* black = static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag));
  ASSERT_NE(black, nullptr);
  ASSERT_EQ(cmsGetToneCurveEstimatedTableEntries(black), 511u);
  EXPECT_EQ(cmsGetToneCurveEstimatedTable(black)[0], 0);
  EXPECT_EQ(cmsGetToneCurveEstimatedTable(black)[510], 65535);
  EXPECT_EQ(cmsTagLinkedTo(profile, cmsSigAToB2Tag), cmsSigAToB0Tag);  // the default mapping's version is 3
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, 0);
  ASSERT_NE(forward, nullptr);
  const Spread a2b1 = Compare(forward, chart, chart.cmyk.data(), 4, chart.lab);
  std::printf("A2B1 against the chart: mean dE00 %.3f, max %.3f\n", a2b1.mean, a2b1.worst);
  EXPECT_LT(a2b1.mean, 1.5);
  EXPECT_LT(a2b1.worst, 6.0);

  // The measured colours are printable: through B2A1 to CMYK and back.
  cmsHTRANSFORM inverse = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, 0);
  ASSERT_NE(inverse, nullptr);
  std::vector<double> separated(chart.cmyk.size());
  cmsDoTransform(inverse, chart.lab.data(), separated.data(), cmsUInt32Number(chart.count));
  std::vector<double> forwardOfChart(chart.lab.size());
  cmsDoTransform(forward, chart.cmyk.data(), forwardOfChart.data(), cmsUInt32Number(chart.count));
  const Spread roundTrip = Compare(forward, chart, separated.data(), 4, forwardOfChart);
  std::printf("B2A1 -> A2B1 round trip of the chart colours: mean dE00 %.3f, max %.3f\n", roundTrip.mean,
              roundTrip.worst);
  EXPECT_LT(roundTrip.mean, 1.5);
  cmsDeleteTransform(inverse);
  cmsDeleteTransform(forward);
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The prepared sets of one calculation, saved in the user's data folder,
// give a second one the same tables without preparing them again.
TEST(PrinterProfileByLcms, SavedPreparedSetsGiveTheSameTables) {
  const std::string folder = ::testing::TempDir() + "printer_user_data";
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  const Chart chart = ReadChart(kChart);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string first = ::testing::TempDir() + "offset_saved.icc", second = ::testing::TempDir() + "offset_read.icc";
  MakeProfile(library, chart, first, 0, {{".OutputSepTC", "1"}});
  EXPECT_FALSE(FileBytes(folder + "/Norvane/relCIED.txt").empty());
  EXPECT_FALSE(FileBytes(folder + "/Norvane/refDevD.txt").empty());
  MakeProfile(library, chart, second, 0, {{".InputSepTC", "1"}});
  CloseTsmcore(library);
  ::unsetenv("XDG_DATA_HOME");
  cmsHPROFILE a = cmsOpenProfileFromFile(first.c_str(), "r"), b = cmsOpenProfileFromFile(second.c_str(), "r");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (const cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag,
                                    cmsSigGamutTag}) {
    const cmsUInt32Number size = cmsReadRawTag(a, tag, nullptr, 0);
    std::vector<char> left(size), right(cmsReadRawTag(b, tag, nullptr, 0));
    ASSERT_GT(size, 0u);
    cmsReadRawTag(a, tag, left.data(), size);
    cmsReadRawTag(b, tag, right.data(), cmsUInt32Number(right.size()));
    EXPECT_EQ(left, right) << std::hex << tag;
  }
  cmsCloseProfile(a);
  cmsCloseProfile(b);
}

}  // namespace
