// End to end: the offset chart of another program (its CMYK patches as the
// reference, its Lab values as what the printer printed) is measured strip
// by strip with swipes in both directions and with patches recorded twice,
// the profile is computed through the engine and written, and lcms2 reads
// its A2B1 back against the printed colours.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/tsmcore.h"
#include "framework/core/config_file.h"
#include "framework/core/main_object.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_strip_measuring.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace fs = std::filesystem;

namespace {

#ifdef PRINTER_CHART
// Column c of the printed chart as one swipe: odd strips backwards, every
// fifth strip with its third patch recorded twice.
std::vector<double> Swipe(const QsaMeasData* printed, int32_t column) {
  // The strip runs down the chart, so the walk starts at the column's patch in the first row and
  // steps one whole row each time. Only the first three channels are taken, giving flat L, a, b
  // triples.
  std::vector<double> lab;
  for (int32_t i = column; i < printed->count; i += printed->rowLength)
    lab.insert(lab.end(), printed->values + i * printed->channels, printed->values + i * printed->channels + 3);
  // Offset 9 is just behind the third triple (6 to 8), so the copy follows its original, 0.3
  // higher in L and 0.2 lower in b. Strips of fewer than three patches have no third triple and
  // stay as they are.
  if (column % 5 == 0 && lab.size() >= 9) lab.insert(lab.begin() + 9, {lab[6] + 0.3, lab[7], lab[8] - 0.2});
  if (column % 2 == 1) {
    std::vector<double> reversed;
    // Whole triples are copied from the back, so each keeps its L, a, b order: 12 values go as
    // 9-11, 6-8, 3-5, 0-2. The bound of 3 ends the loop before the unsigned k could wrap. Column 5
    // is both doubled and reversed, its repeat then coming before the original.
    for (size_t k = lab.size(); k >= 3; k -= 3) reversed.insert(reversed.end(), lab.begin() + k - 3, lab.begin() + k);
    lab = reversed;
  }
  return lab;
}

// One chart file plays three parts here: CMYK reference, printed Lab values, and the layout of the
// samples to be filled.
TEST(PrinterEndToEnd, ChartMeasuredStripByStripGivesAProfileOfThePrinter) {
  TMainObj main;
  main.LoadPreferences();
  // The static initialiser runs the registration once per process, however often the test is
  // repeated.
  static const bool registered = (TsmRegisterGamutMappings(), true);
  (void)registered;
  const fs::path folder = fs::temp_directory_path() / ("printer_end_to_end_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder / "Reference Files" / "Printer");
  fs::copy_file(PRINTER_CHART, folder / "Reference Files" / "Printer" / "Vx CMYK 1.1.txt",
                fs::copy_options::overwrite_existing);
  TVxPrinterWizardData data;
  ASSERT_EQ(VxLoadChartReference(&data, folder.string()), kQsaOk);
  QsaMeasData* printed = nullptr;
  ASSERT_EQ(QsaMeasDataLoad(PRINTER_CHART, kQsaSigLab, true, false, &printed), kQsaOk);
  // Takes ownership at once, so an assertion that returns early still frees the chart.
  QsaMeasDataPtr printedOwner(printed);
  const int32_t perRow = data.referenceData->rowLength;
  // Swipe steps by the row length and would never end on zero; the row count below divides by it.
  ASSERT_GT(perRow, 0);
  ASSERT_EQ(printed->rowLength, perRow);
  // The sample set as the engine reads it best: the chart's own layout,
  // every value cleared before measuring.
  ASSERT_EQ(QsaMeasDataLoad(PRINTER_CHART, kQsaSigLab, false, false, &data.sampleData), kQsaOk);
  // With zeros everywhere, the comparison after the swipes can't pass on values left from loading.
  std::fill_n(data.sampleData->values, data.sampleData->count * data.sampleData->channels, 0.0);
  data.patchCount = data.sampleData->count, data.patchesPerRow = perRow;
  // Rounds up so a partly filled last row counts: 100 patches in rows of 33 give (100 + 32) / 33 =
  // 4.
  data.rowCount = (data.patchCount + perRow - 1) / perRow;
  ASSERT_EQ(data.ResetPatchFlags(), kQsaOk);

  static double spectra[kVxMaxStripSamples][kDeviceSpectrumBands];
  for (int32_t column = 0; column < perRow; ++column) {
    const std::vector<double> lab = Swipe(printed, column);
    // The swipe only points into lab, which must therefore outlive the store call. Its length
    // counts the repeated patch too.
    const VxSwipe swipe{reinterpret_cast<const double(*)[3]>(lab.data()), spectra,
                        static_cast<int32_t>(lab.size() / 3)};
    VxSwipeOutcome outcome;
    EXPECT_EQ(VxStoreSwipe(&data, printed, column, swipe, &outcome), kQsaOk) << column;
    EXPECT_EQ(outcome.correlatorStatus, 0) << column;
  }
  ASSERT_TRUE(data.AllPatchesMeasured());
  // Equality is exact on purpose: averaging a doubled patch would leave L 0.15 off and fail here.
  for (int32_t i = 0; i < printed->count * 3; ++i)
    ASSERT_EQ(data.sampleData->values[i], printed->values[i]) << i / 3;

  data.printerType = 4;  // offset
  data.ApplyPrinterType();
  TVxConfigFile config((folder / "Config").string());
  TVxCalculationHooks hooks;
  hooks.config = &config;
  // A path in the fresh folder where no file was made; the string must stay alive because the
  // hooks keep only its pointer.
  const std::string none = (folder / "none.txt").string();
  hooks.optionsPath = none.c_str();
  ASSERT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(TSMGetProfileRef(data.engineHandle, &profile), kQsaOk);
  const std::string path = (folder / "Offset.icc").string();
  const QsaProfileLocation location = editor_test::Location(path);
  ASSERT_EQ(QsaICCWriteProfile(profile, &location), kQsaOk);

  cmsHPROFILE saved = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(saved, nullptr);
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  // Absolute intent keeps the paper's own colour in the result, as the measured Lab values do; a
  // relative one would map paper to white.
  cmsHTRANSFORM toLab =
      cmsCreateTransform(saved, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, 0);
  ASSERT_NE(toLab, nullptr);
  double sum = 0.0, worst = 0.0;
  for (int32_t i = 0; i < printed->count; ++i) {
    // lcms2 takes CMYK doubles as ink percentages, 0 to 100, so the reference values go in
    // unscaled.
    const double* cmyk = data.referenceData->values + i * data.referenceData->channels;
    cmsCIELab got{}, want{printed->values[i * 3], printed->values[i * 3 + 1], printed->values[i * 3 + 2]};
    cmsDoTransform(toLab, cmyk, &got, 1);
    const double d = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    sum += d, worst = std::max(worst, d);
  }
  const double mean = sum / printed->count;
  std::printf("A2B1 against the printed chart: mean dE00 %.2f, max %.2f over %d patches\n", mean, worst,
              printed->count);
  // The mean guards the overall fit, the maximum a single patch that is far off and would vanish
  // in the mean.
  EXPECT_LT(mean, 1.0);
  EXPECT_LT(worst, 3.0);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(labProfile);
  cmsCloseProfile(saved);
  fs::remove_all(folder);
}
#endif

}  // namespace
