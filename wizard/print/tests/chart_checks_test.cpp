// The checks of a photographed chart on the small test chart.  Each case
// spoils one thing and expects only its message.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/print/tests/camera_test_chart.h"
#include "wizard/print/vx_chart_checks.h"
#include "wizard/print/vx_dc_options.h"

namespace {

using namespace camera_test;

// A chart held twice: as plain Lab and RGB arrays that a case may edit freely, and as the two
// measurement sets the checks read. The constructor fills only the arrays, with values that belong
// together; the sets get their contents in Check(), so an edit made after Check() has no effect
// until it is called again.
struct CheckedChart {
  CheckedChart() : reference(QsaMeasDataNew(kQsaSigLab, kPatches, kColumns)), camera(QsaMeasDataNew(kQsaSigRGB, kPatches, kColumns)) {
    // Patches are numbered along the rows: index 7 is row 1, column 2, the lighter inner grey.
    for (int i = 0; i < kPatches; ++i) {
      lab[i] = ReferenceAt(i / kColumns, i % kColumns);
      rgb[i] = CameraOf(lab[i]);
    }
  }
  // Writes the values into the sets and runs the checks.
  QsaStatus Check(DCOptions* options = nullptr, QsaPropertyTree* preferences = nullptr) {
    for (int i = 0; i < kPatches; ++i) {
      // Three values are given and the rest of the ten become zero.
      const double l[10] = {lab[i][0], lab[i][1], lab[i][2]}, c[10] = {rgb[i][0], rgb[i][1], rgb[i][2]};
      QsaMeasDataSetPatch(reference.get(), i, l);
      QsaMeasDataSetPatch(camera.get(), i, c);
    }
    return CheckChartData(reference.get(), camera.get(), &report, options, preferences);
  }
  // Turns the report back into message ids by comparing each entry's title with the loaded
  // strings, in the order of the report. An entry whose title matches none of the known ids is
  // dropped, so a test should compare report.count as well. Strings must be loaded first, or there
  // is nothing to match.
  std::vector<int32_t> Messages() const {
    std::vector<int32_t> ids;
    std::vector<int32_t> known;
    for (int32_t id = 22220; id <= 22236; id += 2) known.push_back(id);
    known.push_back(kVxCheckColourCast);
    for (int i = 0; i < report.count; ++i)
      for (int32_t id : known)
        if (QsaGetString(id) && std::string(report.entries[i].title) == QsaGetString(id)) ids.push_back(id);
    return ids;
  }
  QsaMeasDataPtr reference, camera;
  std::array<Lab, kPatches> lab;
  std::array<Rgb, kPatches> rgb;
  DCCheckReport report{};
};

// Indices are row * kColumns + column, so they hold only for rows of five: kGreyLeft is row 1,
// column 0, and kInnerGrey is its right-hand neighbour.
constexpr int kWhiteCorner = 0, kBlackTop = 1, kGreyLeft = 5, kInnerGrey = 6, kInnerLight = 7;

// One spoiled chart and what the checks must answer. The messages are compared in order, and
// neutralGray is the value expected in both grey options afterwards: 0 in the cases that report
// the grey balance, 1 in the others.
struct Case {
  const char* name;
  std::function<void(CheckedChart&)> spoil;
  QsaStatus status;
  std::vector<int32_t> messages;
  int32_t neutralGray;
  const char* said = nullptr;  // in the first message's text
};

TEST(ChartChecks, EachFaultGivesOnlyItsMessage) {
  // Messages() recognises entries by their titles, so the strings have to be there before the
  // first case runs.
  QsaLoadStrings("English");
  const Case cases[] = {
      {"even", [](CheckedChart&) {}, kQsaOk, {}, 1},
      // Every white patch clipped in red: the black patch, clipped too, is
      // not looked at; the other checks run and pass.
      {"white too bright",
       [](CheckedChart& c) {
         for (int i = 0; i < kPatches; ++i) {
           // 250 in red lies above the default upper limit of 245, while 240 in green and blue
           // lies within it: one channel is enough for the message.
           if (c.lab[i][0] > 90) c.rgb[i] = {250, 240, 240};
           if (c.lab[i][0] < 20) c.rgb[i] = {0, 0, 0};
         }
       },
       kQsaCancelled, {kVxCheckWhiteTooBright}, 1},
      {"white too dark",
       [](CheckedChart& c) {
         // An unspoiled white is 2.3 * 95 = 218.5 in each channel; 200 falls below the default
         // lower limit of 210.
         for (int i = 0; i < kPatches; ++i)
           if (c.lab[i][0] > 90) c.rgb[i] = {200, 200, 200};
       },
       kQsaCancelled, {kVxCheckWhiteTooDark}, 1},
      // Warm light darkens the white's blue below the lowest value while its
      // red is exposed well: the light's colour is named, then the grey
      // balance it spoils; no longer exposure is asked for.
      {"warm light",
       [](CheckedChart& c) {
         // White becomes 218.5, 174.8 and 113.6: red stays above 210 while green and blue drop
         // below it. Relative to red these are the factors the message must quote.
         for (Rgb& rgb : c.rgb) rgb = {rgb[0], rgb[1] * 0.80, rgb[2] * 0.52};
       },
       kQsaCancelled, {kVxCheckColourCast, kVxCheckGreyBalance}, 0, "1.00, 0.80 and 0.52"},
      // Too dark in every channel, and a little warm: the exposure.
      {"white too dark and a little warm",
       [](CheckedChart& c) {
         // All three channels are below 210 and blue is still 95 % of red, unlike the 52 % of the
         // warm light above.
         for (int i = 0; i < kPatches; ++i)
           if (c.lab[i][0] > 90) c.rgb[i] = {204, 200, 194};
       },
       kQsaCancelled, {kVxCheckWhiteTooDark}, 1},
      // The black patch lies at index 0 (the white one moved): it is checked.
      {"black at index 0 clipped",
       [](CheckedChart& c) {
         // Only the reference values trade places here, so the loop below has to compute the
         // camera values anew for the patches to match again.
         std::swap(c.lab[kWhiteCorner], c.lab[kBlackTop]);
         for (int i = 0; i < kPatches; ++i)
           c.rgb[i] = c.lab[i][0] < 20 ? Rgb{0, 0, 0} : CameraOf(c.lab[i]);
       },
       kQsaCancelled, {kVxCheckBlackClipped}, 1},
      {"grey border patch brighter", [](CheckedChart& c) { c.rgb[kGreyLeft] = CameraOf({58, 0, 0}); },
       kQsaCancelled, {kVxCheckWhiteOrGreyUneven}, 1},
      {"black border patch brighter", [](CheckedChart& c) { c.rgb[kBlackTop] = CameraOf({18, 0.5, -0.5}); },
       kQsaCancelled, {kVxCheckBlackUneven}, 1},
      {"reddish light on one white patch", [](CheckedChart& c) { c.rgb[kWhiteCorner][0] += 10; },
       kQsaCancelled, {kVxCheckLightColourUneven}, 1},
      {"inner grey darker than the border's", [](CheckedChart& c) { c.rgb[kInnerGrey] = CameraOf({44, 0.3, 0}); },
       kQsaCancelled, {kVxCheckInnerDiffers}, 1},
      {"grey balance off", [](CheckedChart& c) { c.rgb[kInnerLight] = {161, 161, 173}; },
       kQsaCancelled, {kVxCheckGreyBalance}, 0},
      // A border patch of strong negative a*: not neutral by its magnitude,
      // so the lighting check is skipped and the patch takes no part in the
      // grey balance, however uneven the light.
      {"coloured border patch",
       [](CheckedChart& c) {
         // The camera value follows the new reference colour, so the patch itself is photographed
         // correctly. The unevenness comes from the grey patch below it, which reads 138 instead
         // of 115.
         c.lab[kGreyLeft] = {50, -50, -40};
         c.rgb[kGreyLeft] = CameraOf(c.lab[kGreyLeft]);
         c.rgb[kGreyLeft + kColumns] = CameraOf({60, 0, 0});
       },
       kQsaOk, {}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh chart for each case keeps one case's spoiling out of the next.
    CheckedChart chart;
    test.spoil(chart);
    DCOptions options;
    // Starts from the opposite of the expected value, so the expectations on the options below
    // can't pass just because the checks left them alone.
    options.SetNeutralGray(1 - test.neutralGray);
    EXPECT_EQ(chart.Check(&options), test.status);
    EXPECT_EQ(chart.Messages(), test.messages);
    // Catches entries whose titles Messages() doesn't know.
    EXPECT_EQ(chart.report.count, int(test.messages.size()));
    if (test.said) EXPECT_NE(std::string(chart.report.entries[0].text).find(test.said), std::string::npos)
        << chart.report.entries[0].text;
    EXPECT_EQ(options.DCNeutralGray, test.neutralGray);
    EXPECT_EQ(options.DCSuggestNeutralGray, test.neutralGray);
  }
}

// Index 0 is a valid answer for the white corner and must not be taken for "none found". All six
// white patches get the same clipped value, and the first of them is the one expected.
TEST(ChartChecks, TheWhitePatchAtIndexZeroIsChecked) {
  CheckedChart chart;
  for (int i = 0; i < kPatches; ++i)
    if (chart.lab[i][0] > 90) chart.rgb[i] = {250, 240, 240};
  chart.Check();
  EXPECT_EQ(QsaMeasDataGetCornerIndex(chart.camera.get(), kQsaCornerWhite), 0);
  EXPECT_EQ(chart.report.count, 1);
}

TEST(ChartChecks, BadSetsAndDifferingCountsStillWriteTheThresholds) {
  QsaLoadStrings("English");
  QsaPropertyTree* preferences = QsaNewPropertyTree();
  CheckedChart chart;
  // A leftover count shows that even a refused call empties the report.
  chart.report.count = 3;
  EXPECT_EQ(CheckChartData(nullptr, chart.camera.get(), &chart.report, nullptr, preferences), kQsaBadArgument);
  EXPECT_EQ(chart.report.count, 0);
  EXPECT_EQ(CheckChartData(chart.camera.get(), chart.camera.get(), nullptr, nullptr, preferences), kQsaNoConversion);
  EXPECT_EQ(CheckChartData(chart.reference.get(), chart.reference.get(), nullptr, nullptr, preferences),
            kQsaNoConversion);  // camera data not RGB
  // The refused calls above leave the preferences untouched; the thresholds are written only once
  // both sets are acceptable in kind, as in the call with differing counts below.
  EXPECT_EQ(QsaGetSubTree(preferences, "DCMeasureDataCheckPrefs"), nullptr);

  // 19 patches against 20. The sets were never filled, since Check() hasn't run: the kind and the
  // count decide this call.
  QsaMeasDataPtr fewer(QsaMeasDataNew(kQsaSigRGB, kPatches - 1, kColumns));
  EXPECT_EQ(CheckChartData(chart.reference.get(), fewer.get(), &chart.report, nullptr, preferences), kQsaNoConversion);
  EXPECT_EQ(chart.Messages(), std::vector<int32_t>{kVxCheckCountsDiffer});
  const QsaPropertyTree* written = QsaGetSubTree(preferences, "DCMeasureDataCheckPrefs");
  ASSERT_NE(written, nullptr);
  const std::pair<const char*, double> defaults[] = {
      {"WhiteRGBminValue", 210}, {"WhiteRGBmaxValue", 245},        {"LabPatchIsGrayabMax", 3},
      {"LabPatchIsWhiteLmin", 90}, {"LabPatchIsBlackLmax", 23},    {"RelativLightCheckMax", 7},
      {"AbsolutLightCheckMax", 15}, {"LabPatchIsWhiteLminGrBal", 85}, {"GrayBalanceMaxDiff", 7},
      {"MaxDiffOuterToInner", 12}, {"MaxDeltaEOuterToInner", 2}};
  // The fallback of -1 equals none of the defaults, so a missing key fails too.
  for (const auto& [key, value] : defaults) EXPECT_EQ(QsaGetDoubleProperty(written, key, -1), value) << key;

  // A changed preference is the next run's threshold (and kept for the runs after).
  QsaSetDoubleProperty(QsaGetOrAddSubTree(preferences, "DCMeasureDataCheckPrefs"), "WhiteRGBmaxValue", 255);
  // The same whites that are too bright under the default of 245 now pass, as 250 is below 255.
  for (int i = 0; i < kPatches; ++i)
    if (chart.lab[i][0] > 90) chart.rgb[i] = {250, 240, 240};
  EXPECT_EQ(chart.Check(nullptr, preferences), kQsaOk);
  EXPECT_EQ(VxCurrentChartCheckThresholds().whiteRGBmax, 255);
  // The thresholds outlive the call that read them from the preferences. Without this reset, later
  // tests in the same process would run with 255.
  VxCurrentChartCheckThresholds() = VxChartCheckThresholds{};
  QsaDisposePropertyTree(preferences, true);
}

// A spectral reference is judged by its Lab values under D50.
TEST(ChartChecks, SpectralReferenceAsItsLabUnderD50) {
  QsaMeasDataPtr spectra(QsaMeasDataNew(kQsaSigSpectrum, kPatches, kColumns));
  for (int i = 0; i < kPatches; ++i) {
    double reflectance[36];
    const int row = i / kColumns, column = i % kColumns;
    // Three flat levels stand for white, black and everything else, the coloured patches included.
    // They come to an L* of roughly 96, 11 and 50, on the proper sides of the default limits of 90
    // for white and 23 for black.
    const double level = ReferenceAt(row, column)[0] > 90 ? 0.9 : ReferenceAt(row, column)[0] < 20 ? 0.012 : 0.18;
    // A small ripple, at most 1.2 % (band % 3 = 2, i % 4 = 3), keeps the spectra from being
    // perfectly flat.
    for (int band = 0; band < 36; ++band) reflectance[band] = level * (1 + 0.002 * (band % 3) * (i % 4));
    QsaMeasDataSetRow(spectra.get(), i, reflectance);
  }
  QsaMeasDataPtr lab(QsaMeasDataFromSpectra(spectra.get(), QsaIlluminantD50Spectrum, nullptr, kQsaSigLab));
  ASSERT_NE(lab, nullptr);
  QsaMeasDataPtr camera(QsaMeasDataNew(kQsaSigRGB, kPatches, kColumns));
  for (int i = 0; i < kPatches; ++i) {
    double values[10];
    QsaMeasDataGetPatch(lab.get(), i, values);
    const Rgb rgb = CameraOf({values[0], values[1], values[2]});
    // Patch 5, the grey at the left border, is brightened by 20, nearly 9 units of L* at 2.3 per
    // unit. This gives both runs something to report; two clean results would agree without
    // proving much.
    const double c[10] = {rgb[0] + (i == 5 ? 20 : 0), rgb[1] + (i == 5 ? 20 : 0), rgb[2] + (i == 5 ? 20 : 0)};
    QsaMeasDataSetPatch(camera.get(), i, c);
  }
  DCCheckReport fromSpectra{}, fromLab{};
  const QsaStatus a = CheckChartData(spectra.get(), camera.get(), &fromSpectra, nullptr, nullptr);
  const QsaStatus b = CheckChartData(lab.get(), camera.get(), &fromLab, nullptr, nullptr);
  EXPECT_EQ(a, kQsaCancelled);
  EXPECT_EQ(a, b);
  ASSERT_EQ(fromSpectra.count, fromLab.count);
  EXPECT_STREQ(fromSpectra.entries[0].title, fromLab.entries[0].title);
}

}  // namespace
