/*
 * Opens simulated instruments, initialises them and compares the caller's block with the
 * calibration the instrument was built from. A rig owns the platform, the instrument and the
 * block; the tests open the block before they initialise it, then read its header and EEPROM
 * fields. ExpectInitialisedFrom holds the per-type expectations for the loop over the simulated
 * types. Tests that need bad or odd data edit the profile before they build the rig, because the
 * rig takes its own copy of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// What the initialisation must derive from the simulator's calibration.
void ExpectInitialisedFrom(const CaldataBlock& block, const instrument::InstrumentProfile& profile, bool usb) {
  const CalHeader& h = block.header;
  const instrument::Calibration& c = profile.calibration;
  int type = profile.calibratorType;
  // The function runs in a loop over types and connections, so the trace adds the type to any
  // failure message from the checks below.
  SCOPED_TRACE(type);
  EXPECT_EQ(h.calibratorType, type);
  EXPECT_EQ(h.eepromStatus, 0);
  EXPECT_EQ(block.eeprom.eepromFormat, c.format);
  EXPECT_GT(h.clockFrequency, 0);
  EXPECT_EQ(h.averagingCount, 1);
  bool counting = type == 2 || type == 4 || type == 9 || (type >= 10 && type <= 12) || type == 19 || type == 20 ||
                  (type >= 22 && type <= 25);
  if (counting) {
    for (int ch = 0; ch < 3; ++ch) {
      // The cast makes the product a double before the division, and adding 0.5 before trunc
      // rounds a positive value to the nearest whole number. For example, 1000000 reference ticks
      // of 250 ns and a channel reference of 2 give 1e11 / 2.5e8 * 2 = 800. The channel time is
      // then taken from the rounded factor: 250 * 800 * 1e-9 = 0.0002.
      double factor = std::trunc(1e11 / (double(c.referenceTicks) * c.clockPeriodNs) * c.channelReference[ch] + 0.5);
      EXPECT_EQ(h.channelFactor[ch], uint32_t(factor));
      EXPECT_DOUBLE_EQ(h.channelTime[ch], c.clockPeriodNs * factor * 1e-9);
    }
    EXPECT_DOUBLE_EQ(h.calibrationMatrix[4], double(c.matrix1[4]));
  }
  if (type == 5 || type == 14 || type == 16) {
    EXPECT_DOUBLE_EQ(h.periodClock, 1e-6);
  }
  if (type == 6 || type == 13 || type == 14) {
    EXPECT_DOUBLE_EQ(h.luminanceFactor, double(c.matrix1[0]));
  }
  if (type == 7) {
    EXPECT_DOUBLE_EQ(h.wideRangeFactor[2], double(c.matrix1[2]));
    // This is the one expectation here that depends on the connection, and the reason the caller
    // passes usb.
    EXPECT_DOUBLE_EQ(h.integrationClock, usb ? 5e-6 : 3.75e-6);
  }
  if (type == 16) {
    // The index shifts for type 16: matrix1[1] lands in wideRangeFactor[0], while type 7 above
    // keeps index 2 for index 2.
    EXPECT_DOUBLE_EQ(h.wideRangeFactor[0], double(c.matrix1[1]));
  }
  if (type == 14 || type == 16) {
    EXPECT_EQ(h.refreshMeasurementCount, 30);
  }
  if (type == 21) {
    EXPECT_DOUBLE_EQ(h.channelCoefficient[7], double(c.matrix1[7]));
  }
  if (type == 20) {
    EXPECT_DOUBLE_EQ(h.rowGain[1], double(c.page2Gain[1]));
    // An entry of the user matrix is the mean of the two stored matrices times the gain of its
    // row; index 5 lies in row 1 of a 3 by 3 matrix stored by rows. With entries 0.4 and 0.6 and a
    // gain of 1.1 the result is 0.55.
    EXPECT_DOUBLE_EQ(h.userMatrix[5], (double(c.matrix2[5]) + c.matrix1[5]) * 0.5 * h.rowGain[1]);
  }
  if (type == 22) {
    EXPECT_EQ(h.wRedChannelSelector, 2);
  }
  if (type >= 10 && type <= 12) {
    EXPECT_EQ(h.darkMeasurementCount, 50);
    EXPECT_EQ(h.sigmaByte115, c.byte115);
  }
  if (type == 23) {
    EXPECT_EQ(block.eeprom.page2Count[1], c.page2Count[1]);
  }
  // This set overlaps the counting one without matching it: 9, 12, 20, 22, 24 and 25 are in both,
  // while 7, 8, 13, 14 and 21 are only here. A type left out must come out with active calibration
  // 0, so a new type has to be placed in both lists deliberately.
  bool lcd = type == 7 || type == 8 || type == 9 || type == 12 || type == 13 || type == 14 || type == 20 ||
             type == 21 || type == 22 || type == 24 || type == 25;
  EXPECT_EQ(h.activeCalibration, lcd ? 1 : 0);
}

}  // namespace

// Every simulated instrument opens, is typed from its version text and
// EEPROM, and initialises, over the serial port and over USB.
TEST(OpenAndInitialise, EveryInstrumentTypeOverSerialAndUsb) {
  for (int type : instrument::SimulatedTypes()) {
    for (bool usb : {false, true}) {
      InstrumentRig rig(type);
      char version[kVxsReplyCapacity];
      rig.block.header.usbDeviceNumber = InstrumentRig::kUsbDevice;
      // Port 0 selects USB, and the device is then taken from the header, so the device number has
      // to be set before the open call.
      int16_t port = usb ? 0 : InstrumentRig::kSerialPort;
      // A failed ASSERT leaves the whole test, so the remaining types are not tried; the streamed
      // type tells where it stopped.
      ASSERT_EQ(ChromaOpen_M(&rig.block, port, version, nullptr), kVxsOk) << type;
      EXPECT_EQ(rig.block.header.connection, usb ? 1 : 0);
      EXPECT_EQ(version, rig.instrument.profile().version);
      ASSERT_EQ(ChromaInitialize_M(&rig.block), kVxsOk) << type;
      EXPECT_EQ(rig.block.header.integrationTicks, rig.instrument.integrationTicks());
      ExpectInitialisedFrom(rig.block, rig.instrument.profile(), usb);
      EXPECT_EQ(ChromaClose_M(&rig.block), kVxsOk);
      // Closing clears the type along with the open flag, so a block has to be opened and typed
      // again before it is reused.
      EXPECT_EQ(rig.block.header.isOpen, 0);
      EXPECT_EQ(rig.block.header.calibratorType, 0);
    }
  }
}

// Opening succeeds with all of this data; it is the initialisation that refuses it. A blank EEPROM
// gives status 1, and a zeroed calibration value gives status 2 with a different return code.
TEST(OpenAndInitialise, UnusableCalibrationData) {
  InstrumentRig blank(instrument::BlankProfile(4));
  char version[kVxsReplyCapacity];
  ASSERT_EQ(ChromaOpenDevice_M(&blank.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk);
  EXPECT_EQ(ChromaInitialize_M(&blank.block), kVxsEepromBlank);
  EXPECT_EQ(blank.block.header.eepromStatus, 1);

  struct Case {
    int address;  // a byte of the calibration set to zero
    int type;
  };
  for (Case c : {Case{42, 2}, Case{43, 4}, Case{40, 20}, Case{48, 11}}) {
    instrument::InstrumentProfile profile = instrument::ProfileForType(c.type);
    // The two masks clear the whole byte pair that holds the address, whichever half is named: 43
    // clears 42 and 43, and 48 clears 48 and 49. Clearing one byte alone could leave a value that
    // is not zero.
    profile.eeprom[c.address & ~1] = 0;
    profile.eeprom[c.address | 1] = 0;
    InstrumentRig rig(profile);
    ASSERT_EQ(ChromaOpenDevice_M(&rig.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk);
    EXPECT_EQ(ChromaInitialize_M(&rig.block), kVxsFactorsMissing) << c.address;
    EXPECT_EQ(rig.block.header.eepromStatus, 2);
  }

  // A reference count so small that a factor would not fit 32 bits.
  instrument::InstrumentProfile profile = instrument::ProfileForType(4);
  // The factor grows as the reference count shrinks. By the formula in ExpectInitialisedFrom, one
  // tick of 250 ns gives 1e11 / 250 = 4e8, and a channel reference of 11 would make that 4.4e9,
  // above the 32-bit limit of 4294967295.
  profile.eeprom[42] = 0;
  profile.eeprom[43] = 1;
  profile.eeprom[40] = 0;
  profile.eeprom[41] = 1;
  InstrumentRig rig(profile);
  ASSERT_EQ(ChromaOpenDevice_M(&rig.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk);
  EXPECT_EQ(ChromaInitialize_M(&rig.block), kVxsFactorsMissing);
}

TEST(OpenAndInitialise, PeriodClockOfAnOlderType4OnUsb) {
  InstrumentRig rig(4);  // format 7: no stored period clock
  char version[kVxsReplyCapacity];
  ASSERT_EQ(ChromaOpenUSBCalibratorEx_M(&rig.block, InstrumentRig::kUsbDevice, version, nullptr), kVxsOk);
  ASSERT_EQ(ChromaInitialize_M(&rig.block), kVxsOk);
  EXPECT_DOUBLE_EQ(rig.block.header.periodClock, 1.0 / 3.0 * 1e-6);
  // The frequency is the reciprocal of the period above, 1 / (1/3 * 1e-6) = 3000000. A tolerance
  // is used because one third has no exact binary form.
  EXPECT_NEAR(rig.block.header.clockFrequency, 3000000, 1e-6);
  EXPECT_EQ(rig.block.header.darkCurrent[0], 0);
}

TEST(OpenAndInitialise, UsbScan) {
  InstrumentRig rig(9);
  // The rig's constructor put the instrument at device 5; attaching null replaces that entry, and
  // the next line moves the same instrument to 40. The numbers in between are not attached, so
  // they fail to open and do not appear in the closed list.
  rig.platform.usb.Attach(InstrumentRig::kUsbDevice, nullptr);  // nothing at 5
  rig.platform.usb.Attach(40, &rig.instrument);
  char version[kVxsReplyCapacity];
  ASSERT_EQ(ChromaOpenUSBCalibrator(version, nullptr), kVxsOk);
  EXPECT_EQ(VxsDefaultBlock()->header.usbDeviceNumber, 40);
  EXPECT_EQ(VxsDefaultBlock()->header.calibratorType, 9);
  // Device 5 opened but did not answer: closed before device 6 was tried.
  EXPECT_EQ(rig.platform.usb.closed, std::vector<int>{InstrumentRig::kUsbDevice});
  // The scan worked on the default block, which is not part of the rig. It is closed here while
  // the rig's platform is still installed, so that no later test finds it open.
  ChromaClose();

  // This rig installs its platform over the first one. The destructors run in reverse order, so
  // the first platform is put back before it is removed in turn.
  InstrumentRig none(9);
  none.platform.usb.Attach(InstrumentRig::kUsbDevice, nullptr);
  none.platform.usb.opened.clear();
  EXPECT_EQ(ChromaOpenUSBAdapter_M(&none.block, version, nullptr), kVxsFailed);
  // The simulated driver records a number before it looks for the device, so failed attempts count
  // too: 0 to 127 makes 128. The header keeps the last number tried.
  ASSERT_EQ(none.platform.usb.opened.size(), 128u);
  EXPECT_EQ(none.platform.usb.opened.back(), 127);
  EXPECT_EQ(none.block.header.usbDeviceNumber, 127);
}

TEST(OpenAndInitialise, EmptyUsbVersionTextReopensOnce) {
  instrument::InstrumentProfile profile = instrument::ProfileForType(4);
  profile.version = "";
  InstrumentRig rig(profile);
  char version[kVxsReplyCapacity];
  EXPECT_EQ(ChromaOpenUSBCalibratorEx_M(&rig.block, InstrumentRig::kUsbDevice, version, nullptr), kVxsNoReply);
  EXPECT_EQ(rig.platform.usb.opened, (std::vector<int>{InstrumentRig::kUsbDevice, InstrumentRig::kUsbDevice}));
  // Command 0 is the version request, so both opens asked for the text before the call gave up.
  EXPECT_EQ(rig.instrument.CountPackets(0), 2);
}

TEST(OpenAndInitialise, OpenWithoutTypingAndExistingPort) {
  InstrumentRig rig(20);
  char version[kVxsReplyCapacity];
  ASSERT_EQ(ChromaOpenDeviceEx_M(&rig.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk);
  EXPECT_STREQ(version, "6.10");
  EXPECT_EQ(rig.block.header.calibratorType, 0);
  // Command 8 reads an EEPROM byte. A count of 0 shows that this way of opening leaves the EEPROM
  // alone, which is why the type is still 0.
  EXPECT_EQ(rig.instrument.CountPackets(8), 0);
  ChromaClose_M(&rig.block);

  InstrumentRig existing(20);
  // The simulated serial port uses the COM number itself as its handle, so 3 is the value its Open
  // would have returned.
  void* handle = reinterpret_cast<void*>(uintptr_t(InstrumentRig::kSerialPort));
  EXPECT_EQ(ChromaOpenExistingDevice_M(&existing.block, nullptr, version, nullptr), kVxsNoPortHandle);
  ASSERT_EQ(ChromaOpenExistingDevice_M(&existing.block, handle, version, nullptr), kVxsOk);
  EXPECT_EQ(existing.block.header.calibratorType, 20);
  EXPECT_EQ(ChromaExistingClose_M(&existing.block), kVxsOk);
  EXPECT_TRUE(existing.platform.serial.closed.empty());
}

TEST(OpenAndInitialise, GammaFamily) {
  for (int type : {5, 6, 13, 14}) {
    InstrumentRig rig(type);
    char version[kVxsReplyCapacity];
    ASSERT_EQ(GammaOpenSerial_M(&rig.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk) << type;
    EXPECT_EQ(rig.block.header.calibratorType, type);
    EXPECT_EQ(GammaInitialize_M(&rig.block), kVxsOk);
    ASSERT_EQ(GammaDetermineCalibratorType_M(&rig.block, version), kVxsOk);
    EXPECT_EQ(rig.block.header.calibratorType, type);
    EXPECT_EQ(rig.block.header.gammaFormatNumber, 120);
    rig.instrument.SetLight(instrument::Display(100, 50));
    uint32_t count = 0;
    ASSERT_EQ(GammaMeasureEdge_M(&rig.block, &count, 5), kVxsOk);
    EXPECT_EQ(count, rig.instrument.EdgeTicks(0, 5));  // five sensor edges, not display periods
    // The first byte counts those after it: command 13 and the edge count sent three times.
    EXPECT_EQ(rig.instrument.packets().back(), (std::vector<uint8_t>{4, 13, 5, 5, 5}));
    EXPECT_EQ(GammaClose_M(&rig.block), kVxsOk);
  }
  InstrumentRig usb(16);
  char version[kVxsReplyCapacity];
  usb.block.header.usbDeviceNumber = InstrumentRig::kUsbDevice;
  ASSERT_EQ(GammaOpenUSB_M(&usb.block, version, nullptr, 0), kVxsOk);
  EXPECT_EQ(usb.block.header.calibratorType, 16);
}

// Stored values marked as never programmed give way to neutral ones.
TEST(OpenAndInitialise, UnprogrammedMarkersInTheEeprom) {
  // Read as an IEEE single, high byte first, the exponent field is 159, and 159 - 127 = 32 gives 2
  // to the power 32, one more than a 32-bit unsigned integer can hold.
  const uint8_t kUnset[4] = {0x4F, 0x80, 0x00, 0x00};  // the float 4294967296.0
  char version[kVxsReplyCapacity];

  instrument::InstrumentProfile wide = instrument::ProfileForType(16);
  std::copy(kUnset, kUnset + 4, wide.eeprom.begin() + 44);  // dark current red
  InstrumentRig meter(wide);
  ASSERT_EQ(ChromaOpenDevice_M(&meter.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk);
  ASSERT_EQ(ChromaInitialize_M(&meter.block), kVxsOk);
  EXPECT_EQ(meter.block.header.darkCurrent[1], 0);

  instrument::InstrumentProfile lcd = instrument::ProfileForType(20);
  std::copy(kUnset, kUnset + 4, lcd.eeprom.begin() + 148);              // gain of row 2
  // The end of the range is exclusive, so bytes 103 to 106 are filled. Four 0xFF bytes are a
  // second marker beside kUnset, and both must be recognised.
  std::fill(lcd.eeprom.begin() + 103, lcd.eeprom.begin() + 107, 0xFF);  // dark current red
  InstrumentRig colorimeter(lcd);
  ASSERT_EQ(ChromaOpenDevice_M(&colorimeter.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk);
  ASSERT_EQ(ChromaInitialize_M(&colorimeter.block), kVxsOk);
  const CalHeader& h = colorimeter.block.header;
  EXPECT_EQ(h.rowGain[0], 1.0);
  EXPECT_EQ(h.rowGain[2], 1.0);
  // The bytes at 103 arrive at index 2 for type 20, whereas those at 44 arrived at index 1 for
  // type 16.
  EXPECT_EQ(h.darkCurrent[2], 0);
  const instrument::Calibration& c = lcd.calibration;
  // Row 2 has the neutral gain 1.0, so the plain mean of the two matrices is left.
  EXPECT_DOUBLE_EQ(h.userMatrix[8], (double(c.matrix2[8]) + c.matrix1[8]) * 0.5);
}
