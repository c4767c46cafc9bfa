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
  Chart chart = printer_test::InkModelChart();
  SeparationPtr separation(QsaSeparationParamNew());
  QsaMulticolorOptions ink;
  QsaInitMulticolorOptions(&ink);
  ink.useSeparation = 1;
  ink.separation = separation.get();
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
  // Paper, darkest, three solids and three pairs; the one triple without
  // black is the darkest colour's own start and falls to the duplicate test.
  EXPECT_EQ(seeds, expected);
  EXPECT_EQ(count, static_cast<int>(seeds.size()));
  // The darkest colour carries the separation's black for its C, M, Y.
  const auto devices = Rows(corners.devices.get(), 4);
  double cmyk[4];
  QsaSeparationParamSeparate(separation.get(), devices[1][0], devices[1][1], devices[1][2], cmyk);
  EXPECT_GT(devices[1][3], 10.0);
  EXPECT_NEAR(devices[1][3], cmyk[3], 1e-9);
  for (const auto& d : devices) EXPECT_LE(d[0] + d[1] + d[2] + d[3], 400.0);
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
