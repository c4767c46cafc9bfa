/*
 * Checks the Sigma calls for the PLL, dark current, data format, trigger mode and EEPROM on types
 * 10 and 11 over simulated USB. SigmaRig opens and types its block in the constructor, so a test
 * can start with the call it is about. Results are compared with what the instrument holds and
 * with the packets it recorded, which also shows when a call was refused before anything was sent.
 */
#include "colorimeter/sigma_family.h"

#include <gtest/gtest.h>

#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

struct SigmaRig : InstrumentRig {
  explicit SigmaRig(int type) : InstrumentRig(type) {
    char version[kVxsReplyCapacity];
    block.header.usbDeviceNumber = kUsbDevice;
    // ASSERT cannot be used in a constructor because it returns from the function. A failed open
    // is therefore reported here, but the test goes on.
    EXPECT_EQ(ChromaOpen_M(&block, 0, version, nullptr), kVxsOk);
    EXPECT_EQ(block.header.calibratorType, type);
  }
};

}  // namespace

// The PLL registers for a refresh frequency; the expected pairs come from
// an exhaustive search of N and R done outside this code.
TEST(SigmaFamily, PllRegistersForRefreshFrequencies) {
  struct Case {
    int type;
    double hz;
    uint16_t n, r;
  };
  // 144 and 72 Hz share one pair, so a frequency and its half can have the same registers. At 75
  // Hz type 10 needs N = 500 where type 11 needs 375, with the same R.
  const Case cases[] = {
      {11, 75, 375, 96}, {11, 60, 376, 77}, {11, 144, 354, 87}, {11, 72, 354, 87}, {10, 75, 500, 96},
  };
  for (const Case& c : cases) {
    uint16_t n = 0, r = 0;
    ASSERT_TRUE(VxsPllSearch(c.type, c.hz, &n, &r));
    EXPECT_EQ(n, c.n) << c.hz;
    EXPECT_EQ(r, c.r) << c.hz;
  }
  // Only the return value is checked for these two refusals, so the outputs need no starting
  // value.
  uint16_t n, r;
  EXPECT_FALSE(VxsPllSearch(11, 0, &n, &r));
  EXPECT_FALSE(VxsPllSearch(4, 60, &n, &r));

  SigmaRig rig(11);
  ASSERT_EQ(SigmaSetPLLPeriodEx_M(&rig.block, 75), kVxsOk);
  EXPECT_EQ(rig.instrument.pllC(), 240);
  EXPECT_EQ(rig.instrument.pllN(), 375);
  EXPECT_EQ(rig.instrument.pllR(), 96);
  // The setter was checked on the instrument itself; the getters must now bring the same three
  // values back through the driver.
  uint16_t readN = 0, readR = 0;
  uint8_t readC = 0;
  ASSERT_EQ(SigmaGetPLLRegisterN_M(&rig.block, &readN), kVxsOk);
  ASSERT_EQ(SigmaGetPLLRegisterR_M(&rig.block, &readR), kVxsOk);
  ASSERT_EQ(SigmaGetPLLRegisterC_M(&rig.block, &readC), kVxsOk);
  EXPECT_EQ(readN, 375);
  EXPECT_EQ(readR, 96);
  EXPECT_EQ(readC, 240);
  EXPECT_EQ(SigmaSetPLLPeriodEx_M(&rig.block, -5), kVxsOutOfRange);
}

TEST(SigmaFamily, ChecksComeBeforeSending) {
  SigmaRig rig(11);
  size_t sent = rig.instrument.packets().size();
  // 39 is refused and 40 accepted, so 40 is the lowest N. The unchanged packet count shows that
  // the refusal happened in the driver.
  EXPECT_EQ(SigmaSetPLLRegisterN_M(&rig.block, 39), kVxsOutOfRange);
  EXPECT_EQ(rig.instrument.packets().size(), sent);
  ASSERT_EQ(SigmaSetPLLRegisterN_M(&rig.block, 40), kVxsOk);
  // Three bytes follow the length: command 32 and N with its high byte first, 0 * 256 + 40.
  EXPECT_EQ(rig.instrument.packets().back(), (std::vector<uint8_t>{3, 32, 0, 40}));

  // Type 10 has the period but not the registers.
  SigmaRig ten(10);
  EXPECT_EQ(SigmaSetPLLPeriodEx_M(&ten.block, 60), kVxsUnsupportedType);
  ASSERT_EQ(SigmaSetPLLPeriod_M(&ten.block, 123456), kVxsOk);
  uint32_t period = 0;
  ASSERT_EQ(SigmaGetPLLPeriod_M(&ten.block, &period), kVxsOk);
  EXPECT_EQ(period, 123456u);
  EXPECT_EQ(SigmaSetTriggerMode_M(&ten.block, 1), kVxsUnsupportedType);
  // For type 10 the call succeeds but leaves the outputs alone, so the sum stays 7 + 8 + 9 = 24.
  uint32_t red = 7, green = 8, blue = 9;
  EXPECT_EQ(SigmaGetDarkCurrent_M(&ten.block, &red, &green, &blue), kVxsOk);
  EXPECT_EQ(red + green + blue, 24u);

  // A closed block is refused before its type is looked at.
  CaldataBlock closed{};
  closed.header.calibratorType = 4;
  uint8_t value = 0;
  EXPECT_EQ(SigmaReadExtendedEEPROMByte_M(&closed, 1, &value), kVxsNotOpen);
  // The same unsupported type on an open block gives the other status, so the closed block above
  // was refused for being closed.
  rig.block.header.calibratorType = 4;
  EXPECT_EQ(SigmaReadExtendedEEPROMByte_M(&rig.block, 1, &value), kVxsUnsupportedType);
}

TEST(SigmaFamily, InstrumentSettingsAndMemory) {
  SigmaRig rig(11);
  // The last value has four different bytes, so a swapped byte order would show.
  ASSERT_EQ(SigmaSetDarkCurrent_M(&rig.block, 11, 22, 0x01020304), kVxsOk);
  EXPECT_EQ(rig.instrument.sigmaDark()[2], 0x01020304u);
  uint32_t red = 0, green = 0, blue = 0;
  ASSERT_EQ(SigmaGetDarkCurrent_M(&rig.block, &red, &green, &blue), kVxsOk);
  const std::vector<uint8_t>& eeprom = rig.instrument.Eeprom();
  // The getter is compared with EEPROM bytes 103 to 106, high byte first, and not with the 11 just
  // set.
  EXPECT_EQ(red, uint32_t(eeprom[103]) << 24 | uint32_t(eeprom[104]) << 16 | uint32_t(eeprom[105]) << 8 | eeprom[106]);

  uint8_t format = 0, mode = 0;
  ASSERT_EQ(SigmaSetMeasDataFormat_M(&rig.block, 2), kVxsOk);
  ASSERT_EQ(SigmaGetMeasDataFormat_M(&rig.block, &format), kVxsOk);
  EXPECT_EQ(format, 2);
  ASSERT_EQ(SigmaSetTriggerMode_M(&rig.block, 1), kVxsOk);
  ASSERT_EQ(SigmaGetTriggerMode_M(&rig.block, &mode), kVxsOk);
  EXPECT_EQ(mode, 1);

  std::vector<uint8_t> buffer(20);
  ASSERT_EQ(SigmaReadEEPROM_M(&rig.block, 120, 20, buffer.data()), kVxsOk);
  EXPECT_EQ(buffer, std::vector<uint8_t>(rig.instrument.profile().extended.begin() + 120,
                                         rig.instrument.profile().extended.begin() + 140));
  // The buffer holds only 20 bytes, so both refusals must come before anything is copied. In the
  // second, 65530 + 10 = 65540 runs past the 65536 addresses that 16 bits can name.
  EXPECT_EQ(SigmaReadEEPROM_M(&rig.block, 0, 8193, buffer.data()), kVxsFailed);
  EXPECT_EQ(SigmaReadEEPROM_M(&rig.block, 65530, 10, buffer.data()), kVxsOutOfRange);

  size_t sent = rig.instrument.packets().size();
  // The byte written equals the one already stored, so the call reads it, finds no difference and
  // sends no write.
  ASSERT_EQ(SigmaWriteExtendedEEPROMByte_M(&rig.block, 130, rig.instrument.profile().extended[130]), kVxsOk);
  EXPECT_EQ(rig.instrument.packets().size(), sent + 1);  // only the read
}

// The lock wait polls until the lock detector reports 240 or more, or the
// 15 s have passed on the (simulated) clock; both end with success.
TEST(SigmaFamily, LockWaitUsesTheInjectedClock) {
  SigmaRig rig(11);
  rig.instrument.LockAfterReads(3);
  ASSERT_EQ(SigmaSetPLLPeriodEx_M(&rig.block, 60), kVxsOk);
  ASSERT_EQ(SigmaWaitForPLLToSettle_M(&rig.block), kVxsOk);
  EXPECT_EQ(rig.instrument.CountPackets(36), 3);

  rig.instrument.LockAfterReads(0);  // never locks
  double start = rig.platform.clock.now;
  ASSERT_EQ(SigmaWaitForPLLToSettle_M(&rig.block), kVxsOk);
  EXPECT_GE(rig.platform.clock.now - start, 15.0);
  // The fake clock moves by the recorded sleeps and by 0.25 s at each look, so no real time
  // passes. The upper bound leaves room for the last poll to overshoot 15 s.
  EXPECT_LT(rig.platform.clock.now - start, 16.0);
}
