#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "wizard/monitor/vx_sensor_steadiness.h"

namespace {

struct Reading {
  double red, blue;
};

// The readings noted one after the other until a verdict other than
// looking; that verdict and how many readings it took (0: none came).
struct Outcome {
  TVxSensorSteadiness::Verdict verdict = TVxSensorSteadiness::kLooking;
  int readings = 0;
};

Outcome NoteAll(TVxSensorSteadiness* steadiness, const std::vector<Reading>& readings) {
  Outcome outcome;
  for (const Reading& r : readings) {
    ++outcome.readings;
    outcome.verdict = steadiness->Note(r.red, r.blue);
    if (outcome.verdict != TVxSensorSteadiness::kLooking) return outcome;
  }
  return outcome;
}

// An instrument resting at (red, blue) whose readings scatter by the given
// sigmas in drive levels (normal, seeded).
std::vector<Reading> Scattered(double red, double blue, double sigmaRed, double sigmaBlue, int count, uint32_t seed) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<Reading> readings;
  for (int i = 0; i < count; ++i) readings.push_back({red + sigmaRed * normal(generator), blue + sigmaBlue * normal(generator)});
  return readings;
}

}  // namespace

// A hanging instrument is found under the scatter of every display
// colorimeter offered, wherever in the picture's inner part it hangs.  The
// sigmas are those of the drive values a reading gives on the projector
// panel (a white lamp of 140 cd/m2), worked out from the colorimeters'
// stated repeatability (0.4 % and 0.004 cd/m2 for the standard one, 0.8 %
// and 0.010 cd/m2 for the light one, each a sigma of X, Y and Z) through
// the panel's primaries: worst where the logo's full green lies under the
// red's reading and where the red is dark.  A rule of neighbouring readings
// within four pixels (under one drive level on a whole screen) finds
// hardly any of these.
TEST(SensorSteadiness, AHangingInstrumentIsFoundUnderItsReadingsScatter) {
  struct Case {
    const char* where;
    double red, blue, sigmaRed, sigmaBlue;
  } cases[] = {
      {"standard, middle on the logo", 128, 128, 3.1, 0.4},
      {"standard, dark red", 26, 128, 3.4, 0.2},
      {"light, middle on the gradient", 128, 128, 1.7, 0.5},
      {"light, middle on the logo", 128, 128, 6.4, 0.8},
      {"light, dark red", 26, 128, 8.1, 0.4},
      {"light, bright corner", 215, 215, 2.6, 1.0},
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(c.where) + ", seed " + std::to_string(seed));
      TVxSensorSteadiness steadiness;
      const Outcome outcome = NoteAll(&steadiness, Scattered(c.red, c.blue, c.sigmaRed, c.sigmaBlue, 600, seed));
      EXPECT_EQ(outcome.verdict, TVxSensorSteadiness::kResting);
      EXPECT_LE(outcome.readings, 30) << "about five seconds of readings";
      // The place is the mean of five readings: within three of its sigmas.
      double red = 0, blue = 0;
      ASSERT_TRUE(steadiness.Place(&red, &blue));
      EXPECT_NEAR(red, c.red, 3 * c.sigmaRed / std::sqrt(5.0) + 0.5);
      EXPECT_NEAR(blue, c.blue, 3 * c.sigmaBlue / std::sqrt(5.0) + 0.5);
    }
  }
}

// Exact readings rest at the fifth; a hand that moves the instrument starts
// the count anew, and one moving it all the time is never found (the six
// hundredth reading says so).
TEST(SensorSteadiness, AMovingInstrumentRestsOnlyOnceItStays) {
  TVxSensorSteadiness still;
  EXPECT_FALSE(still.Place(nullptr, nullptr));
  const Outcome at = NoteAll(&still, std::vector<Reading>(10, Reading{100, 60}));
  EXPECT_EQ(at.verdict, TVxSensorSteadiness::kResting);
  EXPECT_EQ(at.readings, 5);

  // Three readings at one place, then moved by a fifth of the picture.
  std::vector<Reading> moved(3, Reading{100, 60});
  moved.insert(moved.end(), 10, Reading{150, 60});
  TVxSensorSteadiness hand;
  const Outcome after = NoteAll(&hand, moved);
  EXPECT_EQ(after.verdict, TVxSensorSteadiness::kResting);
  EXPECT_EQ(after.readings, 3 + 5);
  double red = 0, blue = 0;
  ASSERT_TRUE(hand.Place(&red, &blue));
  EXPECT_DOUBLE_EQ(red, 150);
  EXPECT_DOUBLE_EQ(blue, 60);

  // Swept to and fro across the picture, 20 levels a reading.
  std::vector<Reading> swept;
  for (int i = 0; i < 700; ++i) swept.push_back({20.0 + 20 * (i % 11), 128});
  TVxSensorSteadiness sweeping;
  const Outcome never = NoteAll(&sweeping, swept);
  EXPECT_EQ(never.verdict, TVxSensorSteadiness::kNeverResting);
  EXPECT_EQ(never.readings, 600);
}
