// The LUT model of scanners and cameras: the chart's own colours are met
// at its patches, smoothing keeps part of the global model's error, and
// bad inputs are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/tristimulus.h"
#include "engine/models/inverse_model.h"

namespace {

// A 5^3 RGB chart of a display-like device with a hue twist in the greens
// that no matrix model follows.
void MakeChart(QsaMeasData** device, QsaMeasData** xyz) {
  *device = QsaMeasDataNew(kQsaSigRGB, 125, 0);
  *xyz = QsaMeasDataNew(kQsaSigXYZ, 125, 0);
  for (int i = 0; i < 125; ++i) {
    // The index is read as three base-5 digits, red first, with 4 * 63.75 = 255 as the top level.
    // Patch 37 has the digits 1, 2, 2 and so the values 63.75, 127.5, 127.5.
    double d[10] = {(i / 25) * 63.75, (i / 5 % 5) * 63.75, (i % 5) * 63.75}, c[10] = {};
    const double r = std::pow(d[0] / 255, 2.2), g = std::pow(d[1] / 255, 2.2), b = std::pow(d[2] / 255, 2.2);
    // The last term is the twist. It vanishes where green is 0 or full or red is full, and reaches
    // 2 at g = 0.5 without red, so the corners of the cube stay additive. Y and Z have no such
    // term.
    c[0] = 0.3 + 41 * r + 36 * g + 18 * b + 8 * g * (1 - g) * (1 - r);
    c[1] = 0.3 + 21 * r + 72 * g + 7 * b;
    c[2] = 0.3 + 2 * r + 12 * g + 68 * b;
    QsaMeasDataSetPatch(*device, i, d);
    QsaMeasDataSetPatch(*xyz, i, c);
  }
}

// Returns the largest absolute error in X, Y or Z over the chart's patches, in units where white
// has Y = 100.3.
double WorstPatchError(QsaMeasData* device, QsaMeasData* xyz, const QsaInverseModel* model) {
  double worst = 0;
  for (int i = 0; i < QsaMeasDataGetCount(device); ++i) {
    double d[10] = {}, want[10] = {}, got[3];
    QsaMeasDataGetPatch(device, i, d);
    QsaMeasDataGetPatch(xyz, i, want);
    EXPECT_EQ(QsaEvaluateInverseModel(d, kQsaSigXYZ, got, model), kQsaOk);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
  }
  return worst;
}

TEST(InverseModel, MeetsTheChartAndSmoothsOnRequest) {
  QsaMeasData *device, *xyz;
  MakeChart(&device, &xyz);
  QsaInverseModel* model = QsaNewInverseModel();
  ASSERT_NE(model, nullptr);
  QsaInverseModelBuild build;
  build.neighbours = 20;
  ASSERT_EQ(QsaBuildInverseModel(device, xyz, model, build), kQsaOk);
  const double exact = WorstPatchError(device, xyz, model);
  EXPECT_LT(exact, 0.05);
  build.smoothing = 0.4;
  // Builds again into the same model, so the second result must replace the first completely.
  ASSERT_EQ(QsaBuildInverseModel(device, xyz, model, build), kQsaOk);
  // The limit is relative to the unsmoothed error, which shows that smoothing really gives up the
  // exact match at the patches.
  EXPECT_GT(WorstPatchError(device, xyz, model), 10 * exact);
  // Between the patches the colour lies between its neighbours'.
  const double between[3] = {96, 96, 96};
  double grey[3];
  ASSERT_EQ(QsaEvaluateInverseModel(between, kQsaSigXYZ, grey, model), kQsaOk);
  // 96 lies between the chart levels 63.75 and 127.5. On greys Y is 0.3 + 100 v^2.2, so the result
  // must fall between about 5.04 and 22.06.
  EXPECT_GT(grey[1], 0.3 + 100 * std::pow(63.75 / 255, 2.2));
  EXPECT_LT(grey[1], 0.3 + 100 * std::pow(127.5 / 255, 2.2));
  QsaFreeInverseModel(model);
  QsaMeasDataFree(device);
  QsaMeasDataFree(xyz);
}

// Any progress answer other than 0 is meant as a request to stop; this one asks at its first call.
int16_t Stop(void*, int) { return 1; }

TEST(InverseModel, RefusesBadInput) {
  QsaMeasData *device, *xyz;
  MakeChart(&device, &xyz);
  QsaInverseModel* model = QsaNewInverseModel();
  QsaInverseModelBuild build;
  const double rgb[3] = {10, 20, 30};
  double out[3];
  // This check must come before any successful build, since it relies on a model that holds
  // nothing yet.
  EXPECT_EQ(QsaEvaluateInverseModel(rgb, kQsaSigXYZ, out, model), kQsaBadArgument);
  // An XYZ set in the device position is refused, although its size matches.
  EXPECT_EQ(QsaBuildInverseModel(xyz, xyz, model, build), kQsaNoConversion);
  QsaMeasData* shorter = QsaMeasDataNew(kQsaSigXYZ, 10, 0);
  EXPECT_EQ(QsaBuildInverseModel(device, shorter, model, build), kQsaMissingData);
  build.progress = Stop;
  EXPECT_EQ(QsaBuildInverseModel(device, xyz, model, build), kQsaCancelled);
  // A cancelled build must leave no global model behind, so that a partly built model cannot be
  // mistaken for a finished one.
  EXPECT_EQ(model->global, nullptr);
  QsaMeasDataFree(shorter);
  QsaFreeInverseModel(model);
  QsaMeasDataFree(device);
  QsaMeasDataFree(xyz);
}

}  // namespace
