// The measuring page's status lines and row names.
#include <gtest/gtest.h>

#include "framework/core/status.h"
#include "wizard/print/vx_measuring_status.h"
#include "wizard/print/vx_table_measuring.h"

namespace {

TEST(MeasuringStatus, TextsByModeAndOutcome) {
  const auto view = [](bool table, int32_t state, bool strip, bool error, int32_t reason, int32_t ms, bool done) {
    VxMeasuringView v;
    v.tableMode = table, v.tableState = state, v.stripMode = strip, v.error = error;
    v.correlatorStatus = reason, v.durationMs = ms, v.complete = done;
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
      {"quick swipe of no strip", view(false, 0, true, true, 4, 999, false), 90202, true},
      {"quick swipe missing a patch", view(false, 0, true, true, 1, 999, false), 90204, true},
      {"quick swipe over another strip", view(false, 0, true, true, 3, 200, false), 90206, true},
      {"inner patch missing", view(false, 0, true, true, 1, 1000, false), 90204, true},
      {"end patch missing", view(false, 0, true, true, 2, 1500, false), 90205, true},
      {"other strip", view(false, 0, true, true, 3, 1500, false), 90206, true},
      {"not recognised", view(false, 0, true, true, 4, 1500, false), 90207, true},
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

TEST(MeasuringStatus, RowNames) {
  EXPECT_EQ(VxRowName(0), "A");
  EXPECT_EQ(VxRowName(25), "Z");
  EXPECT_EQ(VxRowName(26), "AA");
  EXPECT_EQ(VxRowName(29), "AD");
}

}  // namespace
