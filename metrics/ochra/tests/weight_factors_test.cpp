#include "metrics/ochra/weight_factors.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/ochra_filter.h"
#include "metrics/ochra/spectrum.h"
#include "metrics/ochra/vocabulary.h"

namespace {

using namespace Norvane::Ochra;
using namespace Norvane::Ochra::Internals;

KvMeasureConditions Conditions(const std::string& illumination, const std::string& observer = "TwoDegree") {
  KvMeasureConditions conditions;
  conditions.SetMeasureCondition(KeyIllumination, illumination);
  conditions.SetMeasureCondition(KeyObserver, observer);
  return conditions;
}

float Sum(const std::vector<float>& table) { return std::accumulate(table.begin(), table.end(), 0.0f); }

TEST(Weightfactors, WhitePointSumsMatchTheCieWhites) {
  const struct {
    const char* illumination;
    const char* observer;
    double x;
    double z;
  } cases[] = {
      {"D50", "TwoDegree", 96.42, 82.52},
      {"D65", "TwoDegree", 95.05, 108.88},
      {"D50", "TenDegree", 96.72, 81.43},
  };
  for (const auto& c : cases) {
    const Weightfactors factors(Conditions(c.illumination, c.observer));
    for (std::uint16_t axis = 0; axis < 3; ++axis) EXPECT_EQ(factors[axis].size(), 36u);
    EXPECT_NEAR(Sum(factors[1]), 100.0, 1e-3) << c.illumination << " " << c.observer;
    EXPECT_NEAR(Sum(factors[0]), c.x, 0.005) << c.illumination << " " << c.observer;
    EXPECT_NEAR(Sum(factors[2]), c.z, 0.005) << c.illumination << " " << c.observer;
    EXPECT_FLOAT_EQ(factors.GetFilterSum(0), Sum(factors[0]));
    EXPECT_EQ(factors.GetFilterSum(1), 100.0f);
    EXPECT_EQ(factors.GetFilterSum(3), 0.0f);
  }
}

// The white points of the other tables catch typing errors in them.  The
// line spectra of the F series depend more on the interpolation method than
// smooth ones, hence their wider tolerance.  F10's reference is the plain
// 5 nm summation of the same table with the CIE 1931 observer at 5 nm (the
// CIE's practice for 5 nm data), worked out apart from the library.
TEST(Weightfactors, EveryIlluminantTableGivesItsWhitePoint) {
  const struct {
    const char* illumination;
    double x;
    double z;
    double tolerance;
  } cases[] = {
      {"A", 109.85, 35.58, 0.01},   {"C", 98.07, 118.23, 0.01},  {"B", 99.09, 85.31, 0.05},
      {"D55", 95.68, 92.14, 0.01},  {"D75", 94.97, 122.64, 0.01}, {"F1", 92.83, 103.66, 0.15},
      {"F2", 99.19, 67.39, 0.15},   {"F3", 103.75, 49.86, 0.15}, {"F4", 109.15, 38.81, 0.15},
      {"F5", 90.87, 98.72, 0.15},   {"F6", 97.31, 60.19, 0.15},  {"F7", 95.04, 108.75, 0.15},
      {"F8", 96.41, 82.33, 0.15},   {"F9", 100.36, 67.86, 0.15}, {"F11", 100.96, 64.35, 0.15},
      {"F12", 108.05, 39.23, 0.15}, {"F10", 96.385, 82.354, 0.005},
  };
  for (const auto& c : cases) {
    const Weightfactors factors(Conditions(c.illumination));
    EXPECT_NEAR(factors.GetFilterSum(0), c.x, c.tolerance) << c.illumination;
    EXPECT_NEAR(factors.GetFilterSum(2), c.z, c.tolerance) << c.illumination;
  }
}

// The normalising factor takes every nanometre from 360 to 780 nm, the last
// included, as the tables do: a perfect white weighs Y = 100 to float
// precision (leaving out 780 nm gave 100.00004 under A).
TEST(Weightfactors, PerfectWhiteWeighsYOneHundred) {
  for (const char* illumination : {"A", "D65", "C"}) {
    const Weightfactors factors(Conditions(illumination));
    double y = 0.0;
    for (const float w : factors[1]) y += w;
    EXPECT_NEAR(100.0, y, 1e-5) << illumination;
  }
}

}  // namespace
