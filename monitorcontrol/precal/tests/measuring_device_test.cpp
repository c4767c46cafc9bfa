#include "monitorcontrol/precal/measuring_device.h"

#include <gtest/gtest.h>

#include "colorimeter/tests/simulated_platform.h"

namespace {

// No instrument anywhere: every serial port and USB device is empty.
TEST(MeasuringDeviceTest, WithoutAnInstrumentTheSearchFailsAndTheListStaysEmpty) {
  SimulatedPlatform nothing;
  CCalibratorList list;
  EXPECT_FALSE(list.FindDevices());
  EXPECT_EQ(0, list.Count());
  CColorimeter device;
  EXPECT_FALSE(device.FindDevice());
  EXPECT_EQ(0, device.found);
  EXPECT_NE(kStatusOpen, device.status);
  // The last of the six attempts was the Gamma family on serial port 2.
  EXPECT_EQ(kFamilyGamma, device.family);
  EXPECT_EQ(2, device.port);
}

TEST(MeasuringDeviceTest, AnAveragingInstrumentAveragesTheCountOfReadings) {
  InstrumentRig rig(11);
  rig.platform.usb.Attach(0, &rig.instrument);
  rig.instrument.SetLight(instrument::Patch(120, 0.3127, 0.329, 60));
  CColorimeter device;
  ASSERT_TRUE(device.FindDevice());
  EXPECT_EQ(kDeviceConnectionAveraging, device.chromaConnection);
  YxyMeasurement one{}, five{};
  ASSERT_TRUE(device.MeasureYxy(&one, 1));  // the first reading also sets the instrument up
  size_t before = rig.platform.usb.requests.size();
  ASSERT_TRUE(device.MeasureYxy(&one, 1));
  const size_t single = rig.platform.usb.requests.size() - before;
  before = rig.platform.usb.requests.size();
  ASSERT_TRUE(device.MeasureYxy(&five, 5));
  EXPECT_EQ(5 * single, rig.platform.usb.requests.size() - before);
  EXPECT_NEAR(1 - five.x - five.y, five.z, 1e-15);
  EXPECT_NEAR(one.Y, five.Y, 0.01 * one.Y);
  EXPECT_NEAR(0.3127, five.x, 0.002);
}

TEST(MeasuringDeviceTest, CalibrationKindsByCalibratorType) {
  const struct {
    int type;
    bool lcd;
  } cases[] = {{10, false}, {20, true}, {8, true}, {11, false}};
  for (const auto& c : cases) {
    InstrumentRig rig(c.type);
    rig.platform.usb.Attach(0, &rig.instrument);
    CColorimeter device;
    ASSERT_TRUE(device.FindDevice()) << c.type;
    EXPECT_EQ(c.lcd, device.SupportsCalibration(kCalibrationLcd)) << c.type;
    EXPECT_TRUE(device.SupportsCalibration(kCalibrationCrt));
    EXPECT_EQ(c.lcd, device.Calibrate(kCalibrationLcd));
  }
}

TEST(MeasuringDeviceTest, RawCountsNeverFallBelowZeroAndTheHostDeviceNeedsARunningHost) {
  InstrumentRig rig(8);
  rig.platform.usb.Attach(0, &rig.instrument);
  CColorimeter device;
  ASSERT_TRUE(device.FindDevice());
  device.SetDarkOffset(2000000000);
  EXPECT_EQ(0, device.MeasureRawCounts());
  double seconds = -5;
  if (!device.GetIntegrationTime(&seconds)) {
    EXPECT_EQ(-5, seconds);
  }

  CHostCalibrator host;
  YxyMeasurement m{7, 7, 7, 7};
  EXPECT_FALSE(host.MeasureYxy(&m, 1));
  EXPECT_EQ(7, m.Y);
  double rgb[3];
  ASSERT_TRUE(host.GetRGBFromYxy(YxyMeasurement{100, 0.3127, 0.3290, 0}, rgb));
  // The display's white: three equal components.
  EXPECT_NEAR(rgb[1], rgb[0], 0.01 * rgb[1]);
  EXPECT_NEAR(rgb[1], rgb[2], 0.01 * rgb[1]);
  EXPECT_GT(rgb[1], 1);
}

}  // namespace

namespace {

// Channel readings equal to the references give the white of the three
// primaries at their luminance shares.
TEST(MeasuringDeviceTest, ChannelReadingsCombineThroughThePrimaries) {
  CColorimeter device;
  device.SetRedPrimary({0, 0.64, 0.33, 0.03});
  device.SetGreenPrimary({0, 0.30, 0.60, 0.10});
  device.SetBluePrimary({0, 0.15, 0.06, 0.79});
  const double shares[3] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) device.SetChannelValue(c, 50 * shares[c]);
  device.ComputePrimariesFromChannels();
  EXPECT_NEAR(0.7152, device.Primary(1).Y, 1e-12);
  YxyMeasurement white{};
  device.ComputeYxyFromChannels(&white);
  EXPECT_NEAR(3, white.Y, 1e-12);  // three channels at their reference
  // X = 0.64/0.33 + 0.30/0.60 + 0.15/0.06, Z = 0.03/0.33 + 0.10/0.60 + 0.79/0.06
  EXPECT_NEAR(4.939394 / 21.363636, white.x, 1e-6);
  EXPECT_NEAR(3 / 21.363636, white.y, 1e-6);
  // Equal relative readings are a white of equal parts of the primaries.
  for (int c = 0; c < 3; ++c) device.SetChannelValue(c, 100 * shares[c]);
  device.ComputeYxyFromChannels(&white);
  EXPECT_NEAR(6, white.Y, 1e-12);
  EXPECT_NEAR(1, white.x + white.y + white.z, 1e-12);
  YxyMeasurement untouched{7, 7, 7, 7};
  device.SetRedPrimary({0, 0.64, 0, 0});  // no chromaticity: nothing is computed
  device.ComputeYxyFromChannels(&untouched);
  EXPECT_EQ(7, untouched.Y);
}

}  // namespace

namespace {

TEST(MeasuringDeviceTest, AmbientRefreshDarkOffsetAndKindsOfAnOpenInstrument) {
  const struct {
    int type;
    bool lcd;
  } cases[] = {{9, true}, {10, false}, {20, true}};
  for (const auto& c : cases) {
    InstrumentRig rig(c.type);
    rig.platform.usb.Attach(0, &rig.instrument);
    rig.instrument.SetLight(instrument::Patch(2.5, 0.3127, 0.329, 60));
    CColorimeter device;
    ASSERT_TRUE(device.FindDevice()) << c.type;
    EXPECT_EQ(c.lcd, device.IsLCDType());
    double ambient[3] = {-1, -1, -1};
    if (device.MeasureAmbient(ambient)) {
      EXPECT_GE(ambient[0], 0) << c.type;
    } else {
      EXPECT_EQ(-1, ambient[0]);
    }
    EXPECT_GE(device.MeasureDarkOffset(), 0);
    EXPECT_EQ(0, device.MeasureRawCounts() < 0);
  }
}

}  // namespace
