/*
 * Checks point storage, linear interpolation and the spline through the shared Interpolator
 * interface. The order of calls is SetSize, SetPoint for each index, Prepare, then Evaluate; the
 * Fill helper does the first three with knots 0.5 apart. Failures are compared as returned status
 * codes.
 */
#include "colorlib/numeric/interpolator.h"

#include <gtest/gtest.h>

#include <memory>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

// With count 4 the knots are 0, 0.5, 1 and 1.5. A failed ASSERT leaves only this helper, so the
// calling test still runs on.
void Fill(Interpolator& interpolator, int count, double (*f)(double)) {
  ASSERT_EQ(interpolator.SetSize(count), 0);
  for (int i = 0; i < count; ++i) ASSERT_EQ(interpolator.SetPoint(i, i * 0.5, f(i * 0.5)), 0);
  ASSERT_EQ(interpolator.Prepare(), 0);
}

double Cubic(double x) { return x * x * x - x + 2; }
double Line(double x) { return 3 * x + 1; }

TEST(Interpolator, PointsAreCheckedAndReadBack) {
  std::unique_ptr<Interpolator> interpolator = std::make_unique<LinearInterpolator>();
  EXPECT_EQ(interpolator->GetX(), nullptr);
  EXPECT_EQ(interpolator->SetPoint(0, 1, 1), kQsaBadArgument);
  ASSERT_EQ(interpolator->SetSize(3), 0);
  EXPECT_EQ(interpolator->GetX()[2], 0.0);  // zero-filled
  ASSERT_EQ(interpolator->SetPoint(1, 2, 5), 0);
  double x = 0, y = 0;
  EXPECT_EQ(interpolator->GetPoint(1, &x, nullptr), 0);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(interpolator->GetPoint(1, nullptr, &y), 0);
  EXPECT_EQ(y, 5.0);
  EXPECT_EQ(interpolator->GetPoint(3, &x, &y), kQsaBadArgument);
  EXPECT_EQ(interpolator->SetPoint(-1, 0, 0), kQsaBadArgument);
}

TEST(Interpolator, LinearHoldsItsEndValues) {
  LinearInterpolator linear;
  Fill(linear, 4, Line);
  double y = 0;
  EXPECT_EQ(linear.Evaluate(-3, &y), 0);
  EXPECT_EQ(y, 1.0);
  linear.Evaluate(0.75, &y);
  EXPECT_EQ(y, Line(0.75));
  linear.Evaluate(9, &y);
  EXPECT_EQ(y, Line(1.5));
  EXPECT_EQ(linear.Evaluate(1, nullptr), 0);
}

TEST(Interpolator, SplineIsNotAKnot) {
  SplineInterpolator spline;
  Fill(spline, 6, Cubic);
  // Fill put the last knot at 2.5, so 3.0 tests extrapolation: the end piece must still follow the
  // cubic.
  for (const double x : {0.1, 1.3, 2.4, 3.0}) {
    double y = 0;
    EXPECT_EQ(spline.Evaluate(x, &y), 0);
    EXPECT_NEAR(y, Cubic(x), 1e-12) << x;
  }
}

TEST(Interpolator, SplineNeedsTwoToThirtyThreePoints) {
  SplineInterpolator spline;
  ASSERT_EQ(spline.SetSize(1), 0);
  EXPECT_EQ(spline.Prepare(), kQsaBadSize);
  double y = 0;
  EXPECT_EQ(spline.Evaluate(0.5, &y), kQsaBadSize);

  Fill(spline, 2, Line);  // two points evaluate linearly
  spline.Evaluate(0.2, &y);
  EXPECT_DOUBLE_EQ(y, Line(0.2));

  // One point more than the limit allows, since n intervals need n + 1 points.
  ASSERT_EQ(spline.SetSize(kQsaSplineMaxIntervals + 2), 0);
  for (int i = 0; i < kQsaSplineMaxIntervals + 2; ++i) spline.SetPoint(i, i, i);
  EXPECT_EQ(spline.Prepare(), kQsaBadSize);

  // The last two knots coincide at x = 1, which leaves an interval of zero width.
  ASSERT_EQ(spline.SetSize(3), 0);
  spline.SetPoint(0, 0, 0);
  spline.SetPoint(1, 1, 1);
  spline.SetPoint(2, 1, 2);
  EXPECT_EQ(spline.Prepare(), kQsaBadSize);
}

}  // namespace
