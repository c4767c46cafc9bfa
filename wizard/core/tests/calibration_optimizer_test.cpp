// The calibration optimiser against the virtual monitor: its card's ramp
// is the process's ramp and a colorimeter reads its light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/core/components.h"
#include "framework/core/log_channels.h"
#include "framework/platform/video_lut.h"
#include "wizard/core/tests/virtual_monitor_calibration.h"
#include "wizard/core/vx_calibrator.h"

namespace {

class CalibrationOptimizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.Advance(10000);
    ASSERT_NE(optimizer, nullptr);
    MeasureCalibrationColors(ui, measurements);
    optimizer->SetMeasurementData(measurements);
    optimizer->SetUserInterface(&ui);
    optimizer->SetOption(0);
    uint16_t start[768];
    ramps.Read(0, start);
    startRamp.assign(start, start + 768);
  }
  void TearDown() override {
    if (optimizer) optimizer->Release();
  }
  uint16_t Entry(int channel, int index) {
    uint16_t now[768];
    ramps.Read(0, now);
    return now[channel * 256 + index];
  }

  ManualClock clock;
  VirtualMonitor monitor{&clock};
  VirtualMonitorRamps ramps{&monitor};
  VirtualColorimeterUI ui{&monitor};
  CalibrationOptimizer* optimizer = CreateCalibrationOptimizer();
  CalibrationColor measurements[14];
  std::vector<uint16_t> startRamp;
};

TEST_F(CalibrationOptimizerTest, MeasuresAtMostTenTimesALevelAndLeavesLevelZero) {
  ASSERT_EQ(optimizer->GetLevelCount(), 11);
  ASSERT_EQ(optimizer->Run(), kQsaOk);
  for (icColorSpaceSignature space : ui.spaces) EXPECT_EQ(space, kQsaSigXYZ);
  // Black first (for the offset), then the white level, then 25 .. 225.
  ASSERT_FALSE(ui.requests.empty());
  EXPECT_EQ(ui.requests.front(), 0.0);
  std::map<double, int> passes, readings;
  for (double grey : ui.passes) ++passes[grey];
  for (double grey : ui.requests) ++readings[grey];
  const double corrected[] = {255, 25, 50, 75, 100, 125, 150, 175, 200, 225};
  ASSERT_EQ(passes.size(), std::size(corrected));
  for (double level : corrected) {
    EXPECT_GE(passes[level], 1) << level;
    EXPECT_LE(passes[level], 10) << level;
  }
  EXPECT_EQ(passes.count(0.0), 0u);  // level 0 is never corrected
  // The white is read four times a pass, and four times more for the
  // greys' target.
  EXPECT_EQ(readings[255], 4 * passes[255] + 4);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Entry(c, 0), startRamp[size_t(c * 256)]) << c;
  EXPECT_EQ(ui.progress, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Without a target white the display's own stays: the white is read for
// the greys' target but never corrected, and the ramp's top is that of
// the ramp it started from.
TEST_F(CalibrationOptimizerTest, TheDisplaysOwnWhiteStaysWhereTheRampStartsIt) {
  uint16_t start[768];
  for (int i = 0; i < 768; ++i) start[i] = uint16_t(std::lround((i % 256) * 257 * (i < 512 ? 0.97 : 0.9)));
  ramps.Write(0, start);
  optimizer->SetTargets(nullptr, 2.2);
  ASSERT_EQ(optimizer->Run(), kQsaOk);
  EXPECT_EQ(std::count(ui.passes.begin(), ui.passes.end(), 255.0), 0);
  EXPECT_EQ(std::count(ui.requests.begin(), ui.requests.end(), 255.0), 4);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Entry(c, 255), start[c * 256 + 255]) << c;
}

// A monitor that turns much brighter at 125 as soon as its ramp there
// differs from the start: the first correction makes it worse, the level
// keeps its uncorrected state.
TEST_F(CalibrationOptimizerTest, AWorseningLevelKeepsItsUncorrectedState) {
  static VirtualMonitorRamps* seen;
  static std::vector<uint16_t>* start;
  seen = &ramps;
  start = &startRamp;
  ui.distort = [](double grey, double* xyz) {
    uint16_t now[768];
    seen->Read(0, now);
    if (grey == 125 && now[125] != (*start)[125])
      for (int k = 0; k < 3; ++k) xyz[k] *= 3;
  };
  ASSERT_EQ(optimizer->Run(), kQsaOk);
  int passes125 = 0;
  for (double grey : ui.passes) passes125 += grey == 125;
  EXPECT_EQ(passes125, 2);  // measured, corrected, measured worse: stop
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Entry(c, 125), startRamp[size_t(c * 256 + 125)]) << c;
  EXPECT_GT(optimizer->Delta(5), 0.0);
}

TEST_F(CalibrationOptimizerTest, StopsOnTheHostsStatusAndWithoutHost) {
  ui.failAt = 7;
  EXPECT_EQ(optimizer->Run(), kQsaCancelled);
  EXPECT_EQ(ui.requests.size(), 7u);
  optimizer->SetUserInterface(nullptr);
  EXPECT_EQ(optimizer->Run(), kQsaBadArgument);
  // Equal primaries give the optimiser no model.
  measurements[1] = measurements[0];
  optimizer->SetMeasurementData(measurements);
  optimizer->SetUserInterface(&ui);
  EXPECT_EQ(optimizer->Run(), kQsaSingularMatrix);
}

// A screen whose ramp cannot be read or set ends the run with the ramp
// access's status rather than measuring as if the corrections were shown.
class FailingRamps : public QsaGammaRamps {
 public:
  explicit FailingRamps(bool readable) : readable_(readable) { previous_ = QsaInstallGammaRamps(this); }
  ~FailingRamps() override { QsaInstallGammaRamps(previous_); }
  QsaStatus Read(int, uint16_t* ramp) override {
    for (int i = 0; i < 768; ++i) ramp[i] = uint16_t((i % 256) * 256);
    return readable_ ? kQsaOk : kQsaNotImplemented;
  }
  QsaStatus Write(int, const uint16_t*) override { return kQsaNotImplemented; }

 private:
  bool readable_;
  QsaGammaRamps* previous_;
};

TEST_F(CalibrationOptimizerTest, AScreenWithoutRampsEndsTheRun) {
  for (bool readable : {false, true}) {
    FailingRamps failing(readable);
    EXPECT_EQ(optimizer->Run(), kQsaNotImplemented) << readable;
  }
}

// Every corrected pass of a level leaves its trace on log channel 2, in
// this order.
TEST_F(CalibrationOptimizerTest, EachCorrectedPassLogsItsColoursInOrder) {
  QsaLog(0, "registers the table");
  auto* table = static_cast<QsaLogChannel*>(QsaFindComponent(kQsaLogComponentName));
  ASSERT_NE(table, nullptr);
  static std::vector<std::string> lines;
  lines.clear();
  table[2] = {[](void*, const char* text) { lines.push_back(text); }, nullptr};
  const QsaStatus status = optimizer->Run();
  table[2] = {};
  ASSERT_EQ(status, kQsaOk);
  const char* pass[] = {"rgb = 255", "measured:", "measured scaled:", "target white scaled:", "delta:",
                        "difference:", "current color:", "direction:", "new color:", "uncorrected color:",
                        "new corrected color:"};
  auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("rgb = ", 0) == 0; });
  for (const char* start : pass) {
    line = std::find_if(line, lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    ASSERT_NE(line, lines.end()) << start;
  }
  // The white comes first; its measurement is scaled to the target white's Y of 100.
  auto scaled = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("measured scaled: ", 0) == 0; });
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(scaled->c_str(), "measured scaled: %lf %lf %lf", &x, &y, &z), 3);
  EXPECT_NEAR(y, 100.0, 0.01);
}

}  // namespace
