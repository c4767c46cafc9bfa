/*
 * Checks that an adaptation matrix carries the source white onto the destination white, and what
 * is left behind when the whites are unusable. ComputeMatrix may rescale the caller's arrays, so
 * the tests look at those after the call as well as at the matrix. The last test takes the other
 * route, where an illuminant spectrum sets the source white and the matrix is built later.
 */
#include "colorlib/adapt/chromatic_adaptation.h"

#include <gtest/gtest.h>

#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

void ExpectVector(const double* actual, const double* expected, double tolerance) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

}  // namespace

TEST(ChromaticAdaptation, BradfordD65ToD50) {
  ChromaticAdaptation adaptation;
  double d65[3] = {95.04, 100, 108.89};
  double d50[3] = {96.42, 100, 82.49};
  ASSERT_EQ(adaptation.ComputeMatrix(kQsaAdaptBradford, d65, d50, 1.0), kQsaOk);
  double m[9];
  ASSERT_EQ(adaptation.GetMatrix(m), kQsaOk);
  const double bradford[9] = {1.0478, 0.0229, -0.0501, 0.0295, 0.9905, -0.0170, -0.0092, 0.0150, 0.7521};
  // The reference entries are rounded to four decimals and are matched only to 1e-3, while the
  // white below must be met to 1e-9.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], bradford[i], 1e-3) << i;
  double white[3];
  ASSERT_EQ(adaptation.Apply(d65, white), kQsaOk);
  ExpectVector(white, d50, 1e-9);
  ExpectVector(adaptation.DestinationWhite(), d50, 0);
  EXPECT_EQ(adaptation.Type(), kQsaAdaptBradford);
}

TEST(ChromaticAdaptation, EveryMatrixCarriesTheWhite) {
  for (int32_t type : {0, 2, 3, 4, 5, 6, 17}) {
    ChromaticAdaptation adaptation;
    // The Y of 20 is to be brought to 100 in place, so the array comes back multiplied by 5.
    double source[3] = {10, 20, 10};
    double destination[3] = {96.42, 100, 82.49};
    ASSERT_EQ(adaptation.ComputeMatrix(type, source, destination, 1.0), kQsaOk) << type;
    const double scaled[3] = {50, 100, 50};
    ExpectVector(source, scaled, 1e-12);
    double white[3];
    adaptation.Apply(scaled, white);
    ExpectVector(white, destination, 1e-9);
    // No adaptation at degree 0.
    ASSERT_EQ(adaptation.ComputeMatrix(type, source, destination, 0.0), kQsaOk);
    adaptation.Apply(scaled, white);
    ExpectVector(white, scaled, 1e-9);
  }
}

TEST(ChromaticAdaptation, DegenerateAndHugeWhites) {
  ChromaticAdaptation adaptation;
  double source[3] = {96.42, 100, 82.49};
  double zeroY[3] = {50, 0, 50};
  // A Y of 0 cannot be scaled to 100: the call must fail, leave the identity matrix and not alter
  // the array.
  ASSERT_EQ(adaptation.ComputeMatrix(kQsaAdaptBradford, source, zeroY, 1.0), kQsaGamutTransformFailed);
  double m[9];
  adaptation.GetMatrix(m);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]);
  EXPECT_EQ(zeroY[0], 50);

  // The largest component is held to 500, so all three shrink by 500 / 600 and 100 becomes 83.33.
  double huge[3] = {600, 100, 100};
  EXPECT_EQ(adaptation.ComputeMatrix(kQsaAdaptBradford, source, huge, 1.0), kQsaGamutTransformFailed);
  const double limited[3] = {500, 500.0 / 6, 500.0 / 6};
  ExpectVector(huge, limited, 1e-9);
  double white[3];
  EXPECT_EQ(adaptation.Apply(source, white), kQsaOk);  // the matrix was still built
  ExpectVector(white, limited, 1e-9);
}

TEST(ChromaticAdaptation, IlluminantMakesTheMatrixPending) {
  ChromaticAdaptation adaptation;
  double a[kQsaSpectrumBands];
  ASSERT_EQ(QsaPlanckSpectrum(a, 2856), kQsaOk);
  adaptation.SetIlluminant(a);
  EXPECT_TRUE(adaptation.IsPending());
  EXPECT_NEAR(adaptation.SourceWhite()[1], 100, 1e-9);
  EXPECT_GT(adaptation.SourceWhite()[0], 105);  // a warm white
  double xyz[3] = {50, 50, 50}, out[3];
  // Apply does not build a pending matrix; it reports the state but still writes the output
  // through the matrix it has.
  EXPECT_EQ(adaptation.Apply(xyz, out), kQsaNullRecord);
  ExpectVector(out, xyz, 0);  // stale identity

  // A perfect reflector under the illuminant lands on the destination white.
  double reflector[kQsaSpectrumBands];
  for (double& r : reflector) r = 1;
  // AdaptSpectrum builds the pending matrix itself, so the pending state is gone afterwards.
  ASSERT_EQ(adaptation.AdaptSpectrum(reflector, out), kQsaOk);
  EXPECT_FALSE(adaptation.IsPending());
  ExpectVector(out, QsaD50White, 1e-9);

  adaptation.Reset();
  ExpectVector(adaptation.SourceWhite(), QsaD50White, 0);
  // A null spectrum has to be answered with a status.
  EXPECT_EQ(adaptation.AdaptSpectrum(nullptr, out), kQsaMissingData);
}
