#include "colorlib/spaces/ciecam02.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/tristimulus.h"

namespace {

// The worked example of the CIE 159:2004 publication.
QsaCiecamViewingConditions WorkedExampleConditions() {
  QsaCiecamViewingConditions vc{};
  const double conditions[6] = {200, 98.88, 90, 32.03, 18, 0};
  const double surround[3] = {0.69, 1.0, 1.0};
  EXPECT_EQ(vc.Setup(conditions, surround, false), kQsaOk);
  return vc;
}

}  // namespace

TEST(Ciecam02, WorkedExample) {
  QsaCiecamViewingConditions vc = WorkedExampleConditions();
  EXPECT_NEAR(vc.fl, 1.0, 1e-4);  // so colourfulness M equals chroma C here
  const double xyz[3] = {19.31, 23.93, 10.14};
  double jmh[3];
  vc.Forward(xyz, jmh);
  // The model departs from the publication in two places: its adapted red
  // response (19.37) lies below 20 and is linearised, and the first
  // Hunt-Pointer-Estévez entry is 0.3897.  The published J 48.0314,
  // C = M 38.7789 and h 191.0452 are therefore met to these tolerances.
  EXPECT_NEAR(jmh[0], 48.0314, 0.02);
  EXPECT_NEAR(jmh[1], 38.7789, 0.1);
  EXPECT_NEAR(jmh[2], 191.0452, 0.01);
  // The model's own values for this colour.
  EXPECT_NEAR(jmh[0], 48.0457, 1e-3);
  EXPECT_NEAR(jmh[1], 38.6945, 1e-3);
  EXPECT_NEAR(jmh[2], 191.0383, 1e-3);

  double back[3];
  vc.Inverse(jmh, back);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], xyz[i], 1e-9);
}

TEST(Ciecam02, DefaultModelMapsTheWhiteToLightness100) {
  const QsaCiecamViewingConditions& vc = QsaCiecamModel();
  EXPECT_EQ(vc.d, 1.0);
  EXPECT_EQ(vc.adaptingLuminance, 31.83);
  double jmh[3];
  vc.Forward(QsaD50White, jmh);
  EXPECT_NEAR(jmh[0], 100, 1e-9);
  EXPECT_NEAR(jmh[1], 0, 0.05);
  double back[3];
  vc.Inverse(jmh, back);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], QsaD50White[i], 1e-9);
  const double grey[3] = {20, 20, 20};
  vc.Forward(grey, jmh);
  EXPECT_EQ(vc.NeutralLightness(20), jmh[0]);
  EXPECT_EQ(vc.NeutralLightnessScaled(20), jmh[0]);
}

TEST(Ciecam02, InverseEdges) {
  const QsaCiecamViewingConditions& vc = QsaCiecamModel();
  double atZero[3], atMinimum[3];
  const double zeroJ[3] = {0, 20, 40}, minimumJ[3] = {0.01, 20, 40};
  vc.Inverse(zeroJ, atZero);
  vc.Inverse(minimumJ, atMinimum);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(atZero[i], atMinimum[i]);

  // Without colourfulness the inverse gives a neutral: forward again has M = 0.
  const double neutral[3] = {60, 0, 123};
  double xyz[3], jmh[3];
  vc.Inverse(neutral, xyz);
  vc.Forward(xyz, jmh);
  EXPECT_NEAR(jmh[0], 60, 1e-9);
  EXPECT_NEAR(jmh[1], 0, 1e-6);
}

TEST(Ciecam02, LowResponsesAreLinearised) {
  const QsaCiecamViewingConditions& vc = QsaCiecamModel();
  // A dark colour whose adapted responses lie between 0.8 and 20 comes back.
  double rgb[3] = {10, 12, 15}, xyz[3], jmh[3], back[3];
  QsaCat02ToXYZ(rgb, xyz);
  vc.Forward(xyz, jmh);
  vc.Inverse(jmh, back);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], xyz[i], 1e-9);
  // A response of -1 becomes 0.25 and does not come back.
  const double negative[3] = {-1, 12, 15};
  QsaCat02ToXYZ(negative, xyz);
  vc.Forward(xyz, jmh);
  vc.Inverse(jmh, back);
  double backRgb[3];
  QsaXYZToCat02(back, backRgb);
  EXPECT_GT(std::fabs(backRgb[0] + 1), 0.1);
}
