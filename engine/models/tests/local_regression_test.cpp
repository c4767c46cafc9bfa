/*
 * Builds local regression models from synthetic RGB charts and from one measured CMYK chart, then
 * checks layer counts, predictions and status codes. The build tests make a device set and a CIE
 * set with patches in matching order, pass both with the options to QsaBuildLocalRegressionModel,
 * and then read the layers or evaluate the finished model. Progress callbacks count their calls
 * through the user pointer, so the counter must outlive the build. Further tests cover refused
 * input, the comparison of two sets and the weighting of grey differences.
 */
#include "engine/models/local_regression_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/color_difference.h"
#include "engine/models/tests/printing_chart.h"
#include "engine/models/tests/synthetic_display.h"
#include "framework/core/memory.h"

namespace {

// The model comes from QsaNewLocalRegressionModel, so it has to go back through the matching free
// function; the default deleter would call delete on it instead.
struct RegressionDeleter {
  void operator()(QsaLocalRegressionModel* m) const { QsaFreeLocalRegressionModel(m); }
};
using RegressionPtr = std::unique_ptr<QsaLocalRegressionModel, RegressionDeleter>;

// The user pointer arrives as the first argument, which lets the test count reports without a
// global. Returning kQsaCancelled asks the build to stop at this report.
QsaStatus Cancel(void* calls, int) {
  ++*static_cast<int*>(calls);
  return kQsaCancelled;
}

QsaStatus Count(void* calls, int) {
  ++*static_cast<int*>(calls);
  return kQsaOk;
}

TEST(LocalRegression, OneLayerIsTheGlobalFitEverywhere) {
  DisplaySets sets = MakeDisplaySets(GridRGB(5), 0.002, 21);
  RegressionPtr model(QsaNewLocalRegressionModel());
  QsaLocalRegressionBuild build;
  build.maxLayers = 1;
  build.smooth = 1;
  ASSERT_EQ(QsaBuildLocalRegressionModel(sets.device.get(), sets.cie.get(), model.get(), build), kQsaOk);
  EXPECT_EQ(model->inputSpace, kQsaSigRGB);
  EXPECT_EQ(model->outputSpace, kQsaSigXYZ);
  ASSERT_EQ(model->layers->count, 1);
  // Layer 0 is the global one; local layers follow it from index 1.
  const QsaRegressionLayer& global = model->layers->layerArray[0];
  EXPECT_EQ(global.termCount, 3);
  // Three terms for three outputs make nine coefficients, and none may be negative.
  for (int k = 0; k < 9; ++k) EXPECT_GE(global.coefficients[k], 0);
  const double devices[2][10] = {{0, 0, 0}, {200, 30, 120}};
  for (const double* device : devices) {
    double linear[10] = {}, series[3], predicted[3];
    // Repeats the evaluation by hand: the channel curves come first, and the basis series is then
    // taken over their linear result, not over the raw device values.
    QsaColorApplyChannelCurves(&model->curves, kQsaSigRGB, device, linear);
    QsaEvaluateBasisSeries(3, global.terms, global.coefficients, linear, 3, series);
    ASSERT_EQ(QsaEvaluateLocalRegressionModel(kQsaSigRGB, device, kQsaSigXYZ, predicted, model.get()), kQsaOk);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(predicted[c], series[c], 1e-9);
  }
  RegressionPtr none(QsaNewLocalRegressionModel());
  // The global layer is not optional: a limit of 0 still gives one layer.
  build.maxLayers = 0;
  ASSERT_EQ(QsaBuildLocalRegressionModel(sets.device.get(), sets.cie.get(), none.get(), build), kQsaOk);
  EXPECT_EQ(none->layers->count, 1);
}

TEST(LocalRegression, LayersAddedUntilTheWorstPatchFits) {
  // The noise of 0.002 leaves residuals that the global layer cannot remove, which gives the build
  // a reason to add local ones.
  DisplaySets sets = MakeDisplaySets(GridRGB(5), 0.002, 22);
  RegressionPtr model(QsaNewLocalRegressionModel());
  QsaLocalRegressionBuild build;
  build.maxLayers = 6;
  int calls = 0;
  build.progress = Count;
  build.user = &calls;
  ASSERT_EQ(QsaBuildLocalRegressionModel(sets.device.get(), sets.cie.get(), model.get(), build), kQsaOk);
  EXPECT_GT(model->layers->count, 1);
  // The comparison is strict, so the callback must run at least once more than there are layers.
  EXPECT_GT(calls, model->layers->count);
  for (int i = 1; i < model->layers->count; ++i) EXPECT_GT(model->layers->layerArray[i].width, 0);

  // A chart that the global layer already fits gets no local layer.
  DisplaySets exact = MakeDisplaySets(GridRGB(5), 0, 22);
  RegressionPtr fitted(QsaNewLocalRegressionModel());
  // maxLayers is still 6 here, so ending with a single layer comes from the good fit and not from
  // the limit. The progress counter is still attached as well.
  build.smooth = 1;
  ASSERT_EQ(QsaBuildLocalRegressionModel(exact.device.get(), exact.cie.get(), fitted.get(), build), kQsaOk);
  int16_t worstIndex;
  double worst;
  // The model rewrites the set it is given, so it works on a copy of the device values; the result
  // can then be compared with the measured XYZ.
  SetPtr predicted(QsaMeasDataDuplicate(exact.device.get()));
  QsaApplyLocalRegressionModelToSet(predicted.get(), fitted.get());
  ASSERT_EQ(QsaCompareDataSets(exact.cie.get(), predicted.get(), &worstIndex, &worst, nullptr), kQsaOk);
  EXPECT_LT(worst, 1.0);
  EXPECT_EQ(fitted->layers->count, 1);
}

TEST(LocalRegression, CancelledAtTheFirstReport) {
  DisplaySets sets = MakeDisplaySets(GridRGB(3), 0, 1);
  RegressionPtr model(QsaNewLocalRegressionModel());
  QsaLocalRegressionBuild build;
  build.maxLayers = 5;
  int calls = 0;
  build.progress = Cancel;
  build.user = &calls;
  // A cancelled build returns 20002 and leaves the model without layers, not with a partly fitted
  // one.
  EXPECT_EQ(QsaBuildLocalRegressionModel(sets.device.get(), sets.cie.get(), model.get(), build), 20002);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(model->layers->count, 0);
}

TEST(LocalRegression, RefusedArguments) {
  DisplaySets sets = MakeDisplaySets(GridRGB(3), 0, 1);
  RegressionPtr model(QsaNewLocalRegressionModel());
  QsaLocalRegressionBuild build;
  SetPtr shorter(QsaMeasDataNew(kQsaSigXYZ, 2, 3));
  SetPtr hsv(QsaMeasDataDuplicate(sets.device.get()));
  // The copy keeps the 27 patches of the grid, so the counts agree and the colour space alone is
  // the ground for refusal.
  QsaMeasDataSetColorSpace(hsv.get(), kQsaSigHSV);
  EXPECT_EQ(QsaBuildLocalRegressionModel(nullptr, sets.cie.get(), model.get(), build), 20003);
  EXPECT_EQ(QsaBuildLocalRegressionModel(sets.device.get(), shorter.get(), model.get(), build), 20703);
  EXPECT_EQ(QsaBuildLocalRegressionModel(hsv.get(), sets.cie.get(), model.get(), build), 20704);
  EXPECT_EQ(QsaBuildLocalRegressionModel(sets.device.get(), sets.device.get(), model.get(), build), 20704);
  const double values[10] = {};
  double out[3];
  EXPECT_EQ(QsaEvaluateLocalRegressionModel(kQsaSigRGB, values, kQsaSigXYZ, out, nullptr), 20003);

  QsaRegressionLayerList list{};
  // The list has room for one layer, so the second add below is refused with 20108. The null terms
  // after it give 20003 although the list is full: the argument is checked before the space.
  ASSERT_EQ(QsaInitRegressionLayerList(&list, 3, 3, 1, 3), kQsaOk);
  const QsaBasisFunction terms[3] = {QsaBasisSignedSquareX, QsaBasisSignedSquareY, QsaBasisSignedSquareZ};
  EXPECT_EQ(QsaAddRegressionLayer(3, terms, &list), kQsaOk);
  EXPECT_EQ(QsaAddRegressionLayer(3, terms, &list), 20108);
  EXPECT_EQ(QsaAddRegressionLayer(3, nullptr, &list), 20003);
  // The list is a plain local struct that no deleter looks after, so its four arrays are released
  // one by one.
  QsaFreeMemory(list.layerArray);
  QsaFreeMemory(list.termPool);
  QsaFreeMemory(list.coefficientPool);
  QsaFreeMemory(list.blendWeights);
}

TEST(LocalRegression, CompareDataSetsAndGreyWeighting) {
  DisplaySets sets = MakeDisplaySets(GridRGB(3), 0, 1);
  // The start values differ from the expected results, so the checks prove that all three outputs
  // are written even when the sets are equal. An index of -1 then means that no patch differs.
  int16_t index = 5;
  double worst = -1, sum = -1;
  EXPECT_EQ(QsaCompareDataSets(sets.cie.get(), sets.cie.get(), &index, &worst, &sum), kQsaOk);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(worst, 0);
  EXPECT_EQ(sum, 0);
  SetPtr shorter(QsaMeasDataNew(kQsaSigXYZ, 2, 3));
  EXPECT_EQ(QsaCompareDataSets(sets.cie.get(), shorter.get(), &index, &worst, &sum), 20111);
  EXPECT_EQ(QsaCompareDataSets(sets.device.get(), sets.cie.get(), &index, &worst, &sum), 20704);

  const double grey1[3] = {50, 0, 0}, grey2[3] = {51, 0, 0};
  // A lightness step of 1 between two neutral colours counts as 6. The same step at a chroma of 30
  // counts as about 1, so the extra weight fades away from the grey axis.
  EXPECT_NEAR(QsaGreyWeightedDifference(kQsaSigLab, grey1, grey2), 6, 1e-9);
  const double red1[3] = {50, 30, 0}, red2[3] = {51, 30, 0};
  EXPECT_NEAR(QsaGreyWeightedDifference(kQsaSigLab, red1, red2), 1, 1e-3);
}

// The printing chart of the free ICC profiles, read by the measurement
// text reader: one global layer over the 1617 patches.
TEST(LocalRegression, CmykGlobalLayerOnARealChart) {
  PrintingChart chart;
  // A fatal assertion in the helper leaves only the helper. This wrapper ends the test too, before
  // the empty set pointers could be used.
  ASSERT_NO_FATAL_FAILURE(LoadPrintingChart(0, &chart));
  const QsaMeasDataPtr& device = chart.device;
  const QsaMeasDataPtr& cie = chart.cie;
  RegressionPtr model(QsaNewLocalRegressionModel());
  QsaLocalRegressionBuild build;
  ASSERT_EQ(QsaBuildLocalRegressionModel(device.get(), cie.get(), model.get(), build), kQsaOk);
  EXPECT_EQ(model->inputSpace, kQsaSigCMYK);
  EXPECT_EQ(model->outputSpace, kQsaSigLab);
  EXPECT_EQ(model->layers->layerArray[0].termCount, 27);
  double total = 0;
  for (int i = 0; i < QsaMeasDataGetCount(device.get()); ++i) {
    double cmyk[10], lab[10], predicted[3];
    QsaMeasDataGetPatch(device.get(), i, cmyk);
    QsaMeasDataGetPatch(cie.get(), i, lab);
    ASSERT_EQ(QsaEvaluateLocalRegressionModel(kQsaSigCMYK, cmyk, kQsaSigLab, predicted, model.get()), kQsaOk);
    total += QsaColorDistance(kQsaSigLab, lab, predicted, kQsaSigLab);
  }
  // The limit holds for the mean over the chart, so single patches may miss by more than 4.
  const double mean = total / QsaMeasDataGetCount(device.get());
  EXPECT_LT(mean, 4.0);
}

}  // namespace
