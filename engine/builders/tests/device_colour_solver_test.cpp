// The ink limits the device solvers keep, and the grey solver on a display
// profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "engine/builders/device_colour_solver.h"
#include "engine/builders/grey_solver.h"

namespace {

TEST(DeviceColourSolver, KeepsWithinInkLimits) {
  struct Case {
    int channels;
    double total;
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {4, 320, {120, -5, 50, 96}, {100, 0, 50, 95}},             // each channel within its range
      {4, 320, {100, 100, 100, 95}, {75, 75, 75, 95}},           // colour inks give way to black
      {4, 320, {90, 0, 30, 60}, {90, 0, 30, 60}},                // within every limit: unchanged
      {4, 80, {40, 40, 0, 95}, {0, 0, 0, 80}},                   // black alone above the total
      {3, 250, {100, 100, 100}, {250 / 3.0, 250 / 3.0, 250 / 3.0}},
  };
  for (const Case& c : cases) {
    const TsmDeviceSolver solver{nullptr, c.channels, {100, 100, 100, 95}, c.total, {1, 1, 1}, 3, {}, 1, 0};
    double device[4] = {};
    std::copy(c.in.begin(), c.in.end(), device);
    TsmKeepWithinInkLimits(solver, device);
    for (int k = 0; k < c.channels; ++k) EXPECT_NEAR(device[k], c.out[k], 1e-9) << c.in[0] << " channel " << k;
  }
}

// The grey solver prepared on a display profile (the sRGB profile of the
// system's colour folder): its white, its darkest colour near full
// coverage, its neutral, and a tinted start brought to a neutral grey.
TEST(GreySolver, PreparedOnADisplayProfile) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s/sRGB.icc", ICC_PROFILES);
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
  {
    TsmGreySolver solver;
    ASSERT_EQ(TsmPrepareGreySolver(profile, 1, 0, 100, &solver, 1, false), kQsaOk);
    EXPECT_EQ(solver.channels, 3);
    EXPECT_EQ(solver.whiteLightness, 255);  // L* 100
    EXPECT_EQ(std::vector<double>(solver.darkestDevice, solver.darkestDevice + 3), std::vector<double>(3, 200));
    EXPECT_NEAR(solver.lightnessRange[1], 255, 1e-9);
    const double white[3] = {255, 255, 255};
    double colour[3];
    ASSERT_EQ(TsmGreySolverColour(solver, white, colour), kQsaOk);
    EXPECT_NEAR(colour[1], kTsmNeutralUnits, 0.3);
    EXPECT_NEAR(colour[2], kTsmNeutralUnits, 0.3);
    const double target[3] = {50 * 2.55, kTsmNeutralUnits, kTsmNeutralUnits};
    double device[3] = {100, 150, 120}, error = 0;
    ASSERT_EQ(TsmSolveGrey(solver, target, device, &error), kQsaOk);
    EXPECT_NEAR(device[0], device[1], 1.0);
    EXPECT_NEAR(device[1], device[2], 1.0);
    ASSERT_EQ(TsmGreySolverColour(solver, device, colour), kQsaOk);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(colour[j], target[j], 0.5) << j;
  }
  QsaICCFreeProfile(profile);
}

}  // namespace
