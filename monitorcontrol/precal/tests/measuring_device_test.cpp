#include "monitorcontrol/precal/measuring_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "colorimeter/tests/simulated_platform.h"

namespace {

// No instrument anywhere: every serial port and USB device is empty.
TEST(MeasuringDeviceTest, WithoutAnInstrumentTheSearchFailsAndTheListStaysEmpty) {
  SimulatedPlatform nothing;
  CCalibratorList list;
  EXPECT_FALSE(list.FindDevices());
  EXPECT_EQ(0, list.Count());
  nothing.serial.openAttempts.clear();
  nothing.usb.opened.clear();
  CColorimeter device;
  EXPECT_FALSE(device.FindDevice());
  EXPECT_EQ(0, device.found);
  EXPECT_NE(kStatusOpen, device.status);
  // Six opens: USB for each family (every device number), then serial
  // ports 1 and 2 for each family; the last was the Gamma family on port 2.
  EXPECT_EQ(2u * 128u, nothing.usb.opened.size());
  EXPECT_EQ((std::vector<std::string>{"COM1", "COM2", "COM1", "COM2"}), nothing.serial.openAttempts);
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

TEST(MeasuringDeviceTest, CalibrationKindsAndCapabilitiesByCalibratorType) {
  const struct {
    int type;
    bool lcd, darkCurrent, typeCapability, capability2, capability3, gamma;
  } cases[] = {
      {10, false, true, true, true, false, false}, {20, true, false, true, true, true, false},
      {8, true, true, false, true, false, false},  {9, true, true, false, true, false, false},
      {11, false, true, true, true, false, false}, {21, true, false, true, false, true, true},
  };
  for (const auto& c : cases) {
    InstrumentRig rig(c.type);
    rig.platform.usb.Attach(0, &rig.instrument);
    CColorimeter device;
    ASSERT_TRUE(device.FindDevice()) << c.type;
    EXPECT_EQ(c.lcd, device.SupportsCalibration(kCalibrationLcd)) << c.type;
    EXPECT_EQ(c.lcd, device.IsCalibrationKindSupported(true)) << c.type;
    EXPECT_TRUE(device.IsCalibrationKindSupported(false));
    EXPECT_TRUE(device.SupportsCalibration(kCalibrationCrt));
    EXPECT_EQ(c.darkCurrent, device.SupportsDarkCurrent()) << c.type;
    EXPECT_EQ(c.typeCapability, device.CheckTypeCapability()) << c.type;
    EXPECT_EQ(c.capability2, device.SupportsCapability2()) << c.type;
    EXPECT_EQ(c.capability3, device.SupportsCapability3()) << c.type;
    EXPECT_EQ(c.gamma, device.IsGammaFamilyType()) << c.type;
    EXPECT_EQ(!c.gamma, device.SupportsRGBdataConversion()) << c.type;
    EXPECT_TRUE(device.HasOwnSensor() && device.IsReady());
    EXPECT_FALSE(device.Refresh(0));
    EXPECT_EQ(c.lcd, device.Calibrate(kCalibrationLcd));
    EXPECT_EQ(c.lcd ? 1 : 0, device.GetSelectedCalibration()) << c.type;
  }
}

TEST(MeasuringDeviceTest, RawCountsNeverFallBelowZeroAndTheHostDeviceNeedsARunningHost) {
  {
    InstrumentRig counting(4);
    counting.platform.usb.Attach(0, &counting.instrument);
    CColorimeter device;
    ASSERT_TRUE(device.FindDevice());
    // The Windows tree's serial line stand-in may answer the search first.
    if (device.GetCalibratorType() == 4) {
      device.SetDarkOffset(2000000000);
      EXPECT_EQ(0, device.MeasureRawCounts());
    }
  }
  InstrumentRig rig(8);
  rig.platform.usb.Attach(0, &rig.instrument);
  CColorimeter device;
  ASSERT_TRUE(device.FindDevice());
  EXPECT_EQ(CColorimeter::kNoRawCounts, device.MeasureRawCounts());  // type 8 gives none, and says so
  double seconds = -5;
  EXPECT_FALSE(device.GetIntegrationTime(&seconds));  // type 8 has no integration time to read
  EXPECT_EQ(-5, seconds);
  EXPECT_FALSE(device.ApplyIntegrationTimeIfSupported());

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
    // Types 9 to 12 give no raw counts: the driver says so and nothing is
    // taken for a reading.
    const long raw = c.type >= 9 && c.type <= 12 ? CColorimeter::kNoRawCounts : 0;
    EXPECT_EQ(raw == 0, device.MeasureDarkOffset() >= 0) << c.type;
    EXPECT_EQ(raw == 0 ? 0 : raw, std::min(device.MeasureRawCounts(), 0L)) << c.type;
  }
}

}  // namespace

namespace {

// A type-21 instrument is of the Gamma family over USB: the open copies its
// calibration header, and it converts no Yxy into RGB.
TEST(MeasuringDeviceTest, AGammaFamilyInstrumentOverUsbKeepsACopyOfItsHeader) {
  InstrumentRig rig(21);
  rig.platform.usb.Attach(0, &rig.instrument);
  CColorimeter device;
  ASSERT_TRUE(device.FindDevice());
  EXPECT_EQ(kFamilyGamma, device.family);
  EXPECT_EQ(kDeviceConnectionUsb, device.gammaConnection);
  EXPECT_EQ(kStatusOpen, device.status);
  EXPECT_EQ(12, device.periods);
  uint8_t header[kCalHeaderSize];
  ASSERT_EQ(0, ChromaReturnCalHeader(header));
  EXPECT_EQ(0, std::memcmp(header, device.CalHeaderCopy(), kCalHeaderSize));
  EXPECT_EQ(21, device.CalHeaderCopy()[8]);  // the calibrator type
  double rgb[3] = {-1, -1, -1};
  EXPECT_FALSE(device.GetRGBFromYxy(YxyMeasurement{100, 0.3127, 0.329, 0}, rgb));
  EXPECT_FALSE(device.GetRGBFromLastYxy(rgb));
  EXPECT_EQ(-1, rgb[0]);

  char serial[16];
  ASSERT_TRUE(device.GetSerialText(serial, sizeof serial));
  EXPECT_EQ(std::to_string(rig.instrument.profile().calibration.serialNumber), serial);
  ASSERT_TRUE(device.GetSerialText(serial, 4));
  EXPECT_EQ(3u, std::strlen(serial));
  char revision[64];
  vxsGetToolkitRev(revision);
  EXPECT_STREQ(revision, device.GetToolkitRevision());

  CHostCalibrator host;
  EXPECT_STREQ("v0.0", host.GetToolkitRevision());
  EXPECT_TRUE(host.Refresh(0));
  EXPECT_FALSE(host.HasOwnSensor() || host.IsReady() || host.SupportsCapability3());
}

TEST(MeasuringDeviceTest, IntegrationTimePeriodsAndTheLastMeasurementReachTheInstrument) {
  InstrumentRig rig(20);
  rig.platform.usb.Attach(0, &rig.instrument);
  rig.instrument.SetLight(instrument::Patch(80, 0.3127, 0.329, 60));
  CColorimeter device;
  ASSERT_TRUE(device.FindDevice());
  device.SetIntegrationTime(0.5);
  ASSERT_TRUE(device.ApplyIntegrationTimeIfSupported());
  device.SetIntegrationTime(0);
  double seconds = 0;
  ASSERT_TRUE(device.GetIntegrationTime(&seconds));
  EXPECT_NEAR(0.5, seconds, 1e-3);
  EXPECT_EQ(seconds, device.IntegrationTime());
  device.SetIntegrationTime(-1);
  EXPECT_FALSE(device.ApplyIntegrationTime());  // refused by the driver

  device.periods = 7;
  ASSERT_EQ(0, device.ApplyPeriods());
  uint16_t periods = 0;
  ASSERT_EQ(0, vxsGetNumPeriodsToMeasure(&periods));
  EXPECT_EQ(7, periods);

  YxyMeasurement automatic{};
  ASSERT_TRUE(device.MeasureYxy(&automatic, 1));
  ASSERT_EQ(0, device.MeasureYxyEx());  // at the integration time set
  EXPECT_NEAR(automatic.Y, device.LastMeasurement().Y, 0.01 * automatic.Y);
  EXPECT_NEAR(0.3127, device.LastMeasurement().x, 0.003);
  double last[3], given[3];
  ASSERT_TRUE(device.GetRGBFromLastYxy(last));
  ASSERT_TRUE(device.GetRGBFromYxy(device.LastMeasurement(), given));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(given[c], last[c]);
}

// A search that finds an instrument over USB switches its LED on, where it
// has one; the others are sent no LED command.
TEST(MeasuringDeviceTest, TheLedIsSwitchedOnlyOnInstrumentsThatHaveOne) {
  for (int type : {25, 20}) {
    InstrumentRig rig(type);
    rig.platform.usb.Attach(0, &rig.instrument);
    CColorimeter device;
    ASSERT_TRUE(device.FindDevice()) << type;
    EXPECT_EQ(type == 25, device.SupportsLED());
    EXPECT_EQ(type == 25 ? 15 : 0, rig.instrument.led()) << type;
    device.LEDOff();
    EXPECT_EQ(0, rig.instrument.led());
    EXPECT_EQ(type == 25 ? 2 : 0, rig.instrument.CountPackets(24)) << type;
  }
}

// Configure opens what the record names on the library's default block and
// answers true whatever happens; the status tells.
TEST(MeasuringDeviceTest, ConfigureOpensTheNamedConnectionAndTheStatusTellsTheOutcome) {
  const struct {
    int kind, type, serialPort;
    int32_t family, status;
  } cases[] = {
      {1, 20, 0, kFamilyChroma, kStatusOpen},     // USB, Chroma family
      {1, 14, 0, kFamilyGamma, kStatusOpen},      // USB, Gamma family
      {0, 10, 1, kFamilyChroma, kStatusOpen},     // serial, port 1
      {0, 10, 2, kFamilyChroma, kStatusNotFound}, // serial: always port 1
  };
  for (const auto& c : cases) {
    InstrumentRig rig(c.type);
    if (c.kind == 1) rig.platform.usb.Attach(0, &rig.instrument);
    if (c.serialPort) rig.platform.serial.Attach(c.serialPort, &rig.line);
    CColorimeter device;
    EXPECT_TRUE(device.Configure({c.kind, c.type, 0}));
    EXPECT_EQ(c.family, device.family) << c.type;
    EXPECT_EQ(c.status, device.status) << c.type << " " << c.serialPort;
    EXPECT_EQ(c.status == kStatusOpen, device.found == 1);
    EXPECT_EQ(c.status == kStatusOpen ? c.type : 0, device.GetCalibratorType());
  }
}

}  // namespace
