/*
 * Checks the colour difference formulas, the small vector and patch search helpers around them,
 * and the display primaries and gamma helpers. Expected values come from hand calculation or, for
 * CMC, from the separate colour-metrics library. The CMC functions called directly return squared
 * differences, while the selection by formula code returns the root, so comparisons between them
 * take a square root first.
 */
#include "engine/models/color_difference.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/tristimulus.h"
#include "colorlib/spaces/display_primaries.h"
#include "engine/models/tests/synthetic_display.h"
#include "metrics/ochra/ochra_calculator.h"

namespace {

using Norvane::Ochra::KvColorVector;
using Norvane::Ochra::KvMeasureConditions;
using Norvane::Ochra::Internals::OchraCalculator;

TEST(ColorDifference, FormulasByCode) {
  const double grey[3] = {50, 0, 0}, other[3] = {50, 3, 4};
  EXPECT_NEAR(QsaColorDifference(kQsaDifferenceCIELab, kQsaSigLab, grey, other), 5, 1e-9);
  // Code 7 belongs to no formula and gives 0 even for the two different colours below, so a 0 from
  // an unknown code does not mean that the colours match.
  for (int formula : {0, 1, 2, 3, 7}) EXPECT_EQ(QsaColorDifference(formula, kQsaSigLab, other, other), 0);
  EXPECT_EQ(QsaColorDifference(7, kQsaSigLab, grey, other), 0);
  // XYZ input is converted to Lab first.
  double xyz1[3], xyz2[3];
  QsaColorConvertTristimulus(kQsaSigLab, grey, kQsaSigXYZ, xyz1);
  QsaColorConvertTristimulus(kQsaSigLab, other, kQsaSigXYZ, xyz2);
  EXPECT_NEAR(QsaColorDifference(kQsaDifferenceCIELab, kQsaSigXYZ, xyz1, xyz2), 5, 1e-6);
}

// CMC against the colour-metrics library's own formula, standard first.
TEST(ColorDifference, CmcAgreesWithTheMetricsLibrary) {
  // The pairs reach both sides of the formula's case limits. Lightness 10 is below the limit of 16
  // and the third pair sits on it. Hues of about 333 and 281 degrees (first and fifth pair) fall
  // inside the 164 to 345 degree range that has its own hue term, while 124 and 89 degrees fall
  // outside.
  const double pairs[][6] = {{50, 20, -10, 52, 18, -7}, {10, 0, 0, 11, 0, 0},     {16, 0, 0, 17, 0, 0},
                             {70, -40, 60, 68, -35, 58}, {35, 10, -50, 36, 12, -45}, {90, 2, 80, 85, 5, 70}};
  const OchraCalculator calculator;
  const KvMeasureConditions conditions;
  for (const auto& p : pairs) {
    SCOPED_TRACE(p[0]);
    const KvColorVector standard(p[0], p[1], p[2], conditions), sample(p[3], p[4], p[5], conditions);
    for (double l : {1.0, 2.0}) {
      const double ours = std::sqrt(QsaColorDifferenceCMCSquared(p, l, 1, p + 3, kQsaSigLab));
      // The tolerance is about 0.001 for small differences and grows in proportion for large ones.
      EXPECT_NEAR(ours, calculator.GetDeltaE_CMC(standard, sample, l, 1), 1e-3 * (1 + ours));
    }
    EXPECT_NEAR(QsaColorDifference(kQsaDifferenceCMC21, kQsaSigLab, p, p + 3),
                std::sqrt(QsaColorDifferenceCMC21(kQsaSigLab, p, p + 3)), 1e-12);
  }
}

TEST(ColorDifference, CmcLightnessWeightAndAsymmetry) {
  // A neutral standard: SC = 0.638 and SH = SC, so dL alone shows SL.
  const double dark[3] = {10, 0, 0}, darker[3] = {9, 0, 0};
  // Below lightness 16 SL is the constant 0.511, so a step of 1 gives 1 / 0.511², about 3.830.
  EXPECT_NEAR(QsaColorDifferenceCMC11(kQsaSigLab, dark, darker), 1 / (0.511 * 0.511), 1e-9);
  const double at16[3] = {16, 0, 0}, below16[3] = {15, 0, 0};
  // Lightness 16 itself already takes the formula: 0.6556 / 1.2824 is about 0.51123, which gives
  // 3.826 instead of 3.830. The tight tolerance tells the two cases apart.
  const double sl = 0.040975 * 16 / (1 + 0.2824);
  EXPECT_NEAR(QsaColorDifferenceCMC11(kQsaSigLab, at16, below16), 1 / (sl * sl), 1e-9);
  // The weights come from the first colour, the standard. Its chroma is about 41.2 one way round
  // and 31.6 the other, so swapping the arguments changes the result.
  const double a[3] = {50, 40, 10}, b[3] = {55, 10, 30};
  EXPECT_GT(std::fabs(QsaColorDifferenceCMC11(kQsaSigLab, a, b) - QsaColorDifferenceCMC11(kQsaSigLab, b, a)), 0.01);
}

TEST(ColorDifference, DistancesNearestPatchAndRanges) {
  const double a[3] = {1, 2, 3}, b[3] = {4, 6, 3};
  EXPECT_EQ(QsaSquaredDistance3(a, b), 25);
  EXPECT_EQ(QsaDistance3(a, b), 5);

  SetPtr set(QsaMeasDataNew(kQsaSigLab, 3, 3));
  const double p0[10] = {50, 10, 10}, p1[10] = {60, 0, 0};
  QsaMeasDataSetPatch(set.get(), 0, p0);
  QsaMeasDataSetPatch(set.get(), 1, p1);
  // Patches 1 and 2 are equal, so the search must keep the first of two equally near patches and
  // answer index 1.
  QsaMeasDataSetPatch(set.get(), 2, p1);
  int16_t index = -5;
  double distance = -1;
  EXPECT_EQ(QsaFindNearestPatch(set.get(), p1, &index, &distance), kQsaOk);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(distance, 0);
  SetPtr empty(QsaMeasDataNew(kQsaSigLab, 0, 3));
  // An empty set still answers kQsaOk, with index 0 and a huge distance. Callers must look at the
  // distance or the count before they use the index.
  EXPECT_EQ(QsaFindNearestPatch(empty.get(), p1, &index, &distance), kQsaOk);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(distance, 3.4e38);

  double v[3] = {5, 0, 10};
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10}, to0[3] = {100, 0, -1}, to1[3] = {200, 1, 1};
  // The vector is mapped in place, each component with its own ranges: 5 of 0..10 is the middle of
  // 100..200, so 150, and 10 of 0..10 is the top of -1..1, so 1.
  EXPECT_EQ(QsaMapVector3Range(v, lo, hi, to0, to1), kQsaOk);
  EXPECT_DOUBLE_EQ(v[0], 150);
  EXPECT_DOUBLE_EQ(v[1], 0);
  EXPECT_DOUBLE_EQ(v[2], 1);
}

TEST(ColorDifference, GridIndexToPcs) {
  double out[3];
  // With 33 grid points the indices run 0..32. Index 32 gives L = 100, index 0 gives a = -128, and
  // index 16, the middle, gives b = 0 exactly, so neutral colours lie on a grid point.
  EXPECT_EQ(QsaGridIndexToPcs(out, 33, 32, 0, 16, kQsaSigLab), kQsaOk);
  EXPECT_DOUBLE_EQ(out[0], 100);
  EXPECT_DOUBLE_EQ(out[1], -128);
  EXPECT_DOUBLE_EQ(out[2], 0);
  EXPECT_EQ(QsaGridIndexToPcs(out, 33, 32, 32, 0, kQsaSigXYZ), kQsaOk);
  EXPECT_DOUBLE_EQ(out[0], 199.997);
  EXPECT_DOUBLE_EQ(out[2], 0);
  EXPECT_EQ(QsaGridIndexToPcs(out, 33, 1, 1, 1, kQsaSigRGB), 20704);
}

TEST(DisplayPrimaries, ScaledToTheWhite) {
  const double white[3] = {96.42, 100, 82.49};
  // These primaries already sum to the white (43.6 + 38.5 + 14.32 = 96.42 in X), so every scale
  // factor is 1 and red must come back unchanged.
  double red[3] = {43.6, 22.3, 1.4}, green[3] = {38.5, 71.7, 9.7}, blue[3] = {14.32, 6.0, 71.39};
  const double keptRed[3] = {43.6, 22.3, 1.4};
  EXPECT_EQ(QsaScalePrimariesToWhite(white, red, green, blue), kQsaOk);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(red[c], keptRed[c], 1e-12);
    EXPECT_NEAR(red[c] + green[c] + blue[c], white[c], 1e-12);
  }
  // Y and Z already sum to the white here; only X is out of range, so the check sees the limit of
  // 200 alone.
  double big[3] = {300, 10, 10}, g2[3] = {0, 10, 10}, b2[3] = {0, 80, 62.49};
  QsaScalePrimariesToWhite(white, big, g2, b2);
  EXPECT_NEAR(big[0], 96.42, 1e-9);  // 300 first held to 200, then 200 * 96.42 / 200
  // No primary with any Z (a failed blue reading): X and Y still sum to the
  // white, Z stays 0 in all three and nothing turns infinite.
  double r3[3] = {40, 20, 0}, g3[3] = {35, 70, -1}, b3[3] = {15, 6, 0};
  EXPECT_EQ(QsaScalePrimariesToWhite(white, r3, g3, b3), kQsaOk);
  for (int c = 0; c < 2; ++c) EXPECT_NEAR(r3[c] + g3[c] + b3[c], white[c], 1e-12);
  EXPECT_NEAR(r3[0], 40 * 96.42 / 90, 1e-12);
  EXPECT_EQ(r3[2], 0);
  EXPECT_EQ(g3[2], 0);
  EXPECT_EQ(b3[2], 0);
}

TEST(DisplayPrimaries, GammaFromThreePoints) {
  struct Case {
    double x0, x1, xm, y0, y1, ym, gamma, tolerance;
  };
  // The first case is ln(0.2195) / ln(128 / 255), about 2.2001. The other three have no usable
  // logarithm ratio and return fixed values, so their tolerance of 0 asks for exact equality.
  const Case cases[] = {
      {0, 255, 128, 0, 100, 21.95, 2.2001, 5e-5},  // the wizard's check of a 2.2 display
      {0, 255, 128, 10, 100, 10, 4.0, 0},          // middle response at the black response
      {0, 255, 0, 0, 100, 50, 2.2, 0},             // middle level at the black level
      {0, 255, 128, 0, 100, 120, 1.2e-6, 0},       // middle response above white
  };
  for (const Case& c : cases) EXPECT_NEAR(QsaGammaFromThreePoints(c.x0, c.x1, c.xm, c.y0, c.y1, c.ym), c.gamma, c.tolerance);
}

}  // namespace
