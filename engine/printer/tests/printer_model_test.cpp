// The printer model: neighbour selection, interpolation, the inverse
// wrappers, the hull and leave-one-out residuals and the local affine fit.
#include "engine/printer/printer_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/models/color_difference.h"
#include "engine/printer/local_device_fit.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

using printer_test::AllValues;
using printer_test::LoadChart;
using printer_test::MakeSet;
using printer_test::SetPtr;

// Returns the selected patch indices in the order the selector gives them, which the exact
// comparisons below rely on. It uses EXPECT_EQ because the ASSERT macros do not work in a function
// that returns a value.
std::vector<int32_t> Neighbours(const QsaMeasData* set, const double* colour) {
  int32_t count = -1, indices[kQsaNeighbourRoom];
  EXPECT_EQ(QsaSelectVisibleNeighbours(set, colour, &count, indices), kQsaOk);
  return std::vector<int32_t>(indices, indices + count);
}

// A colour equal to a measured patch selects that patch alone and gets its
// exact target back, both ways round.
TEST(PrinterModel, ColourOnAPatchReturnsItsExactTarget) {
  printer_test::Chart chart = LoadChart();
  // Each patch is tried from device values to Lab and from Lab back to device values, swapping
  // only which set is the source.
  for (int patch : {0, 9, 400, 1200, 1616}) {
    for (bool forward : {true, false}) {
      const QsaMeasData* source = forward ? chart.device.get() : chart.lab.get();
      const QsaMeasData* target = forward ? chart.lab.get() : chart.device.get();
      double colour[10] = {}, expected[10] = {}, out[10], rebuilt[10], r = -1;
      QsaMeasDataGetPatch(source, patch, colour);
      const std::vector<int32_t> picked = Neighbours(source, colour);
      ASSERT_EQ(picked.size(), 1u) << patch;
      double selected[10] = {};
      QsaMeasDataGetPatch(source, picked[0], selected);
      // The picked index is checked by its colour, not against patch, because two patches may have
      // the same values. For the same reason the expected target is read from picked[0].
      EXPECT_LT(QsaSquaredDistance3(selected, colour), kQsaPatchHitDistance);
      ASSERT_EQ(QsaInvertDeviceModel(source, target, colour, out, rebuilt, &r), kQsaOk);
      QsaMeasDataGetPatch(target, picked[0], expected);
      // Equality is exact because a hit returns the stored target without interpolating. All ten
      // entries are compared, so the channels that the target space does not use must come back as
      // 0.
      for (int k = 0; k < 10; ++k) EXPECT_EQ(out[k], expected[k]) << patch << " channel " << k;
      EXPECT_LT(r, 1.2e-6);
    }
  }
}

// From the origin: (2,0,0) hides behind (1,0,0) and is dropped; (1,1,0)
// lies exactly on the boundary plane and stays.
TEST(PrinterModel, PatchesHiddenBehindANearerOneAreDropped) {
  // Seen from the origin, (1,0,0) hides whatever lies beyond the plane through it at right angles
  // to its direction. The dot product with it is 2 for (2,0,0), which exceeds 1 and is dropped,
  // and exactly 1 for (1,1,0), which is kept. A strict comparison in the selector is what this
  // pins down.
  SetPtr set = MakeSet(kQsaSigXYZ, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
  const double origin[10] = {};
  EXPECT_EQ(Neighbours(set.get(), origin), (std::vector<int32_t>{0, 2}));
}

// Of a large set only the 100 nearest patches compete.
TEST(PrinterModel, OnlyTheHundredNearestPatchesCompete) {
  SetPtr set(QsaMeasDataNew(kQsaSigXYZ, 150, 0));
  for (int i = 0; i < 150; ++i) {
    // Turning by the golden angle while z falls evenly spreads the points over all directions. The
    // radius grows with the index, from 10 to 11.49, so index order is also distance order and the
    // 100 nearest patches are exactly 0 to 99.
    const double theta = i * 2.399963, z = 1 - 2 * (i + 0.5) / 150, radius = 10 + 0.01 * i;
    // Radius of the unit sphere's circle at height z; it makes each point's distance from the
    // origin equal to radius.
    const double ring = std::sqrt(1 - z * z);
    const double p[10] = {radius * ring * std::cos(theta), radius * ring * std::sin(theta), radius * z};
    QsaMeasDataSetPatch(set.get(), i, p);
  }
  const double origin[10] = {};
  const std::vector<int32_t> picked = Neighbours(set.get(), origin);
  // A lower bound as well, so that the index check below cannot pass on an empty or trivial
  // selection.
  EXPECT_GT(picked.size(), 4u);
  EXPECT_LE(picked.size(), 100u);
  for (int32_t index : picked) EXPECT_LT(index, 100);
}

// Inside the hull of a tetrahedron the residual is 0; outside it the
// rebuilt colour is the nearest point of the hull.
TEST(PrinterModel, HullResidualIsZeroInsideAndTheDistanceOutside) {
  SetPtr set = MakeSet(kQsaSigXYZ, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}});
  // This point is a mix of the four corners with weights 0.4, 0.2, 0.3 and 0.1, all positive and
  // adding up to 1, so it lies inside the hull.
  const double inside[10] = {2, 3, 1};
  double r = -1;
  ASSERT_EQ(QsaHullResidual(set.get(), inside, &r), kQsaOk);
  EXPECT_NEAR(r, 0, 1e-12);

  const double outside[10] = {-3, 1, 1};
  double rebuilt[10], out[10];
  // Source and target are the same set, so the weights that rebuild the colour must also reproduce
  // it as the output; out and rebuilt are compared below for that reason.
  ASSERT_EQ(QsaInvertDeviceModel(set.get(), set.get(), outside, out, rebuilt, &r), kQsaOk);
  // The residual is a squared distance: the nearest hull point to (-3, 1, 1) is (0, 1, 1), 3 units
  // away, which gives 9.
  EXPECT_NEAR(r, 9, 1e-9);
  EXPECT_NEAR(rebuilt[0], 0, 1e-9);
  EXPECT_NEAR(rebuilt[1], 1, 1e-9);
  EXPECT_NEAR(rebuilt[2], 1, 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], rebuilt[k], 1e-9);
  ASSERT_EQ(QsaHullResidual(set.get(), outside, &r), kQsaOk);
  EXPECT_NEAR(r, 9, 1e-9);

  int32_t within = -1;
  // The tolerance is compared with the squared residual, so 9 is within 10 but not within 8. Being
  // out of tolerance is not an error: the status stays kQsaOk and only the flag changes.
  EXPECT_EQ(QsaInvertDeviceModelChecked(set.get(), set.get(), outside, out, 10, &within), kQsaOk);
  EXPECT_EQ(within, 1);
  EXPECT_EQ(QsaInvertDeviceModelChecked(set.get(), set.get(), outside, out, 8, &within), kQsaOk);
  EXPECT_EQ(within, 0);
  EXPECT_EQ(QsaInvertDeviceModelChecked(set.get(), nullptr, outside, out, 8, &within), kQsaBadArgument);
  EXPECT_EQ(QsaInvertDeviceModelChecked(set.get(), set.get(), outside, nullptr, 8, &within), kQsaBadArgument);
}

TEST(PrinterModel, EmptySourceGivesZeroTargetAndResidual) {
  SetPtr empty(QsaMeasDataNew(kQsaSigLab, 0, 0));
  SetPtr target = MakeSet(kQsaSigCMYK, {});
  const double colour[10] = {50, 10, 10};
  double out[10], r = -1;
  // Filled with a non-zero value so that the zeros checked below must have been written by the
  // call.
  std::fill(out, out + 10, 7.0);
  ASSERT_EQ(QsaInvertDeviceModel(empty.get(), target.get(), colour, out, nullptr, &r), kQsaOk);
  for (double v : out) EXPECT_EQ(v, 0);
  // With no patches there is nothing to measure against, and the residual is 0. A zero residual
  // alone therefore does not prove that a colour was matched.
  EXPECT_EQ(r, 0);
}

// A corner patch of a cube lies outside the hull of the others, the middle
// patch inside; the set is unchanged afterwards.
TEST(PrinterModel, LeaveOneOutLeavesTheSetUnchanged) {
  // Eight corners of a cube, with its middle at index 1.
  SetPtr set = MakeSet(kQsaSigXYZ, {{0, 0, 0}, {50, 50, 50}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100},
                                    {100, 100, 0}, {100, 0, 100}, {0, 100, 100}, {100, 100, 100}});
  // A copy of all values, compared after each call, including the one that fails.
  const std::vector<double> before = AllValues(set.get());
  double nearest = -1, r = -1;
  ASSERT_EQ(QsaLeaveOneOutResidual(set.get(), 0, &nearest, &r), kQsaOk);
  // The nearest distance is squared too: the middle is 50 away along each axis, giving 7500, while
  // the closest other corners give 10000.
  EXPECT_NEAR(nearest, 3 * 50.0 * 50.0, 1e-9);
  // Without the corner at the origin, the hull of the rest ends at the plane x + y + z = 100, well
  // away from it.
  EXPECT_GT(r, 1);
  EXPECT_EQ(AllValues(set.get()), before);
  ASSERT_EQ(QsaLeaveOneOutResidual(set.get(), 1, &nearest, &r), kQsaOk);
  EXPECT_LT(r, 0.1);
  EXPECT_EQ(AllValues(set.get()), before);
  // The set has nine patches, so index 20 is out of range.
  EXPECT_EQ(QsaLeaveOneOutResidual(set.get(), 20, &nearest, &r), kQsaMissingData);
  EXPECT_EQ(AllValues(set.get()), before);
}

TEST(PrinterModel, RecordAndArgumentErrors) {
  EXPECT_EQ(QsaNewPrinterModel(nullptr), kQsaBadArgument);
  QsaPrinterModel* model = nullptr;
  ASSERT_EQ(QsaNewPrinterModel(&model), kQsaOk);
  EXPECT_EQ(model->source, nullptr);
  EXPECT_EQ(model->regression, nullptr);
  SetPtr lab = MakeSet(kQsaSigLab, {{50, 0, 0}});
  SetPtr device = MakeSet(kQsaSigCMYK, {{10, 10, 10, 10}});
  EXPECT_EQ(QsaSetupPrinterModel(nullptr, lab.get(), device.get(), nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaSetupPrinterModel(model, lab.get(), static_cast<QsaMeasData*>(nullptr), nullptr),
            kQsaBadArgument);
  // An inverse model cannot have a regression; the set-up still succeeds.
  EXPECT_EQ(QsaSetupPrinterModel(model, lab.get(), device.get(), nullptr), kQsaOk);
  // A successful set-up does not promise a regression, so code that uses the model has to accept a
  // null one.
  EXPECT_EQ(model->regression, nullptr);
  model->residual = 2.5;
  double errors[3] = {};
  // The last argument is the position in the array that receives the residual; here it is the
  // second entry.
  EXPECT_EQ(QsaStoreModelResidual(model, errors, 1), kQsaOk);
  EXPECT_EQ(errors[1], 2.5);
  EXPECT_EQ(QsaFreePrinterModel(model), kQsaOk);
  // Freeing null is allowed and succeeds.
  EXPECT_EQ(QsaFreePrinterModel(nullptr), kQsaOk);

  const double colour[10] = {50, 0, 0};
  double values[10], jacobian[40];
  // Valid arguments still get kQsaUnsupportedOperation, while a null jacobian or source gives
  // kQsaBadArgument, so callers can tell a wrong call from a derivative that is not offered.
  EXPECT_EQ(QsaPrinterModelDerivative(lab.get(), device.get(), colour, values, jacobian), kQsaUnsupportedOperation);
  EXPECT_EQ(QsaPrinterModelDerivative(lab.get(), device.get(), colour, values, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaPrinterModelDerivative(nullptr, device.get(), colour, values, jacobian), kQsaBadArgument);
}

// The selection keeps nothing between calls: a result does not depend on
// what was calculated before.
TEST(PrinterModel, ResultsDoNotDependOnEarlierCalculations) {
  printer_test::Chart chart = LoadChart();
  const double colour[10] = {55, 20, -15}, other[10] = {30, -40, 40};
  auto solve = [&](const double* c) {
    std::vector<double> out(10);
    double r = 0;
    EXPECT_EQ(QsaInvertDeviceModel(chart.lab.get(), chart.device.get(), c, out.data(), nullptr, &r), kQsaOk);
    // The residual is added as an eleventh entry, so one vector comparison covers both the device
    // values and the residual.
    out.push_back(r);
    return out;
  };
  const std::vector<double> first = solve(colour);
  EXPECT_EQ(solve(colour), first);
  // The result is dropped on purpose: the call only has to disturb any state that might be kept
  // before the first colour is solved again.
  solve(other);
  EXPECT_EQ(solve(colour), first);
  // The selector handed out is the same function that Neighbours tests directly.
  EXPECT_EQ(QsaGetNeighbourSelector(), &QsaSelectVisibleNeighbours);
}

// The forward model of the real chart: patches left out of the model are
// predicted within a few tenths of a unit; the global regression that the
// set-up builds anchors the neighbours.
TEST(PrinterModel, ForwardModelPredictsPatchesLeftOut) {
  printer_test::Chart chart = LoadChart();
  const int n = QsaMeasDataGetCount(chart.device.get());
  SetPtr device(QsaMeasDataNew(kQsaSigCMYK, n, 0)), lab(QsaMeasDataNew(kQsaSigLab, n, 0));
  SetPtr heldDevice(QsaMeasDataNew(kQsaSigCMYK, n, 0)), heldLab(QsaMeasDataNew(kQsaSigLab, n, 0));
  // The sets are made with room for all n patches and start empty, so either side of the split can
  // be appended to without running out of room.
  for (QsaMeasData* s : {device.get(), lab.get(), heldDevice.get(), heldLab.get()}) QsaMeasDataSetCount(s, 0);
  for (int i = 0; i < n; ++i) {
    double d[10] = {}, c[10] = {};
    QsaMeasDataGetPatch(chart.device.get(), i, d);
    QsaMeasDataGetPatch(chart.lab.get(), i, c);
    // Holds out patches 3, 11, 19 and so on, one in eight.
    const bool held = i % 8 == 3;
    // Device and colour values of a patch go to the same side of the split, which keeps row i of
    // both sets the same patch. Interpolation depends on this pairing.
    QsaMeasDataAppendPatch(held ? heldDevice.get() : device.get(), d);
    QsaMeasDataAppendPatch(held ? heldLab.get() : lab.get(), c);
  }
  QsaPrinterModel* model = nullptr;
  ASSERT_EQ(QsaNewPrinterModel(&model), kQsaOk);
  ASSERT_EQ(QsaSetupPrinterModel(model, device.get(), lab.get(), nullptr), kQsaOk);
  // Device to Lab is the forward direction, so unlike the inverse set-up above this one must yield
  // a regression; the loop below passes it on.
  ASSERT_NE(model->regression, nullptr);
  double total = 0, worst = 0;
  const int held = QsaMeasDataGetCount(heldDevice.get());
  for (int i = 0; i < held; ++i) {
    double d[10] = {}, expected[10] = {}, out[10];
    QsaMeasDataGetPatch(heldDevice.get(), i, d);
    QsaMeasDataGetPatch(heldLab.get(), i, expected);
    int32_t count = 0, indices[kQsaNeighbourRoom];
    ASSERT_EQ(QsaSelectVisibleNeighbours(device.get(), d, &count, indices), kQsaOk);
    // The indices are rows of device, so they hold only for this set and the lab set filled in
    // step with it. The held-out patch itself is in neither.
    ASSERT_EQ(QsaInterpolateFromNeighbours(device.get(), lab.get(), count, indices, d, out, nullptr, nullptr,
                                           model->regression, nullptr),
              kQsaOk);
    const double dE = QsaDistance3(out, expected);
    total += dE;
    worst = std::max(worst, dE);
  }
  // Freed only after the loop, which uses the regression through the model.
  QsaFreePrinterModel(model);
  std::printf("held-out patches %d: mean dE %.3f, worst %.3f\n", held, total / held, worst);
  // Only the mean decides the test; the worst error is printed for information.
  EXPECT_LT(total / held, 0.5);
}

TEST(LocalDeviceFit, NeedsOneMorePatchThanChannels) {
  // Three patches for three channels, one fewer than the fit needs, so it is refused with an error
  // instead of returning a guess.
  SetPtr lab = MakeSet(kQsaSigLab, {{20, 0, 0}, {50, 30, 0}, {80, 0, 30}});
  SetPtr device = MakeSet(kQsaSigCMY, {{80, 80, 80}, {40, 20, 50}, {10, 20, 5}});
  const double colour[10] = {50, 10, 10};
  double out[10];
  EXPECT_EQ(QsaFitLocalDeviceValues(lab.get(), device.get(), colour, out, 1, nullptr), kQsaInvalidSplineRange);
}

// Device values that are an affine function of the colour are found
// exactly from c + 1 patches; a colour far outside is clamped into the
// channel ranges and reported beyond tolerance.
TEST(LocalDeviceFit, AffineDataAreFitExactlyAndClamped) {
  // Each channel is a constant plus a linear part in the three Lab values. That makes four
  // unknowns per channel, which four patches settle exactly.
  auto deviceOf = [](const double* lab, double* cmy) {
    cmy[0] = 100 - lab[0] + 0.2 * lab[1];
    cmy[1] = 90 - 0.8 * lab[0] - 0.3 * lab[2];
    cmy[2] = 95 - 0.9 * lab[0] + 0.1 * lab[1] + 0.4 * lab[2];
  };
  // The four colours must not lie in one plane, or the fit would have no unique solution.
  const double labs[4][3] = {{30, 0, 0}, {70, 20, 0}, {70, 0, 20}, {50, 10, -10}};
  SetPtr lab(QsaMeasDataNew(kQsaSigLab, 4, 0)), device(QsaMeasDataNew(kQsaSigCMY, 4, 0));
  for (int i = 0; i < 4; ++i) {
    double l[10] = {labs[i][0], labs[i][1], labs[i][2]}, d[10] = {};
    deviceOf(l, d);
    QsaMeasDataSetPatch(lab.get(), i, l);
    QsaMeasDataSetPatch(device.get(), i, d);
  }
  const double colour[10] = {55, 8, 4};
  double out[10], expected[10] = {};
  int32_t within = -1;
  ASSERT_EQ(QsaFitLocalDeviceValues(lab.get(), device.get(), colour, out, 0.01, &within), kQsaOk);
  // For this colour the function gives 46.6, 44.8 and 47.9, all inside 0 to 100, so clamping plays
  // no part here.
  deviceOf(colour, expected);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], expected[k], 1e-6);
  EXPECT_EQ(within, 1);

  // At L = -150 the function gives 250, 210 and 230, beyond the channel range. The clamped values
  // no longer match the colour, so the flag turns 0 while the status stays kQsaOk.
  const double far[10] = {-150, 0, 0};
  ASSERT_EQ(QsaFitLocalDeviceValues(lab.get(), device.get(), far, out, 0.01, &within), kQsaOk);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(out[k], 0);
    EXPECT_LE(out[k], 100);
  }
  EXPECT_EQ(within, 0);
}

}  // namespace
