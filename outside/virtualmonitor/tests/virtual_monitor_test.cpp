#include "outside/virtualmonitor/virtual_monitor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class VirtualMonitorTest : public ::testing::Test {
 protected:
  // Lets every change settle.
  VirtualYxy Settled(double r, double g, double b) {
    clock.Advance(5000);
    return monitor.Measure(r, g, b);
  }

  ManualClock clock;
  VirtualMonitor monitor{&clock};
};

TEST_F(VirtualMonitorTest, WhiteBlackAndToneResponseArePlausible) {
  const VirtualYxy white = Settled(1, 1, 1);
  const VirtualYxy black = Settled(0, 0, 0);
  const VirtualYxy grey = Settled(0.5, 0.5, 0.5);
  // Brightness 80 of 100 drives the backlight at 0.15 + 0.85 x 0.8 of 300 cd/m2.
  EXPECT_NEAR(white.Y, 300 * 0.83 + black.Y, 0.01);
  EXPECT_NEAR(white.x, 0.305, 0.002);
  EXPECT_NEAR(white.y, 0.320, 0.002);
  EXPECT_GT(white.Y / black.Y, 800);
  EXPECT_LT(white.Y / black.Y, 1200);
  EXPECT_NEAR((grey.Y - black.Y) / (white.Y - black.Y), std::pow(0.5, 2.2), 0.002);
  // The primaries are the panel's.
  const VirtualYxy red = Settled(1, 0, 0);
  EXPECT_NEAR(red.x, 0.64, 0.01);
  EXPECT_NEAR(red.y, 0.33, 0.01);
}

TEST_F(VirtualMonitorTest, ControlsMoveTheWhiteAsAPanelWould) {
  const VirtualYxy before = Settled(1, 1, 1);
  ASSERT_TRUE(monitor.SetVcp(0x1A, 200));  // less blue: warmer, dimmer
  const VirtualYxy warmer = Settled(1, 1, 1);
  EXPECT_GT(warmer.x, before.x + 0.005);
  EXPECT_GT(warmer.y, before.y + 0.005);
  EXPECT_LT(warmer.Y, before.Y);
  ASSERT_TRUE(monitor.SetVcp(0x10, 40));  // backlight only: same colour, less light
  const VirtualYxy dimmer = Settled(1, 1, 1);
  EXPECT_NEAR(dimmer.Y / warmer.Y, (0.15 + 0.85 * 0.4) / (0.15 + 0.85 * 0.8), 0.001);
  EXPECT_NEAR(dimmer.x, warmer.x, 1e-6);
  // A raised red bias lifts the red of the black.
  const VirtualYxy black = Settled(0, 0, 0);
  ASSERT_TRUE(monitor.SetVcp(0x6C, 255));
  EXPECT_GT(Settled(0, 0, 0).x, black.x + 0.03);
}

TEST_F(VirtualMonitorTest, GainsAreLimitedAndPresetsOverrideThem) {
  int maximum = 0, value = 0;
  ASSERT_TRUE(monitor.SetVcp(0x16, 400));
  ASSERT_TRUE(monitor.GetVcp(0x16, &maximum, &value));
  EXPECT_EQ(255, maximum);
  EXPECT_EQ(255, value);
  EXPECT_FALSE(monitor.SetVcp(0x14, 0x02));  // not one of its presets
  EXPECT_FALSE(monitor.GetVcp(0xF5, &maximum, &value));
  const VirtualYxy user = Settled(1, 1, 1);
  ASSERT_TRUE(monitor.SetVcp(0x14, kVirtualPreset9300));
  const VirtualYxy cool = Settled(1, 1, 1);
  EXPECT_LT(cool.x, user.x);
  EXPECT_LT(cool.y, user.y);
  // Touching a gain goes back to the user's preset.
  ASSERT_TRUE(monitor.SetVcp(0x18, 255));
  ASSERT_TRUE(monitor.GetVcp(0x14, &maximum, &value));
  EXPECT_EQ(kVirtualPresetUser, value);
}

TEST_F(VirtualMonitorTest, ChangesSettleInTheClocksTime) {
  const double start = Settled(1, 1, 1).Y;
  ASSERT_TRUE(monitor.SetVcp(0x10, 20));
  const double target = (0.15 + 0.85 * 0.2) / (0.15 + 0.85 * 0.8) * start;
  EXPECT_NEAR(start, monitor.Measure(1, 1, 1).Y, 1e-9);  // no time has passed
  clock.Advance(150);                                      // one time constant
  EXPECT_NEAR(start + (target - start) * (1 - std::exp(-1.0)), monitor.Measure(1, 1, 1).Y, 0.01);
  clock.Advance(1000);
  EXPECT_NEAR(target, monitor.Measure(1, 1, 1).Y, 0.01 * target);
}

TEST_F(VirtualMonitorTest, CardRampAndInternalTableShapeTheLight) {
  const VirtualYxy white = Settled(1, 1, 1);
  const VirtualYxy red = Settled(1, 0, 0);
  const VirtualYxy black = Settled(0, 0, 0);
  uint16_t identity[256], half[256];
  for (int i = 0; i < 256; ++i) {
    identity[i] = static_cast<uint16_t>(i * 257);
    half[i] = static_cast<uint16_t>(i * 257 / 2);
  }
  monitor.SetCardRamp(half, identity, identity);
  const VirtualYxy reduced = Settled(1, 1, 1);
  // The red channel's light falls to half^gamma of its share.
  EXPECT_NEAR(white.Y - reduced.Y, (1 - std::pow(0.5, 2.2)) * (red.Y - black.Y), 0.05);
  double dark[256] = {};
  monitor.SetInternalLut(1, dark);
  EXPECT_LT(Settled(1, 1, 1).y, reduced.y - 0.05);  // no green left
}

// The internal table maps the level the monitor receives, whatever its
// contrast: a table that ends at 1 leaves the white as it was (at a
// contrast that does not drive the panel to its full level as well) and
// moves the greys.
TEST_F(VirtualMonitorTest, TheInternalTableMapsTheInputBeforeTheContrast) {
  ASSERT_TRUE(monitor.SetVcp(0x12, 31));
  const VirtualYxy white = Settled(1, 1, 1), grey = Settled(0.5, 0.5, 0.5);
  double table[256];
  for (int i = 0; i < 256; ++i) table[i] = std::pow(i / 255.0, 1.3);
  for (int c = 0; c < 3; ++c) monitor.SetInternalLut(c, table);
  const VirtualYxy whiteAfter = Settled(1, 1, 1);
  EXPECT_NEAR(white.Y, whiteAfter.Y, 1e-9);
  EXPECT_NEAR(white.x, whiteAfter.x, 1e-12);
  EXPECT_NEAR(white.y, whiteAfter.y, 1e-12);
  EXPECT_LT(Settled(0.5, 0.5, 0.5).Y, grey.Y * 0.9);
}

// A monitor switched off and on again keeps its controls and internal
// table and shows them settled; text that is no such record changes nothing.
TEST_F(VirtualMonitorTest, KeptSettingsComeBackAfterARestart) {
  ASSERT_TRUE(monitor.SetVcp(0x10, 40));
  ASSERT_TRUE(monitor.SetVcp(0x18, 230));
  ASSERT_TRUE(monitor.SetVcp(0x6E, 140));
  double table[256];
  for (int i = 0; i < 256; ++i) table[i] = std::pow(i / 255.0, 1.1);
  monitor.SetInternalLut(2, table);
  const VirtualYxy before = Settled(0.7, 0.4, 0.2);
  const std::string kept = monitor.KeptSettings();

  ManualClock laterClock;
  laterClock.Advance(123456);
  VirtualMonitor again(&laterClock);
  ASSERT_TRUE(again.RestoreKeptSettings(kept));
  const VirtualYxy after = again.Measure(0.7, 0.4, 0.2);  // no settling time
  EXPECT_NEAR(after.Y, before.Y, 1e-9);  // the settled light, not the settling
  EXPECT_NEAR(after.x, before.x, 1e-12);
  EXPECT_NEAR(after.y, before.y, 1e-12);
  EXPECT_EQ(again.KeptSettings(), kept);

  const std::string broken[] = {"", "vmonitor-settings 2\n", kept.substr(0, kept.size() / 2),
                                "other 1\n" + kept.substr(kept.find('\n') + 1)};
  for (const std::string& text : broken) {
    VirtualMonitor fresh(&laterClock);
    const std::string untouched = fresh.KeptSettings();
    EXPECT_FALSE(fresh.RestoreKeptSettings(text)) << text.size();
    EXPECT_EQ(fresh.KeptSettings(), untouched);
  }
}

}  // namespace
