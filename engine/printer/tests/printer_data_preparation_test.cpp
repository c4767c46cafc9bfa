// The printer data preparation on a stand-in CMYK printer and on the free
// printing chart: the CMY sample set, the separated and thinned output
// sets, cancelling and missing colour data.
#include "engine/printer/printer_data_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/device_sample_set.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::Chart;
using printer_test::Rows;
using printer_test::SeparationPtr;
using printer_test::SetPtr;

// The outputs of one preparation, freed with the test.
struct Prepared {
  QsaMeasData* device = nullptr;
  QsaMeasData* cie = nullptr;
  ~Prepared() {
    QsaMeasDataFree(device);
    QsaMeasDataFree(cie);
  }
  // Hands out the addresses of the two members, so the preparation writes straight into the
  // pointers the destructor frees. The object must therefore outlive the call that receives it.
  QsaPreparedData Out() { return QsaPreparedData{&device, &cie}; }
};

// Ink options that use a default separation, owned with them.
struct WithSeparation {
  // Declared before the options, so it is destroyed after them; the options only borrow the raw
  // pointer to it.
  SeparationPtr separation{QsaSeparationParamNew()};
  QsaMulticolorOptions options;
  WithSeparation() {
    QsaInitMulticolorOptions(&options);
    options.useSeparation = 1;
    options.separation = separation.get();
  }
  // A copied options block would still point at the separation owned by the source object.
  WithSeparation(const WithSeparation&) = delete;
  WithSeparation& operator=(const WithSeparation&) = delete;
};

// Builds a CMY sample set with eight grid steps, that is nine levels per ink, and passes ownership
// to the caller. The status is checked with EXPECT because gtest's ASSERT macros cannot be used in
// a function that returns a value.
SetPtr SampleSet(int16_t lattices, const int16_t* channels, bool cubes) {
  QsaMeasData* set = nullptr;
  EXPECT_EQ(QsaBuildDeviceSampleSet(&set, lattices, channels, 8, cubes), kQsaOk);
  return SetPtr(set);
}

TEST(DeviceSampleSetTest, GridLevelsCapacityAndLattices) {
  EXPECT_EQ(QsaSampleSetCapacity(8, 0), 1164);
  // Zero steps must give the same capacity as eight: 54 * 8 + 9 * 9 * 9 + 3 = 1164.
  EXPECT_EQ(QsaSampleSetCapacity(0, 0), 1164);
  EXPECT_EQ(QsaSampleSetCapacity(4, 2), 54 * 4 + 125 + 2 * 20 + 3);

  SetPtr plain = SampleSet(0, nullptr, false);
  EXPECT_EQ(QsaMeasDataGetColorSpace(plain.get()), kQsaSigCMY);
  const auto rows = Rows(plain.get(), 3);
  // 8 corners, 3 near-white tints at 3, then the grid without its corners.
  ASSERT_EQ(rows.size(), 8u + 3u + 729u - 8u);
  EXPECT_EQ(rows[8], (std::vector<double>{3, 0, 0}));
  std::set<double> levels;
  // Starts behind the 8 corners and 3 tints, since the tint value 3 is not a grid level. The
  // levels are multiples of 12.5 cut to whole numbers, so 37.5 appears as 37.
  for (size_t i = 11; i < rows.size(); ++i) levels.insert(rows[i].begin(), rows[i].end());
  EXPECT_EQ(levels, (std::set<double>{0, 12, 25, 37, 50, 62, 75, 87, 100}));

  // A lattice towards cyan starts at (6, 94, 94); one of an ink without
  // channel keeps all three as 100 - v.
  const int16_t channels[] = {0, -1};
  // With v = 6 the cyan lattice keeps 6 in its own channel and takes 100 - 6 = 94 in the other
  // two; the entry -1 gives 94 in all three.
  SetPtr full = SampleSet(2, channels, true);
  const auto all = Rows(full.get(), 3);
  EXPECT_LE(QsaMeasDataGetCount(full.get()), QsaSampleSetCapacity(8, 2));
  EXPECT_NE(std::find(all.begin(), all.end(), std::vector<double>{6, 94, 94}), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), std::vector<double>{94, 94, 94}), all.end());
  // A small cube around the grey axis: (18, 25, 32) from offset 18.
  EXPECT_NE(std::find(all.begin(), all.end(), std::vector<double>{18, 25, 32}), all.end());
  // Compares each pair once. The distance is squared, so 1.0 stands for one unit of ink.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = 0; j < i; ++j) ASSERT_GT(QsaVectorDistanceSq(3, all[i].data(), all[j].data()), 1.0);
}

TEST(PrinterDataPreparationTest, CmykOutputFollowsTheSeparationAndIsThinned) {
  Chart chart = printer_test::InkModelChart();
  WithSeparation ink;
  Prepared out;
  ASSERT_EQ(QsaPreparePrinterData(chart.device.get(), chart.lab.get(), nullptr, nullptr, &ink.options,
                                  QsaPreparationProgress{}, out.Out(), nullptr, nullptr),
            kQsaOk);
  ASSERT_EQ(QsaMeasDataGetCount(out.device), QsaMeasDataGetCount(out.cie));
  ASSERT_GT(QsaMeasDataGetCount(out.device), 100);
  EXPECT_EQ(QsaMeasDataGetColorSpace(out.device), kQsaSigCMYK);

  // Every output device colour is the separation of a CMY sample.
  SetPtr samples = SampleSet(0, nullptr, true);
  std::vector<std::vector<double>> separated;
  for (const auto& s : Rows(samples.get(), 3)) {
    double cmyk[4];
    QsaSeparationParamSeparate(ink.separation.get(), s[0], s[1], s[2], cmyk);
    separated.emplace_back(cmyk, cmyk + 4);
  }
  const auto devices = Rows(out.device, 4);
  const auto labs = Rows(out.cie, 3);
  int withBlack = 0;
  for (const auto& d : devices) {
    // Exact comparison of doubles works because both sides come from the same separation of the
    // same samples. The search ignores order, as thinning removes rows.
    EXPECT_NE(std::find(separated.begin(), separated.end(), d), separated.end());
    withBlack += d[3] > 0 ? 1 : 0;
  }
  // Without this check the match above would also hold for a separation that never uses black.
  EXPECT_GT(withBlack, 0);
  // Squared again: 9.0 means that thinning keeps the output colours more than 3 Lab units apart.
  for (size_t i = 0; i < labs.size(); ++i)
    for (size_t j = 0; j < i; ++j) ASSERT_GT(QsaVectorDistanceSq(3, labs[i].data(), labs[j].data()), 9.0);
  // The predicted colours are those of the printer.
  double worst = 0;
  for (size_t i = 0; i < devices.size(); ++i) {
    double truth[10] = {};
    printer_test::InkModel(kQsaSigCMYK, devices[i].data(), kQsaSigLab, truth, 0);
    worst = std::max(worst, QsaVectorDistance(3, truth, labs[i].data()));
  }
  EXPECT_LT(worst, 3.0);
}

TEST(PrinterDataPreparationTest, RgbPrinterTakesConvertedSamplesUnseparated) {
  // The stand-in printer driven through RGB: cyan = 100 - red / 2.55.
  const double levels[] = {0, 63.75, 127.5, 191.25, 255};
  SetPtr device(QsaMeasDataNew(kQsaSigRGB, 125, 0)), lab(QsaMeasDataNew(kQsaSigLab, 125, 0));
  // The base-5 digits of i select the three levels: i = 38 gives 1, 2 and 3, so RGB 63.75, 127.5,
  // 191.25. Black stays at zero throughout.
  for (int i = 0; i < 125; ++i) {
    double rgb[10] = {levels[i / 25], levels[i / 5 % 5], levels[i % 5]}, cmyk[10] = {}, colour[10] = {};
    for (int k = 0; k < 3; ++k) cmyk[k] = 100 - rgb[k] / 2.55;
    printer_test::InkModel(kQsaSigCMYK, cmyk, kQsaSigLab, colour, 0);
    QsaMeasDataSetPatch(device.get(), i, rgb);
    QsaMeasDataSetPatch(lab.get(), i, colour);
  }
  WithSeparation ink;
  Prepared out;
  ASSERT_EQ(QsaPreparePrinterData(device.get(), lab.get(), nullptr, nullptr, &ink.options, QsaPreparationProgress{},
                                  out.Out(), nullptr, nullptr),
            kQsaOk);
  // The options ask for a separation, yet the output must stay in three-channel RGB.
  EXPECT_EQ(QsaMeasDataGetColorSpace(out.device), kQsaSigRGB);
  ASSERT_GT(QsaMeasDataGetCount(out.device), 50);
  SetPtr samples = SampleSet(0, nullptr, true);
  const auto cmy = Rows(samples.get(), 3);
  for (const auto& rgb : Rows(out.device, 3)) {
    // Undoes the RGB conversion to find the CMY sample behind each output. The scaling rounds, so
    // the nearest sample is accepted within a squared distance of 1e-6 instead of an exact match.
    const double back[3] = {100 - rgb[0] / 2.55, 100 - rgb[1] / 2.55, 100 - rgb[2] / 2.55};
    double nearest = 1e9;
    for (const auto& s : cmy) nearest = std::min(nearest, QsaVectorDistanceSq(3, back, s.data()));
    EXPECT_LT(nearest, 1e-6);
  }
}

TEST(PrinterDataPreparationTest, ColoursComeFromSpectraWithoutACieSet) {
  // Flat reflectances of the stand-in printer's lightness: grey under D50.
  Chart chart = printer_test::InkModelChart();
  SetPtr spectra(QsaMeasDataNew(kQsaSigSpectrum, 625, 0));
  // The fill loop below writes into the value array with a fixed stride of 36, so any other band
  // count would put values in the wrong patches.
  ASSERT_EQ(spectra->channels, 36);
  for (int i = 0; i < 625; ++i) {
    double lab[10] = {};
    QsaMeasDataGetPatch(chart.lab.get(), i, lab);
    // Inverts the cube-root branch of CIE L*: L 50 gives f = 66 / 116 = 0.569 and a reflectance of
    // about 0.184.
    const double f = (lab[0] + 16) / 116, reflectance = f * f * f;
    for (int b = 0; b < 36; ++b) spectra->values[i * 36 + b] = reflectance;
  }
  Prepared out;
  ASSERT_EQ(QsaPreparePrinterData(chart.device.get(), nullptr, spectra.get(), nullptr, nullptr,
                                  QsaPreparationProgress{}, out.Out(), nullptr, nullptr),
            kQsaOk);
  EXPECT_EQ(QsaMeasDataGetColorSpace(out.cie), kQsaSigLab);
  const auto devices = Rows(out.device, 4);
  const auto labs = Rows(out.cie, 3);
  ASSERT_EQ(devices.size(), labs.size());
  ASSERT_GT(devices.size(), 10u);
  for (size_t i = 0; i < devices.size(); ++i) {
    double truth[10] = {};
    printer_test::InkModel(kQsaSigCMYK, devices[i].data(), kQsaSigLab, truth, 0);
    EXPECT_NEAR(labs[i][0], truth[0], 3.0);
    // The spectra carry only the lightness of the chart, so a and b are compared with zero and not
    // with the model's own values.
    EXPECT_NEAR(labs[i][1], 0, 1.0);
    EXPECT_NEAR(labs[i][2], 0, 1.0);
  }
}

// Records the progress value it receives and asks to stop, so the length of the list shows how
// often the preparation reported.
QsaStatus CancelAtOnce(void* user, int progress) {
  static_cast<std::vector<int>*>(user)->push_back(progress);
  return kQsaCancelled;
}

TEST(PrinterDataPreparationTest, CancelledOrWithoutColoursGivesNoOutput) {
  Chart chart = printer_test::InkModelChart();
  std::vector<int> reports;
  struct Case {
    QsaMeasData* cie;
    QsaPreparationProgress progress;
    QsaStatus expected;
  };
  // The first case cancels at the first report; the second has neither colours nor spectra to work
  // from.
  const Case cases[] = {
      {chart.lab.get(), QsaPreparationProgress{CancelAtOnce, &reports, 0.25f, 0.75f}, kQsaCancelled},
      {nullptr, QsaPreparationProgress{}, kQsaBadArgument},
  };
  for (const Case& c : cases) {
    Prepared out;
    // Starting from non-null pointers proves that a failing call clears its outputs. The chart
    // still owns this set, so a pointer left in place would be freed twice.
    out.device = out.cie = chart.lab.get();  // overwritten with null
    EXPECT_EQ(QsaPreparePrinterData(chart.device.get(), c.cie, nullptr, nullptr, nullptr, c.progress, out.Out(),
                                    nullptr, nullptr),
              c.expected);
    EXPECT_EQ(out.device, nullptr);
    EXPECT_EQ(out.cie, nullptr);
  }
  // One entry for both cases, as the second has no callback. The report sits at the start of the
  // 0.25 to 0.75 range: 0.25 * 65535 = 16383.75, cut to 16383.
  EXPECT_EQ(reports, (std::vector<int>{static_cast<int>(0.25 * 65535)}));
}

TEST(PrinterDataPreparationTest, FinishesOnThePrintingChart) {
  Chart chart = printer_test::LoadChart();
  // Stops here if the chart did not load, before its sets are passed on.
  ASSERT_TRUE(chart.device && chart.lab);
  WithSeparation ink;
  Prepared out;
  ASSERT_EQ(QsaPreparePrinterData(chart.device.get(), chart.lab.get(), nullptr, nullptr, &ink.options,
                                  QsaPreparationProgress{}, out.Out(), nullptr, nullptr),
            kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(out.device), QsaMeasDataGetCount(out.cie));
  EXPECT_GT(QsaMeasDataGetCount(out.device), 200);
}

}  // namespace
