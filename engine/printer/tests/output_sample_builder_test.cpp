// The output-sample builder on a stand-in CMYK printer: the corners of the
// ink cube, the hull edges, the steps per edge, the estimate and the build
// with and without options.
#include "engine/printer/output_sample_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::Chart;
using printer_test::Rows;
using printer_test::SeparationPtr;
using printer_test::SetPtr;

OutputSampleBuilder::Inputs InputsFor(const Chart& chart, const McsOptions* options,
                                      const QsaMulticolorOptions* ink) {
  return OutputSampleBuilder::Inputs{chart.device.get(), chart.lab.get(), nullptr, nullptr, nullptr, 0.0, 1.0,
                                     options, ink, nullptr, nullptr, false, nullptr, 0};
}

struct Outputs {
  QsaMeasData* device = nullptr;
  QsaMeasData* lab = nullptr;
  ~Outputs() {
    QsaMeasDataFree(device);
    QsaMeasDataFree(lab);
  }
};

TEST(OutputSampleBuilderTest, CmykCornersWithASeparation) {
  // The nine corner candidates are paper, darkest, three solids, three
  // pairs and the one triple.  With a separation the darkest colour starts
  // from C, M and Y at 100 and is solved for its own colour, just as the
  // triple is, so the triple lands on the darkest colour and the duplicate
  // test of the overprints leaves eight corners, with or without a total
  // ink limit.
  Chart chart = printer_test::InkModelChart();
  SeparationPtr separation(QsaSeparationParamNew());
  for (double limit : {-1.0, 300.0}) {
    SCOPED_TRACE(limit);
    QsaMulticolorOptions ink;
    QsaInitMulticolorOptions(&ink);
    ink.useSeparation = 1;
    ink.separation = separation.get();
    ink.totalInkLimit = limit;
    McsOptions options;
    QsaInitMcsOptions(&options);
    options.GamutScoreLimit = 0;  // no score thinning
    OutputSampleBuilder builder(InputsFor(chart, &options, &ink));
    QsaSampleSets corners;
    int count = 0;
    ASSERT_EQ(builder.BuildCorners(&corners, &count), kQsaOk);
    const auto seeds = Rows(corners.seeds.get(), 4);
    const std::vector<std::vector<double>> expected = {
        {0, 0, 0, 0},       {100, 100, 100, 0}, {100, 0, 0, 0},   {0, 100, 0, 0},
        {0, 0, 100, 0},     {100, 100, 0, 0},   {100, 0, 100, 0}, {0, 100, 100, 0}};
    EXPECT_EQ(seeds, expected);
    EXPECT_EQ(count, static_cast<int>(seeds.size()));

    // The triple, solved and predicted on its own, lies within 1 of the
    // darkest colour.
    B2ASolverSetup setup(&ink, kQsaSigCMYK, &options, &builder.Evaluator());
    const double triple[10] = {100, 100, 100, 0};
    double device[10] = {100, 100, 100, 0}, error = 0, lab[10] = {}, darkestLab[10] = {};
    ASSERT_EQ(setup.SolveColor(device, nullptr, &error, triple, false, false, false), kQsaOk);
    LimitTotalInk(device, 4, limit);
    ASSERT_EQ(builder.Evaluator().Evaluate(device, lab, nullptr, 0, nullptr, false), kQsaOk);
    QsaMeasDataGetPatch(corners.labs.get(), 1, darkestLab);
    EXPECT_LE(QsaVectorDistanceSq(3, lab, darkestLab), 1.0);

    // The darkest colour carries the separation's black, scaled with its
    // C, M and Y to the total ink limit.
    const auto devices = Rows(corners.devices.get(), 4);
    EXPECT_GT(devices[1][3], 10.0);
    if (limit > 0) {
      EXPECT_NEAR(devices[1][0] + devices[1][1] + devices[1][2] + devices[1][3], limit, 1e-9);
      for (const auto& d : devices) EXPECT_LE(d[0] + d[1] + d[2] + d[3], limit + 1e-9);
      continue;
    }
    double cmyk[4];
    QsaSeparationParamSeparate(separation.get(), devices[1][0], devices[1][1], devices[1][2], cmyk);
    EXPECT_NEAR(devices[1][3], cmyk[3], 1e-9);
  }
}

TEST(OutputSampleBuilderTest, HullEdgesOfACube) {
  std::vector<std::vector<double>> cube;
  for (int k = 0; k < 8; ++k) cube.push_back({k & 1 ? 50.0 : 0.0, k & 2 ? 50.0 : 0.0, k & 4 ? 50.0 : 0.0});
  SetPtr labs(QsaMeasDataNew(kQsaSigLab, 8, 0));
  for (int k = 0; k < 8; ++k) {
    double v[10] = {cube[k][0], cube[k][1], cube[k][2]};
    QsaMeasDataSetPatch(labs.get(), k, v);
  }
  struct Case {
    int a, b;
    bool edge;
  };
  // Edges; a face diagonal (the others spread over a half turn around it)
  // and space diagonals are none.
  for (const Case& c : {Case{0, 1, true}, Case{7, 3, true}, Case{0, 3, false}, Case{0, 7, false}, Case{6, 1, false}})
    EXPECT_EQ(IsHullEdge(labs.get(), c.a, c.b), c.edge) << c.a << "-" << c.b;
  SetPtr twoChannels(QsaMeasDataNew(QsaFourCC("2CLR"), 3, 0));
  EXPECT_FALSE(IsHullEdge(twoChannels.get(), 0, 1));
}

TEST(OutputSampleBuilderTest, StepsPerEdge) {
  struct Case {
    int requested;  // 0: none
    int estimate;
    int steps;
  };
  for (const Case& c : {Case{100, 10000, 5}, Case{0, 10000, 10}, Case{1000, 1000, 10}, Case{30000, 100, 20}}) {
    const int16_t requested = static_cast<int16_t>(c.requested);
    EXPECT_EQ(QsaEdgeSteps(c.requested ? &requested : nullptr, c.estimate), c.steps) << c.requested;
  }
}

TEST(OutputSampleBuilderTest, WithoutOptionsOnlyCornersAndEdgesAreKept) {
  Chart chart = printer_test::InkModelChart();
  OutputSampleBuilder steps(InputsFor(chart, nullptr, nullptr));
  QsaSampleSets corners, edges;
  int count = 0;
  ASSERT_EQ(steps.BuildCorners(&corners, &count), kQsaOk);
  ASSERT_EQ(steps.AddEdgeSamples(&corners, &edges), kQsaOk);
  const auto edgeDevices = Rows(edges.devices.get(), 4);

  OutputSampleBuilder builder(InputsFor(chart, nullptr, nullptr));
  Outputs out;
  ASSERT_EQ(builder.Build(&out.device, &out.lab, nullptr), kQsaOk);
  const auto devices = Rows(out.device, 4);
  ASSERT_EQ(QsaMeasDataGetCount(out.lab), static_cast<int>(devices.size()));
  // No grid, clean or smooth step: the edge samples, less device duplicates.
  ASSERT_GT(devices.size(), 8u);
  size_t next = 0;
  for (const auto& d : edgeDevices)
    if (next < devices.size() && d == devices[next]) ++next;
  EXPECT_EQ(next, devices.size());
}

TEST(OutputSampleBuilderTest, WithoutEdgesOnlyTheCornersRemain) {
  Chart chart = printer_test::InkModelChart();
  McsOptions options;
  QsaInitMcsOptions(&options);
  options.NoEdges = 1;
  options.PtPerDim = 4;
  OutputSampleBuilder builder(InputsFor(chart, &options, nullptr));
  QsaSampleSets corners, edges;
  int count = 0;
  ASSERT_EQ(builder.BuildCorners(&corners, &count), kQsaOk);
  const auto cornerDevices = Rows(corners.devices.get(), 4);
  ASSERT_EQ(builder.AddEdgeSamples(&corners, &edges), kQsaOk);
  EXPECT_EQ(corners.devices, nullptr);  // consumed
  EXPECT_EQ(Rows(edges.devices.get(), 4), cornerDevices);
  EXPECT_EQ(QsaMeasDataGetCount(edges.labs.get()), count);
  EXPECT_EQ(builder.AddEdgeSamples(&corners, nullptr), kQsaBadArgument);
}

TEST(OutputSampleBuilderTest, EstimateAndFullBuild) {
  Chart chart = printer_test::InkModelChart();
  McsOptions options;
  QsaInitMcsOptions(&options);
  options.PtPerDim = 5;
  {
    OutputSampleBuilder builder(InputsFor(chart, &options, nullptr));
    OutputSampleBuilder::Estimate estimate{};
    ASSERT_EQ(builder.Build(nullptr, nullptr, &estimate), kQsaOk);
    EXPECT_LT(estimate.counts[0], estimate.counts[1]);
    EXPECT_LT(estimate.counts[1], estimate.counts[2]);
  }
  // Cleaning leaves no two colours within 1; re-solving may move them
  // closer again but keeps every colour the printer's own.
  const int16_t requested = 100;
  for (int smooth : {0, 1}) {
    options.Smooth = smooth;
    OutputSampleBuilder::Inputs inputs = InputsFor(chart, &options, nullptr);
    inputs.requested = &requested;
    OutputSampleBuilder builder(inputs);
    Outputs out;
    ASSERT_EQ(builder.Build(&out.device, &out.lab, nullptr), kQsaOk);
    const auto devices = Rows(out.device, 4);
    const auto labs = Rows(out.lab, 3);
    ASSERT_EQ(devices.size(), labs.size());
    EXPECT_GT(devices.size(), 60u);
    double worst = 0;
    for (size_t i = 0; i < labs.size(); ++i) {
      for (size_t j = 0; j < i && !smooth; ++j)
        ASSERT_GT(QsaVectorDistanceSq(3, labs[i].data(), labs[j].data()), 1.0);
      double truth[10] = {};
      printer_test::InkModel(kQsaSigCMYK, devices[i].data(), kQsaSigLab, truth, 0);
      worst = std::max(worst, QsaVectorDistance(3, truth, labs[i].data()));
    }
    EXPECT_LT(worst, 3.0) << smooth;
  }
}

}  // namespace
