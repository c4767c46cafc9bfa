// The measuring page's status lines and row names.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/status.h"
#include "wizard/print/vx_measuring_status.h"
#include "wizard/print/vx_table_measuring.h"

namespace {

// A view, the error line's text it should give and the text's numbers.
struct ErrorLineCase {
  const char* name;
  VxMeasuringView view;
  int32_t id;
  std::vector<int32_t> numbers;
};

void ExpectErrorLines(const std::vector<ErrorLineCase>& cases) {
  for (const auto& c : cases) {
    const VxStatusLine line = VxMeasuringStatus(c.view);
    EXPECT_EQ(line.stringId, c.id) << c.name;
    EXPECT_TRUE(line.errorLine) << c.name;
    std::vector<int32_t> numbers(c.numbers);
    numbers.resize(3, 0);
    EXPECT_EQ(std::vector<int32_t>(line.numbers, line.numbers + 3), numbers) << c.name;
  }
}

TEST(MeasuringStatus, TextsByModeAndOutcome) {
  const auto view = [](bool table, int32_t state, bool strip, bool error, int32_t reason, int32_t ms, bool done) {
    VxMeasuringView v;
    v.tableMode = table, v.tableState = state, v.stripMode = strip, v.error = error;
    v.correlatorStatus = reason, v.durationMs = ms, v.complete = done;
    v.strip = 9, v.samplesRead = 49, v.stripPatches = 49, v.nearestStrip = 11;
    return v;
  };
  const struct {
    const char* name;
    VxMeasuringView view;
    int32_t id;
    bool errorLine;
  } cases[] = {
      {"complete", view(false, 0, true, false, 0, 0, true), 90208, false},
      {"strip to measure", view(false, 0, true, false, 0, 0, false), 90203, false},
      {"quick swipe missing a patch", view(false, 0, true, true, 1, 999, false), 90204, true},
      {"quick swipe over another strip", view(false, 0, true, true, 3, 200, false), 90206, true},
      {"inner patch missing", view(false, 0, true, true, 1, 1000, false), 90204, true},
      {"end patch missing", view(false, 0, true, true, 2, 1500, false), 90205, true},
      {"other strip", view(false, 0, true, true, 3, 1500, false), 90206, true},
      {"patch to measure", view(false, 0, false, false, 0, 0, false), 90200, false},
      {"patch failed", view(false, 0, false, true, 0, 0, false), 90201, true},
      {"table stopped after errors", view(true, kVxTableIdle, true, true, 0, 0, false), kQsaChartNotRecognised, true},
      {"table idle", view(true, kVxTableIdle, true, false, 0, 0, false), 90993, false},
      {"table scanning", view(true, kVxTableScanning, true, false, 0, 0, false), 90203, false},
      {"table scanning the last strip", view(true, kVxTableScanning, true, false, 0, 0, true), 90203, false},
  };
  for (const auto& c : cases) {
    const VxStatusLine line = VxMeasuringStatus(c.view);
    EXPECT_EQ(line.stringId, c.id) << c.name;
    EXPECT_EQ(line.errorLine, c.errorLine) << c.name;
  }
}

// The table stopped at strip 18 with the reference patches in doubt: it
// names every reference patch found off its mark, one, two or three;
// else the strip it read there, when it read another; else it says that
// strip 18 was not found and doubts the references.  Every patch measured
// before is not said.
TEST(MeasuringStatus, TheTableStoppedDoubtsTheReferencePatches) {
  const auto stopped = [](uint32_t misplaced, int32_t other) {
    VxMeasuringView v;
    v.tableMode = true, v.tableState = kVxTableIdle, v.error = true, v.strip = 17, v.referencesDoubted = true;
    v.misplacedReferences = misplaced, v.otherStrip = other, v.complete = true;
    return v;
  };
  ExpectErrorLines({
      {"reference patch 3 off", stopped(4, 18), 95405, {3}},
      {"reference patch 1 off", stopped(1, -1), 95405, {1}},
      {"reference patches 1 and 3 off", stopped(5, 18), 95410, {1, 3}},
      {"reference patches 2 and 3 off", stopped(6, -1), 95410, {2, 3}},
      {"every reference patch off", stopped(7, -1), 95411, {1, 2, 3}},
      {"strip 19 read, no reference found off", stopped(0, 18), 95406, {18, 19}},
      {"no strip found", stopped(0, -1), 95404, {18}},
  });
}

// A swipe over strip 12 while strip 10 is asked for names both.
TEST(MeasuringStatus, AnotherStripIsNamed) {
  VxMeasuringView v;
  v.error = true, v.correlatorStatus = 3, v.strip = 9, v.stripPatches = 49, v.samplesRead = 49, v.nearestStrip = 11;
  const VxStatusLine line = VxMeasuringStatus(v);
  EXPECT_EQ(line.stringId, 90206);
  EXPECT_EQ(line.numbers[0], 12);
  EXPECT_EQ(line.numbers[1], 10);
}

// A swipe of strip 10 (of 49 patches) that was not recognised is told by
// what it was: too few patches in a moment is too fast, too few slowly is
// patches lost; a whole swipe names the strip it looks like, or says it
// looks like no strip.  Whatever its speed, a whole swipe is never "too
// fast".  Strips count from 1 in the texts.
TEST(MeasuringStatus, AnUnrecognisedSwipeIsToldByWhatItWas) {
  const auto swipe = [](int32_t read, int32_t ms, int32_t nearest) {
    VxMeasuringView v;
    v.error = true, v.correlatorStatus = 4, v.strip = 9, v.stripPatches = 49;
    v.samplesRead = read, v.durationMs = ms, v.nearestStrip = nearest;
    return v;
  };
  ExpectErrorLines({
      {"half the patches in a moment", swipe(24, 950, -1), 90202, {24, 49}},
      {"half the patches slowly", swipe(24, 2500, -1), 95403, {24, 49}},
      {"every patch in a moment, out of order", swipe(49, 950, 9), 95400, {10}},
      {"every patch, like strip 12", swipe(49, 950, 11), 95401, {12, 10}},
      {"more patches, like strip 12", swipe(52, 3000, 11), 95401, {12, 10}},
      {"every patch, like no strip", swipe(49, 1500, -1), 95402, {10}},
  });
}

TEST(MeasuringStatus, RowNames) {
  EXPECT_EQ(VxRowName(0), "A");
  EXPECT_EQ(VxRowName(25), "Z");
  EXPECT_EQ(VxRowName(26), "AA");
  EXPECT_EQ(VxRowName(29), "AD");
}

}  // namespace
