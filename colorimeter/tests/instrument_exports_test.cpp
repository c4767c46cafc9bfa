/*
 * Drives the exported functions against simulated instruments, from opening and USB search through
 * timing, luminance and capability queries to the EEPROM report. Most of the tests open a rig
 * through the Opened helper, set a light or fixed channel counts, call an export and then check
 * three things: the status, the output argument and the state left in the block header. That
 * header carries type, timing and factors from one call to the next, so several tests change it
 * directly to reach one branch. Outputs are often preset to odd values to show whether a refused
 * call touches them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "colorimeter/byte_order.h"
#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// Opens over the serial port while being constructed. gtest's ASSERT macros return from the
// function and cannot be used in a constructor, so a failed open is recorded by EXPECT and the
// test body still runs.
struct Opened : InstrumentRig {
  explicit Opened(int type) : InstrumentRig(type) {
    EXPECT_EQ(vxsOpenCalibrator_M(&block, kSerialPort, version, nullptr), kVxsOk) << type;
  }
  char version[kVxsReplyCapacity] = {};
};

}  // namespace

TEST(OpenExports, OpenTwiceFamiliesAndCloses) {
  Opened rig(4);
  char version[kVxsReplyCapacity];
  // A second open is refused without disturbing the first: the block stays open and the
  // measurement below still works.
  EXPECT_EQ(vxsOpenCalibrator_M(&rig.block, InstrumentRig::kSerialPort, version, nullptr), kVxsAlreadyOpen);
  EXPECT_EQ(rig.block.header.isOpen, 1);
  rig.instrument.SetLight(instrument::Patch(80, 0.3, 0.32, 60));
  YxyMeasurement m{};
  EXPECT_EQ(vxsMeasureYxyEx_M(&rig.block, 0, &m), kVxsOk);
  EXPECT_EQ(vxsCloseSerialChroma_M(&rig.block), kVxsOk);
  // Closing clears the type as well as the open flag, and from then on closes and measurements on
  // the block return kVxsNotOpen.
  EXPECT_EQ(vxsGetCalibratorType_M(&rig.block), 0);
  EXPECT_EQ(vxsCloseSerialChroma_M(&rig.block), kVxsNotOpen);
  EXPECT_EQ(vxsCloseCalibrator_M(&rig.block), kVxsNotOpen);
  EXPECT_EQ(vxsMeasureYxyEx_M(&rig.block, 0, &m), kVxsNotOpen);

  // A wide-range meter is refused by the colorimeter opens: after the
  // initialisation by one, before it by the other; the block is closed.
  InstrumentRig wide(7);
  EXPECT_EQ(vxsOpenSerialChroma_M(&wide.block, InstrumentRig::kSerialPort, version, nullptr), kVxsWrongFamily);
  EXPECT_EQ(wide.block.header.isOpen, 0);
  EXPECT_EQ(wide.block.header.calibratorType, 0);
  // The packet count is cumulative, so the second refusal is compared with this figure. An
  // unchanged count shows that it came before any initialisation command.
  int initialisations = wide.instrument.CountPackets(6);
  EXPECT_EQ(vxsOpenSerialLCDChroma_M(&wide.block, InstrumentRig::kSerialPort, version, nullptr), kVxsWrongFamily);
  EXPECT_EQ(wide.instrument.CountPackets(6), initialisations);
  // The same block opens normally after two refusals, so a refused open must release the port.
  EXPECT_EQ(vxsOpenSerialWRLum_M(&wide.block, InstrumentRig::kSerialPort, version, nullptr), kVxsOk);

  CaldataBlock bad{};
  EXPECT_EQ(vxsOpenCalibrator_M(&bad, 9, version, nullptr), kVxsBadPort);
  EXPECT_EQ(bad.header.isOpen, 0);
}

TEST(OpenExports, UsbScanProbeAndInventory) {
  SimulatedPlatform platform;
  instrument::SimulatedInstrument two(instrument::ProfileForType(20)), seven(instrument::ProfileForType(9));
  platform.usb.Attach(2, &two);
  platform.usb.Attach(7, &seven);
  CaldataBlock block{};
  char version[kVxsReplyCapacity];
  // With 1 as the last argument the open searches for a device, as the header holds no chosen
  // number. It settles on 2, the lower of the two attached.
  ASSERT_EQ(vxsOpenUSBChroma_M(&block, version, nullptr, 1), kVxsOk);
  EXPECT_EQ(block.header.usbDeviceNumber, 2);
  EXPECT_EQ(block.header.calibratorType, 20);
  int32_t type = -1;
  // A block that holds an open device cannot be used to probe another one, so it is closed before
  // the searches below.
  EXPECT_EQ(vxsFindUSBDevice_M(&block, 7, &type), kVxsAlreadyOpen);
  ASSERT_EQ(vxsCloseCalibrator_M(&block), kVxsOk);
  for (int16_t number : {int16_t(128), int16_t(-1)}) EXPECT_EQ(vxsFindUSBDevice_M(&block, number, &type), kVxsFailed);
  EXPECT_EQ(vxsFindUSBDevice(128, &type), kVxsFailed);
  EXPECT_NE(vxsFindUSBDevice_M(&block, 3, &type), kVxsOk);
  // The type began as -1, so the 0 shows that failed searches clear the output.
  EXPECT_EQ(type, 0);
  ASSERT_EQ(vxsFindUSBDevice_M(&block, 7, &type), kVxsOk);
  EXPECT_EQ(type, 9);
  // A successful probe reports the type but leaves the block closed, so using the device still
  // takes a separate open.
  EXPECT_EQ(block.header.isOpen, 0);

  // The inventory belongs to no block. It has to run before the count and presence calls, which
  // report what it found, and entries are numbered from 0: entry 1 is the second instrument,
  // device 7.
  ASSERT_EQ(vxsInventoryCalibrators_M(), kVxsOk);
  int32_t count = 0;
  ASSERT_EQ(vxsGetCalibratorCount_M(&count), kVxsOk);
  ASSERT_EQ(count, 2);
  CalibratorPresence entry{};
  vxsGetCalibratorPresence_M(1, &entry);
  EXPECT_EQ(entry.present, 1);
  EXPECT_EQ(entry.calibratorType, 9);
  EXPECT_EQ(entry.usbDeviceNumber, 7);
  // An index outside the inventory returns kVxsOk and leaves the record as it was. A caller can't
  // detect it from the status and must stay below the count.
  CalibratorPresence untouched{9, 9, 9};
  EXPECT_EQ(vxsGetCalibratorPresence_M(2, &untouched), kVxsOk);
  EXPECT_EQ(vxsGetCalibratorPresence_M(-1, &untouched), kVxsOk);
  EXPECT_EQ(untouched.calibratorType, 9);
}

TEST(Timing, RefreshIntegrationAndTargetTime) {
  Opened rig(4);
  CalHeader& h = rig.block.header;
  rig.instrument.SetLight(instrument::Display(100, 75));
  double frequency = 0;
  ASSERT_EQ(vxsMeasMonFreqAndSetIntTime_M(&rig.block, 0, &frequency), kVxsOk);
  EXPECT_NEAR(frequency, 75, 0.1);
  EXPECT_EQ(h.periodsPerIntegration, 100);
  // Ticks times clock is the integration time in seconds: 100 periods at 75 Hz take about 1.333 s.
  EXPECT_NEAR(h.integrationTicks * h.integrationClock, 100 / 75.0, 0.005);
  EXPECT_EQ(h.refreshFlags, 3);
  ASSERT_EQ(vxsSetNumPeriodsToMeasure_M(&rig.block, 100), kVxsOk);
  // Setting the period count it already has keeps both flag bits. A change to 50 clears bit 0,
  // since the integration time was worked out for 100 periods.
  EXPECT_EQ(h.refreshFlags, 3);
  ASSERT_EQ(vxsSetNumPeriodsToMeasure_M(&rig.block, 50), kVxsOk);
  EXPECT_EQ(h.refreshFlags, 2);

  Opened dark(4);
  dark.instrument.SetLight(instrument::Dark());
  // With no refresh to find, the call fails but still leaves a usable integration time, 100
  // periods at an assumed 60 Hz or about 1.667 s. The frequency comes back as 0 and only flag bit
  // 0 is set.
  EXPECT_EQ(vxsMeasMonFreqAndSetIntTime_M(&dark.block, 0, &frequency), kVxsNoRefresh);
  EXPECT_EQ(frequency, 0.0);
  EXPECT_EQ(dark.block.header.refreshFlags, 1);
  EXPECT_NEAR(dark.block.header.integrationTicks * dark.block.header.integrationClock, 100 / 60.0, 1e-6);

  Opened type2(2);
  EXPECT_EQ(vxsMeasureMonitorFrequency_M(&type2.block, &frequency), kVxsUnsupportedType);
  CaldataBlock closed{};
  // The target time needs no open instrument, but it does need a tick length. At 1e-6 s a tick,
  // 0.5 s is a whole 500000 ticks and comes back unchanged.
  closed.header.periodClock = 1e-6;
  double seconds = 0;
  ASSERT_EQ(vxsSetLCDTargetTime_M(&closed, 0.5), kVxsOk);
  ASSERT_EQ(vxsGetLCDTargetTime_M(&closed, &seconds), kVxsOk);
  EXPECT_DOUBLE_EQ(seconds, 0.5);
  EXPECT_EQ(vxsSetNumMeasToAvg_M(&rig.block, 4), kVxsUnsupportedType);
  EXPECT_EQ(h.averagingCount, 1);
}

TEST(Luminance, WideRangeChoiceAndMeters) {
  Opened wide(7);
  CalHeader& h = wide.block.header;
  // f0, f1, f2 = wideRangeFactor[1], [0], [2].
  h.wideRangeFactor[1] = 2;
  h.wideRangeFactor[0] = 5;
  h.wideRangeFactor[2] = 1;
  h.integrationTicks = 1000;
  h.integrationClock = 5e-3;  // a count reads as a fifth of itself
  // The integration time is 1000 * 5e-3 = 5 s, so the readings are 250 / 5 * 2 = 100, 98 / 5 * 5 =
  // 98 and 50 / 5 * 1 = 10. The middle one is chosen.
  wide.instrument.FixChannelCounts(250, 98, 50);  // L0 = 100, L1 = 98, L2 = 10 with f1 = 5
  double luminance = 0;
  ASSERT_EQ(vxsMeasureLuminance_M(&wide.block, 0, &luminance), kVxsOk);
  EXPECT_EQ(h.wideRangeIndex, 1);
  EXPECT_NEAR(luminance, 98, 1e-9);
  double factors[3];
  ASSERT_EQ(vxsReturnWRLumCalFactors_M(&wide.block, factors), kVxsOk);
  // The factors are returned in the order f0, f1, f2, not in the header's order, so element 1 is
  // wideRangeFactor[0].
  EXPECT_EQ(factors[1], 5.0);
  double factor = 42;
  EXPECT_EQ(vxsReturnLumCalFactor_M(&wide.block, &factor), kVxsUnsupportedType);
  EXPECT_EQ(factor, 42.0);

  for (int type : {6, 13}) {
    SCOPED_TRACE(type);
    Opened meter(type);
    for (double level : {150.0, 0.05}) {
      meter.instrument.SetLight(instrument::Display(level, 60));
      ASSERT_EQ(vxsAutoMeasureLuminance_M(&meter.block, 1, &luminance), kVxsOk);  // cd/m2
      // One percent of 0.05 is only 0.0005, so the term in luminanceFactor gives the dim level an
      // absolute margin too.
      EXPECT_NEAR(luminance, level, level * 0.01 + 0.7 * meter.block.header.luminanceFactor);
    }
  }
}

// The channel-1 instrument selects one of four coefficients; any other
// index is refused before a command is sent.
TEST(Luminance, ChannelOneIndexIsChecked) {
  Opened rig(21);
  rig.instrument.SetLight(instrument::Display(60, 60));
  double luminance = -1;
  size_t sent = rig.instrument.packets().size();
  // 4 is the first index past the end. With calibration 0 active it would otherwise land on the
  // first coefficient of calibration 1.
  for (uint16_t index : {uint16_t(4), uint16_t(8), uint16_t(0xFFFF)}) {
    EXPECT_EQ(vxsChannel1Measure_M(&rig.block, 1, 1, index, &luminance), kVxsOutOfRange);
  }
  EXPECT_EQ(rig.instrument.packets().size(), sent);
  EXPECT_EQ(luminance, -1.0);
  rig.block.header.activeCalibration = 1;
  double a = 0, b = 0;
  ASSERT_EQ(vxsChannel1Measure_M(&rig.block, 0, 3, 2, &a), kVxsOk);
  // Dividing by the scaled reading leaves just the coefficient, whatever the light. Calibration 1
  // with index 2 uses element 1 * 4 + 2 = 6, and calibration 0 uses element 2.
  EXPECT_NEAR(a / rig.block.header.scaledRgb[0], rig.block.header.channelCoefficient[6], 1e-12);
  rig.block.header.activeCalibration = 0;
  ASSERT_EQ(vxsChannel1Measure_M(&rig.block, 0, 3, 2, &b), kVxsOk);
  EXPECT_NEAR(b / rig.block.header.scaledRgb[0], rig.block.header.channelCoefficient[2], 1e-12);
  EXPECT_EQ(vxsChannel1Measure_M(&rig.block, 0, 4, 0, &b), kVxsUnsupportedType);
}

TEST(Capabilities, SupportsSyncModeAndRgbFromYxy) {
  CaldataBlock block{};
  // Only the header is filled in, as this query needs no open instrument. For type 19, function 5
  // starts at format 601, one above the first value tried.
  block.header.calibratorType = 19;
  block.header.formatNumber = 600;
  EXPECT_EQ(vxsSupportsFunction_M(&block, 5), 0);
  block.header.formatNumber = 601;
  EXPECT_EQ(vxsSupportsFunction_M(&block, 5), 1);
  EXPECT_EQ(vxsSupportsFunction_M(&block, 8), 0);

  Opened rig(22);
  int32_t mode = 0;
  // A refused mode leaves the current one in place, which reads back as 2.
  EXPECT_EQ(vxsSetSyncMode_M(&rig.block, 1), kVxsOutOfRange);
  ASSERT_EQ(vxsGetSyncMode_M(&rig.block, &mode), kVxsOk);
  EXPECT_EQ(mode, 2);

  // The sensor values asked for a colour are those the instrument reads.
  Opened colorimeter(4);
  const instrument::LightSource patch = instrument::Patch(40, 0.28, 0.31, 60);
  colorimeter.instrument.SetLight(patch);
  double rgb[3], measured[3];
  ASSERT_EQ(vxsGetRGBvaluesFromYxy_M(&colorimeter.block, 1, 40, 0.28, 0.31, 0, rgb), kVxsOk);  // cd/m2
  ASSERT_EQ(ChromaMeasureRGBScaled_M(&colorimeter.block, measured), kVxsOk);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], measured[c], measured[c] * 0.005);
  // Only the header's type changes. The plain export refuses type 18, while the Ex form accepts
  // the same block.
  colorimeter.block.header.calibratorType = 18;
  EXPECT_EQ(vxsGetRGBvaluesFromYxy_M(&colorimeter.block, 0, 1, 0.3, 0.3, 0, rgb), kVxsUnsupportedType);
  const double yxy[3] = {1, 0.3, 0.3};
  EXPECT_EQ(vxsGetRGBvaluesFromYxyEx_M(&colorimeter.block, 0, yxy, rgb), kVxsOk);
  // The text is 24 characters, a newline and the terminator, which fills all 26 bytes.
  char date[26];
  ASSERT_EQ(vxsGetCalibrationDate_M(&colorimeter.block, date), kVxsOk);
  EXPECT_EQ(strlen(date), 25u);
  EXPECT_EQ(date[24], '\n');
}

// The report of an image against the values the simulator's image was
// made from; a blank image reports its all-ones words.
TEST(EepromReport, ParseReadAndBlankImage) {
  Opened rig(4);
  const instrument::Calibration& c = rig.instrument.profile().calibration;
  // Both reports start zeroed so that memcmp can compare them whole, including bytes the parser
  // doesn't write.
  uint8_t image[128], report[kVxsEepromReportSize] = {}, read[kVxsEepromReportSize] = {};
  ASSERT_EQ(ChromaReadEntireEEPROM_M(&rig.block, image), kVxsOk);
  EXPECT_EQ(0, memcmp(image, rig.instrument.Eeprom().data(), 128));
  ASSERT_EQ(ChromaParseEEPROMStruct_M(&rig.block, image, report), kVxsOk);
  EXPECT_EQ(VxsLe<uint32_t>(report + 4), c.serialNumber);
  // The report is little-endian with EEPROM floats widened to doubles. The matrix starts at 8, so
  // its fifth entry is at 40 and its nine entries end at 80, where the clock period follows,
  // converted from nanoseconds to seconds.
  EXPECT_EQ(VxsLe<double>(report + 8 + 8 * 4), double(c.matrix1[4]));
  EXPECT_DOUBLE_EQ(VxsLe<double>(report + 80), c.clockPeriodNs * 1e-9);
  EXPECT_EQ(VxsLe<uint16_t>(report + 98), c.channelReference[1]);
  // The date here has no newline, so it is 24 characters against the 25 of
  // vxsGetCalibrationDate_M.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(report + 102)).size(), 24u);
  EXPECT_EQ(VxsLe<double>(report + 288 + 8), double(c.darkCurrent[1]));
  EXPECT_EQ(report[325], c.modelLetter);
  EXPECT_EQ(VxsLe<uint16_t>(report + 330), c.format);
  ASSERT_EQ(ChromaReadEEPROMStruct_M(&rig.block, read), kVxsOk);
  EXPECT_EQ(0, memcmp(report, read, sizeof report));

  // Writing the same image back sends reads only.
  int writes = rig.instrument.CountPackets(7);
  ASSERT_EQ(ChromaWriteEntireEEPROM_M(&rig.block, image), kVxsOk);
  EXPECT_EQ(rig.instrument.CountPackets(7), writes);

  std::vector<uint8_t> blank(256, 0xFF);
  ASSERT_EQ(ChromaParseEEPROMStruct_M(&rig.block, blank.data(), report), kVxsOk);
  EXPECT_EQ(VxsLe<uint16_t>(report + 330), 0xFFFF);
  EXPECT_EQ(VxsLe<uint32_t>(report + 4), 0xFFFFFFFFu);

  Opened counts(23);
  uint8_t extended[kVxsEepromReportExtendedSize];
  // A fill pattern instead of zeros makes untouched bytes visible.
  memset(extended, 0xAB, sizeof extended);
  ASSERT_EQ(ChromaParseExtendedEEPROMStruct_M(&counts.block, counts.instrument.Eeprom().data(), extended), kVxsOk);
  // Three four-byte counts start at 364, so the second is at 368 and the gains begin at 376.
  EXPECT_EQ(VxsLe<uint32_t>(extended + 364 + 4), counts.instrument.profile().calibration.page2Count[1]);
  EXPECT_EQ(extended[336], 0xAB);  // the factors keep what the buffer held
  EXPECT_EQ(VxsLe<double>(extended + 376), double(counts.instrument.profile().calibration.page2Gain[0]));
}
