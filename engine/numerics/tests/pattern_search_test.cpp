/*
 * Tests a direct search that probes each free coordinate up and down by a step, moves only on
 * improvement and shrinks the step until it falls below a minimum. Small objective functions with
 * known behaviour drive it, and one counts its calls so that the amount of work can be checked.
 * QsaPatternSearchRun performs a single search, and QsaPatternSearchMinimize builds on such runs.
 */
#include "engine/numerics/pattern_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/core/status.h"

namespace {

struct Bowl {
  double centre[2];
  int evaluations = 0;
};

double BowlValue(const double* p, void* data) {
  auto* bowl = static_cast<Bowl*>(data);
  ++bowl->evaluations;
  const double dx = p[0] - bowl->centre[0];
  const double dy = p[1] - bowl->centre[1];
  return dx * dx + 3.0 * dy * dy;
}

void NoConstraint(double*, void*) {}

// Both probe directions go through this constraint, so a step beyond the bound lands back on it.
void ClampToUnit(double* p, void*) { p[0] = std::clamp(p[0], -1.0, 1.0); }

double NegativeSquare(const double* p, void*) { return -p[0] * p[0]; }
double Constant(const double*, void*) { return 7.0; }
// Has no minimum: each step down improves the value, so the step never shrinks.
double Falling(const double* p, void*) { return p[0]; }

TEST(PatternSearchTest, FindsTheMinimumOfABowlWithinTheFinalStep) {
  Bowl bowl{{1.0, -2.0}};
  double x[2] = {0.0, 0.0};
  EXPECT_EQ(kQsaOk, QsaPatternSearchMinimize(BowlValue, NoConstraint, &bowl, 2, x, 0.3, 1e-4, nullptr));
  EXPECT_NEAR(1.0, x[0], 1e-3);
  EXPECT_NEAR(-2.0, x[1], 1e-3);
}

TEST(PatternSearchTest, MinimumAtTheStartEndsAfterOneRunWithoutMoving) {
  Bowl bowl{{0.5, 0.25}};
  double x[2] = {0.5, 0.25};
  EXPECT_EQ(kQsaOk, QsaPatternSearchMinimize(BowlValue, NoConstraint, &bowl, 2, x, 1.0, 0.1, nullptr));
  EXPECT_EQ(0.5, x[0]);
  EXPECT_EQ(0.25, x[1]);
  // Steps 1, 0.5, 0.25, 0.125: four passes of one value and four probes each.
  EXPECT_EQ(4 * 5, bowl.evaluations);
}

TEST(PatternSearchTest, MaskedCoordinateNeverMoves) {
  Bowl bowl{{1.0, -2.0}};
  double x[2] = {0.0, 0.0};
  // A zero entry fixes its coordinate, and a null mask frees them.
  const int mask[2] = {1, 0};
  EXPECT_EQ(kQsaOk, QsaPatternSearchMinimize(BowlValue, NoConstraint, &bowl, 2, x, 0.5, 1e-4, mask));
  EXPECT_NEAR(1.0, x[0], 1e-3);
  EXPECT_EQ(0.0, x[1]);
}

TEST(PatternSearchTest, TiesDoNotMoveAndTheDownDirectionWins) {
  double flat[1] = {0.0};
  EXPECT_EQ(kQsaOk, QsaPatternSearchRun(Constant, NoConstraint, flat, 1.0, 0.1, nullptr, nullptr, 1));
  EXPECT_EQ(0.0, flat[0]);

  // Both directions improve from 0; the point goes down and stays at the bound.
  double both[1] = {0.0};
  EXPECT_EQ(kQsaOk, QsaPatternSearchRun(NegativeSquare, ClampToUnit, both, 1.0, 0.1, nullptr, nullptr, 1));
  // At -1 a further step down is clamped to the same point, a tie, and a step up is worse.
  EXPECT_EQ(-1.0, both[0]);
}

TEST(PatternSearchTest, MinimumStepAboveStepOnlyAppliesTheConstraint) {
  double x[1] = {5.0};
  // The step 0.1 is already below the minimum 1.0, so no pass runs, but the start is still brought
  // into range: 5 becomes 1.
  EXPECT_EQ(kQsaOk, QsaPatternSearchRun(Falling, ClampToUnit, x, 0.1, 1.0, nullptr, nullptr, 1));
  EXPECT_EQ(1.0, x[0]);
}

TEST(PatternSearchTest, EndlessDescentStopsAtThePassLimitKeepingThePoint) {
  double x[1] = {0.0};
  EXPECT_EQ(kQsaIterationLimit, QsaPatternSearchRun(Falling, NoConstraint, x, 1.0, 0.5, nullptr, nullptr, 1));
  // Each pass moves down by 1, so the point records how many passes moved it.
  EXPECT_EQ(-5002.0, x[0]);
  double y[1] = {0.0};
  EXPECT_EQ(kQsaIterationLimit,
            QsaPatternSearchMinimize(Falling, NoConstraint, nullptr, 1, y, 1.0, 0.5, nullptr));
  // The same end point shows that no further run starts once the limit has been hit.
  EXPECT_EQ(-5002.0, y[0]);
}

TEST(PatternSearchTest, RefusesMoreThanTenCoordinatesAndMissingCallbacks) {
  double x[11] = {};
  EXPECT_EQ(kQsaBadArgument, QsaPatternSearchRun(Falling, NoConstraint, x, 1.0, 0.5, nullptr, nullptr, 11));
  EXPECT_EQ(kQsaBadArgument, QsaPatternSearchMinimize(nullptr, NoConstraint, nullptr, 1, x, 1.0, 0.5, nullptr));
}

}  // namespace
