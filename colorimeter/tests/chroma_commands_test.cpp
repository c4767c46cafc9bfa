/*
 * Drives the single instrument commands against a simulated device and checks both the value
 * returned and the packets, counts and serial time-outs that went with it. Each test opens a rig
 * over USB or serial, sets a light or a fault on the simulated instrument, and issues commands on
 * the rig's block. Opening leaves the packet log empty, so the log shows what the commands
 * themselves sent. Result variables often start at a marker value, which shows whether a failed
 * command left them alone.
 */
#include "colorimeter/chroma_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

using Bytes = std::vector<uint8_t>;

// Command 8 reads an EEPROM byte and command 7 writes one. The write call reads the cell first and
// sends nothing more when it already holds the value, which spares a needless write.
TEST(ChromaCommands, EepromWriteOfAnEqualByteOnlyReads) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  uint8_t stored = rig.instrument.EepromByte(40);
  ASSERT_EQ(ChromaWriteEEPROMByte_M(&rig.block, 40, stored), kVxsOk);
  EXPECT_EQ(rig.instrument.CountPackets(8), 1);
  EXPECT_EQ(rig.instrument.CountPackets(7), 0);

  ASSERT_EQ(ChromaWriteEEPROMByte_M(&rig.block, 116, 0x42), kVxsOk);
  EXPECT_EQ(rig.instrument.CountPackets(7), 1);
  EXPECT_EQ(rig.instrument.EepromByte(116), 0x42);
  // A packet begins with the number of bytes that follow it. Here 3 covers the command 7, the
  // address 116 and the value.
  EXPECT_EQ(rig.instrument.packets().back(), (Bytes{3, 7, 116, 0x42}));
}

// Five replies that echo another command are an error, not a value.
TEST(ChromaCommands, RepeatedCommandsReportAPersistentWrongEcho) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  uint8_t value = 0x77;
  // Five wrong echoes use up the five sends of one command, so the call fails and the caller's
  // value keeps its 0x77.
  rig.instrument.AnswerWrongEcho(5);
  EXPECT_EQ(ChromaReadEEPROMByte_M(&rig.block, 121, &value), kVxsWrongEcho);
  EXPECT_EQ(value, 0x77);
  EXPECT_EQ(rig.instrument.CountPackets(8), 5);

  rig.instrument.AnswerWrongEcho(4);  // the fifth send echoes correctly
  EXPECT_EQ(ChromaReadEEPROMByte_M(&rig.block, 121, &value), kVxsOk);
  EXPECT_EQ(value, 'C');

  uint32_t period = 1;
  rig.instrument.SetLight(instrument::Display(100, 60));
  rig.instrument.AnswerWrongEcho(5);
  EXPECT_EQ(ChromaMeasurePeriodHighRes_M(&rig.block, &period), kVxsWrongEcho);
  EXPECT_EQ(period, 1u);
  // The faults were used up by the failed call, so the same command now succeeds.
  EXPECT_EQ(ChromaMeasurePeriodHighRes_M(&rig.block, &period), kVxsOk);
  // One period is 16666.67 us, and divided by 25 us that is 666.67, rounded to 667.
  EXPECT_EQ(period, 667u);  // 1/60 s in 25 us steps
}

// Every channel command needs the whole count; a short reply never yields
// a value assembled from stale bytes.
TEST(ChromaCommands, ShortChannelRepliesAreRefused) {
  using Command = int (*)(CaldataBlock*, uint32_t*);
  const Command commands[] = {ChromaMeasureRedChannel_M, ChromaMeasureGreenChannel_M, ChromaMeasureBlueChannel_M,
                              ChromaMeasurePeriod_M, ChromaGetIntegrationTime_M};
  // A new rig for each command keeps a cut reply or a changed setting from reaching the next one.
  for (Command command : commands) {
    InstrumentRig rig(4);
    ASSERT_EQ(rig.OpenSerial(), kVxsOk);
    // The light has to flicker, because the period command would return 0 for a steady one.
    rig.instrument.SetLight(instrument::Display(120, 60));
    uint32_t count = 0xDEAD;
    rig.instrument.CutNextReplies(1, 4);
    EXPECT_EQ(command(&rig.block, &count), kVxsReplyTooShort);
    EXPECT_EQ(count, 0xDEADu);
    // The repeat on the same rig succeeds, so the remains of the cut reply do not spoil the next
    // exchange.
    ASSERT_EQ(command(&rig.block, &count), kVxsOk);
    EXPECT_NE(count, 0xDEADu);
  }
}

TEST(ChromaCommands, ChannelCountsFollowTheLight) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  uint32_t dark = 0, bright = 0, brighter = 0;
  rig.instrument.SetLight(instrument::Dark());
  ASSERT_EQ(ChromaMeasureGreenChannel_M(&rig.block, &dark), kVxsOk);
  rig.instrument.SetLight(instrument::Display(100, 60));
  ASSERT_EQ(ChromaMeasureGreenChannel_M(&rig.block, &bright), kVxsOk);
  rig.instrument.SetLight(instrument::Display(200, 60));
  ASSERT_EQ(ChromaMeasureGreenChannel_M(&rig.block, &brighter), kVxsOk);
  EXPECT_LT(dark, bright);
  // The dark count is an offset present in both readings. Once it is subtracted, twice the
  // luminance gives twice the count.
  EXPECT_NEAR(double(brighter - dark) / double(bright - dark), 2.0, 1e-3);

  uint32_t period = 0;
  ASSERT_EQ(ChromaMeasurePeriod_M(&rig.block, &period), kVxsOk);
  // 16666.67 us divided by 0.25 us is 66666.7, rounded to 66667.
  EXPECT_EQ(period, 66667u);  // 1/60 s in 0.25 us ticks
  uint32_t ambient = 0;
  // Room light is given in the instrument's own unit, display light in cd/m2.
  rig.instrument.SetLight(instrument::Ambient(100 / 3.425014379251237));
  ASSERT_EQ(ChromaMeasureGreenChannel_M(&rig.block, &ambient), kVxsOk);
  EXPECT_EQ(ambient, bright);
  ASSERT_EQ(ChromaMeasurePeriod_M(&rig.block, &period), kVxsOk);
  EXPECT_EQ(period, 0u);  // steady light has no refresh
  rig.instrument.SetLight(instrument::Display(100, 60));
  ASSERT_EQ(ChromaMeasureRedPeriod_M(&rig.block, &period, 10), kVxsOk);
  // One period spans two edges, so ten periods last twice as long as ten edges.
  EXPECT_EQ(period, 2 * rig.instrument.EdgeTicks(0, 10));  // ten red sensor periods
}

TEST(ChromaCommands, TimeoutPolicies) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  rig.block.eeprom.clockPeriodNs = 250;
  // 40000000 ticks of 250 ns make 10 s. Both fields are set by hand because the channel commands
  // derive their time-out from them.
  rig.block.header.integrationTicks = 40000000;  // 10 s
  // The log records each change of the serial time-outs. It is cleared before each command so that
  // front is the raised value and back is the restored one.
  auto& writes = rig.platform.serial.timeoutWrites;
  uint32_t count = 0;

  writes.clear();
  ASSERT_EQ(ChromaMeasureRedPeriod_M(&rig.block, &count, 4), kVxsOk);
  // At least one write raises the time-out and one restores it. The fatal check also keeps front
  // and back from being called on an empty log.
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes.front().readTotalConstant, 60000u);
  EXPECT_EQ(writes.back().readTotalConstant, 3000u);

  writes.clear();
  ASSERT_EQ(ChromaMeasureRedChannel_M(&rig.block, &count), kVxsOk);
  // The channel command waits for the 10 s integration plus 2 s, so 12000 ms. A fixed 3 s would
  // expire before the instrument had answered.
  EXPECT_EQ(writes.front().readTotalConstant, 12000u);
  EXPECT_EQ(writes.back().readTotalConstant, 3000u);

  ChromaSetTimeOut_M(&rig.block, 0, 30);
  writes.clear();
  ASSERT_EQ(ChromaMeasureGreenChannel_M(&rig.block, &count), kVxsOk);
  // The kept time-out is 30 s at this point, yet the green command ends at 3000 ms and not at
  // 30000.
  EXPECT_EQ(writes.back().readTotalConstant, 3000u);  // green falls back to 3 s

  // A failed 60-second command still restores the kept time-out.
  ChromaSetTimeOut_M(&rig.block, 0, 5);
  rig.instrument.UnplugAfter(0);
  EXPECT_EQ(ChromaMeasureRGBPeriod_M(&rig.block, &count, 1, 2, 3), kVxsNoReply);
  // The kept value is now 5 s, so 5000 ms shows that the restore also runs on the failure path.
  EXPECT_EQ(rig.platform.serial.timeouts.readTotalConstant, 5000u);
}

TEST(ChromaCommands, IntegrationTimeIsReadBack) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  // Four different bytes reveal any exchange in the byte order. They travel with the most
  // significant first, after the length 5 and the command 5.
  ASSERT_EQ(ChromaSetIntegrationTime_M(&rig.block, 0x01020304), kVxsOk);
  EXPECT_EQ(rig.instrument.integrationTicks(), 0x01020304u);
  EXPECT_EQ(rig.block.header.integrationTicks, 0x01020304u);
  EXPECT_EQ(rig.instrument.packets()[0], (Bytes{5, 5, 1, 2, 3, 4}));
}

TEST(ChromaCommands, WModeAndStatusCommands) {
  InstrumentRig rig(20);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  rig.instrument.SetLight(instrument::Display(80, 75));
  // 300 does not fit in one byte, so both halves of the 16-bit count are exercised. The count must
  // be set before the edge measurement below, which uses it.
  ASSERT_EQ(ChromaSetNumEdgesForMeasW_M(&rig.block, 0, 300), kVxsOk);
  uint16_t edges = 0;
  ASSERT_EQ(ChromaGetNumEdgesForMeasW_M(&rig.block, 0, &edges), kVxsOk);
  EXPECT_EQ(edges, 300);
  uint32_t count = 0;
  // The marker 9 shows that the status of 0 really comes from the command.
  uint8_t status = 9;
  ASSERT_EQ(ChromaMeasureRGBEdgeWC5_M(&rig.block, &count, &status), kVxsOk);
  EXPECT_EQ(count, rig.instrument.EdgeTicks(0, 300));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(ChromaGetBlueDataTO_M(&rig.block, &count, &status), kVxsOk);
  EXPECT_GT(count, 0u);
  uint8_t state = 0;
  ASSERT_EQ(ChromaLEDControl_M(&rig.block, 0, 3, &state), kVxsOk);
  EXPECT_EQ(state, 3);
}

TEST(ChromaCommands, ExtendedMemoryOnlyForTheProgrammableClockTypes) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  // The refusal depends on this field and is made before anything is sent, as the empty packet log
  // shows.
  rig.block.header.calibratorType = 4;
  uint8_t value = 0;
  uint8_t buffer[4] = {};
  EXPECT_EQ(ChromaReadExtendedEEPROMByte_M(&rig.block, 130, &value), kVxsUnsupportedType);
  EXPECT_EQ(ChromaReadEEPROM_M(&rig.block, 0, 4, buffer), kVxsUnsupportedType);
  EXPECT_TRUE(rig.instrument.packets().empty());

  InstrumentRig sigma(11);
  ASSERT_EQ(sigma.OpenSerial(), kVxsOk);
  sigma.block.header.calibratorType = 11;
  ASSERT_EQ(ChromaReadEEPROM_M(&sigma.block, 0, 4, buffer), kVxsOk);
  EXPECT_EQ(Bytes(buffer, buffer + 4),
            Bytes(sigma.instrument.profile().extended.begin(), sigma.instrument.profile().extended.begin() + 4));
  size_t sent = sigma.instrument.packets().size();
  // The two numbers are a start and an end address, with the end excluded. From 0 to 4 fills four
  // bytes, while 4 to 4 is an empty range that succeeds without a packet.
  EXPECT_EQ(ChromaReadEEPROM_M(&sigma.block, 4, 4, buffer), kVxsOk);
  EXPECT_EQ(sigma.instrument.packets().size(), sent);
  ASSERT_EQ(ChromaWriteExtendedEEPROMByte_M(&sigma.block, 5000, 0x12), kVxsOk);
  EXPECT_EQ(sigma.instrument.profile().extended[5000], 0x12);
  // Extended addresses take two bytes, high byte first: 5000 is 0x1388.
  EXPECT_EQ(sigma.instrument.packets().back(), (Bytes{4, 19, 0x13, 0x88, 0x12}));
}

// The version text is bounded by the reply: at most eight characters on the
// serial line (a length byte of 10 or more is an empty reply).  An empty or
// garbled text is no version and says so.
TEST(ChromaCommands, VersionTextFitsTheReplyBuffer) {
  struct Case {
    const char* answered;
    const char* copied;
    int status;
  };
  // The last case has two readable characters followed by unprintable ones. The readable part is
  // not kept, and the result is empty.
  for (Case c : {Case{"12345678", "12345678", kVxsOk}, Case{"123456789", "", kVxsNoReply}, Case{"", "", kVxsNoReply},
                 Case{"1.\x01\xfe", "", kVxsNoReply}}) {
    instrument::InstrumentProfile profile = instrument::ProfileForType(4);
    profile.version = c.answered;
    InstrumentRig rig(profile);
    ASSERT_EQ(rig.OpenSerial(), kVxsOk);
    char version[kVxsReplyCapacity];
    // Filling the buffer with x means that the end of the string must come from the call itself,
    // also when it fails.
    memset(version, 'x', sizeof version);
    EXPECT_EQ(ChromaGetVersionString_M(&rig.block, version), c.status) << c.answered;
    EXPECT_STREQ(version, c.copied);
  }
}
