#include "colorlib/numeric/numeric_kernel.h"

#include <gtest/gtest.h>

TEST(Scaling, RoundsAndHoldsToTheIntegerRange) {
  EXPECT_EQ(QsaScaleToByte(50, 0, 100), 128);
  EXPECT_EQ(QsaScaleToWord(100, 0, 100), 65535);
  EXPECT_EQ(QsaScaleToWord(-0.001, 0, 100), 0);
}

TEST(FixedPoint, RoundsHalfAStepBelowAnIntegerUp) {
  EXPECT_EQ(QsaDoubleToFixed16(0.999995), 0x00010000u);
  EXPECT_EQ(QsaDoubleToFixed16(0.99999), 0x0000FFFFu);
  EXPECT_EQ(QsaFixed16ToDouble(0xFFFF8000u), -0.5);
}

TEST(MatrixInvert, TinyOneByOneIsSingular) {
  const double a[1] = {1e-6};
  double out[1] = {0};
  EXPECT_EQ(QsaMatrixInvert(1, a, out), 20104);
}

TEST(Spline, RepeatedAbscissaIsRejected) {
  const double x[3] = {0, 1, 1}, y[3] = {0, 1, 2};
  double a[3], b[3], c[3], d[3];
  EXPECT_EQ(QsaSplineSetup(2, x, y, 0, 0, 2, a, b, c, d), 20103);
}
