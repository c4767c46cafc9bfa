/*
 * Creates, fits and evaluates polynomial models that turn RGB device values into XYZ. A model is
 * created with a range of basis-table entries, fitted to a device set and a CIE set of equal
 * length, and then evaluated. During weighting it reads the charts through borrowed pointers. Some
 * tests bypass the fit by setting those pointers or the coefficients directly, which gives exact
 * expected values, while the last two use the call that allocates and fits in one go and then take
 * ownership of its result.
 */
#include "engine/models/polynomial_model.h"

#include <gtest/gtest.h>

#include "colorlib/spaces/tristimulus.h"
#include "engine/models/tests/synthetic_display.h"

namespace {

struct ModelDeleter {
  void operator()(QsaPolynomialModel* m) const { QsaFreePolynomialModel(m); }
};
using ModelPtr = std::unique_ptr<QsaPolynomialModel, ModelDeleter>;

TEST(PolynomialModel, NewClampsTheTermRange) {
  // A first index above the last is refused with null, whereas indices outside the table are
  // clamped.
  EXPECT_EQ(QsaNewPolynomialModel(5, 2), nullptr);
  // The range includes both ends: -3 is raised to 0, and entries 0 to 2 make three terms.
  ModelPtr low(QsaNewPolynomialModel(-3, 2));
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->termCount, 3);
  EXPECT_EQ(low->terms[0], QsaBasisTable3[0]);
  EXPECT_EQ(low->curves.kind, kQsaCurveIdentity);
  // The last index 40 is lowered to 18, the end of the table, so 18 - 10 + 1 = 9 terms remain.
  ModelPtr high(QsaNewPolynomialModel(10, 40));
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->termCount, 9);
  EXPECT_EQ(high->terms[0], QsaBasisTable3[10]);
  EXPECT_EQ(high->terms[8], QsaBasisTable3[18]);
}

// The rows of a weighted three-term fit are held so that the white's
// device values (full drive unless given: a chart's white patch, a
// balance of the channels) give the D50 white exactly.
TEST(PolynomialModel, WeightedThreeTermFitMapsDeviceWhiteToD50) {
  DisplaySets sets = MakeDisplaySets(GridRGB(5), 0.002, 7);
  const double full[3] = {255, 255, 255}, patch[3] = {244, 233, 199};
  // The casts give the braced lists a single element type; a bare nullptr beside a pointer could
  // not be deduced. The two loops cover the four combinations of given and default white and
  // reference.
  for (const double* white : {static_cast<const double*>(nullptr), patch}) {
    for (const double* reference : {static_cast<const double*>(nullptr), static_cast<const double*>(QsaD50White)}) {
      ModelPtr model(QsaNewPolynomialModel(1, 3));
      ASSERT_EQ(QsaFitPolynomialModel(sets.device.get(), sets.cie.get(), model.get(), true, reference, white), kQsaOk);
      // The model only borrows the charts while it is being fitted. Both pointers must be cleared
      // afterwards, or they would dangle once the caller frees the sets.
      EXPECT_EQ(model->deviceSet, nullptr);
      EXPECT_EQ(model->cieSet, nullptr);
      const double* drive = white ? white : full;
      double xyz[3];
      ASSERT_EQ(QsaEvaluatePolynomialModel(drive[0], drive[1], drive[2], kQsaSigXYZ, xyz, model.get()), kQsaOk);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(xyz[c], QsaD50White[c], 1e-9) << drive[0];
    }
  }
}

// A CIE set that cannot be read as XYZ makes every attempt fail.
TEST(PolynomialModel, FailingFitDropsThreeTermsPerAttempt) {
  DisplaySets sets = MakeDisplaySets(GridRGB(3), 0, 1);
  SetPtr unreadable(QsaMeasDataDuplicate(sets.cie.get()));
  QsaMeasDataSetColorSpace(unreadable.get(), kQsaSigRGB);
  struct Case {
    int16_t last, termsAfter;
  };
  // The ranges start at 0, so a last index of 18 means 19 terms, which shrink as 19, 16, 13, 10,
  // 7, 4 and stop there. Last 9 goes 10, 7, 4 and last 6 goes 7, 4, while a model of just three
  // terms ends at 0.
  for (const Case c : {Case{18, 4}, Case{9, 4}, Case{6, 4}, Case{2, 0}}) {
    ModelPtr model(QsaNewPolynomialModel(0, c.last));
    EXPECT_EQ(QsaFitPolynomialModel(sets.device.get(), unreadable.get(), model.get(), false, nullptr), 20704);
    EXPECT_EQ(model->termCount, c.termsAfter) << c.last;
  }
  ModelPtr model(QsaNewPolynomialModel(1, 3));
  SetPtr shorter(QsaMeasDataNew(kQsaSigXYZ, 2, 3));
  EXPECT_EQ(QsaFitPolynomialModel(sets.device.get(), shorter.get(), model.get(), false, nullptr), 20703);
  EXPECT_EQ(QsaFitPolynomialModel(nullptr, sets.cie.get(), model.get(), false, nullptr), 20003);
}

TEST(PolynomialModel, PatchesBeyondTheDeviceWhiteWeighNothing) {
  // The first patch acts as the white at 250. Red exceeds it in one channel, which is enough for
  // weight 0 although its other channels are 0; the grey at 100 lies within it.
  DisplaySets sets = MakeDisplaySets({{250, 250, 250}, {255, 0, 0}, {100, 100, 100}}, 0, 1);
  ModelPtr model(QsaNewPolynomialModel(1, 3));
  // The weight functions find the charts through the model, so these fields must be set before a
  // direct call. The sets keep ownership.
  model->deviceSet = sets.device.get();
  model->cieSet = sets.cie.get();
  for (auto weight : {QsaPolynomialModelLightnessWeight, QsaPolynomialModelChromaWeight}) {
    EXPECT_EQ(weight(1, 0, nullptr, nullptr, model.get()), 0);
    EXPECT_GT(weight(2, 0, nullptr, nullptr, model.get()), 0);
  }
  EXPECT_EQ(QsaPolynomialModelReferenceWeight(1, 1, QsaD50White, nullptr, model.get()), 0);
  // Dark colours weigh more than light ones.
  EXPECT_GT(QsaPolynomialModelLightnessWeight(2, 1, nullptr, nullptr, model.get()),
            QsaPolynomialModelLightnessWeight(0, 1, nullptr, nullptr, model.get()));
}

TEST(PolynomialModel, DampingPullsOvershootTowardsThreeQuartersWhite) {
  // X at 0 and Y at 1.5 times the white's 100 still count as inside, so nothing is damped.
  double inside[3] = {0, 150, 123};
  QsaDampPolynomialModelXYZ(inside);
  EXPECT_EQ(inside[1], 150);
  ModelPtr model(QsaNewPolynomialModel(1, 3));
  // At full drive the rows give X = -72.315, which is minus three quarters of the white's 96.42.
  // Halfway to (72.315, 75, 61.8675) X reaches 0, and the same half step takes Y from 50 to 62.5
  // and Z from 50 to 55.93375.
  const double rows[9] = {-72.315, 0, 0, 0, 50, 0, 0, 0, 50};
  std::copy(rows, rows + 9, model->coefficients);
  const double device[10] = {255, 255, 255};
  double damped[3], plain[3];
  ASSERT_EQ(QsaPolynomialModelForwardDamped(kQsaSigRGB, device, kQsaSigXYZ, damped, model.get()), kQsaOk);
  ASSERT_EQ(QsaPolynomialModelForward(kQsaSigRGB, device, kQsaSigXYZ, plain, model.get()), kQsaOk);
  EXPECT_NEAR(damped[0], 0, 1e-9);
  EXPECT_NEAR(damped[1], 62.5, 1e-9);
  EXPECT_NEAR(damped[2], 55.93375, 1e-9);
  EXPECT_NEAR(plain[0], -72.315, 1e-9);
}

// The primaries model and the matrices recover the display's primaries.
TEST(PolynomialModel, PrimariesMatrixOfASyntheticDisplay) {
  DisplaySets sets = MakeDisplaySets(GridRGB(5), 0, 3);
  double matrix[9], inverse[9];
  ASSERT_EQ(QsaPrimariesMatrixFromData(sets.device.get(), sets.cie.get(), matrix, inverse), kQsaOk);
  // This matrix applies per device unit, so the factor 255 brings it to full drive.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(matrix[k] * 255, kSrgbD50[k], 1.0) << k;
  const double gammas[3] = {2.2, 2.2, 2.2};
  ASSERT_EQ(QsaFitDeviceMatrix(sets.device.get(), sets.cie.get(), gammas, false, 0, nullptr, matrix), kQsaOk);
  // Each row is divided by its white component, and k / 3 picks that row: entry 4 is about 0.7169,
  // and times 100 it gives green's Y of 71.68786.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(matrix[k] * QsaD50White[k / 3], kSrgbD50[k], 1e-6) << k;
  ASSERT_EQ(QsaFitDeviceMatrix(sets.device.get(), sets.cie.get(), gammas, true, 0, nullptr, matrix), kQsaOk);
  // Rows that sum to 1 send full drive in all channels to the white.
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(matrix[3 * row] + matrix[3 * row + 1] + matrix[3 * row + 2], 1, 1e-12);
}

TEST(PolynomialModel, CreateInOneCall) {
  DisplaySets sets = MakeDisplaySets(GridRGB(5), 0, 3);
  QsaPolynomialModel* model = nullptr;
  QsaPolynomialModelOptions options;
  options.estimateGammas = true;
  ASSERT_EQ(QsaCreatePolynomialModel(sets.device.get(), sets.cie.get(), &model, options, nullptr), kQsaOk);
  ModelPtr owned(model);
  EXPECT_EQ(model->curves.kind, kQsaCurveGamma);
  EXPECT_NEAR(model->curves.params.param[1], 2.2, 0.05);
  SetPtr shorter(QsaMeasDataNew(kQsaSigXYZ, 2, 3));
  // A non-null marker shows that a failed call resets the pointer. It is never dereferenced, and
  // the first model stays with owned.
  model = reinterpret_cast<QsaPolynomialModel*>(1);
  EXPECT_NE(QsaCreatePolynomialModel(sets.device.get(), shorter.get(), &model, options, nullptr), kQsaOk);
  EXPECT_EQ(model, nullptr);
}

// Grey-axis channel curves from the chart's greys: the model then
// predicts the display's colours closely.
TEST(PolynomialModel, CreateWithGreyAxisCurves) {
  DisplaySets sets = MakeDisplaySets(GridRGB(7), 0, 3);
  QsaPolynomialModel* model = nullptr;
  QsaPolynomialModelOptions options;
  options.curves.greyAxis = true;
  options.curves.withModel = true;
  ASSERT_EQ(QsaCreatePolynomialModel(sets.device.get(), sets.cie.get(), &model, options, nullptr), kQsaOk);
  ModelPtr owned(model);
  EXPECT_EQ(model->curves.points.pointCount[0], 51);
  double worst = 0;
  for (int i = 0; i < QsaMeasDataGetCount(sets.device.get()); ++i) {
    double rgb[10] = {}, xyz[10] = {}, predicted[10] = {};
    QsaMeasDataGetPatch(sets.device.get(), i, rgb);
    QsaMeasDataGetPatch(sets.cie.get(), i, xyz);
    ASSERT_EQ(QsaEvaluatePolynomialModel(rgb[0], rgb[1], rgb[2], kQsaSigXYZ, predicted, model), kQsaOk);
    // Takes the largest error over all 343 patches and the three components, on the 0..100 scale.
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(predicted[c] - xyz[c]));
  }
  EXPECT_LT(worst, 1.0);
}

}  // namespace
