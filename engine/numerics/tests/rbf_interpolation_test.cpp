/*
 * Tests an interpolation model that places centres on known points and reproduces their outputs
 * within a tolerance. The test data comes from one smooth colour formula, sampled as plain arrays
 * of points and as measurement data sets, so both ways into the model can be checked against the
 * same kind of mapping. Fit builds a model, Matches compares data with what was fitted, and Refit
 * fits again only when the inputs are unchanged. The tests also fix what is left behind by a
 * failure: a refused Refit keeps the earlier model, while a refused Fit empties it.
 */
#include "engine/numerics/rbf_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

namespace {

// A smooth device-to-colour mapping on a 4 x 4 x 4 grid of device values.
struct GridData {
  std::vector<QsaInterpolationPoint> inputs, outputs;
};

// The inputs must not add up to a negative number, because a fractional power of one is NaN. Equal
// inputs of 100 give a first value of 100 and a second of 0.
QsaInterpolationPoint Colour(double r, double g, double b) {
  return {100.0 * std::pow((r + g + b) / 300.0, 0.8), 0.8 * (r - g), 0.6 * (g - b) + 0.001 * r * b};
}

GridData Grid() {
  GridData data;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) {
        // The last index runs fastest, so point i * 16 + j * 4 + k holds these values, which range
        // from 0 to 99.9.
        data.inputs.push_back({i * 33.3, j * 33.3, k * 33.3});
        data.outputs.push_back(Colour(i * 33.3, j * 33.3, k * 33.3));
      }
    }
  }
  return data;
}

double Error(const RBFInterpolation& model, const QsaInterpolationPoint& in, const QsaInterpolationPoint& out) {
  double value[10];
  model.Evaluate(in, value);
  return std::sqrt(std::pow(value[0] - out[0], 2) + std::pow(value[1] - out[1], 2) + std::pow(value[2] - out[2], 2));
}

TEST(RBFInterpolationTest, FitReproducesEveryPointWithinTheTolerance) {
  const GridData data = Grid();
  const int n = static_cast<int>(data.inputs.size());
  RBFInterpolation model;
  // Without a limit on centres per pass each of the 64 points becomes a centre, which the counts
  // below confirm.
  ASSERT_EQ(kQsaOk, model.Fit(n, 3, data.inputs.data(), 3, data.outputs.data()));
  EXPECT_EQ(n, model.CentreCount());
  EXPECT_EQ(n, model.FittedPointCount());
  for (int j = 0; j < n; ++j) EXPECT_LE(Error(model, data.inputs[j], data.outputs[j]), 5.0);
  // Between the grid points the mapping stays close to the function.
  EXPECT_LT(Error(model, {50, 20, 80}, Colour(50, 20, 80)), 5.0);
}

TEST(RBFInterpolationTest, FewCentresPerPassRefineAroundTheWorstPoint) {
  const GridData data = Grid();
  const int n = static_cast<int>(data.inputs.size());
  RBFInterpolation model;
  // Twelve centres per pass reach the tolerance well before the pass limit.
  ASSERT_EQ(kQsaOk, model.Fit(n, 3, data.inputs.data(), 3, data.outputs.data(), 12));
  EXPECT_EQ(kQsaOk, model.Status());
  for (int j = 0; j < n; ++j) EXPECT_LE(Error(model, data.inputs[j], data.outputs[j]), 5.0);
}

TEST(RBFInterpolationTest, ConflictingDuplicatesRunAllPassesAndStayUsable) {
  // Pairs of identical inputs whose outputs lie 20 apart can never both be
  // met; each such point leaves the worst-point search only after being the
  // worst twice in a row, so 60 pairs outlast the 100 passes.
  std::vector<QsaInterpolationPoint> in, out;
  for (int i = 0; i < 60; ++i) {
    // Each pair shares one input, and its outputs lie 10 below and 10 above i * 1.5. Even the best
    // compromise misses both by 10, twice the limit that the other fits meet.
    for (double offset : {-10.0, 10.0}) {
      in.push_back({i * 10.0, (i % 7) * 3.0, 0});
      out.push_back({i * 1.5 + offset, 0, 0});
    }
  }
  RBFInterpolation model;
  // Reaching the pass limit is reported as a status, yet the model remains and can be evaluated.
  EXPECT_EQ(kQsaIterationLimit, model.Fit(120, 3, in.data(), 3, out.data()));
  EXPECT_EQ(kQsaIterationLimit, model.Status());
  double value[10];
  model.Evaluate(in[20], value);
  // Point 20 is the first half of pair 10, whose outputs are 5 and 25, with the mean 15.
  EXPECT_NEAR(15.0, value[0], 1.0);  // halfway between the two outputs
  // The fitted data is kept even after the pass limit, so the comparison still succeeds.
  EXPECT_TRUE(model.Matches(120, 3, in.data(), 3, out.data()));
}

TEST(RBFInterpolationTest, JacobianMatchesFiniteDifferencesAndVanishesAtACentre) {
  const GridData data = Grid();
  RBFInterpolation model;
  ASSERT_EQ(kQsaOk, model.Fit(static_cast<int>(data.inputs.size()), 3, data.inputs.data(), 3, data.outputs.data()));
  const QsaInterpolationPoint x = {45, 12, 71};  // farther than 1 from every centre
  double value[10], jacobian[10][10];
  ASSERT_EQ(kQsaOk, model.EvaluateWithJacobian(x, value, jacobian));
  double plain[10], alone[10][10];
  model.Evaluate(x, plain);
  model.EvaluateJacobian(x, alone);
  for (int k = 0; k < 3; ++k) {
    // Central differences shift one input both ways by 1e-4, hence the division by 2e-4. The
    // Jacobian's first index is the input and its second the output.
    QsaInterpolationPoint up = x, down = x;
    up[k] += 1e-4;
    down[k] -= 1e-4;
    double vu[10], vd[10];
    model.Evaluate(up, vu);
    model.Evaluate(down, vd);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR((vu[c] - vd[c]) / 2e-4, jacobian[k][c], 1e-5);
      // The combined call and the separate one must agree to the last bit, not just within a
      // tolerance.
      EXPECT_EQ(alone[k][c], jacobian[k][c]);
    }
  }
  EXPECT_EQ(plain[1], value[1]);

  // One centre: at the centre its contribution is 0, at distance 0.5 it is
  // weight times the offset, undivided.
  const QsaInterpolationPoint single[1] = {{10, 10, 10}};
  const QsaInterpolationPoint target[1] = {{7, 0, 0}};
  RBFInterpolation one;
  ASSERT_EQ(kQsaOk, one.Fit(1, 3, single, 1, target));
  // The gradient of a distance is the offset divided by the distance, which is 0 / 0 at the centre
  // itself; the expected result there is a plain 0.
  ASSERT_EQ(kQsaOk, one.EvaluateJacobian({10, 10, 10}, jacobian));
  EXPECT_EQ(0.0, jacobian[0][0]);
  double far[10];
  one.Evaluate({20, 10, 10}, far);  // weight = value / distance
  ASSERT_EQ(kQsaOk, one.EvaluateJacobian({10.5, 10, 10}, jacobian));
  // The point (20, 10, 10) lies 10 away from the centre, so far[0] / 10 is the weight. At offset
  // 0.5 the contribution is that weight times 0.5, without division by the distance.
  EXPECT_DOUBLE_EQ(far[0] / 10.0 * 0.5, jacobian[0][0]);
}

TEST(RBFInterpolationTest, RefitAndMatchesCompareWithTheFittedData) {
  GridData data = Grid();
  const int n = static_cast<int>(data.inputs.size());
  RBFInterpolation model;
  ASSERT_EQ(kQsaOk, model.Fit(n, 3, data.inputs.data(), 3, data.outputs.data()));
  double before[10], after[10];
  model.Evaluate({30, 30, 30}, before);
  // The data is unchanged, so the model has to give exactly the same value afterwards.
  EXPECT_EQ(kQsaOk, model.Refit(n, 3, data.inputs.data(), 3, data.outputs.data()));
  model.Evaluate({30, 30, 30}, after);
  EXPECT_EQ(before[0], after[0]);
  EXPECT_TRUE(model.Matches(n, 3, data.inputs.data(), 3, data.outputs.data()));
  EXPECT_FALSE(model.Matches(n - 1, 3, data.inputs.data(), 3, data.outputs.data()));

  // Changing an output alone keeps the centres valid, so Refit accepts the new data and the model
  // then matches it.
  data.outputs[5][0] += 30.0;
  EXPECT_FALSE(model.Matches(n, 3, data.inputs.data(), 3, data.outputs.data()));
  EXPECT_EQ(kQsaOk, model.Refit(n, 3, data.inputs.data(), 3, data.outputs.data()));
  EXPECT_TRUE(model.Matches(n, 3, data.inputs.data(), 3, data.outputs.data()));

  // A changed input moves a point that the model was built on. Refit refuses that, just as it
  // refuses another number of input channels in the second call.
  data.inputs[3][1] += 1.0;
  EXPECT_EQ(kQsaBadArgument, model.Refit(n, 3, data.inputs.data(), 3, data.outputs.data()));
  EXPECT_EQ(kQsaBadArgument, model.Refit(n, 4, data.inputs.data(), 3, data.outputs.data()));
}

TEST(RBFInterpolationTest, EmptyDataIsRefusedAndClearEmptiesTheModel) {
  RBFInterpolation model;
  EXPECT_EQ(kQsaBadArgument, model.Fit(0, 3, nullptr, 3, nullptr));
  const QsaInterpolationPoint p[1] = {{1, 2, 3}};
  ASSERT_EQ(kQsaOk, model.Fit(1, 3, p, 3, p));
  model.Clear();
  EXPECT_EQ(0, model.CentreCount());
  EXPECT_EQ(0, model.InputChannels());
  double value[10] = {};
  // Evaluating a cleared model has to be possible without a crash; the result is not examined.
  model.Evaluate({1, 2, 3}, value);
  // After Clear no points are stored, so a comparison over zero points succeeds.
  EXPECT_TRUE(model.Matches(0, 3, p, 3, p));
}

// Data sets of device values and colours: a 3 x 3 x 3 x 2 grid of CMYK
// values and a smooth Lab-like colour of each.
using Set = QsaMeasDataPtr;

// Matching sets: patch j of the colour set belongs to patch j of the device set.
struct DataSets {
  Set device, colour;
};

DataSets CmykToLab() {
  // 3 * 3 * 3 * 2 = 54 patches. Patch c * 18 + m * 6 + y * 2 + k holds one combination, so c = 1,
  // m = 0, y = 2, k = 1 is patch 23.
  DataSets sets{Set(QsaMeasDataNew(kQsaSigCMYK, 54, 0)), Set(QsaMeasDataNew(kQsaSigLab, 54, 0))};
  int index = 0;
  for (int c = 0; c < 3; ++c) {
    for (int m = 0; m < 3; ++m) {
      for (int y = 0; y < 3; ++y) {
        for (int k = 0; k < 2; ++k, ++index) {
          const double cmyk[10] = {c * 50.0, m * 50.0, y * 50.0, k * 60.0};
          // Turns each ink amount from 0 to 100 into a value from 255 down to 0, since the formula
          // expects values that grow with lightness.
          const QsaInterpolationPoint lab = Colour(255 - 2.55 * cmyk[0], 255 - 2.55 * cmyk[1], 255 - 2.55 * cmyk[2]);
          // The fourth ink darkens only the first value: at 60 the factor is 1 - 60 / 150 = 0.6.
          double scaled[10] = {lab[0] * (1 - cmyk[3] / 150), lab[1], lab[2]};
          EXPECT_EQ(kQsaOk, QsaMeasDataSetPatch(sets.device.get(), index, cmyk));
          EXPECT_EQ(kQsaOk, QsaMeasDataSetPatch(sets.colour.get(), index, scaled));
        }
      }
    }
  }
  return sets;
}

TEST(RBFInterpolationTest, DataSetsAreFittedThroughTheInterface) {
  const DataSets sets = CmykToLab();
  RBFInterpolation rbf;
  // The calls go through the base class, so this also checks that the data set overloads are
  // reachable there.
  Interpolation& model = rbf;
  ASSERT_EQ(kQsaOk, model.Fit(sets.device.get(), sets.colour.get()));
  // Channel counts come from the colour spaces of the sets.
  EXPECT_EQ(4, model.InputChannels());
  EXPECT_EQ(3, model.OutputChannels());
  EXPECT_EQ(54, rbf.FittedPointCount());
  for (int j = 0; j < 54; ++j) {
    QsaInterpolationPoint in{}, out{};
    ASSERT_EQ(kQsaOk, QsaMeasDataGetPatch(sets.device.get(), j, in.data()));
    ASSERT_EQ(kQsaOk, QsaMeasDataGetPatch(sets.colour.get(), j, out.data()));
    // Reads the patches back from the sets, so the comparison uses what was stored and not the
    // formula.
    EXPECT_LE(Error(rbf, in, out), 5.0) << j;
  }
  EXPECT_TRUE(model.Matches(sets.device.get(), sets.colour.get()));
}

TEST(RBFInterpolationTest, DataSetRefitAndMatchesFollowTheFittedData) {
  const DataSets sets = CmykToLab();
  RBFInterpolation model;
  ASSERT_EQ(kQsaOk, model.Fit(sets.device.get(), sets.colour.get()));
  // Lies between the grid values, so it depends on the fitted weights and not on one stored point.
  const QsaInterpolationPoint probe = {20, 70, 30, 10};
  double before[10], after[10];
  model.Evaluate(probe, before);
  EXPECT_EQ(kQsaOk, model.Refit(sets.device.get(), sets.colour.get()));
  model.Evaluate(probe, after);
  EXPECT_EQ(before[0], after[0]);

  // One changed output value: no longer a match, and Refit fits anew.
  Set colour(QsaMeasDataDuplicate(sets.colour.get()));
  double patch[10];
  ASSERT_EQ(kQsaOk, QsaMeasDataGetPatch(colour.get(), 7, patch));
  patch[1] += 25.0;
  ASSERT_EQ(kQsaOk, QsaMeasDataSetPatch(colour.get(), 7, patch));
  EXPECT_FALSE(model.Matches(sets.device.get(), colour.get()));
  EXPECT_EQ(kQsaOk, model.Refit(sets.device.get(), colour.get()));
  EXPECT_TRUE(model.Matches(sets.device.get(), colour.get()));
  // The model now follows the changed colours, so the first set no longer matches.
  EXPECT_FALSE(model.Matches(sets.device.get(), sets.colour.get()));

  // One changed input value: 20003 and nothing refitted.
  Set device(QsaMeasDataDuplicate(sets.device.get()));
  ASSERT_EQ(kQsaOk, QsaMeasDataGetPatch(device.get(), 3, patch));
  patch[3] += 1.0;
  ASSERT_EQ(kQsaOk, QsaMeasDataSetPatch(device.get(), 3, patch));
  EXPECT_FALSE(model.Matches(device.get(), colour.get()));
  EXPECT_EQ(kQsaBadArgument, model.Refit(device.get(), colour.get()));
  // The refusal is recorded as the model's status, but the next check shows that the fitted data
  // is still the earlier one.
  EXPECT_EQ(kQsaBadArgument, model.Status());
  EXPECT_TRUE(model.Matches(sets.device.get(), colour.get()));

  // Sets of another length or shape never match and are not refitted:
  // fewer patches, the same values relabelled as three-channel data, an
  // output set shorter than the input set, and no set at all.
  Set shorter(QsaMeasDataDuplicate(sets.device.get()));
  ASSERT_EQ(kQsaOk, QsaMeasDataDeletePatch(shorter.get(), 53));
  Set relabelled(QsaMeasDataDuplicate(sets.device.get()));
  ASSERT_EQ(kQsaOk, QsaMeasDataSetColorSpace(relabelled.get(), kQsaSigCMY));
  Set shortColour(QsaMeasDataDuplicate(colour.get()));
  ASSERT_EQ(kQsaOk, QsaMeasDataDeletePatch(shortColour.get(), 53));
  const struct {
    const QsaMeasData* inputs;
    const QsaMeasData* outputs;
  } mismatches[] = {{shorter.get(), colour.get()},
                    {relabelled.get(), colour.get()},
                    {sets.device.get(), shortColour.get()},
                    {nullptr, colour.get()},
                    {sets.device.get(), nullptr}};
  // Neither call may disturb the model, which the check after the loop confirms for the five cases
  // together.
  for (const auto& mismatch : mismatches) {
    EXPECT_FALSE(model.Matches(mismatch.inputs, mismatch.outputs));
    EXPECT_EQ(kQsaBadArgument, model.Refit(mismatch.inputs, mismatch.outputs));
  }
  EXPECT_TRUE(model.Matches(sets.device.get(), colour.get()));
}

TEST(RBFInterpolationTest, DataSetsThatCannotBeFittedLeaveAnEmptyModel) {
  const DataSets sets = CmykToLab();
  Set spectra(QsaMeasDataNew(kQsaSigSpectrum, 54, 0));  // 36 channels
  Set shortColour(QsaMeasDataDuplicate(sets.colour.get()));
  ASSERT_EQ(kQsaOk, QsaMeasDataSetCount(shortColour.get(), 53));
  Set none(QsaMeasDataNew(kQsaSigCMYK, 0, 0));
  const struct {
    const QsaMeasData* inputs;
    const QsaMeasData* outputs;
    QsaStatus status;
  } cases[] = {{spectra.get(), sets.colour.get(), kQsaTooManyChannels},
               {sets.device.get(), spectra.get(), kQsaTooManyChannels},
               {sets.device.get(), shortColour.get(), kQsaBadArgument},
               {none.get(), sets.colour.get(), kQsaBadArgument},
               {nullptr, sets.colour.get(), kQsaBadArgument}};
  for (const auto& c : cases) {
    RBFInterpolation model;
    // Starts from a fitted model so that an empty one afterwards proves that the failed Fit
    // cleared it.
    ASSERT_EQ(kQsaOk, model.Fit(sets.device.get(), sets.colour.get()));
    EXPECT_EQ(c.status, model.Fit(c.inputs, c.outputs));
    EXPECT_EQ(c.status, model.Status());
    EXPECT_EQ(0, model.CentreCount());
    // The old data no longer matches either, in contrast to a refused Refit, which leaves the
    // model as it was.
    EXPECT_FALSE(model.Matches(sets.device.get(), sets.colour.get()));
  }
  // An unfitted model matches empty sets (no points against none fitted).
  RBFInterpolation model;
  EXPECT_TRUE(model.Matches(none.get(), none.get()));
  // With 36 channels the sets are rejected, even though the same object is passed on both sides.
  EXPECT_FALSE(model.Matches(spectra.get(), spectra.get()));
}

}  // namespace
