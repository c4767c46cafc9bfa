// End to end through the library's exports: the 45 patches of the reduced
// CMYK chart, measured on the offset chart of Debian's icc-profiles-free
// (FOGRA39L.ti3), become a printer profile; an independent ICC engine
// checks its tables against all 1617 measured patches.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/api/tests/printer_chart.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/printer/reduced_chart.h"
#include "framework/platform/tests/temp_names.h"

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

// The device-side curves of a LUT tag (its A curves for A2B, B curves for
// B2A) at x.
std::vector<double> DeviceCurves(cmsHPROFILE profile, cmsTagSignature tag, bool forward, double x) {
  std::vector<double> out;
  auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, tag));
  if (!pipeline) return out;
  cmsStage* stage = forward ? cmsPipelineGetPtrToFirstStage(pipeline) : cmsPipelineGetPtrToLastStage(pipeline);
  if (!stage || cmsStageType(stage) != cmsSigCurveSetElemType) return out;
  const auto* curves = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(stage));
  for (cmsUInt32Number c = 0; c < curves->nCurves; ++c)
    out.push_back(cmsEvalToneCurveFloat(curves->TheCurves[c], cmsFloat32Number(x)));
  return out;
}

// The RGB chart measured at its reference colours; with darkCyan, an RGB
// printer whose cyan is much darker than the standard ink's: the cyan ramp
// darkened.
PrinterChart RgbChart(bool darkCyan) {
  PrinterChart chart;
  chart.space = 0x52474220u;  // RGB
  const QsaReducedChartEntry* entries = QsaBuiltInReducedChart(3);
  for (int i = 0; i < kQsaReducedChartPatches; ++i) {
    const QsaReducedChartEntry& e = entries[i];
    chart.cmyk.insert(chart.cmyk.end(), e.device, e.device + 3);
    double lab[3] = {e.reference[0], e.reference[1], e.reference[2]};
    if (darkCyan && e.device[1] == 255 && e.device[2] == 255 && e.device[0] < 255) lab[0] = 100 - (100 - lab[0]) * 2.5;
    chart.lab.insert(chart.lab.end(), lab, lab + 3);
    ++chart.count;
  }
  return chart;
}

TEST(ReducedChartProfileByLcms, ReproducesTheFullChartFromFortyFivePatches) {
  const PrinterChart full = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(full.count, 1617);
  const PrinterChart reduced = ReducedChart(full);
  ASSERT_EQ(reduced.count, kQsaReducedChartPatches);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("reduced_offset_chart.icc");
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
  // The profile gives back the patches it was made from.
  EXPECT_LT(onChart.mean, 0.2);
  EXPECT_LT(onChart.worst, 0.5);
  EXPECT_LT(overall.mean, 2.0);
  EXPECT_LT(overall.worst, 8.0);
  cmsCloseProfile(profile);
}

// A paper with a brightener whose blue cast the calculation compensates:
// the profile's media white is still the paper as measured, so that the
// absolute intent gives back the measured paper.
TEST(ReducedChartProfileByLcms, CompensatedBrightenerKeepsTheMeasuredPaperAsMediaWhite) {
  const PrinterChart chart = RgbChart(false);
  const QsaReducedChartEntry* entries = QsaBuiltInReducedChart(3);
  int paper = 0;
  while (paper < chart.count && !std::all_of(entries[paper].device, entries[paper].device + 3,
                                             [](double v) { return v == 255; }))
    ++paper;
  ASSERT_LT(paper, chart.count);
  cmsCIELab measured{chart.lab[3 * size_t(paper)], chart.lab[3 * size_t(paper) + 1], chart.lab[3 * size_t(paper) + 2]};
  ASSERT_LT(measured.b, -1.5);  // a bluish paper, which the compensation takes to neutral
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("reduced_brightened_paper.icc");
  MakePrinterProfile(library, chart, path, 0, {{".TC22_VXPILOT", "1"}, {"CompensateFluorescence", "1"}});
  CloseTsmcore(library);
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
  ASSERT_NE(white, nullptr);
  cmsCIELab whiteLab;
  cmsXYZ2Lab(cmsD50_XYZ(), &whiteLab, white);
  EXPECT_LT(cmsCIE2000DeltaE(&whiteLab, &measured, 1, 1, 1), 0.1)
      << whiteLab.L << " " << whiteLab.a << " " << whiteLab.b;
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, 0);
  ASSERT_NE(forward, nullptr);
  const double full[3] = {1, 1, 1};
  cmsCIELab got;
  cmsDoTransform(forward, full, &got, 1);
  EXPECT_LT(cmsCIE2000DeltaE(&got, &measured, 1, 1, 1), 0.5) << got.L << " " << got.a << " " << got.b;
  cmsDeleteTransform(forward);
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
}

// The tone curves of an RGB printer sit on the device side of 'A2B1',
// 'A2B0' and 'B2A0'; the profile still reproduces its chart.
TEST(ReducedChartProfileByLcms, RgbTablesCarryTheToneCurves) {
  const PrinterChart chart = RgbChart(true);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("reduced_rgb.icc");
  MakePrinterProfile(library, chart, path, 0, {{".TC22_VXPILOT", "1"}});
  CloseTsmcore(library);
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  bool toned = false;
  for (double x : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    const std::vector<double> a2b1 = DeviceCurves(profile, cmsSigAToB1Tag, true, x);
    const std::vector<double> a2b0 = DeviceCurves(profile, cmsSigAToB0Tag, true, x);
    const std::vector<double> b2a0 = DeviceCurves(profile, cmsSigBToA0Tag, false, x);
    ASSERT_EQ(a2b1.size(), 3u);
    ASSERT_EQ(b2a0.size(), 3u);
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(a2b1[c], a2b0[c], 1e-3) << x << " " << c;
      toned = toned || std::fabs(a2b1[c] - x) > 0.01;
    }
    // The A2B side undoes the B2A side: its curve at the B2A curve's value
    // gives x back.
    const std::vector<double> back = DeviceCurves(profile, cmsSigAToB1Tag, true, b2a0[0]);
    EXPECT_NEAR(back[0], x, 0.01) << x;
  }
  EXPECT_TRUE(toned);
  // Its A2B1 still gives the chart's colours, except where the curves hold
  // the dark cyan back towards the standard ink's range.
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, 0);
  ASSERT_NE(forward, nullptr);
  double mean = 0;
  for (int i = 0; i < chart.count; ++i) {
    const double rgb[3] = {chart.cmyk[3 * size_t(i)] / 255, chart.cmyk[3 * size_t(i) + 1] / 255,
                           chart.cmyk[3 * size_t(i) + 2] / 255};
    cmsCIELab got, want{chart.lab[3 * size_t(i)], chart.lab[3 * size_t(i) + 1], chart.lab[3 * size_t(i) + 2]};
    cmsDoTransform(forward, rgb, &got, 1);
    mean += cmsCIE2000DeltaE(&got, &want, 1, 1, 1) / chart.count;
  }
  std::printf("Reduced-chart RGB A2B1 on its chart: mean dE00 %.3f\n", mean);
  EXPECT_LT(mean, 4.0);
  cmsDeleteTransform(forward);
  cmsCloseProfile(lab);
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
