/*
 * Feeds CorrectGreyScale invented measurements and checks the three curves it leaves in the
 * monitor's data and the table it leaves in the process's record. The fixture selects and prepares
 * the process, then fills its state with a display already on target; a test spoils part of that
 * state before making the call. The normalisers are tested alone, on small arrays.
 */
#include "monitorcontrol/precal/grey_scale_correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/tests/fake_calibrator.h"

namespace {

constexpr double kD65x = 0.3127, kD65y = 0.3290;

class GreyScaleCorrectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    selection.monitor = &monitor;
    selection.device = &device;
    selection.data = monitor.Data();
    process.SetSelection(&selection);
    process.Prepare();
    CalibrationParametersRecord* t = process.Targets();
    t->useCieXY = 1;
    t->whiteX = kD65x;
    t->whiteY = kD65y;
    t->gamma = 2.2;
    // An sRGB display whose greys already follow gamma 2.2 at D65.
    ProcessState& s = process.State();
    // Entry 0 is the white, 1 to 3 are the red, green and blue primaries, and 4 to 21 the 18 greys
    // from black to white. The primaries' luminances add up to the white's 100.
    s.measured[0] = {100, kD65x, kD65y, 1 - kD65x - kD65y};
    s.measured[1] = {21.26, 0.64, 0.33, 0.03};
    s.measured[2] = {71.52, 0.30, 0.60, 0.10};
    s.measured[3] = {7.22, 0.15, 0.06, 0.79};
    for (int i = 0; i < 18; ++i) {
      s.measured[4 + i] = {100 * std::pow(i / 17.0, 2.2), kD65x, kD65y, 1 - kD65x - kD65y};
    }
    // The 7 marks a table not yet written, which shows later whether a refused correction touched
    // it.
    for (int i = 0; i < kRampSize; ++i) process.Record()->ramp.red[i] = 7;
  }
  CVesaMonitorBase monitor;
  FakeCalibrator device;
  CMonitorSelection selection;
  CCalibrationProcess process;
};

TEST_F(GreyScaleCorrectionTest, AGreyRampOnTargetGivesTheLevelsAndAnIdentityLut) {
  ASSERT_TRUE(CorrectGreyScale(&process));
  for (int channel = 0; channel < 3; ++channel) {
    const double* curve = monitor.Data()->Curve(channel);
    for (int i = 0; i < 18; ++i) EXPECT_NEAR(i / 17.0, curve[i], 2e-4) << channel << " " << i;
  }
  const RgbLut& lut = process.Record()->ramp;
  for (int i = 0; i < kRampSize; ++i) {
    // A factor of 257 spreads 8 bits over 16: 255 gives 65535.
    EXPECT_EQ(i * 257, lut.red[i]);
    EXPECT_EQ(i * 257, lut.blue[i]);
  }
}

TEST_F(GreyScaleCorrectionTest, AGreyRampTooBrightInTheMidTonesIsPulledDown) {
  ProcessState& s = process.State();
  // The exponent 1.8 lifts the middle but not the ends: grey 8 reads 25.7 where 2.2 asks for 19.0,
  // while greys 0 and 17 stay at 0 and 100.
  for (int i = 0; i < 18; ++i) s.measured[4 + i].Y = 100 * std::pow(i / 17.0, 1.8);
  ASSERT_TRUE(CorrectGreyScale(&process));
  const double* green = monitor.Data()->Curve(1);
  EXPECT_NEAR(0, green[0], 1e-9);
  EXPECT_NEAR(1, green[17], 1e-3);
  for (int i = 1; i < 17; ++i) EXPECT_LT(green[i], i / 17.0) << i;
}

// A white the adjustments left a little off the target (greenish, the
// greys with it) stays as it is: every curve ends at 1, so the monitor's
// table moves neither the white's chromaticity nor its luminance.
TEST_F(GreyScaleCorrectionTest, TheTableKeepsTheWhiteTheAdjustmentsLeft) {
  ProcessState& s = process.State();
  const double x = 0.3097, y = 0.3320;
  s.measured[0] = {100, x, y, 1 - x - y};
  for (int i = 0; i < 18; ++i) s.measured[4 + i] = {100 * std::pow(i / 17.0, 2.2), x, y, 1 - x - y};
  ASSERT_TRUE(CorrectGreyScale(&process));
  for (int channel = 0; channel < 3; ++channel) {
    const double* curve = monitor.Data()->Curve(channel);
    EXPECT_NEAR(1, curve[17], 1e-9) << channel;
    EXPECT_NEAR(0, curve[0], 1e-9) << channel;
  }
}

TEST_F(GreyScaleCorrectionTest, BadStateBlocksChangeNothing) {
  ProcessState& s = process.State();
  s.patchCount = 3;
  EXPECT_FALSE(CorrectGreyScale(&process));
  // The count is put back so that the next refusal comes from the primary alone.
  s.patchCount = 22;
  s.measured[2].y = 0;  // a primary without chromaticity
  EXPECT_FALSE(CorrectGreyScale(&process));
  EXPECT_EQ(7, process.Record()->ramp.red[5]);
}

TEST(NormaliserTest, LuminanceRangeAndChannelNormalisers) {
  YxyMeasurement greys[3] = {{2, 0, 0, 0}, {6, 0, 0, 0}, {10, 0, 0, 0}};
  NormaliseLuminanceRange(greys, 3);
  EXPECT_EQ(0, greys[0].Y);
  EXPECT_EQ(0.5, greys[1].Y);
  EXPECT_EQ(1, greys[2].Y);
  RgbTriple rgb[2] = {{1, 2, 4}, {2, 8, 4}};
  NormaliseByMaximum(rgb, 2);
  EXPECT_EQ(0.25, rgb[1][1] / 4);
  EXPECT_EQ(1, rgb[1][1]);
  NormaliseToLast(rgb, 2);
  // Each channel is divided by its own last value: 1/2, 2/8 and 4/4. The scaling before it cancels
  // out, and powers of two keep the results exact.
  EXPECT_EQ((RgbTriple{0.5, 0.25, 1}), rgb[0]);
  EXPECT_EQ((RgbTriple{1, 1, 1}), rgb[1]);
}

}  // namespace
