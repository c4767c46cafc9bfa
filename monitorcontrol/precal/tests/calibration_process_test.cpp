/*
 * Tests the calibration process with a fake instrument and a callback in place of the screen, so a
 * patch can be checked by the levels that reach the host and by the counts the instrument records.
 * The fixture gives each of its tests a fresh process with the selection set; tests that need
 * patches or targets call Prepare themselves. The last test covers the stored form of the process
 * state.
 */
#include "monitorcontrol/precal/calibration_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/tests/fake_calibrator.h"

namespace {

std::vector<int> g_shown;
int ShowOnHost(uint16_t r, uint16_t g, uint16_t b) {
  g_shown.insert(g_shown.end(), {r, g, b});
  return 0;
}

class CalibrationProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown.clear();
    selection.monitor = &monitor;
    selection.device = &device;
    selection.data = monitor.Data();
    process.SetSelection(&selection);
    process.SetPatchCallback(ShowOnHost);
    process.SetPatchSettleMilliseconds(0);
  }
  CVesaMonitorBase monitor;
  FakeCalibrator device;
  CMonitorSelection selection;
  CCalibrationProcess process;
};

TEST_F(CalibrationProcessTest, PrepareListsWhitePrimariesAndEighteenGreys) {
  ASSERT_TRUE(process.Prepare());
  const ProcessState& s = process.State();
  EXPECT_EQ(22, s.patchCount);
  EXPECT_EQ(0, s.curveMode);
  EXPECT_EQ(0, s.valid);
  EXPECT_EQ(1, s.patches[0][1]);
  EXPECT_EQ(0, s.patches[1][1]);
  // The greys rise in steps of 15: patch 4 is black, patch 5 is 15/255 and patch 21 is 17 * 15 =
  // 255, full white.
  for (int i = 4; i < 22; ++i) EXPECT_DOUBLE_EQ((i - 4) * 15 / 255.0, s.patches[i][2]) << i;
  EXPECT_EQ(1.0, s.patches[21][0]);
  EXPECT_EQ(-1, process.contrastOfMaximum);
}

TEST_F(CalibrationProcessTest, MeasuringCountsDependOnDarkLevelsAndPatchesAreRounded) {
  YxyMeasurement m{};
  EXPECT_FALSE(process.MeasurePatch(&m, 200, 200, 200));  // not prepared
  process.Prepare();
  // One channel below 30 is enough for a count of 10; with all three at 30 the count is 5.
  ASSERT_TRUE(process.MeasurePatch(&m, 29, 200, 200));
  ASSERT_TRUE(process.MeasurePatch(&m, 30, 30, 30));
  // 29.9 is shown as 30 but still counts as dark, so the limit of 30 applies to the level before
  // rounding.
  ASSERT_TRUE(process.MeasurePatchLevels(&m, 29.9 / 255, 1, 1));
  EXPECT_EQ((std::vector<int>{10, 5, 10}), device.counts);
  process.ShowPatchLevels(0.5, 0.5, 0.5);
  EXPECT_EQ((std::vector<int>{29, 200, 200, 30, 30, 30, 30, 255, 255, 128, 128, 128}), g_shown);
  device.failing = true;
  // A marker value, to show that a failed reading leaves the result alone.
  m.Y = -7;
  EXPECT_FALSE(process.MeasureOnScreen(&m));
  EXPECT_EQ(-7, m.Y);
  device.failing = false;
  device.reading.Y = NAN;
  EXPECT_FALSE(process.MeasureOnScreen(&m));
}

TEST_F(CalibrationProcessTest, StopRequestsFollowTheOperationState) {
  process.SetOperationState(kOperationBusy);
  EXPECT_EQ(1, process.RequestStop(true, false));
  EXPECT_EQ(kOperationStopRequested, process.GetOperationState());
  EXPECT_FALSE(process.CheckContinue());
  EXPECT_EQ(kOperationStopped, process.GetOperationState());
  // Once stopped, a further request returns -2, yet its second argument still marks a failed
  // measurement. With both arguments false the call just returns the state.
  EXPECT_EQ(-2, process.RequestStop(true, true));
  EXPECT_TRUE(process.GetFailedMeasurementMark());
  EXPECT_EQ(kOperationStopped, process.RequestStop(false, false));
}

TEST_F(CalibrationProcessTest, RatioHelpersAndTargetChromaticity) {
  double v[3] = {2, 4, 8};
  ASSERT_TRUE(vxscmCalcRelativeRatio(v));
  EXPECT_EQ((std::vector<double>{0.5, 1, 2}), std::vector<double>(v, v + 3));
  const double a[3] = {1, 2, 3}, zero[3] = {1, 0, 1};
  double ratio[3] = {9, 9, 9};
  EXPECT_FALSE(vxscmCalcAbsoluteRatio(a, zero, ratio));
  // The first ratio could be formed, but the zero divisor in second place fails the call before
  // anything is written.
  EXPECT_EQ(9, ratio[0]);
  process.Prepare();
  CalibrationParametersRecord* t = process.Targets();
  t->useCieXY = 0;
  t->whitePointKelvin = 6500;
  YxyMeasurement target{};
  ASSERT_TRUE(process.GetTargetChromaticity(&target));
  EXPECT_NEAR(0.3128, target.x, 1e-4);
  t->useCieXY = 1;
  t->whiteX = 0.31;
  t->whiteY = 0.33;
  ASSERT_TRUE(process.GetTargetChromaticity(&target));
  EXPECT_EQ(0.33, target.y);
}

TEST(ProcessStateTest, StoredFieldByFieldAtTheirOffsets) {
  ProcessState s{};
  s.valid = 1;
  s.patchCount = 22;
  s.curveMode = 1;
  s.patches[21][2] = 1.0;
  s.measured[4] = YxyMeasurement{0.5, 0.31, 0.33, 0.36};
  std::vector<uint8_t> block(kProcessStateSize, 0xAB);
  StoreProcessState(s, block.data());
  EXPECT_EQ(0xAB, block[1]);  // gaps kept
  EXPECT_EQ(22, block[2]);
  EXPECT_EQ(1, block[8]);
  double one;
  // The patches start at byte 16 and take three doubles, 24 bytes, each, so the third level of
  // patch 21 lies at 16 + 504 + 16 = 536.
  std::memcpy(&one, block.data() + 16 + 21 * 24 + 16, 8);
  EXPECT_EQ(1.0, one);
  ProcessState back{};
  LoadProcessState(block.data(), &back);
  EXPECT_EQ(0.31, back.measured[4].x);
  EXPECT_EQ(0.36, back.measured[4].z);
  EXPECT_EQ(1, back.curveMode);
}

}  // namespace
