// End to end through the library's exports: the 45 patches of the reduced
// CMYK chart, measured on the offset chart of Debian's icc-profiles-free
// (FOGRA39L.ti3), become a printer profile; an independent ICC engine
// checks its tables against all 1617 measured patches.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/api/tests/printer_chart.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/printer/reduced_chart.h"

namespace {

using Device = std::vector<double>;

// The measured Lab of the chart's patches by device values.
std::map<Device, std::vector<double>> Measured(const PrinterChart& chart) {
  std::map<Device, std::vector<double>> measured;
  for (int i = 0; i < chart.count; ++i)
    measured[Device(chart.cmyk.begin() + 4 * i, chart.cmyk.begin() + 4 * i + 4)] =
        std::vector<double>(chart.lab.begin() + 3 * i, chart.lab.begin() + 3 * i + 3);
  return measured;
}

// Per channel the nearest measured levels at or below and at or above v.
std::vector<std::pair<double, double>> Brackets(const std::vector<double>& levels, double v) {
  std::vector<double> below, above;
  for (double l : levels) {
    if (l <= v) below.push_back(l);
    if (l >= v) above.push_back(l);
  }
  std::sort(below.rbegin(), below.rend());
  std::sort(above.begin(), above.end());
  std::vector<std::pair<double, double>> out;
  for (size_t i = 0; i < below.size() && i < 4; ++i)
    for (size_t j = 0; j < above.size() && j < 4; ++j) out.emplace_back(below[i], above[j]);
  return out;
}

// Lab at device values: measured when the chart has the patch, else
// multilinear between the corners of the smallest box of measured patches
// around it.
std::vector<double> LabAt(const std::map<Device, std::vector<double>>& measured, const std::vector<double>& levels,
                          const Device& d) {
  const auto hit = measured.find(d);
  if (hit != measured.end()) return hit->second;
  std::vector<std::pair<double, double>> options[4];
  for (int c = 0; c < 4; ++c) options[c] = Brackets(levels, d[size_t(c)]);
  double best = 1e9;
  std::vector<double> lab;
  for (const auto& c : options[0])
    for (const auto& m : options[1])
      for (const auto& y : options[2])
        for (const auto& k : options[3]) {
          const std::pair<double, double> box[4] = {c, m, y, k};
          double width = 0;
          for (const auto& b : box) width += b.second - b.first;
          if (width >= best) continue;
          std::vector<double> sum(3, 0.0);
          bool complete = true;
          for (int corner = 0; complete && corner < 16; ++corner) {
            Device at(4);
            double w = 1;
            for (int ch = 0; ch < 4; ++ch) {
              const bool high = corner >> ch & 1;
              const auto& b = box[ch];
              at[size_t(ch)] = high ? b.second : b.first;
              const double t = b.second > b.first ? (d[size_t(ch)] - b.first) / (b.second - b.first) : 0;
              w *= high ? t : 1 - t;
            }
            const auto found = measured.find(at);
            complete = found != measured.end();
            for (int v = 0; complete && v < 3; ++v) sum[size_t(v)] += w * found->second[size_t(v)];
          }
          if (complete) {
            best = width;
            lab = sum;
          }
        }
  return lab;
}

// The reduced chart's 45 patches with their colours on the offset press.
PrinterChart ReducedChart(const PrinterChart& full) {
  const auto measured = Measured(full);
  std::vector<double> levels(full.cmyk.begin(), full.cmyk.end());
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  PrinterChart chart;
  const QsaReducedChartEntry* entries = QsaBuiltInReducedChart(4);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    const Device d(entries[i].device, entries[i].device + 4);
    const std::vector<double> lab = LabAt(measured, levels, d);
    EXPECT_EQ(lab.size(), 3u) << i;
    chart.cmyk.insert(chart.cmyk.end(), d.begin(), d.end());
    chart.lab.insert(chart.lab.end(), lab.begin(), lab.end());
    ++chart.count;
  }
  return chart;
}

struct Spread {
  double mean = 0, worst = 0;
};

Spread A2B1Error(cmsHPROFILE profile, const PrinterChart& chart) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM forward =
      cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, 0);
  Spread s;
  for (int i = 0; forward && i < chart.count; ++i) {
    cmsCIELab got, want{chart.lab[3 * size_t(i)], chart.lab[3 * size_t(i) + 1], chart.lab[3 * size_t(i) + 2]};
    cmsDoTransform(forward, &chart.cmyk[4 * size_t(i)], &got, 1);
    const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    s.mean += de / chart.count;
    s.worst = std::max(s.worst, de);
  }
  if (forward) cmsDeleteTransform(forward);
  cmsCloseProfile(lab);
  return s;
}

TEST(ReducedChartProfileByLcms, ReproducesTheFullChartFromFortyFivePatches) {
  const PrinterChart full = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(full.count, 1617);
  const PrinterChart reduced = ReducedChart(full);
  ASSERT_EQ(reduced.count, kQsaReducedChartPatches);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = ::testing::TempDir() + "reduced_offset_chart.icc";
  MakePrinterProfile(library, reduced, path, 0, {{".TC22_VXPILOT", "1"}});
  CloseTsmcore(library);

  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(cmsTagLinkedTo(profile, cmsSigAToB2Tag), cmsSigAToB0Tag);
  EXPECT_EQ(cmsTagLinkedTo(profile, cmsSigBToA1Tag), cmsSigBToA0Tag);
  const cmsTagSignature b2a2 = cmsTagLinkedTo(profile, cmsSigBToA2Tag);  // the last tag of the same data
  EXPECT_TRUE(b2a2 == cmsSigBToA0Tag || b2a2 == cmsSigBToA1Tag) << std::hex << b2a2;
  EXPECT_TRUE(cmsIsTag(profile, cmsSigGamutTag));
  const Spread onChart = A2B1Error(profile, reduced), overall = A2B1Error(profile, full);
  std::printf("Reduced-chart A2B1: its 45 patches mean dE00 %.3f, max %.3f; all 1617 patches mean %.3f, max %.3f\n",
              onChart.mean, onChart.worst, overall.mean, overall.worst);
  EXPECT_LT(onChart.mean, 2.5);
  EXPECT_LT(overall.mean, 3.0);
  EXPECT_LT(overall.worst, 12.0);
  cmsCloseProfile(profile);
}

TEST(ReducedChartProfileByLcms, UnusableChartsStopTheCalculation) {
  const PrinterChart full = ReadPrinterChart(kPrinterChartPath);
  const PrinterChart reduced = ReducedChart(full);
  // A patch after the paper (entry 24) that measured like the paper, a
  // missing patch, and a patch of no chart entry.
  PrinterChart blank = reduced, short_ = reduced, unknown = reduced;
  std::copy(reduced.lab.begin() + 3 * 24, reduced.lab.begin() + 3 * 25, blank.lab.begin() + 3 * 30);
  short_.cmyk.resize(4 * 44);
  short_.lab.resize(3 * 44);
  short_.count = 44;
  unknown.cmyk[4 * 12] += 0.2;
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  for (const PrinterChart* chart : {&blank, &short_, &unknown})
    MakePrinterProfile(library, *chart, "", 0, {{".TC22_VXPILOT", "1"}}, kQsaChartNotRecognised);
  CloseTsmcore(library);
}

}  // namespace
