/*
 * Drives the brightness, contrast, gain and colour curve adjustments against a fake monitor and
 * fake measuring devices. The fixture joins both through a selection, and each test sets the
 * process's ratios or readings, runs one adjustment and reads back the control values. Two devices
 * derive their readings from the controller's current values, which closes the loop: what the
 * adjustment writes changes what it measures next. Such a device has to be put into the selection
 * and given its value pointer before anything is measured.
 */
#include "monitorcontrol/precal/photometry_adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/tests/fake_calibrator.h"
#include "monitorcontrol/precal/color_maths.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/tests/fake_monitor_controller.h"
#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

// A ratio below 1 lowers the control and one above raises it. Brightness steps stop at 20 either
// way, and a ratio of exactly 1 still gives -2, whereas bias has a dead zone: 1.015 gives 0 and
// 1.02 gives 1. NAN gives no step in either table.
TEST(PhotometryAdjustmentTest, StepTables) {
  const struct {
    double ratio;
    int brightness;
  } brightness[] = {{0.05, -20}, {0.1, -20}, {0.5, -10}, {1.0, -2}, {1.05, 2}, {1.9, 5}, {10.0, 20}, {NAN, 0}};
  for (const auto& c : brightness) EXPECT_EQ(c.brightness, BrightnessStepForRatio(c.ratio)) << c.ratio;
  const struct {
    double factor;
    int bias;
  } bias[] = {{1.0, 0}, {1.015, 0}, {1.02, 1}, {0.5, -25}, {1.5, 25}, {0.75, -15}, {NAN, 0}};
  for (const auto& c : bias) EXPECT_EQ(c.bias, BiasStepForRatio(c.factor)) << c.factor;
  // The limit itself is outside: 0.993 is off by 0.007 and fails, 0.9931 is off by 0.0069 and
  // passes.
  const double inside[3] = {0.9931, 1, 1.0069}, edge[3] = {0.993, 1, 1};
  EXPECT_TRUE(IsWithinTolerance(inside, 0.007));
  EXPECT_FALSE(IsWithinTolerance(edge, 0.007));
  int16_t v = 9;
  EXPECT_FALSE(ToControlValue(NAN, &v));
  EXPECT_FALSE(ToControlValue(-1, &v));
  EXPECT_EQ(9, v);
}

class AdjustmentTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
    SetDiagLogFolder((root.string() + "/").c_str());
    controller = new FakeMonitorController(&monitor);
    monitor.SetController(controller);
    monitor.DecideBrightnessContrastAdjustable();
    selection.monitor = &monitor;
    selection.device = &device;
    selection.data = monitor.Data();
    process.SetSelection(&selection);
    process.SetPatchSettleMilliseconds(0);
    process.Prepare();
    // Set after Prepare, so that the five controls are present with a maximum of 255 whatever
    // Prepare stored for them.
    for (int index : {kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain, kVcpIndexBrightness,
                      kVcpIndexContrast}) {
      VcpControl& c = process.Record()->controls[index];
      c.present = 1;
      c.maximum = 255;
    }
  }
  // Reads through the monitor rather than from the record. The call's result is dropped, so a read
  // that stores nothing shows as 0.
  int16_t Value(int index) {
    int16_t v = 0;
    monitor.GetPhotometryControl(index, &v);
    return v;
  }
  CVesaMonitorBase monitor;
  FakeMonitorController* controller = nullptr;
  FakeCalibrator device;
  CMonitorSelection selection;
  CCalibrationProcess process;
};

// A gain is multiplied by the square root of its ratio: 200 × √1.21 = 220 and 200 × √0.81 = 180. A
// limit of 0 is no limit. With 210 the largest gain is over, so all three are scaled by 210/220 to
// keep their proportions: 190.9, 210 and 171.8, rounded to 191, 210 and 172.
TEST_F(AdjustmentTest, GainsMoveHalfWayAndAreScaledUnderTheGainLimit) {
  const struct {
    int16_t limit;
    std::vector<int16_t> gains;
  } cases[] = {{0, {200, 220, 180}}, {210, {191, 210, 172}}};
  for (const auto& c : cases) {
    const int16_t start[3] = {200, 200, 200};
    process.SetGains(start);
    process.Record()->colorimetry.limits[6] = c.limit;
    process.whiteRatios[0] = 1;
    process.whiteRatios[1] = 1.21;
    process.whiteRatios[2] = 0.81;
    EXPECT_TRUE(vxscmCalibrationWhitePointMeasureAndAdjust(&process));
    EXPECT_EQ(c.gains, (std::vector<int16_t>{Value(kVcpIndexRedGain), Value(kVcpIndexGreenGain),
                                             Value(kVcpIndexBlueGain)}));
  }
  process.whiteRatios[1] = NAN;  // a ratio from a bad reading never reaches a control
  EXPECT_FALSE(vxscmCalibrationWhitePointMeasureAndAdjust(&process));
  EXPECT_EQ(191, Value(kVcpIndexRedGain));
}

TEST_F(AdjustmentTest, ALuminanceRatioOfExactly0993StillTrims) {
  process.SetContrast(100);
  device.reading = YxyMeasurement{1, 0.3127, 0.329, 0.3583};
  EXPECT_TRUE(vxscmCalibrationTrimLuminanceCompute(&process, 0.993));
  EXPECT_EQ(0.993, process.CR);
  // The new contrast is only put into newContrast; the control still reads 100 at the end of the
  // test.
  EXPECT_EQ(99, process.newContrast);
  EXPECT_FALSE(vxscmCalibrationTrimLuminanceCompute(&process, 0.9931));  // close enough
  device.failing = true;
  EXPECT_FALSE(vxscmCalibrationTrimLuminanceCompute(&process, 0.5));
  EXPECT_EQ(100, Value(kVcpIndexContrast));
}

TEST_F(AdjustmentTest, BlackReadingsThatRepeatAreApprovedAndTheBrightnessFloorFails) {
  process.lumBlack = 0.1;
  // The history starts with values no reading comes near. Against a wanted black of 0.1 a reading
  // of 0.5 is far too bright, so the first two calls refuse it; the third, 0.51, agrees with the
  // two before it and is approved because the black has stopped moving.
  process.previousBlack[0] = process.previousBlack[1] = 99999.0;
  const YxyMeasurement black{0.5, 0.3, 0.3, 0.4};
  EXPECT_FALSE(vxscmCalibrationApproveBlackPoint(&process, black, 0.2));
  EXPECT_FALSE(vxscmCalibrationApproveBlackPoint(&process, black, 0.2));
  EXPECT_TRUE(vxscmCalibrationApproveBlackPoint(&process, YxyMeasurement{0.51, 0.3, 0.3, 0.4}, 0.2));
  // 4 - 20 would be -16, below the floor: the control ends at 3 and the false result says that the
  // black cannot be lowered further.
  process.SetBrightness(4);
  process.dRatio = 0.2;  // step -20
  EXPECT_FALSE(vxscmCalibrationBlackPointMeasureAndAdjust(&process));
  EXPECT_EQ(3, Value(kVcpIndexBrightness));
  process.SetBrightness(250);
  process.dRatio = 3;  // step 10, capped at the maximum
  EXPECT_TRUE(vxscmCalibrationBlackPointMeasureAndAdjust(&process));
  EXPECT_EQ(255, Value(kVcpIndexBrightness));
}

}  // namespace

namespace {

// The colour curve moves the white from 9000 K (0) to 5000 K (255); its
// measurements follow the daylight locus.
class ColorCurveDevice : public FakeCalibrator {
 public:
  // The output is filled even when failing is set, so only the return value tells a caller to
  // discard the reading.
  bool MeasureYxy(YxyMeasurement* out, int count) override {
    counts.push_back(count);
    const double kelvin = 9000 - 4000 * (*curve) / 255.0;
    double x = 0, y = 0;
    CalcDaylightChromaticity(kelvin, &x, &y);
    *out = YxyMeasurement{100, x, y, 1 - x - y};
    return !failing;
  }
  // Points at the fake controller's own value, so each measurement sees the last one written. It
  // must be set before the first MeasureYxy, which reads through it unchecked.
  int16_t* curve = nullptr;
};

TEST_F(AdjustmentTest, TheColourCurveProbeChoosesTheValueOfTheTargetTemperature) {
  ColorCurveDevice curveDevice;
  curveDevice.curve = &controller->values[0x54];
  selection.device = &curveDevice;
  process.Prepare();
  for (int index : {kVcpIndexRedGain, kVcpIndexGreenGain, kVcpIndexBlueGain}) process.Record()->controls[index].present = 0;
  process.Record()->controls[kVcpIndexColorCurveAdjust].present = 1;
  process.Targets()->whitePointKelvin = 6500;
  EXPECT_TRUE(ProbeColorCurve(&process));
  // 6500 K lies 2500 K below 9000 K, out of a span of 4000 K: 255 × 2500 / 4000 = 159.4.
  EXPECT_NEAR(255 * 2500 / 4000.0, controller->values[0x54], 3);
  EXPECT_FALSE(ProbeColorCurve(&process));  // already there: no change
  // The line through the measurements would put 20000 K at 255 × (9000 - 20000) / 4000, about
  // -701, which no control can take.
  process.Targets()->whitePointKelvin = 20000;  // beyond the probed range, left of 9000 K: negative
  EXPECT_FALSE(ProbeColorCurve(&process));
  curveDevice.failing = true;
  EXPECT_FALSE(ProbeColorCurve(&process));
}

}  // namespace

namespace {

// Above a contrast of 150 the grey of 248 is compressed and turns blue:
// the optimum lies where its colour stops changing.
class ContrastDevice : public FakeCalibrator {
 public:
  bool MeasureYxy(YxyMeasurement* out, int count) override {
    counts.push_back(count);
    // The device cannot see the patch, so it counts: even calls are the white, odd ones the grey.
    // The probe therefore has to measure in pairs, white first; one extra reading would swap the
    // two from then on.
    const bool white = shown++ % 2 == 0;
    const double contrast = *level;
    // At a contrast of 190, for example, compression is 40/400 = 0.1: the grey drops from 97 to
    // 87.3 and its x from 0.3127 to 0.3027. Up to 150 nothing changes.
    const double compression = contrast > 150 ? (contrast - 150) / 400.0 : 0;
    const double x = white ? 0.3127 : 0.3127 - 0.1 * compression, y = white ? 0.329 : 0.329 - 0.1 * compression;
    *out = YxyMeasurement{white ? 100 : 97 * (1 - compression), x, y, 1 - x - y};
    return !failing;
  }
  int16_t* level = nullptr;
  int shown = 0;
};

TEST_F(AdjustmentTest, TheOptimumContrastIsWhereTheGreyStopsBeingCompressed) {
  ContrastDevice contrastDevice;
  contrastDevice.level = &controller->values[0x12];
  selection.device = &contrastDevice;
  process.Prepare();
  ASSERT_TRUE(vxscmCalibrationSetOptimumContrast(&process, -1, -1, 0, -1));
  const int16_t chosen = controller->values[0x12];
  EXPECT_LT(chosen, 150);  // two steps past the first probe without a change
  EXPECT_GE(chosen, 100);
  // The probe's table lands in root because SetUp named that as the diagnostic log folder.
  const auto table = temp_folders::ReadBytes(root / "ContrastProbe-depth0.txt");
  EXPECT_NE(std::string::npos, std::string(table.begin(), table.end()).find("contrastHighLimit: 255"));
  EXPECT_FALSE(vxscmCalibrationSetOptimumContrast(&process, 100, 101, 1, 1));  // two probe points only
  contrastDevice.failing = true;
  EXPECT_FALSE(vxscmCalibrationSetOptimumContrast(&process, -1, -1, 0, -1));
}

}  // namespace
