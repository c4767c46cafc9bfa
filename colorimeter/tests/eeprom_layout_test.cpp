/*
 * Checks how a calibrator's EEPROM is sized, typed and parsed by running the library against a
 * simulated instrument. After the plain text conversions, the tests build an InstrumentRig from a
 * type number or an edited profile, open it, run a parser or probe, and compare the fields left in
 * the caldata block with the calibration the simulator was built from. The simulator's packet log
 * is the second witness: it shows which addresses were read, in what order, and whether a write
 * was sent. The last test uses the length of that log to cut an open short at every command in
 * turn.
 */
#include "colorimeter/eeprom_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Addresses of the ordinary EEPROM reads since packet `from`.
std::vector<int> ReadAddresses(const instrument::SimulatedInstrument& sim, size_t from = 0) {
  std::vector<int> addresses;
  for (size_t i = from; i < sim.packets().size(); ++i) {
    const Bytes& p = sim.packets()[i];
    // The size is tested first, so shorter packets are never indexed. Packets of another length or
    // code are skipped, which keeps setup commands out of the address list.
    if (p.size() == 3 && p[1] == 8) addresses.push_back(p[2]);
  }
  return addresses;
}

// Both ends are included: Range(0, 3) gives 0, 1, 2, 3. A last below first gives an empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> r;
  for (int a = first; a <= last; ++a) r.push_back(a);
  return r;
}

// Keeps order and duplicates, so an expected list can demand that an address is read twice.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

TEST(EepromLayout, FormatNumberOfVersionTexts) {
  // The digits are run together without the point and reading stops at the first other character.
  // So "6.1" gives 61 and not 610, "4.x0" stops at the x with 4, and no digits at all give 0.
  EXPECT_EQ(VxsFormatNumber("5.20"), 520);
  EXPECT_EQ(VxsFormatNumber("6.10"), 610);
  EXPECT_EQ(VxsFormatNumber("6.1"), 61);
  EXPECT_EQ(VxsFormatNumber("3"), 3);
  EXPECT_EQ(VxsFormatNumber("4.x0"), 4);
  EXPECT_EQ(VxsFormatNumber(""), 0);
}

TEST(EepromLayout, TypeFromVersionTextAndModelLetter) {
  struct Case {
    const char* version;
    char letter;
    bool writable;
    int type;
    int formatNumber;
  };
  // The format number alone does not settle the type. Version 1.20 with letter F is type 13 when
  // the EEPROM takes writes and type 5 when it does not, and 5.05 splits four ways by letter. The
  // text 1.2xyzw is a case of its own: it reports format 199, not the 12 its digits would give.
  const Case cases[] = {
      {"6.10", 'L', true, 20, 610}, {"6.10", 'Q', true, 19, 610}, {"6.10", 'U', true, 21, 610},
      {"6.10", 'T', true, 22, 610}, {"6.10", 'E', true, 25, 610}, {"1.2xyzw", 'L', true, 2, 199},
      {"5.05", 'A', true, 23, 505}, {"5.05", '5', true, 24, 505}, {"5.05", 'L', true, 9, 505},
      {"5.05", 'Z', true, 4, 505},  {"5.15", 'A', true, 4, 515},  {"4.20", 'W', true, 7, 420},
      {"4.20", 'l', true, 8, 420},  {"5.20", 'L', true, 9, 520},  {"1.50", 'D', true, 16, 150},
      {"1.50", 'X', true, 4, 150},  {"1.20", 'F', true, 13, 120}, {"1.20", 'D', true, 14, 120},
      {"1.20", 'G', true, 6, 120},  {"1.20", 'F', false, 5, 120}, {"3.01", 'S', true, 10, 301},
      {"3.10", 'S', true, 11, 310}, {"3.55", 'C', true, 2, 355},  {"7.00", 'C', true, 9, 700},
  };
  for (const Case& c : cases) {
    // Every row starts from the same type 4 profile, so a different result can come only from the
    // version text, the letter at byte 121 or the writable flag. The profile must be complete
    // before the rig is built from it.
    instrument::InstrumentProfile profile = instrument::ProfileForType(4);
    profile.eeprom[121] = uint8_t(c.letter);
    profile.eepromWritable = c.writable;
    profile.sigma = true;  // lets the extended parse of type 11 run
    profile.extended.assign(8192, 0);
    InstrumentRig rig(profile);
    ASSERT_EQ(rig.OpenSerial(), kVxsOk);
    rig.block.header.calibratorType = 9;  // kept when the format fits no range
    EXPECT_EQ(ChromaDetermineCalibratorType_M(&rig.block, c.version), kVxsOk) << c.version << c.letter;
    EXPECT_EQ(rig.block.header.calibratorType, c.type) << c.version << c.letter;
    EXPECT_EQ(rig.block.header.formatNumber, c.formatNumber) << c.version;
  }
}

TEST(EepromLayout, EmptyVersionTextIsRefused) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  EXPECT_EQ(ChromaDetermineCalibratorType_M(&rig.block, ""), kVxsNoReply);
  EXPECT_EQ(GammaDetermineCalibratorType_M(&rig.block, ""), kVxsNoReply);
  // The gamma variant stores the format number before it refuses the family, so 410 is in the
  // header even though the call fails.
  EXPECT_EQ(GammaDetermineCalibratorType_M(&rig.block, "4.10"), kVxsWrongFamily);
  EXPECT_EQ(rig.block.header.gammaFormatNumber, 410);
}

TEST(EepromLayout, PageOneParseReadsEveryFieldOnceInOrder) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  ASSERT_EQ(VXSParseChromaEEPROM_M(&rig.block), kVxsOk);
  // The log is read from its first packet. Bytes 0 to 3 come twice, once ahead of the straight run
  // from 0 to 115, and 116 to 120 are never read.
  EXPECT_EQ(ReadAddresses(rig.instrument), Join({Range(0, 3), Range(0, 115), Range(121, 127)}));
  const instrument::Calibration& c = rig.instrument.profile().calibration;
  const EepromStructure& e = rig.block.eeprom;
  EXPECT_EQ(e.serialNumber, c.serialNumber);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(e.factoryMatrix1[i], c.matrix1[i]);
    EXPECT_EQ(e.factoryMatrix2[i], c.matrix2[i]);
  }
  EXPECT_EQ(e.clockPeriodNs, c.clockPeriodNs);
  EXPECT_EQ(e.referenceTicks, c.referenceTicks);
  EXPECT_EQ(e.channelReference[2], c.channelReference[2]);
  EXPECT_EQ(e.calibrationDate, c.calibrationDate);
  EXPECT_EQ(e.secondCalibrationMark, c.secondCalibrationMark);
  EXPECT_EQ(e.eepromPeriodClock, c.periodClock);
  EXPECT_EQ(e.eepromWord98, c.word98);
  EXPECT_EQ(e.eepromDarkCurrent[1], c.darkCurrent[1]);
  EXPECT_EQ(e.eepromByte115, c.byte115);
  EXPECT_EQ(e.modelLetter, 'C');
  EXPECT_EQ(e.eepromFormat, c.format);
}

TEST(EepromLayout, Ps2ParseOrderAndFields) {
  InstrumentRig rig(16);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  ASSERT_EQ(GammaParsePS2EEPROM_M(&rig.block), kVxsOk);
  // This layout is read field by field and not in rising address order. Bytes 8 to 11 come twice
  // at the start, while 4, 5 and 20 to 23 are not read at all.
  EXPECT_EQ(ReadAddresses(rig.instrument), Join({Range(8, 11),
                                                 Range(8, 11),
                                                 Range(0, 3),
                                                 Range(28, 35),
                                                 Range(16, 19),
                                                 Range(36, 43),
                                                 Range(6, 7),
                                                 Range(12, 15),
                                                 Range(24, 27),
                                                 Range(44, 55),
                                                 {121},
                                                 Range(126, 127)}));
  const instrument::Calibration& c = rig.instrument.profile().calibration;
  const EepromStructure& e = rig.block.eeprom;
  EXPECT_EQ(e.serialNumber, c.serialNumber);
  EXPECT_EQ(e.factoryMatrix1[1], c.matrix1[1]);
  EXPECT_EQ(e.factoryMatrix2[2], c.matrix2[2]);
  EXPECT_EQ(e.referenceTicks, c.referenceTicks);
  EXPECT_EQ(e.eepromDarkCurrent[2], c.darkCurrent[2]);
  EXPECT_EQ(e.eepromFormat, c.format);
}

TEST(EepromLayout, PageTwoHoldsCountsForTypes23And24) {
  InstrumentRig rig(23);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  // The type is put in the header by hand because it decides whether page two is taken as counts
  // or as factors.
  rig.block.header.calibratorType = 23;
  // A marker value: it must survive, since for this type the page holds counts and the factors are
  // left alone.
  rig.block.eeprom.page2Factor[0] = 42.0f;
  ASSERT_EQ(VXSParseEEPROMpage2_M(&rig.block), kVxsOk);
  EXPECT_EQ(rig.block.eeprom.page2Count[0], 50000u);
  EXPECT_EQ(rig.block.eeprom.page2Count[2], 50002u);
  EXPECT_EQ(rig.block.eeprom.page2Factor[0], 42.0f);
  EXPECT_EQ(rig.block.eeprom.page2Gain[1], rig.instrument.profile().calibration.page2Gain[1]);
  // Two runs of twelve bytes, each the size of three four-byte values. Bytes 140 to 143 between
  // them are skipped.
  EXPECT_EQ(ReadAddresses(rig.instrument), Join({Range(128, 139), Range(144, 155)}));
}

TEST(EepromLayout, BlankEepromParsesToTheUnprogrammedFormat) {
  InstrumentRig rig(instrument::BlankProfile(4));
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  ASSERT_EQ(VXSParseChromaEEPROM_M(&rig.block), kVxsOk);
  // A blank image is not an error for the parser. It returns kVxsOk, and only the format 0xFFFF
  // tells the caller that nothing was programmed.
  EXPECT_EQ(rig.block.eeprom.eepromFormat, 0xFFFF);
}

// The size probe only reads: nothing is ever written to find the size.
TEST(EepromLayout, SizeProbeReadsOnly) {
  struct Case {
    int type;
    uint16_t size;
  };
  for (Case c : {Case{4, 256}, Case{2, 128}}) {
    InstrumentRig rig(c.type);
    ASSERT_EQ(rig.OpenUsb(), kVxsOk);
    Bytes before = rig.instrument.Eeprom();
    uint16_t size = 0;
    ASSERT_EQ(ChromaDetermineEEPROMSize_M(&rig.block, &size), kVxsOk);
    EXPECT_EQ(size, c.size);
    // Counting write packets catches a write that puts back the same value, which the image
    // comparison below could not show.
    EXPECT_EQ(rig.instrument.CountPackets(7), 0);
    EXPECT_EQ(rig.instrument.Eeprom(), before);
  }
  InstrumentRig blank(instrument::BlankProfile(4));
  ASSERT_EQ(blank.OpenUsb(), kVxsOk);
  uint16_t size = 0;
  ASSERT_EQ(ChromaDetermineEEPROMSize_M(&blank.block, &size), kVxsOk);
  // A programmed type 4 reports 256, but the same type with a blank EEPROM reports 128.
  EXPECT_EQ(size, 128);
}

TEST(EepromLayout, PageTwoNotReadForA128ByteInstrument) {
  instrument::InstrumentProfile profile = instrument::ProfileForType(4);
  profile.eepromSize = 128;
  InstrumentRig rig(profile);
  char version[kVxsReplyCapacity];
  // Port 0 means USB, and the open then takes the device number from the header, so it has to be
  // set first.
  rig.block.header.usbDeviceNumber = InstrumentRig::kUsbDevice;
  ASSERT_EQ(ChromaOpen_M(&rig.block, 0, version, nullptr), kVxsOk);
  EXPECT_EQ(rig.block.eeprom.eepromSize, 128);
  // The limit is 144 and not 128, so reads of 128 to 143 are allowed during the open. A page-two
  // parse running on to 155, as for type 23, would fail here.
  for (int address : ReadAddresses(rig.instrument)) EXPECT_LT(address, 144);
}

// Interrupting the open of a luminance meter at any command never changes
// its calibration data; the probed byte goes back whenever the instrument
// still answers.
TEST(EepromLayout, InterruptedOpenLeavesTheCalibrationIntact) {
  const Bytes original = instrument::ProfileForType(6).eeprom;
  for (int16_t port : {int16_t(InstrumentRig::kSerialPort), int16_t(0)}) {
    InstrumentRig full(6);
    char version[kVxsReplyCapacity];
    full.block.header.usbDeviceNumber = InstrumentRig::kUsbDevice;
    ASSERT_EQ(ChromaOpen_M(&full.block, port, version, nullptr), kVxsOk);
    EXPECT_EQ(full.block.header.calibratorType, 6);
    EXPECT_EQ(full.instrument.Eeprom(), original);
    // An undisturbed open gives the number of commands for this port, and each of them becomes a
    // cut point below. The lower bound on it keeps the loop from passing with hardly anything to
    // interrupt.
    int commands = int(full.instrument.packets().size());
    ASSERT_GT(commands, 130);

    for (int after = 0; after < commands; ++after) {
      InstrumentRig rig(6);
      rig.block.header.usbDeviceNumber = InstrumentRig::kUsbDevice;
      rig.instrument.UnplugAfter(after);
      // The cut comes after at most commands - 1 packets, so at least one command goes unanswered
      // and the open cannot succeed.
      EXPECT_NE(ChromaOpen_M(&rig.block, port, version, nullptr), kVxsOk);
      Bytes now = rig.instrument.Eeprom();
      // A cut between the probe's write and its restore can leave this one byte changed, so it is
      // masked. Every other byte must match.
      now[kVxsWriteProbeAddress] = original[kVxsWriteProbeAddress];
      EXPECT_EQ(now, original) << "port " << port << ", unplugged after " << after << " commands";
    }
  }
}
