/*
 * Checks the panel kinds through the light that a virtual monitor gives: tone curves, channel
 * mixing, black colour, dithering and warm-up. The fixture builds a monitor of one kind on a
 * manual clock and reads its light as XYZ less the black, so most physical checks compare ratios
 * of light and not absolute readings. The plain tests look up kinds by name or through the
 * environment and call the tone function directly. Since that variable belongs to the whole
 * process, the test that sets it must clear it again.
 */
#include "outside/virtualmonitor/virtual_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "outside/virtualmonitor/virtual_monitor.h"

namespace {

// Sets the kind variable; null removes it (an empty value where the
// system cannot remove one, which counts as unset).
void SetKind(const char* kind) {
#ifdef _WIN32
  _putenv_s("VMONITOR_PANEL", kind ? kind : "");
#else
  if (kind) setenv("VMONITOR_PANEL", kind, 1);
  else unsetenv("VMONITOR_PANEL");
#endif
}

struct Xyz {
  double X, Y, Z;
};

// Y is the luminance itself, and X and Z are scaled from it by x / y and (1 - x - y) / y: x 0.305,
// y 0.320 and Y 249 give X 237.3 and Z 291.8. A y of zero has no XYZ here.
Xyz XyzOf(const VirtualYxy& m) { return Xyz{m.x / m.y * m.Y, m.Y, (1 - m.x - m.y) / m.y * m.Y}; }

// A monitor of one kind, warmed up and settled, whose light is read as XYZ
// without its black.
class PanelKindTest : public ::testing::Test {
 protected:
  // Each call replaces the monitor, so no control or ramp set for an earlier kind carries over,
  // while the shared clock just runs on. The half hour passes after the construction, because
  // warming up needs time with the monitor switched on.
  void Use(const char* kind) {
    VirtualPanel panel;
    ASSERT_TRUE(VirtualPanelOfKind(kind, &panel)) << kind;
    monitor = std::make_unique<VirtualMonitor>(&clock, panel);
    clock.Advance(30 * 60000);
  }
  Xyz Light(double r, double g, double b) {
    // The black is light that is there at every drive. Left in, it would be counted three times in
    // a sum of three channels and would bend the exponents of dark greys.
    const Xyz m = XyzOf(monitor->Measure(r, g, b)), k = XyzOf(monitor->Measure(0, 0, 0));
    return Xyz{m.X - k.X, m.Y - k.Y, m.Z - k.Z};
  }
  // The grey's luminance over the white's, both without the black.
  double GreyShare(double v) { return Light(v, v, v).Y / Light(1, 1, 1).Y; }

  // Declared before the monitor, which keeps a pointer to it: members are destroyed in reverse
  // order, so the clock outlives its user.
  ManualClock clock;
  std::unique_ptr<VirtualMonitor> monitor;
};

TEST(VirtualPanelKinds, EveryKindIsNamedAndOtherNamesAreRefused) {
  for (const std::string& kind : VirtualPanelKinds()) {
    VirtualPanel panel;
    EXPECT_TRUE(VirtualPanelOfKind(kind, &panel)) << kind;
  }
  // These names are pinned separately, because the loop above would also pass with an empty or
  // shortened list.
  for (const char* kind : {"office", "wide", "projector", "ideal"}) {
    VirtualPanel panel;
    EXPECT_TRUE(VirtualPanelOfKind(kind, &panel)) << kind;
  }
  VirtualPanel panel;
  // A marker value: the refused lookups below must leave the caller's panel as it was.
  panel.whiteLuminance = 1;
  EXPECT_FALSE(VirtualPanelOfKind("Office", &panel));
  EXPECT_FALSE(VirtualPanelOfKind("", &panel));
  EXPECT_EQ(1, panel.whiteLuminance);
}

TEST(VirtualPanelKinds, TheEnvironmentChoosesTheKind) {
  VirtualPanel panel, office;
  ASSERT_TRUE(VirtualPanelOfKind("office", &office));
  std::string error;
  SetKind(nullptr);
  ASSERT_TRUE(VirtualPanelFromEnvironment(&panel, &error));
  EXPECT_EQ(VirtualToneShape::kPower, panel.tone[0].shape);
  SetKind("office");
  ASSERT_TRUE(VirtualPanelFromEnvironment(&panel, &error));
  EXPECT_EQ(office.whiteLuminance, panel.whiteLuminance);
  SetKind("crt");
  EXPECT_FALSE(VirtualPanelFromEnvironment(&panel, &error));
  EXPECT_NE(std::string::npos, error.find("\"crt\"")) << error;
  EXPECT_NE(std::string::npos, error.find("office, wide, projector")) << error;
  // The variable still holds the refused name here, so this shows that the chosen panel falls back
  // to a power curve instead of failing.
  EXPECT_EQ(VirtualToneShape::kPower, VirtualPanelChosen().tone[1].shape);
  SetKind(nullptr);
}

// The published sRGB decoding: 12.92 below 0.04045, ((V + 0.055) / 1.055)^2.4 above.
TEST(VirtualPanelTones, TheSrgbLikeCurveIsTheStandardsWithItsLinearToe) {
  const VirtualTone srgb{VirtualToneShape::kSrgb, 2.4, 0.055, 0};
  // 0.02 and 0.04 lie on the linear toe (0.04 / 12.92 = 0.003096), the levels from 0.1 on the
  // power part (0.5 gives (0.555 / 1.055)^2.4 = 0.214041).
  const double published[][2] = {{0.0, 0.0}, {0.02, 0.001548}, {0.04, 0.003096}, {0.1, 0.010023},
                                 {0.5, 0.214041}, {0.8, 0.603827}, {1.0, 1.0}};
  for (const auto& p : published) EXPECT_NEAR(p[1], VirtualToneLight(srgb, p[0]), 2e-5) << p[0];
  const VirtualTone power{VirtualToneShape::kPower, 2.2, 0, 0};
  EXPECT_NEAR(std::pow(0.3, 2.2), VirtualToneLight(power, 0.3), 1e-12);
  // The S-curve keeps its ends and middle, darkens the quarter and lifts the three quarters.
  const VirtualTone s{VirtualToneShape::kSCurve, 1.0, 0, 0.2};
  EXPECT_NEAR(0.5, VirtualToneLight(s, 0.5), 1e-12);
  EXPECT_LT(VirtualToneLight(s, 0.25), 0.25);
  EXPECT_GT(VirtualToneLight(s, 0.75), 0.75);
  // Starts below zero so that the light at level 0 also passes the strict comparison. From there
  // each step must add light, or the curve would have a flat or falling stretch.
  double previous = -1;
  for (int i = 0; i <= 1000; ++i) {
    const double light = VirtualToneLight(VirtualTone{VirtualToneShape::kSCurve, 2.2, 0, 0.22}, i / 1000.0);
    EXPECT_GT(light, previous) << i;
    previous = light;
  }
}

TEST_F(PanelKindTest, RealisticGreysFollowNoSinglePower) {
  for (const char* kind : {"office", "wide", "projector"}) {
    // For light v^g, log(light) / log(v) gives back g: 0.1^2.2 = 0.00631, and -5.07 / -2.30 = 2.2.
    // Level 1 cannot serve, as its logarithm is zero.
    Use(kind);
    // A pure power would give one exponent at every level.
    const double shadow = std::log(GreyShare(0.1)) / std::log(0.1);
    const double highlight = std::log(GreyShare(0.8)) / std::log(0.8);
    EXPECT_GT(std::fabs(shadow - highlight), 0.1) << kind << " " << shadow << " " << highlight;
  }
  Use("ideal");
  EXPECT_NEAR(std::log(GreyShare(0.1)) / std::log(0.1), 2.2, 1e-9);
  EXPECT_NEAR(std::log(GreyShare(0.8)) / std::log(0.8), 2.2, 1e-9);
}

TEST_F(PanelKindTest, ChannelsLitTogetherAreNotTheSumOfThemAlone) {
  const struct {
    const char* kind;
    // The white's luminance over that of the three channels lit singly: 0.975 means that 2.5 % is
    // lost when they are lit together, 1.06 that the white gains 6 %.
    double whiteOverSum;
  } cases[] = {{"ideal", 1.0}, {"office", 0.975}, {"wide", 0.965}, {"projector", 1.06}};
  for (const auto& c : cases) {
    Use(c.kind);
    const double sum = Light(1, 0, 0).Y + Light(0, 1, 0).Y + Light(0, 0, 1).Y;
    EXPECT_NEAR(c.whiteOverSum, Light(1, 1, 1).Y / sum, 1e-6) << c.kind;
  }
}

TEST_F(PanelKindTest, PrimariesMoveWithTheDriveAndTheBlackHasItsOwnColour) {
  Use("office");
  const Xyz full = Light(1, 0, 0), low = Light(0.3, 0, 0);
  const double xFull = full.X / (full.X + full.Y + full.Z), xLow = low.X / (low.X + low.Y + low.Z);
  EXPECT_NEAR(0.640, xFull, 1e-6);
  EXPECT_LT(xLow, xFull - 0.005);
  // Measured directly, since Light would subtract the black from itself and leave no colour to
  // read.
  const VirtualYxy black = monitor->Measure(0, 0, 0);
  EXPECT_NEAR(0.265, black.x, 1e-6);
  EXPECT_NEAR(0.275, black.y, 1e-6);
  Use("ideal");
  const Xyz idealLow = Light(0.3, 0, 0);
  EXPECT_NEAR(0.640, idealLow.X / (idealLow.X + idealLow.Y + idealLow.Z), 1e-6);
}

// The card ramp's finer steps reach a dithered 8-bit panel as quarter levels.
TEST_F(PanelKindTest, ADitheredEightBitPanelShowsQuarterLevels) {
  Use("office");
  uint16_t identity[256], ramp[256];
  for (int i = 0; i < 256; ++i) identity[i] = uint16_t(i * 257);
  auto greenAt = [&](double level) {
    // The whole green ramp holds one value, so a full green drive shows that level whichever entry
    // it picks. A level is 257 ramp steps: 100.25 becomes 25764, which is still 100.25 to within a
    // step.
    for (uint16_t& entry : ramp) entry = uint16_t(std::lround(level * 257));
    monitor->SetCardRamp(identity, ramp, identity);
    return monitor->Measure(0, 1, 0).Y;
  };
  const double low = greenAt(100), high = greenAt(101);
  // The light between two levels is a straight mix of their lights, not a point on the tone curve,
  // as dithering shows each level for part of the time or area.
  EXPECT_NEAR(low + (high - low) * 0.25, greenAt(100.25), 1e-9);
  EXPECT_NEAR(low + (high - low) * 0.5, greenAt(100.5), 1e-9);
  EXPECT_NEAR(low, greenAt(100.1), 1e-9);  // less than an eighth of a level is lost
}

TEST_F(PanelKindTest, APanelWarmsUpOverItsFirstMinutes) {
  VirtualPanel office;
  ASSERT_TRUE(VirtualPanelOfKind("office", &office));
  // A clock of its own, so that the monitor is one second old at the first reading; the fixture's
  // Use would deliver it already warm.
  ManualClock fresh;
  VirtualMonitor cold(&fresh, office);
  fresh.Advance(1000);
  const VirtualYxy first = cold.Measure(1, 1, 1);
  fresh.Advance(60000);
  const VirtualYxy minute = cold.Measure(1, 1, 1);
  fresh.Advance(20 * 60000);
  const VirtualYxy warm = cold.Measure(1, 1, 1);
  EXPECT_NEAR(1 - office.warmUpLoss, first.Y / warm.Y, 0.002);
  EXPECT_GT(minute.Y, first.Y);
  // After 61 seconds the light has risen but is still more than half a percent short, so the
  // warming must take minutes.
  EXPECT_LT(minute.Y, warm.Y * 0.995);
  EXPECT_GT(warm.x - first.x, 0.0003);  // less blue once warm
  // A monitor whose kept settings come back stayed on: it is warm at once.
  ManualClock again;
  VirtualMonitor restarted(&again, office);
  ASSERT_TRUE(restarted.RestoreKeptSettings(cold.KeptSettings()));
  EXPECT_NEAR(warm.Y, restarted.Measure(1, 1, 1).Y, warm.Y * 1e-6);
}

TEST(VirtualPanelTones, TheEdidStatesTheMidToneGamma) {
  VirtualPanel office;
  ASSERT_TRUE(VirtualPanelOfKind("office", &office));
  ManualClock clock;
  uint8_t edid[128];
  // EDID byte 23 holds the gamma as 100 x gamma - 100, so 2.2 is stored as 120.
  VirtualMonitor(&clock, office).Edid(edid);
  // The sRGB curve's mid-tone gamma is log(0.214) / log(0.5) = 2.22; green's a little less.
  EXPECT_NEAR(2.2, (edid[23] + 100) / 100.0, 0.05);
  VirtualMonitor(&clock).Edid(edid);
  EXPECT_EQ(120, edid[23]);
}

}  // namespace
