// Synthetic patches from the reduced-chart printer model: the design, the
// lightness refinement along the tone curve and the enlarged sets.
#include "engine/printer/reduced_chart_synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/printer/reduced_chart.h"

namespace {

// A model whose final table is a 2-point grid with L* rising from 50 at
// black to 100 at white along the mean device value and a*, b* 0.
struct LinearModel {
  std::vector<uint16_t> table;
  QsaReducedChartModel record{};
  explicit LinearModel(int channels) {
    const int nodes = 1 << channels;
    for (int node = 0; node < nodes; ++node) {
      double mean = 0;
      for (int c = 0; c < channels; ++c) mean += (node >> (channels - 1 - c) & 1) / double(channels);
      table.insert(table.end(), {uint16_t(std::lround(32640 + mean * 32640)), 32768, 32768});
    }
    record.deviceChannels = int16_t(channels);
    record.scale8Bit = channels == 3;
    record.outputGrid = 2;
    record.refineGrey = 1;
    record.finalTable = table.data();
  }
};

// The 45 patches of the built-in chart measured as its reference colours.
struct ChartSets {
  QsaMeasDataPtr device, lab;
  explicit ChartSets(int channels)
      : device(QsaMeasDataNew(channels == 3 ? kQsaSigRGB : kQsaSigCMYK, kQsaReducedChartPatches, 0)),
        lab(QsaMeasDataNew(kQsaSigLab, kQsaReducedChartPatches, 0)) {
    const QsaReducedChartEntry* chart = QsaBuiltInReducedChart(channels);
    for (int i = 0; i < kQsaReducedChartPatches; ++i) {
      const double d[10] = {chart[i].device[0], chart[i].device[1], chart[i].device[2], chart[i].device[3]};
      const double l[10] = {chart[i].reference[0], chart[i].reference[1], chart[i].reference[2]};
      QsaMeasDataSetPatch(device.get(), i, d);
      QsaMeasDataSetPatch(lab.get(), i, l);
    }
  }
  double L(int index) const {
    double v[10];
    QsaMeasDataGetPatch(lab.get(), index, v);
    return v[0];
  }
};

// A model built from the chart by the reduced-chart model, freed at the end.
struct ChartModel {
  QsaReducedChartModel record{};
  explicit ChartModel(const ChartSets& sets) {
    QsaPrinterModel printer{};
    printer.source = sets.device.get();
    printer.target = sets.lab.get();
    record.outputGrid = 17;
    EXPECT_EQ(QsaInitReducedChartModel(&record, &printer), kQsaOk);
  }
  ~ChartModel() { QsaFreeReducedChartModel(&record); }
};

TEST(ReducedChartSynthesis, DesignSizesAndNearNeutralSeries) {
  const std::vector<std::array<double, 4>> rgb = QsaSyntheticDesign(3), cmyk = QsaSyntheticDesign(4);
  ASSERT_EQ(rgb.size(), 504u + 62 + 65 + 72);
  ASSERT_EQ(cmyk.size(), 495u + 100 + 150);
  // The first near-neutral series (v, v, 0.9 v rounded down) follows the
  // grids and the grey ramp; the sixth is (w, v, w).
  const std::array<double, 4> first = rgb[631], last = rgb[631 + 11], sixth = rgb[631 + 60];
  EXPECT_EQ(first, (std::array<double, 4>{20, 20, 18, 0}));
  EXPECT_EQ(last, (std::array<double, 4>{240, 240, 216, 0}));
  EXPECT_EQ(sixth, (std::array<double, 4>{18, 20, 18, 0}));
  // CMYK: K fastest in the grid, whose first grey at K = 0 is left out.
  EXPECT_EQ(cmyk[0], (std::array<double, 4>{0, 0, 0, 100.0 / 3}));
  EXPECT_EQ(cmyk[595], (std::array<double, 4>{20, 20, 18, 0}));      // first series, K 0
  EXPECT_EQ(cmyk[595 + 5], (std::array<double, 4>{20, 20, 18, 25}));  // next K level
  for (size_t i = 0; i < 504; ++i) EXPECT_FALSE(rgb[i][0] == rgb[i][1] && rgb[i][1] == rgb[i][2]) << i;
}

TEST(ReducedChartSynthesis, RefinementCurve) {
  double curve[kQsaRefinementCurveLength], identity[kQsaRefinementCurveLength];
  ASSERT_EQ(QsaFillRefinementCurve(true, curve), kQsaOk);
  ASSERT_EQ(QsaFillRefinementCurve(false, identity), kQsaOk);
  const struct {
    int index;
    double value;
  } points[] = {{0, 4}, {10, 12}, {35, 40.25}, {50, 51.5}, {75, 75}, {100, 100}};
  for (const auto& p : points) {
    EXPECT_NEAR(curve[p.index], p.value, 1e-9) << p.index;
    EXPECT_NEAR(identity[p.index], p.index, 1e-9) << p.index;
  }
}

// A synthetic grey of L* 50 moves to 48.5 where the curve gives 51.5; the
// weight falls with the spread of the device values and is 0 from 200 on.
TEST(ReducedChartSynthesis, EvaluationMovesNeutralsAwayFromTheCurve) {
  double curve[kQsaRefinementCurveLength];
  ASSERT_EQ(QsaFillRefinementCurve(true, curve), kQsaOk);
  LinearModel rgb(3), cmyk(4);
  const struct {
    const QsaReducedChartModel* model;
    double device[4];
    bool refine;
    double l;
  } cases[] = {
      {&rgb.record, {0, 0, 0}, false, 50},
      {&rgb.record, {0, 0, 0}, true, 48.5},
      {&rgb.record, {255, 0, 0}, true, 50 + 50.0 / 3},  // spread 208: unchanged
      {&rgb.record, {300, 255, 255}, false, 100},       // held to the scale
      {&cmyk.record, {100, 100, 100, 100}, false, 100},
      {&cmyk.record, {50, 50, 50, 50}, false, 50 + 50 * 127.0 / 255},  // 0..100 times 2.55, to the nearest
  };
  for (const auto& test : cases) {
    double lab[3];
    ASSERT_EQ(QsaEvaluateReducedChartModel(test.model, test.device, lab, test.refine, curve), kQsaOk);
    EXPECT_NEAR(lab[0], test.l, 1e-3) << test.device[0] << " refine " << test.refine;
    EXPECT_NEAR(lab[1], 0, 0.01);
  }
  // Spread s below 200: the move is (1 - s / 200) of the full one.
  const double tinted[3] = {137.5, 127.5, 117.5};
  double plain[3], refined[3];
  QsaEvaluateReducedChartModel(&rgb.record, tinted, plain, false, curve);
  QsaEvaluateReducedChartModel(&rgb.record, tinted, refined, true, curve);
  const double weight = 1 - std::sqrt(200.0) / 200;
  EXPECT_NEAR(refined[0], plain[0] - weight * (curve[std::lround(plain[0])] - plain[0]), 1e-6);
  QsaReducedChartModel empty{};
  EXPECT_EQ(QsaEvaluateReducedChartModel(&empty, tinted, plain, false, curve), kQsaBadArgument);
}

// Measured greys are lifted towards the curve: L* 50 -> 51.5; patches from
// limit - 1 on and those of spread 200 or more keep their L*.
TEST(ReducedChartSynthesis, MeasuredGreysAreLiftedTowardsTheCurve) {
  double curve[kQsaRefinementCurveLength];
  ASSERT_EQ(QsaFillRefinementCurve(true, curve), kQsaOk);
  QsaMeasDataPtr device(QsaMeasDataNew(kQsaSigRGB, 4, 0)), lab(QsaMeasDataNew(kQsaSigLab, 4, 0));
  const double devices[4][10] = {{128, 128, 128}, {255, 0, 0}, {100, 100, 100}, {128, 128, 128}};
  const double lightness[4] = {50, 50, 120, 50};
  for (int i = 0; i < 4; ++i) {
    const double l[10] = {lightness[i], 1, 2};
    QsaMeasDataSetPatch(device.get(), i, devices[i]);
    QsaMeasDataSetPatch(lab.get(), i, l);
  }
  ASSERT_EQ(QsaRefineChartGrey(device.get(), lab.get(), 4, curve), kQsaOk);
  const double expected[4] = {51.5, 50, 100, 50};  // 120 is held to 100 first
  for (int i = 0; i < 4; ++i) {
    double l[10];
    QsaMeasDataGetPatch(lab.get(), i, l);
    EXPECT_NEAR(l[0], expected[i], 1e-9) << i;
    EXPECT_EQ(l[1], 1);
  }
  EXPECT_EQ(QsaRefineChartGrey(nullptr, lab.get(), 4, curve), kQsaOk);
}

// RGB: 45 measured + 504 + 62 + 65 + 72 synthetic patches; CMYK: the 745
// synthetic patches alone.  Each synthetic patch is the model's colour;
// the grey refinement of an RGB chart then moves the synthetic patches away
// from the curve as the refined evaluation does and lifts the measured
// ones up to patch 41.
TEST(ReducedChartSynthesis, SynthesisEnlargesTheChartSets) {
  double curve[kQsaRefinementCurveLength];
  ASSERT_EQ(QsaFillRefinementCurve(true, curve), kQsaOk);
  for (int channels : {3, 4}) {
    ChartSets sets(channels);
    const ChartSets measured(channels);
    ChartModel model(sets);
    ASSERT_EQ(QsaSynthesizeModelPatches(&model.record, sets.device.get(), sets.lab.get()), kQsaOk);
    const int count = channels == 3 ? 748 : 745;
    EXPECT_EQ(QsaMeasDataGetCount(sets.device.get()), count);
    EXPECT_EQ(QsaMeasDataGetCount(sets.lab.get()), count);
    const std::vector<std::array<double, 4>> design = QsaSyntheticDesign(channels);
    const int first = channels == 3 ? kQsaReducedChartPatches : 0;
    for (bool refined : {false, true}) {
      if (refined) {
        ASSERT_EQ(QsaRefineSynthesizedGrey(sets.device.get(), sets.lab.get(), true), kQsaOk);
      }
      for (int i = first; i < count; i += 37) {
        double d[10], lab[10], expected[3];
        QsaMeasDataGetPatch(sets.device.get(), i, d);
        QsaMeasDataGetPatch(sets.lab.get(), i, lab);
        for (int c = 0; c < channels; ++c) EXPECT_EQ(d[c], design[size_t(i - first)][size_t(c)]) << i;
        ASSERT_EQ(QsaEvaluateReducedChartModel(&model.record, d, expected, refined, curve), kQsaOk);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(lab[c], expected[c], 1e-9) << i << " refined " << refined;
      }
      if (channels != 3) break;
      // Grey 128 (patch 19) is lifted by the refinement, the chart's black
      // (44) is not.
      EXPECT_NEAR(sets.L(19), refined ? curve[63] : measured.L(19), 1e-9);  // L* 62.5 goes to the curve at 63
      for (int i : {42, 43, 44}) EXPECT_EQ(sets.L(i), measured.L(i)) << i;
    }
  }
  EXPECT_EQ(QsaRefineSynthesizedGrey(nullptr, ChartSets(3).lab.get(), true), kQsaBadArgument);
}

// Sets with room to spare: the synthetic patches follow the 45 measured
// ones, not the sets' capacity.
TEST(ReducedChartSynthesis, SyntheticPatchesFollowTheMeasuredOnes) {
  ChartSets sets(3);
  ChartModel model(sets);
  for (QsaMeasData* set : {sets.device.get(), sets.lab.get()}) {
    ASSERT_EQ(QsaMeasDataGrow(set, 5), kQsaOk);
    ASSERT_EQ(QsaMeasDataGetCount(set), kQsaReducedChartPatches);
  }
  ASSERT_EQ(QsaSynthesizeModelPatches(&model.record, sets.device.get(), sets.lab.get()), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(sets.device.get()), 748);
  EXPECT_EQ(QsaMeasDataGetCount(sets.lab.get()), 748);
  double d[10];
  QsaMeasDataGetPatch(sets.device.get(), kQsaReducedChartPatches, d);
  EXPECT_EQ(d[2], 255.0 / 7);  // the grid's first patch (0, 0, 1)
}

// A model that cannot be evaluated stops the appending with both sets
// still paired.
TEST(ReducedChartSynthesis, FailedEvaluationStopsTheAppending) {
  ChartSets sets(3);
  QsaReducedChartModel empty{};
  empty.deviceChannels = 3;
  EXPECT_EQ(QsaSynthesizeModelPatches(&empty, sets.device.get(), sets.lab.get()), kQsaBadArgument);
  EXPECT_EQ(QsaMeasDataGetCount(sets.device.get()), kQsaReducedChartPatches);
  EXPECT_EQ(QsaMeasDataGetCount(sets.lab.get()), kQsaReducedChartPatches);
  EXPECT_EQ(QsaSynthesizeModelPatches(nullptr, sets.device.get(), sets.lab.get()), kQsaBadArgument);
}

}  // namespace
