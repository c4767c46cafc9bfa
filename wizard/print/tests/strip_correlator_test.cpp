// The strip correlator: swipes of a 20-row chart of three strips, as the
// instrument may return them, against the strip they were meant for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace {

constexpr int kRows = 20, kStrips = 3;
using Lab = std::array<double, 3>;

// The fixed seed gives the same colours on each call, so the tests work on one and the same chart
// and a failure can be repeated.
QsaMeasDataPtr MakeChart(int rows, int strips) {
  QsaMeasDataPtr chart(QsaMeasDataNew(kQsaSigLab, rows * strips, strips));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lightness(20.0, 90.0), chroma(-60.0, 60.0);
  for (int i = 0; i < rows * strips; ++i) {
    double* v = chart->values + i * chart->channels;
    // The comma operators fix the order of the draws: L*, then a*, then b*.
    v[0] = lightness(random), v[1] = chroma(random), v[2] = chroma(random);
  }
  return chart;
}

// The chart is stored row by row, so a strip is every rowLength-th patch: column 1 of three strips
// takes patches 1, 4, 7 and so on to 58.
std::vector<Lab> Strip(const QsaMeasData* chart, int column) {
  std::vector<Lab> strip;
  for (int i = column; i < chart->count; i += chart->rowLength) {
    const double* v = chart->values + i * chart->channels;
    strip.push_back({v[0], v[1], v[2]});
  }
  return strip;
}

struct Outcome {
  int32_t status;
  std::vector<Lab> samples;
  int32_t otherColumn, nearestColumn;
};

// Runs the correlator on a copy of the swipe and returns what it left in the buffer, as it aligns
// the samples in place.
Outcome Correlate(const std::vector<Lab>& measured, const QsaMeasData* chart, int column) {
  double samples[kVxMaxStripSamples][3] = {};
  const int32_t n = std::min<int32_t>(measured.size(), kVxMaxStripSamples);
  for (int i = 0; i < n; ++i) std::copy_n(measured[i].data(), 3, samples[i]);
  // The full length is passed even when the buffer took fewer samples, so that the correlator sees
  // a swipe that is too long.
  int32_t count = static_cast<int32_t>(measured.size());
  // The tests expect -1 or a column here, so a -2 coming back shows an output that was not
  // written.
  int32_t other = -2, nearest = -2;
  const int32_t status = TVxTarvikCorrelator().Correlate(samples, &count, chart, column, &other, &nearest);
  Outcome out{status, {}, other, nearest};
  // `count` is read after the call since aligning changes it: 19 readings with one patch lost come
  // back as 20. The limit keeps the loop inside the buffer for an oversized count.
  for (int i = 0; i < std::min(count, kVxMaxStripSamples); ++i) out.samples.push_back({samples[i][0], samples[i][1], samples[i][2]});
  return out;
}

// Stands in the aligned strip where a patch was not read.
constexpr Lab kWhite{100.0, 0.0, 0.0};

TEST(StripCorrelator, SwipesAreAlignedToTheChart) {
  const QsaMeasDataPtr chart = MakeChart(kRows, kStrips);
  const std::vector<Lab> strip = Strip(chart.get(), 1);
  std::vector<Lab> reversed(strip.rbegin(), strip.rend());
  std::vector<Lab> middleLost = strip;
  middleLost.erase(middleLost.begin() + 9);
  std::vector<Lab> firstLost(strip.begin() + 1, strip.end());
  std::vector<Lab> recordedTwice = strip;
  // The copy goes in before the true reading of patch 6 and makes 21 samples. The expected result
  // is the strip itself, so the copy has to be the one dropped, not averaged in.
  recordedTwice.insert(recordedTwice.begin() + 6, {strip[6][0] + 0.5, strip[6][1], strip[6][2] - 0.5});
  std::vector<Lab> withWhiteAt9 = strip, withWhiteAt0 = strip;
  withWhiteAt9[9] = kWhite, withWhiteAt0[0] = kWhite;
  const struct {
    const char* name;
    std::vector<Lab> measured;
    int32_t status;
    std::vector<Lab> expected;
  } cases[] = {
      {"as printed", strip, kVxStripAligned, strip},
      {"swiped backwards", reversed, kVxStripAligned, strip},
      {"inner patch lost", middleLost, kVxStripInnerMissing, withWhiteAt9},
      {"first patch lost", firstLost, kVxStripEndMissing, withWhiteAt0},
      {"one patch recorded twice", recordedTwice, kVxStripAligned, strip},
  };
  for (const auto& c : cases) {
    const Outcome out = Correlate(c.measured, chart.get(), 1);
    EXPECT_EQ(out.status, c.status) << c.name;
    // The colours are compared exactly: aligning may move readings but not alter them.
    EXPECT_EQ(out.samples, c.expected) << c.name;
  }
}

// Strip 2 is swiped where strip 1 was asked for; its readings come back in its own order.
TEST(StripCorrelator, ASwipeOverTheNeighbouringStripIsRecognised) {
  const QsaMeasDataPtr chart = MakeChart(kRows, kStrips);
  const std::vector<Lab> neighbour = Strip(chart.get(), 2);
  const Outcome out = Correlate(neighbour, chart.get(), 1);
  EXPECT_EQ(out.status, kVxStripOtherColumn);
  EXPECT_EQ(out.samples, neighbour);
  EXPECT_EQ(out.otherColumn, 2) << "the strip swiped is named";
  EXPECT_EQ(out.nearestColumn, 2);
  // The strip meant, and one that fits no strip: no other strip is named.
  EXPECT_EQ(Correlate(Strip(chart.get(), 1), chart.get(), 1).otherColumn, -1);
  std::vector<Lab> grey(kRows);
  // A neutral ramp from L* 30 to 68, while the chart's a* and b* are spread over -60 to 60, so it
  // follows none of the strips.
  for (int i = 0; i < kRows; ++i) grey[i] = {30.0 + 2.0 * i, 0.0, 0.0};
  EXPECT_EQ(Correlate(grey, chart.get(), 1).otherColumn, -1);
}

TEST(StripCorrelator, UnusableSwipesAreRefusedWithTheSamplesLeftAlone) {
  const QsaMeasDataPtr chart = MakeChart(kRows, kStrips);
  // One sample more than the buffer holds; Correlate copies the first 100, and these must come
  // back unchanged.
  std::vector<Lab> tooMany(101, Lab{50.0, 1.0, 2.0});
  Outcome out = Correlate(tooMany, chart.get(), 0);
  EXPECT_EQ(out.status, kVxStripUnrecognised);
  EXPECT_EQ(out.samples, std::vector<Lab>(100, Lab{50.0, 1.0, 2.0}));
  // A column outside the chart has no strip to align with.
  const std::vector<Lab> strip = Strip(chart.get(), 0);
  // Columns count from 0, so kStrips is the first one outside the chart.
  out = Correlate(strip, chart.get(), kStrips);
  EXPECT_EQ(out.status, kVxStripUnrecognised);
  EXPECT_EQ(out.samples, strip);
}

TEST(StripCorrelator, ColoursOfNoStripAreNotRecognised) {
  const QsaMeasDataPtr chart = MakeChart(kRows, kStrips);
  std::vector<Lab> grey(kRows);
  for (int i = 0; i < kRows; ++i) grey[i] = {30.0 + 2.0 * i, 0.0, 0.0};
  const Outcome out = Correlate(grey, chart.get(), 0);
  EXPECT_EQ(out.status, kVxStripUnrecognised);
  EXPECT_EQ(out.nearestColumn, -1) << "it looks like no strip";
  for (const Lab& lab : out.samples) EXPECT_GT(lab[0], -1000.0);  // missing ones are white
}

// Strip 2 (from 0) with two of its patches in each other's places, swiped
// for strip 1: not taken for any strip, and strip 2 is named as the one it
// looks like.
TEST(StripCorrelator, PatchesOutOfOrderAreRefusedNamingTheStripTheyLookLike) {
  const QsaMeasDataPtr chart = MakeChart(kRows, kStrips);
  std::vector<Lab> swapped = Strip(chart.get(), 2);
  // The other 18 of the 20 patches still lie where strip 2 has them, which is enough to name it
  // but not to accept the swipe.
  std::swap(swapped[5], swapped[12]);
  // Asking for strip 2 itself must not help: the order is wrong for it as well.
  for (const int column : {1, 2}) {
    const Outcome out = Correlate(swapped, chart.get(), column);
    EXPECT_EQ(out.status, kVxStripUnrecognised) << column;
    // otherColumn names a strip the swipe was accepted as, nearestColumn one it merely resembles,
    // so here they differ.
    EXPECT_EQ(out.otherColumn, -1) << column;
    EXPECT_EQ(out.nearestColumn, 2) << column;
  }
}

// Two neighbouring patches that differ little (2 in L*), printed a little
// apart from the expected colours so that they read only 0.5 apart: both
// are kept, none dropped as one patch recorded twice.
TEST(StripCorrelator, NeighboursAlikeAreBothKept) {
  const QsaMeasDataPtr chart = MakeChart(kRows, kStrips);
  // Row 7 of strip 1 is patch 7 * 3 + 1 = 22, and row 6 is patch 19. The chart is changed before
  // Strip() reads it, so the swipe carries the altered colour too.
  double* seventh = chart->values + (7 * kStrips + 1) * chart->channels;
  const double* sixth = chart->values + (6 * kStrips + 1) * chart->channels;
  std::copy_n(sixth, 3, seventh);
  seventh[0] += 2.0;
  std::vector<Lab> measured = Strip(chart.get(), 1);
  // The reading lies 0.5 from its neighbour's and 1.5 from its own expected L*. Closeness alone
  // would make it a repeat, but the swipe has 20 samples for 20 rows, none to spare.
  measured[7] = {measured[6][0] + 0.5, measured[6][1], measured[6][2]};
  const Outcome out = Correlate(measured, chart.get(), 1);
  EXPECT_EQ(out.status, kVxStripAligned);
  // The readings themselves must come back, not the chart's colours, which differ at patch 7.
  EXPECT_EQ(out.samples, measured);
}

}  // namespace
