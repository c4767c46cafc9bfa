// Every model fitted to 125 patches of a synthetic display (sRGB
// primaries, gamma 2.2, 0.2 % relative noise) and asked for 100 other
// patches; the CIEDE2000 differences come from the colour-metrics library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "colorlib/spaces/tristimulus.h"
#include "engine/models/local_regression_model.h"
#include "engine/models/polynomial_model.h"
#include "engine/models/tests/synthetic_display.h"
#include "metrics/ochra/ochra_calculator.h"

namespace {

using Norvane::Ochra::KvColorVector;
using Norvane::Ochra::KvMeasureConditions;
using Norvane::Ochra::Internals::OchraCalculator;

using Predictor = std::function<QsaStatus(const double* rgb, double* xyz)>;

struct Accuracy {
  double mean = 0, max = 0;
};

// Scores one predictor against noise-free patches. The fixed seed 99 gives every model the same
// 100 colours, so their scores can be compared.
Accuracy HeldOut(const Predictor& predict) {
  const DisplaySets truth = MakeDisplaySets(RandomRGB(100, 99), 0, 1);
  const OchraCalculator calculator;
  const KvMeasureConditions conditions;
  Accuracy a;
  for (int i = 0; i < 100; ++i) {
    // The prediction starts at zero, so a failed call is scored as black instead of as leftover
    // memory.
    double rgb[10], xyz[10], predicted[3] = {}, lab1[3], lab2[3];
    QsaMeasDataGetPatch(truth.device.get(), i, rgb);
    QsaMeasDataGetPatch(truth.cie.get(), i, xyz);
    EXPECT_EQ(predict(rgb, predicted), kQsaOk);
    QsaColorConvertTristimulus(kQsaSigXYZ, xyz, kQsaSigLab, lab1);
    QsaColorConvertTristimulus(kQsaSigXYZ, predicted, kQsaSigLab, lab2);
    const double d = calculator.GetDeltaE_2000(KvColorVector(lab1[0], lab1[1], lab1[2], conditions),
                                               KvColorVector(lab2[0], lab2[1], lab2[2], conditions), 1, 1, 1);
    // The divisor must stay equal to the number of patches drawn above and to the loop limit.
    a.mean += d / 100;
    // A NaN difference would slip past std::max, which then keeps the old maximum. It still turns
    // the mean into NaN, and the mean's limit check fails.
    a.max = std::max(a.max, d);
  }
  return a;
}

// The fit function trains a model on the sets, hands its ownership to the shared pointer and
// returns a predictor that only borrows it.
struct Case {
  const char* name;
  double meanLimit, maxLimit;
  std::function<Predictor(DisplaySets&, std::shared_ptr<void>&)> fit;
};

// Takes ownership of the model. The holder is a shared_ptr<void> with a matching deleter, so
// polynomial and local regression models fit the same slot. The lambda keeps a bare pointer and is
// valid only while the holder lives.
Predictor Polynomial(QsaPolynomialModel* model, std::shared_ptr<void>& keep) {
  keep.reset(model, [](void* m) { QsaFreePolynomialModel(static_cast<QsaPolynomialModel*>(m)); });
  return [model](const double* rgb, double* xyz) {
    return QsaEvaluatePolynomialModel(rgb[0], rgb[1], rgb[2], kQsaSigXYZ, xyz, model);
  };
}

Predictor CreatedPolynomial(DisplaySets& sets, std::shared_ptr<void>& keep, const QsaPolynomialModelOptions& o) {
  QsaPolynomialModel* model = nullptr;
  EXPECT_EQ(QsaCreatePolynomialModel(sets.device.get(), sets.cie.get(), &model, o, nullptr), kQsaOk);
  return Polynomial(model, keep);
}

Predictor LocalRegression(DisplaySets& sets, std::shared_ptr<void>& keep, int layers, int smooth) {
  QsaLocalRegressionModel* model = QsaNewLocalRegressionModel();
  // The holder takes the model before the build, so it is freed even when the build reports an
  // error.
  keep.reset(model, [](void* m) { QsaFreeLocalRegressionModel(static_cast<QsaLocalRegressionModel*>(m)); });
  QsaLocalRegressionBuild build;
  build.maxLayers = layers;
  build.smooth = smooth;
  EXPECT_EQ(QsaBuildLocalRegressionModel(sets.device.get(), sets.cie.get(), model, build), kQsaOk);
  return [model](const double* rgb, double* xyz) {
    return QsaEvaluateLocalRegressionModel(kQsaSigRGB, rgb, kQsaSigXYZ, xyz, model);
  };
}

TEST(HeldOutAccuracy, EveryModelPredictsUnseenPatches) {
  // The two numbers are the limits for the mean and the largest CIEDE2000 difference.
  const Case cases[] = {
      {"polynomial, matrix on estimated gammas", 3.5, 8.0,
       [](DisplaySets& s, std::shared_ptr<void>& k) {
         QsaPolynomialModelOptions o;
         o.estimateGammas = true;
         return CreatedPolynomial(s, k, o);
       }},
      {"polynomial, matrix on smooth curves", 0.3, 1.0,
       [](DisplaySets& s, std::shared_ptr<void>& k) {
         QsaPolynomialModelOptions o;
         o.curves.smooth = 1;
         return CreatedPolynomial(s, k, o);
       }},
      {"polynomial, offset matrix on scatter curves", 2.0, 6.0,
       [](DisplaySets& s, std::shared_ptr<void>& k) {
         QsaPolynomialModelOptions o;
         // Term 0 is the constant, which turns the matrix into a matrix with an offset.
         o.constantTerm = true;
         return CreatedPolynomial(s, k, o);
       }},
      {"polynomial, 19 terms on gamma curves", 0.3, 1.5,
       [](DisplaySets& s, std::shared_ptr<void>& k) {
         QsaPolynomialModel* model = QsaNewPolynomialModel(0, 18);
         // The curves must be set before the fit, because the coefficients are fitted to device
         // values that have already passed through them.
         EXPECT_EQ(QsaSetPolynomialModelGammaCurves(s.device.get(), s.cie.get(), model), kQsaOk);
         EXPECT_EQ(QsaFitPolynomialModel(s.device.get(), s.cie.get(), model, false, nullptr), kQsaOk);
         return Polynomial(model, k);
       }},
      {"local regression, global layer", 0.3, 1.0,
       [](DisplaySets& s, std::shared_ptr<void>& k) { return LocalRegression(s, k, 1, 1); }},
      {"local regression, 20 layers of 7 terms", 1.0, 3.0,
       [](DisplaySets& s, std::shared_ptr<void>& k) { return LocalRegression(s, k, 20, 0); }},
      {"local regression, 20 layers of 4 terms", 0.3, 1.0,
       [](DisplaySets& s, std::shared_ptr<void>& k) { return LocalRegression(s, k, 20, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sets are rebuilt for each case with the same seed. Every model thus trains on the same 5
    // x 5 x 5 grid with the same noise, and no fit can see sets touched by an earlier one.
    DisplaySets training = MakeDisplaySets(GridRGB(5), 0.002, 2026);
    // Declared outside the scoring call, the holder outlives the temporary predictor and frees the
    // model at the end of each round.
    std::shared_ptr<void> keep;
    const Accuracy a = HeldOut(c.fit(training, keep));
    std::printf("%-45s mean dE00 %.3f  max dE00 %.3f\n", c.name, a.mean, a.max);
    EXPECT_LT(a.mean, c.meanLimit);
    EXPECT_LT(a.max, c.maxLimit);
  }
}

}  // namespace
