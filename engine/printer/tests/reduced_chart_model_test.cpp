// The reduced-chart printer model: stages filled from the chart patches on
// their nodes, the grey correction, the Jacobian, the yellow and black
// corrections, and the record's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/printer/reduced_chart_model.h"
#include "reduced_chart_test_model.h"

namespace {

using reduced_chart_test::MakeSets;
using reduced_chart_test::Model;
using reduced_chart_test::Sets;

// A smooth stand-in RGB printer with a slightly tinted grey axis.
void RgbPrinter(const double* rgb, double* lab) {
  const double r = rgb[0] / 255, g = rgb[1] / 255, b = rgb[2] / 255;
  lab[0] = 8 + 87 * std::pow(0.22 * r + 0.67 * g + 0.11 * b, 0.8);
  lab[1] = 60 * (r - g) + 8 * (b - g) + 3 * (1 - r);
  lab[2] = 55 * (g - b) + 5 * (r - b) - 4 * (1 - g);
}

// Device values of a 45-patch style RGB chart: the 3 x 3 x 3 grid of 0,
// 128, 255, greys, the neighbours of the grey 153 and one-channel ramps.
std::vector<std::vector<double>> RgbChartValues() {
  std::vector<std::vector<double>> values;
  for (double r : {0, 128, 255})
    for (double g : {0, 128, 255})
      for (double b : {0, 128, 255}) values.push_back({r, g, b});
  for (double v : {64, 153, 180}) values.push_back({v, v, v});
  values.push_back({136, 153, 153});
  values.push_back({153, 136, 153});
  values.push_back({153, 153, 136});
  for (int c = 0; c < 3; ++c)
    for (double v : {51, 102, 153, 204}) {
      std::vector<double> p{255, 255, 255};
      p[size_t(c)] = v;
      values.push_back(p);
    }
  return values;
}

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

size_t Node(std::initializer_list<int> index, int grid) {
  size_t node = 0;
  for (int i : index) node = node * size_t(grid) + size_t(i);
  return node;
}

TEST(ReducedChartModel, RgbStagesTakeThePatchesOnTheirNodes) {
  const Sets sets = MakeSets(kQsaSigRGB, RgbChartValues(), RgbPrinter);
  Model model(sets);
  ASSERT_EQ(model.status, kQsaOk);
  const QsaReducedChartModel& m = model.record;
  EXPECT_EQ(m.mode, 1);
  EXPECT_EQ(m.stageCount, 3);
  EXPECT_EQ(m.blackMode, 0);
  // Every node of the 3 x 3 x 3 stage is a chart patch; 128 counts as node 1.
  for (int r = 0; r < 3; ++r)
    for (int g = 0; g < 3; ++g)
      for (int b = 0; b < 3; ++b) {
        const double device[3] = {r * 127.5 + (r == 1 ? 0.5 : 0), g * 127.5 + (g == 1 ? 0.5 : 0),
                                  b * 127.5 + (b == 1 ? 0.5 : 0)};
        double expected[3], got[3];
        RgbPrinter(device, expected);
        Model::Lab(m.stageTable[1] + Node({r, g, b}, 3) * 3, got);
        EXPECT_LT(Distance(expected, got), 0.01) << r << g << b;
      }
  // Chart white comes out of the final table with its own L* (legacy encoding).
  double white[3], got[3];
  const double top[3] = {255, 255, 255};
  RgbPrinter(top, white);
  Model::Lab(m.finalTable + Node({16, 16, 16}, 17) * 3, got);
  EXPECT_LT(Distance(white, got), 0.02);
}

TEST(ReducedChartModel, OffNodeGreyShapesTheGreyAxisOnly) {
  // Without the grey 128 the middle node is predicted from the corners; the
  // grey at 64 (coordinate 0.502) is on no node.
  std::vector<std::vector<double>> values = RgbChartValues();
  values.erase(values.begin() + 13);  // (128, 128, 128)
  const Sets sets = MakeSets(kQsaSigRGB, values, RgbPrinter);
  Model model(sets);
  ASSERT_EQ(model.status, kQsaOk);
  const QsaReducedChartModel& m = model.record;
  double middle[3], predicted[3];
  const double grey128[3] = {128, 128, 128};
  RgbPrinter(grey128, middle);
  Model::Lab(m.stageTable[1] + Node({1, 1, 1}, 3) * 3, predicted);
  EXPECT_GT(Distance(middle, predicted), 1);  // interpolated between the corners
  double grey64[3];
  const double device64[3] = {64, 64, 64};
  RgbPrinter(device64, grey64);
  EXPECT_GT(Distance(grey64, predicted), 10);
  // The grey axis of the final table follows the measured greys (a pure grey
  // node takes the whole residual) ...
  double grey[3], axis[3];
  const double at64[3] = {63.75, 63.75, 63.75};
  RgbPrinter(at64, grey);
  Model::Lab(m.finalTable + Node({4, 4, 4}, 17) * 3, axis);
  EXPECT_LT(Distance(grey, axis), 1.5);
  // ... nodes spread by 50 or more keep the fine stage.
  for (std::initializer_list<int> node : {std::initializer_list<int>{4, 0, 0}, {0, 8, 16}, {16, 0, 0}}) {
    const size_t n = Node(node, 17);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.finalTable[n * 3 + c], m.stageTable[2][n * 3 + c], 1) << c;
  }
}

TEST(ReducedChartModel, JacobianAndGreyBalanceAtTheReferenceGrey) {
  const Sets sets = MakeSets(kQsaSigRGB, RgbChartValues(), RgbPrinter);
  Model model(sets);
  ASSERT_EQ(model.status, kQsaOk);
  const QsaReducedChartModel& m = model.record;
  double grey[3];
  const double g[3] = {153, 153, 153};
  RgbPrinter(g, grey);
  for (int r = 0; r < 3; ++r) {
    double lowered[3] = {153, 153, 153}, lab[3];
    lowered[r] = 136;
    RgbPrinter(lowered, lab);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.jacobian[r * 3 + c], (lab[c] - grey[c]) / 17, 1e-9);
  }
  // Each balance step times the Jacobian is half the anchor's tint, undone.
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(m.greyBalance[a][3], 0);
    for (int c = 0; c < 3; ++c) {
      double change = 0;
      for (int r = 0; r < 3; ++r) change += m.greyBalance[a][r] * m.jacobian[r * 3 + c];
      EXPECT_NEAR(change, c == 0 ? 0 : -0.5 * m.anchorColours[a][c], 1e-9) << a << c;
    }
  }
  EXPECT_NE(m.anchorColours[0][1], 0);
}

// Lab of (255, 255, 0) and (255, 255, 128) given; everything else the printer.
Sets YellowSets(double yellowA, double paleYellowA) {
  return MakeSets(kQsaSigRGB, RgbChartValues(), [=](const double* rgb, double* lab) {
    RgbPrinter(rgb, lab);
    if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 0) lab[1] = yellowA;
    if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 128) lab[1] = paleYellowA;
  });
}

TEST(ReducedChartModel, YellowLosesRednessOnlyBesideAPaleYellowThatHasNone) {
  struct Case {
    double yellowA, paleYellowA;
    bool reduced;
  } cases[] = {{4, 4, true}, {4, 40, false}, {-3, 4, false}};
  for (const Case& c : cases) {
    const Sets sets = YellowSets(c.yellowA, c.paleYellowA);
    Model model(sets);
    ASSERT_EQ(model.status, kQsaOk);
    const size_t node = Node({16, 16, 0}, 17) * 3;
    const double fineA = model.record.stageTable[2][node + 1] / 65535.0;
    const double finalA = model.record.finalTable[node + 1] / 65536.0;
    EXPECT_NEAR(finalA, c.reduced ? 0.92 * fineA : fineA, 2e-5) << c.yellowA << " " << c.paleYellowA;
  }
}

// A CMYK chart of the stand-in ink printer: the corners of both K slices,
// greys, the single-ink ramps and a black ramp.
std::vector<std::vector<double>> CmykChartValues() {
  std::vector<std::vector<double>> values;
  for (double k : {0, 100})
    for (double c : {0, 100})
      for (double m : {0, 100})
        for (double y : {0, 100}) values.push_back({c, m, y, k});
  for (double v : {12, 25, 50, 75}) values.push_back({v, v, v, 0});
  for (int ink = 0; ink < 4; ++ink)
    for (double v : {24.71, 50.0, 87.06}) {
      std::vector<double> p{0, 0, 0, 0};
      p[size_t(ink)] = v;
      values.push_back(p);
    }
  values.push_back({100, 50, 0, 0});
  return values;
}

Sets CmykSets(double blackRampA) {
  return MakeSets(kQsaSigCMYK, CmykChartValues(), [=](const double* cmyk, double* lab) {
    printer_test::InkModel(kQsaSigCMYK, cmyk, kQsaSigLab, lab, 0);
    if (cmyk[0] == 0 && cmyk[1] == 0 && cmyk[2] == 0 && cmyk[3] == 50) lab[1] = blackRampA;
  });
}

TEST(ReducedChartModel, TintedBlackRampSwitchesToChromaticBlack) {
  struct Case {
    double a;
    int16_t mode;
  } cases[] = {{10, 2}, {-10, 2}, {9, 1}, {0, 1}};
  for (const Case& c : cases) {
    const Sets sets = CmykSets(c.a);
    Model model(sets);
    ASSERT_EQ(model.status, kQsaOk);
    EXPECT_EQ(model.record.blackMode, c.mode) << c.a;
  }
}

TEST(ReducedChartModel, CmykModelFollowsTheChart) {
  const Sets sets = CmykSets(0);
  Model model(sets);
  ASSERT_EQ(model.status, kQsaOk);
  const QsaReducedChartModel& m = model.record;
  EXPECT_EQ(m.stageCount, 4);
  for (double v : m.jacobian) EXPECT_EQ(v, 0);  // no (55, 55, 55) patches
  for (const double* row : m.greyBalance)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(row[c], 0);
  // The estimate of the four solids: mostly the black ink's colour.
  double k[10] = {0, 0, 0, 100}, lab[10];
  printer_test::InkModel(kQsaSigCMYK, k, kQsaSigLab, lab, 0);
  EXPECT_NEAR(m.cmykEstimate[0] / 2.55, lab[0], 6);
  // Paper, inks and greys of the chart are reproduced by the final table.
  const std::vector<std::vector<double>> points = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0},
                                                   {50, 50, 50, 0}, {0, 0, 0, 50}, {0, 0, 0, 100}};
  for (const std::vector<double>& p : points) {
    double device[10] = {p[0], p[1], p[2], p[3]}, expected[10], got[3];
    printer_test::InkModel(kQsaSigCMYK, device, kQsaSigLab, expected, 0);
    const size_t node = Node({int(p[0] * 0.16), int(p[1] * 0.16), int(p[2] * 0.16), int(p[3] * 0.16)}, 17);
    Model::Lab(m.finalTable + node * 3, got);
    EXPECT_LT(Distance(expected, got), p[3] > 0 ? 8 : 2) << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
  }
}

TEST(ReducedChartModel, NeutralBlackKeepsTheColourWithoutBlack) {
  // Hand-made black curves: L falls with K, the black's a* rises with K.
  QsaReducedChartModel m{};
  m.blackMode = 1;
  const double parameters[8] = {1.0, 0.9, 1.5, 1.5, 14, 0.8, 0.8, 0};
  std::copy(parameters, parameters + 8, m.blackParameters);
  std::vector<double> l(256), a(256), b(256, 0.0);
  for (int i = 0; i < 256; ++i) {
    l[size_t(i)] = 240 - 180 * i / 255.0;
    a[size_t(i)] = i / 10.0;
  }
  m.blackCurves[4] = l.data();
  m.blackCurves[5] = a.data();
  m.blackCurves[6] = b.data();
  m.stageProbes[0][0] = 60;  // C, M, Y solid
  m.stageProbes[4][0] = 240;  // paper
  double colour[3] = {200, 5, -3};
  QsaApplyBlackModel(&m, colour, 0);
  EXPECT_NEAR(colour[0], 200, 1e-9);
  EXPECT_NEAR(colour[1], 5, 1e-9);  // the black's own tint at K = 0
  EXPECT_NEAR(colour[2], -3, 1e-9);
  double dark[3] = {200, 5, -3};
  QsaApplyBlackModel(&m, dark, 255);
  EXPECT_NEAR(dark[0], std::pow(60 / 240.0, 0.8) * 200, 1e-9);
  EXPECT_GT(dark[1], 20);  // toward the black's a* of 25.5
}

TEST(ReducedChartModel, RejectsMissingInputAndOtherSpaces) {
  QsaReducedChartModel m{};
  m.outputGrid = 17;
  EXPECT_EQ(QsaInitReducedChartModel(nullptr, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaInitReducedChartModel(&m, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaFreeReducedChartModel(nullptr), kQsaBadArgument);
  const Sets grey = MakeSets(kQsaSigGray, {{0}, {50}, {100}}, [](const double* v, double* lab) { lab[0] = v[0]; });
  QsaPrinterModel printer{};
  printer.source = grey.device.get();
  printer.target = grey.lab.get();
  EXPECT_EQ(QsaInitReducedChartModel(&m, &printer), kQsaNoConversion);
  EXPECT_EQ(QsaFreeReducedChartModel(&m), kQsaOk);
}

}  // namespace
