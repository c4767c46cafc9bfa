// How close the optimised ramp brings the virtual monitor's greys to the
// target: CIEDE2000 by lcms2 against greys of the target white on the
// target gamma, and the gamma the greys follow.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>

#include "wizard/core/tests/virtual_monitor_calibration.h"

namespace {

// While FitGreys loops, meanDeltaE00 holds the running sum; it becomes a mean only at the end.
struct GreyFit {
  double meanDeltaE00, maxDeltaE00, gamma;
};

// Greys 25 .. 250 and white, black taken off, against the target white
// scaled to the measured white on the target gamma; Lab relative to the
// measured white's luminance.
GreyFit FitGreys(const VirtualColorimeterUI& ui, const double target[3], double gamma) {
  const double zero[3] = {0, 0, 0};
  double black[3], white[3];
  ui.Measure(zero, black);
  const double full[3] = {255, 255, 255};
  ui.Measure(full, white);
  // Luminance above black. Measured values have black subtracted and are divided by this, so
  // measured white always gets Y = 1 and the display's absolute brightness drops out of the
  // comparison.
  const double whiteY = white[1] - black[1];
  const cmsCIEXYZ reference{target[0] / target[1], 1.0, target[2] / target[1]};
  GreyFit fit{0, 0, 0};
  double logSum = 0;
  int n = 0;
  for (int level = 25; level <= 255; level += 25) {
    // The last step, 250, is measured as 255, so the ten steps are nine greys, 25 to 225, and
    // white.
    const double v = level == 250 ? 255 : level;
    const double device[3] = {v, v, v};
    double xyz[3];
    ui.Measure(device, xyz);
    // For white the power is 1, so the wanted colour becomes target / target[1], which equals the
    // reference white and gives Lab 100, 0, 0.
    const double scale = std::pow(v / 255.0, gamma) * whiteY / target[1];
    cmsCIEXYZ got{(xyz[0] - black[0]) / whiteY, (xyz[1] - black[1]) / whiteY, (xyz[2] - black[2]) / whiteY};
    cmsCIEXYZ want{target[0] * scale / whiteY, target[1] * scale / whiteY, target[2] * scale / whiteY};
    cmsCIELab a, b;
    cmsXYZ2Lab(&reference, &a, &got);
    cmsXYZ2Lab(&reference, &b, &want);
    const double de = cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
    fit.meanDeltaE00 += de;
    fit.maxDeltaE00 = std::fmax(fit.maxDeltaE00, de);
    if (v < 255) {
      // If Y = (v/255)^g, this quotient is g. White is left out because log(1) = 0 would be the
      // divisor.
      logSum += std::log(got.Y) / std::log(v / 255.0);
      ++n;
    }
  }
  // Ten is the number of loop steps, white included, while the gamma is averaged over the n = 9
  // greys below white. Changing the loop's range or step means changing this divisor too.
  fit.meanDeltaE00 /= 10;
  fit.gamma = logSum / n;
  return fit;
}

TEST(CalibrationAccuracy, TheOptimisedRampBringsTheGreysToTheTarget) {
  ManualClock clock;
  clock.Advance(10000);
  VirtualMonitor monitor(&clock);
  VirtualMonitorRamps ramps(&monitor);
  VirtualColorimeterUI ui(&monitor);
  CalibrationColor measurements[14];
  MeasureCalibrationColors(ui, measurements);
  const struct {
    double white[3], gamma;
  } targets[] = {{{96.42, 100.0, 82.49}, 2.0}, {{95.04, 100.0, 108.88}, 2.2}};
  for (const auto& t : targets) {
    uint16_t start[768];
    // Three channels of 256 entries each, rising linearly from 0 to 255 * 257 = 65535.
    for (int i = 0; i < 768; ++i) start[i] = uint16_t((i % 256) * 257);
    // Each target starts again from the linear ramp, since the previous run left its corrections
    // in the card; the "before" fit depends on this.
    ramps.Write(0, start);
    const GreyFit before = FitGreys(ui, t.white, t.gamma);
    CalibrationOptimizer* optimizer = CreateCalibrationOptimizer();
    ASSERT_NE(optimizer, nullptr);
    optimizer->SetTargets(t.white, t.gamma);
    optimizer->SetMeasurementData(measurements);
    optimizer->SetUserInterface(&ui);
    ASSERT_EQ(optimizer->Run(), kQsaOk);
    optimizer->Release();
    const GreyFit after = FitGreys(ui, t.white, t.gamma);
    std::printf("target white %.2f %.2f %.2f, gamma %.1f: dE00 mean %.2f max %.2f gamma %.3f before; "
                "mean %.2f max %.2f gamma %.3f after\n",
                t.white[0], t.white[1], t.white[2], t.gamma, before.meanDeltaE00, before.maxDeltaE00, before.gamma,
                after.meanDeltaE00, after.maxDeltaE00, after.gamma);
    EXPECT_LT(after.meanDeltaE00, before.meanDeltaE00 / 2);
    EXPECT_NEAR(after.gamma, t.gamma, 0.1);
  }
}

}  // namespace
