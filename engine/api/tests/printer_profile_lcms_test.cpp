// End to end through the library's exports: a measured offset chart
// (1617 CMYK patches with their Lab) becomes a printer profile, and an
// independent ICC engine checks its tables against the measurements.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/tests/printer_chart.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsmcore.h"
#include "framework/platform/tests/temp_names.h"

namespace {

Spread Compare(cmsHTRANSFORM transform, const PrinterChart& chart, const double* input, int channels,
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

// A profile's tables of an intent through lcms2: Lab to CMYK through its
// B2A table and CMYK to Lab through its A2B table.
struct TableTransforms {
  cmsHPROFILE profile, lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM inverse = nullptr, forward = nullptr;
  explicit TableTransforms(const std::string& path, cmsUInt32Number intent = INTENT_ABSOLUTE_COLORIMETRIC)
      : profile(cmsOpenProfileFromFile(path.c_str(), "r")) {
    if (!profile) return;
    inverse = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, intent, 0);
    forward = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, intent, 0);
  }
  ~TableTransforms() {
    if (inverse) cmsDeleteTransform(inverse);
    if (forward) cmsDeleteTransform(forward);
    cmsCloseProfile(lab);
    if (profile) cmsCloseProfile(profile);
  }
  TableTransforms(const TableTransforms&) = delete;
  TableTransforms& operator=(const TableTransforms&) = delete;
  bool Ready() const { return profile && inverse && forward; }
};

// The chart's measured colours through B2A and back through A2B, against
// the profile's own colours of the patches (A2B of their CMYK): the dE00
// of each patch, smallest first.
std::vector<double> RoundTripErrors(const TableTransforms& t, const PrinterChart& chart) {
  std::vector<double> separated(chart.cmyk.size()), own(chart.lab.size()), back(chart.lab.size());
  cmsDoTransform(t.inverse, chart.lab.data(), separated.data(), cmsUInt32Number(chart.count));
  cmsDoTransform(t.forward, separated.data(), back.data(), cmsUInt32Number(chart.count));
  cmsDoTransform(t.forward, chart.cmyk.data(), own.data(), cmsUInt32Number(chart.count));
  std::vector<double> errors;
  for (int i = 0; i < chart.count; ++i) {
    cmsCIELab got{back[3 * i], back[3 * i + 1], back[3 * i + 2]}, want{own[3 * i], own[3 * i + 1], own[3 * i + 2]};
    errors.push_back(cmsCIE2000DeltaE(&got, &want, 1, 1, 1));
  }
  std::sort(errors.begin(), errors.end());
  return errors;
}

double Mean(const std::vector<double>& values) {
  double mean = 0;
  for (double v : values) mean += v / values.size();
  return mean;
}

// The mean |a*| and |b*| of the neutrals L* 5..95 through the
// colorimetric B2A table and back through its A2B table, as a CMM reads
// them (tables, their input curves and all).
std::pair<double, double> GreyAxisCast(const TableTransforms& t) {
  double a = 0, b = 0;
  for (int l = 5; l <= 95; ++l) {
    const cmsCIELab grey{double(l), 0, 0};
    double cmyk[4];
    cmsCIELab back;
    cmsDoTransform(t.inverse, &grey, cmyk, 1);
    cmsDoTransform(t.forward, cmyk, &back, 1);
    a += std::fabs(back.a) / 91;
    b += std::fabs(back.b) / 91;
  }
  return {a, b};
}

// The chart's darkest measured colour (wanted) through the B2A table to
// CMYK and back through the A2B table (printed); its dE00.
double DarkestPatchRoundTrip(const TableTransforms& t, const PrinterChart& chart, cmsCIELab* wanted, double* cmyk,
                             cmsCIELab* printed) {
  int darkest = 0;
  for (int i = 1; i < chart.count; ++i)
    if (chart.lab[3 * i] < chart.lab[3 * darkest]) darkest = i;
  const double* measured = &chart.lab[3 * darkest];
  *wanted = {measured[0], measured[1], measured[2]};
  cmsDoTransform(t.inverse, wanted, cmyk, 1);
  cmsDoTransform(t.forward, cmyk, printed, 1);
  return cmsCIE2000DeltaE(wanted, printed, 1, 1, 1);
}

// The largest rise of each ink along the neutral axis, walking from black
// to white (L* 0..100 in steps of 0.1, a* = b* = 0) through the intent's
// B2A table: how far an ink climbs back above its lowest value so far.
std::vector<double> NeutralAxisRises(const std::string& path, cmsUInt32Number intent) {
  const TableTransforms t(path, intent);
  EXPECT_TRUE(t.Ready()) << path;
  std::vector<double> rises(4, t.Ready() ? 0.0 : HUGE_VAL), lowest(4, HUGE_VAL);
  for (int step = 0; t.Ready() && step <= 1000; ++step) {
    const cmsCIELab grey{step / 10.0, 0, 0};
    double cmyk[4];
    cmsDoTransform(t.inverse, &grey, cmyk, 1);
    for (int c = 0; c < 4; ++c) {
      lowest[c] = std::min(lowest[c], cmyk[c]);
      rises[c] = std::max(rises[c], cmyk[c] - lowest[c]);
    }
  }
  return rises;
}

// Along the neutral axis of every output table ('B2A0', 'B2A1', 'B2A2')
// each ink only ever falls from black to white: an ink that turns back
// (black above all, traded against the colour inks) prints as a band in a
// grey vignette.  No ink climbs back more than 0.2 %.
void ExpectNeutralAxisInksNeverTurnBack(const std::string& path, int size) {
  for (const cmsUInt32Number intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC, INTENT_SATURATION}) {
    const std::vector<double> rises = NeutralAxisRises(path, intent);
    std::printf("size %d, intent %u: largest rise of C %.3f M %.3f Y %.3f K %.3f along the neutral axis\n", size,
                intent, rises[0], rises[1], rises[2], rises[3]);
    for (int c = 0; c < 4; ++c) EXPECT_LE(rises[c], 0.2) << "size " << size << ", intent " << intent << ", ink " << c;
  }
}

TEST(PrinterProfileByLcms, ReproducesTheMeasuredChart) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(chart.count, 1617);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("offset_chart.icc");
  MakePrinterProfile(library, chart, path);
  CloseTsmcore(library);

  const TableTransforms t(path);
  ASSERT_TRUE(t.Ready());
  cmsHPROFILE profile = t.profile;
  const auto* black = static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag));
  ASSERT_NE(black, nullptr);
  ASSERT_EQ(cmsGetToneCurveEstimatedTableEntries(black), 511u);
  EXPECT_EQ(cmsGetToneCurveEstimatedTable(black)[0], 0);
  EXPECT_EQ(cmsGetToneCurveEstimatedTable(black)[510], 65535);
  EXPECT_EQ(cmsTagLinkedTo(profile, cmsSigAToB2Tag), cmsSigAToB0Tag);  // the default mapping's version is 3
  // The media white is the unprinted paper (the chart's first patch, Lab
  // 95 0 -2 with its brightener), not the lighter-looking 3 % yellow patch.
  ASSERT_EQ(std::count(chart.cmyk.begin(), chart.cmyk.begin() + 4, 0.0), 4);
  const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
  ASSERT_NE(white, nullptr);
  cmsCIELab whiteLab, paper{chart.lab[0], chart.lab[1], chart.lab[2]};
  cmsXYZ2Lab(cmsD50_XYZ(), &whiteLab, white);
  EXPECT_LT(cmsCIE2000DeltaE(&whiteLab, &paper, 1, 1, 1), 0.3)
      << whiteLab.L << " " << whiteLab.a << " " << whiteLab.b;
  const Spread a2b1 = Compare(t.forward, chart, chart.cmyk.data(), 4, chart.lab);
  std::printf("A2B1 against the chart: mean dE00 %.3f, max %.3f\n", a2b1.mean, a2b1.worst);
  // The table follows the measurements between its nodes too (its nodes
  // alone, each at the model's colour, miss them by 0.09 on average and up
  // to 0.7 on this grid).
  EXPECT_LT(a2b1.mean, 0.07);
  EXPECT_LT(a2b1.worst, 0.55);

  // The measured colours are printable: through B2A1 to CMYK and back.
  const std::vector<double> roundTrip = RoundTripErrors(t, chart);
  std::printf("B2A1 -> A2B1 round trip of the chart colours: mean dE00 %.3f, max %.3f\n", Mean(roundTrip),
              roundTrip.back());
  EXPECT_LT(Mean(roundTrip), 1.5);

  // Greys print grey: the inverse's input curves put the neutral where
  // its nodes have it.
  const TableTransforms relative(path, INTENT_RELATIVE_COLORIMETRIC);
  ASSERT_TRUE(relative.Ready());
  const auto [castA, castB] = GreyAxisCast(relative);
  std::printf("neutrals L* 5..95 through B2A1 -> A2B1: mean |a*| %.3f, |b*| %.3f\n", castA, castB);
  EXPECT_LT(castA, 0.06);
  EXPECT_LT(castB, 0.06);

  // The default separation reaches the darkest measured colour too.
  cmsCIELab wanted, printed;
  double cmyk[4];
  EXPECT_LT(DarkestPatchRoundTrip(t, chart, &wanted, cmyk, &printed), 1.0)
      << "darkest patch through B2A1: C " << cmyk[0] << " M " << cmyk[1] << " Y " << cmyk[2] << " K " << cmyk[3];
  ExpectNeutralAxisInksNeverTurnBack(path, 1);
}

// A small profile (9-point 'B2A1', 5-point 'A2B1') still prints the
// chart's colours through its inverse: each measured Lab through B2A1 and
// back through A2B1 lands near the profile's own colour of the patch.
TEST(PrinterProfileByLcms, SmallProfileInverseHoldsBetweenItsNodes) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("offset_small.icc");
  MakePrinterProfile(library, chart, path, 0);
  CloseTsmcore(library);
  const TableTransforms t(path);
  ASSERT_TRUE(t.Ready());
  const std::vector<double> errors = RoundTripErrors(t, chart);
  const double mean = Mean(errors);
  const double p95 = errors[errors.size() * 95 / 100];
  std::printf("size 0 round trip of the chart colours: mean dE00 %.3f, 95th percentile %.3f, max %.3f\n", mean, p95,
              errors.back());
  EXPECT_LT(mean, 1.5);
  EXPECT_LT(p95, 4.0);
  ExpectNeutralAxisInksNeverTurnBack(path, 0);
}

// With a separation that lets every ink reach 100 %, the colorimetric
// inverse prints the darkest measured colour (C 100, M 100, K 100, L* 7.9,
// a bluish black beyond every separated sample): its Lab through B2A1 and
// back through A2B1 lands within 1 dE00 of the measurement.
TEST(PrinterProfileByLcms, InverseReachesTheDarkestPatch) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("offset_full_black.icc");
  constexpr int16_t kMaximumBlack = 6;  // every ink up to 100 %, as much black as the colour allows
  MakePrinterProfile(library, chart, path, 0, {{"GridSizeB2A1", "17"}}, kQsaOk, kMaximumBlack);
  CloseTsmcore(library);
  const TableTransforms t(path);
  ASSERT_TRUE(t.Ready());
  double cmyk[4];
  cmsCIELab wanted, printed;
  const double de = DarkestPatchRoundTrip(t, chart, &wanted, cmyk, &printed);
  std::printf("darkest patch L* %.2f: through B2A1 C %.1f M %.1f Y %.1f K %.1f, back L* %.2f a* %.2f b* %.2f, dE00 %.2f\n",
              wanted.L, cmyk[0], cmyk[1], cmyk[2], cmyk[3], printed.L, printed.a, printed.b, de);
  EXPECT_LT(de, 1.0);
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The prepared sets of one calculation, saved in the user's data folder,
// give a second one the same tables without preparing them again.
TEST(PrinterProfileByLcms, SavedPreparedSetsGiveTheSameTables) {
  const std::string folder = temp_names::UniqueTempPath("printer_user_data");
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string first = temp_names::UniqueTempPath("offset_saved.icc");
  const std::string second = temp_names::UniqueTempPath("offset_read.icc");
  MakePrinterProfile(library, chart, first, 0, {{".OutputSepTC", "1"}});
  EXPECT_FALSE(FileBytes(folder + "/Norvane/relCIED.txt").empty());
  EXPECT_FALSE(FileBytes(folder + "/Norvane/refDevD.txt").empty());
  MakePrinterProfile(library, chart, second, 0, {{".InputSepTC", "1"}});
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

// The largest chroma of neutral Lab colours through the intent's B2A
// table and back through its A2B table.
double GreyAxisChroma(const std::string& path, cmsUInt32Number intent) {
  const TableTransforms t(path, intent);
  EXPECT_TRUE(t.Ready()) << path;
  if (!t.Ready()) return HUGE_VAL;
  double worst = 0;
  for (double l = 20; l <= 95; l += 5) {
    const cmsCIELab grey{l, 0, 0};
    double cmyk[4];
    cmsCIELab back;
    cmsDoTransform(t.inverse, &grey, cmyk, 1);
    cmsDoTransform(t.forward, cmyk, &back, 1);
    worst = std::max(worst, std::hypot(back.a, back.b));
  }
  return worst;
}

// With ".RefineGray" the neutral axis of the perceptual tables prints more
// neutral; that of the colorimetric ones, already refined node by node,
// stays as neutral as it was.
TEST(PrinterProfileByLcms, GreyRefinementNeutralisesTheGreyAxis) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string plain = temp_names::UniqueTempPath("offset_plain.icc");
  const std::string refined = temp_names::UniqueTempPath("offset_grey.icc");
  MakePrinterProfile(library, chart, plain, 0);
  MakePrinterProfile(library, chart, refined, 0, {{".RefineGray", "1"}});
  CloseTsmcore(library);
  for (const cmsUInt32Number intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC}) {
    const double before = GreyAxisChroma(plain, intent), after = GreyAxisChroma(refined, intent);
    std::printf("intent %u: grey axis chroma through B2A -> A2B: %.3f unrefined, %.3f refined\n", intent, before,
                after);
    if (intent == INTENT_PERCEPTUAL)
      EXPECT_LT(after, before);
    else
      EXPECT_LE(after, before + 0.05);
  }
}

// The largest profile's inks along the neutral axis (sizes 0 and 1 are
// checked with the profiles of the tests above).
TEST(PrinterProfileByLcms, NeutralAxisInksOfTheLargestProfileNeverTurnBack) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const std::string path = temp_names::UniqueTempPath("offset_size_2.icc");
  MakePrinterProfile(library, chart, path, 2);
  CloseTsmcore(library);
  ExpectNeutralAxisInksNeverTurnBack(path, 2);
}

}  // namespace
