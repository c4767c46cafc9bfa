#include "engine/printer/layer_optics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(LayerOpticsTest, AbsorbanceTablesMatchTheAngularIntegrals) {
  struct Case {
    double theta, t1, t2;
  };
  const Case cases[] = {{0.0, 0.003241011624, 0.5963457595},    {0.1, 0.00293234067, 0.3823437013},
                        {0.5, 0.00196494218, 0.08946891825},   {1.0, 0.001191294092, 0.01810587914},
                        {2.0, 0.0004378824014, 0.000977722513}, {5.0, 2.174571151e-05, 4.560676369e-07}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theta);
    // Seven significant digits, from the tables and from the integrals.
    EXPECT_NEAR(c.t1, QsaExitTransmission(c.theta), 5e-7 * c.t1);
    EXPECT_NEAR(c.t2, QsaInternalReflection(c.theta), 5e-7 * c.t2);
    EXPECT_NEAR(c.t1, QsaExitTransmissionIntegral(c.theta), 5e-7 * c.t1);
    EXPECT_NEAR(c.t2, QsaInternalReflectionIntegral(c.theta), 5e-7 * c.t2);
  }
  EXPECT_NEAR(kQsaExitTransmissionClear, QsaExitTransmission(0.0), 1e-13);
  EXPECT_NEAR(kQsaInternalDiffuseReflectance, QsaInternalReflection(0.0), 1e-9);
  // Outside [0, 5] the tables hold their end values.
  EXPECT_EQ(QsaExitTransmission(5.0), QsaExitTransmission(9.0));
  EXPECT_EQ(QsaInternalReflection(0.0), QsaInternalReflection(-1.0));
}

TEST(LayerOpticsTest, InversionGivesTheFullToneAbsorbance) {
  struct Case {
    double rg, r, theta;
  };
  const Case cases[] = {{0.9, 0.2, 0.34940}, {0.9, 0.05, 0.94010}, {0.9, 0.01, 1.68576},
                        {0.5, 0.2, 0.10378}, {0.5, 0.01, 1.41065}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    const double u = std::log(c.rg / kQsaInversionFloor), v = std::log(c.r / kQsaInversionFloor);
    EXPECT_NEAR(c.theta, QsaFullToneAbsorbance(u, v), 5e-6);
    EXPECT_NEAR(c.theta, QsaSolveFullToneAbsorbance(c.rg, c.r), 5e-6);
  }
  // A sample not darker than the paper has no absorbance.
  EXPECT_EQ(0.0, QsaSolveFullToneAbsorbance(0.9, 1.5));
  EXPECT_NEAR(0.0, QsaFullToneAbsorbance(std::log(900.0), std::log(1500.0)), 1e-6);
}

TEST(LayerOpticsTest, CheckedInTablesAreThoseOfTheGenerator) {
  const LayerOpticsTables& tables = QsaLayerOptics();
  splineLookupTable1D t1, t2;
  ASSERT_EQ(0, t1.SetSamples(QsaExitTransmissionSamples()));
  ASSERT_EQ(0, t2.SetSamples(QsaInternalReflectionSamples()));
  ASSERT_EQ(tables.t1.Size(), t1.Size());
  ASSERT_EQ(tables.t2.Size(), t2.Size());
  for (int i = 0; i < t1.Size(); ++i) {
    EXPECT_NEAR(t1[i], tables.t1[i], 1e-15) << i;
    EXPECT_NEAR(t2[i], tables.t2[i], 1e-14) << i;
  }
  ASSERT_EQ(0, t1.SetInputRange(kQsaAbsorbanceRange));
  ASSERT_EQ(0, t2.SetInputRange(kQsaAbsorbanceRange));
  const qsaVectorG<double> samples = QsaInversionSamples(t1, t2);
  splineLookupTable2D theta;
  ASSERT_EQ(0, theta.SetFromSamples(samples.Data(), kQsaInversionSamples));
  ASSERT_EQ(tables.theta.Rows(), theta.Rows());
  ASSERT_EQ(tables.theta.Cols(), theta.Cols());
  double worst = 0.0;
  for (int i = 0; i < theta.Rows() * theta.Cols(); ++i) {
    worst = std::max(worst, std::fabs(theta.Data()[i] - tables.theta.Data()[i]));
  }
  EXPECT_LT(worst, 1e-10);
  EXPECT_DOUBLE_EQ(199.0 / std::log(2000.0), tables.theta.ScaleU());
  EXPECT_DOUBLE_EQ(100.0, tables.t1.Scale());
}

}  // namespace

namespace {

qsaVectorG<double> Flat(double value) {
  qsaVectorG<double> v(36);
  for (int i = 0; i < 36; ++i) v[i] = value;
  return v;
}

TEST(LayerOpticsTest, LayerReflectanceEdgeCases) {
  const double x = kQsaFirstSurfaceReflectance;
  qsaVectorG<double> paper(36), ink(36);
  for (int i = 0; i < 36; ++i) {
    paper[i] = 0.8 + 0.003 * i;
    ink[i] = i < 18 ? 0.05 + 0.01 * i : 0.95;  // lighter than the paper from band 18 on
  }
  const qsaVectorG<double> rg = QsaInternalReflectance(paper, x);
  const qsaVectorG<double> none = Flat(0.0);
  const qsaVectorG<double> q = QsaInkParameter(ink, rg, x);
  double out[36];
  // No coverage: the paper alone, the inverse of the internal reflectance.
  QsaLayerReflectance(out, q, rg, none, 0.0, 1.0, 0.0, x);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(paper[i], out[i], 1e-9) << i;
  // The full tone comes back through the layer model.
  QsaLayerReflectance(out, q, rg, none, 0.0, 1.0, 1.0, x);
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(ink[i], out[i], 2e-5 * ink[i]) << i;
  for (int i = 18; i < 36; ++i) EXPECT_EQ(0.0, q[i]) << i;
  // Fluorescence: an ink with base 0 blocks it, coverage c keeps 1 - c.
  const qsaVectorG<double> fluor = Flat(0.01);
  double withF[36], withoutF[36];
  QsaLayerReflectance(withF, q, rg, fluor, 0.0, 1.0, 1.0, x);
  QsaLayerReflectance(withoutF, q, rg, none, 0.0, 1.0, 1.0, x);
  for (int i = 0; i < 36; ++i) EXPECT_DOUBLE_EQ(withoutF[i], withF[i]);
  // A paper darker than the first surface: a tiny positive reflectance.
  const qsaVectorG<double> dark = QsaInternalReflectance(Flat(0.001), x);
  EXPECT_GT(dark[0], 0.0);
  EXPECT_LT(dark[0], 1e-5);
  const qsaVectorG<double> darkQ = QsaInkParameter(Flat(0.0005), dark, x);
  EXPECT_TRUE(std::isfinite(darkQ[0]));
}

}  // namespace

namespace {

// A paper with brighteners: a bump in the blue over a rising base.
qsaVectorG<double> BrightenedPaper() {
  qsaVectorG<double> p(36);
  for (int i = 0; i < 36; ++i) {
    const double d = (380.0 + 10 * i - 440.0) / 25.0;
    p[i] = 0.75 + 0.004 * std::min(i, 20) + 0.08 * std::exp(-d * d);
  }
  return p;
}

double BarePaper(double rg, double f) {
  return kQsaFirstSurfaceReflectance + (kQsaEntranceTransmission * rg + f) * kQsaExitTransmissionClear /
                                            (kQsaDetectorShare * (1.0 - rg * kQsaInternalDiffuseReflectance));
}

TEST(LayerOpticsTest, PaperFluorescenceSeparations) {
  const double x = kQsaFirstSurfaceReflectance;
  // Brightener search: none needed for a paper without a blue bump.
  qsaVectorG<double> rising(36), rg, fluor;
  for (int i = 0; i < 36; ++i) rising[i] = 0.8 + 0.002 * i;
  ASSERT_EQ(kQsaOk, QsaPaperFromBrightener(rising, fluor, rg, x));
  for (int i = 0; i < 36; ++i) EXPECT_EQ(1e-6, fluor[i]) << i;
  // With a bump, some brightener takes it up; paper and fluorescence
  // together give the measurement back.
  const qsaVectorG<double> bright = BrightenedPaper();
  ASSERT_EQ(kQsaOk, QsaPaperFromBrightener(bright, fluor, rg, x));
  EXPECT_GT(fluor[6], 0.01);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(bright[i], BarePaper(rg[i], fluor[i]), 1e-8) << i;
  // From a pair: the UV-free measurement lacks the bump.
  qsaVectorG<double> noUv(36);
  for (int i = 0; i < 36; ++i) noUv[i] = 0.75 + 0.004 * std::min(i, 20);
  ASSERT_EQ(kQsaOk, QsaPaperFromUVPair(rg, fluor, bright, noUv, x));
  for (int i = 0; i < 36; ++i) {
    EXPECT_GE(fluor[i], 0.0);
    EXPECT_GT(rg[i], 0.0);
    EXPECT_NEAR(bright[i], BarePaper(rg[i], fluor[i]), 1e-8) << i;
  }
  EXPECT_EQ(kQsaBadArgument, QsaPaperFromUVPair(rg, fluor, bright, qsaVectorG<double>(3), x));
}

}  // namespace
