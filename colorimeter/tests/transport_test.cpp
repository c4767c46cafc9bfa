/*
 * Tests opening and closing, time-outs, reply framing on the serial line, echo checks on USB
 * reports, and the trace file. A test opens a block through a rig, makes a call and compares the
 * status with the bytes, time-outs and handles that the simulated ports recorded. The header
 * switch and the trace outlast a single block, so tests that turn them on hold a Switches object,
 * which resets them even when an assertion leaves the test early.
 */
#include "colorimeter/transport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A missing file gives an empty string, so a trace that was not written fails the comparison
// instead of stopping the test.
std::string ReadTrace() {
  std::ifstream in("vxsio.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tests declare this before the rig, so it is destroyed after the rig, and the trace file is
// removed last.
struct Switches {
  ~Switches() {
    ChromaSendSerialHeader(0);
    ChromaSetCommDebugging(0);
    remove("vxsio.txt");
  }
};

}  // namespace

TEST(SerialTransport, OpenDrivesTheLinesAndTimeoutsWithoutWaiting) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  EXPECT_EQ(rig.block.header.isOpen, 1);
  EXPECT_STREQ(rig.block.transport.portName, "COM3");
  EXPECT_EQ(rig.platform.serial.lineEvents, (std::vector<std::string>{"DTR-", "RTS-", "DTR+", "RTS+"}));
  // The pauses are recorded and added to the fake clock, so opening takes 1.5 s of simulated time
  // and no real waiting.
  EXPECT_EQ(rig.platform.clock.sleeps, (std::vector<uint32_t>{500, 1000}));
  const SerialTimeouts& t = rig.platform.serial.timeouts;
  EXPECT_EQ(t.readInterval, 2500u);
  EXPECT_EQ(t.readTotalMultiplier, 250u);
  EXPECT_EQ(t.readTotalConstant, 3000u);
  EXPECT_EQ(t.writeTotalMultiplier, 250u);
  EXPECT_EQ(t.writeTotalConstant, 250u);

  // The first transfer finds 3 s applied and leaves the time-outs alone.
  size_t writes = rig.platform.serial.timeoutWrites.size();
  char version[kVxsReplyCapacity];
  ASSERT_EQ(ChromaGetVersionString_M(&rig.block, version), kVxsOk);
  EXPECT_STREQ(version, "4.10");
  EXPECT_EQ(rig.platform.serial.timeoutWrites.size(), writes);

  // The second open is refused without harming the first, as the successful close after it shows.
  EXPECT_EQ(rig.OpenSerial(), kVxsAlreadyOpen);
  EXPECT_EQ(ChromaClose_M(&rig.block), kVxsOk);
  EXPECT_EQ(rig.block.header.isOpen, 0);
  EXPECT_EQ(rig.platform.serial.closed, std::vector<int>{3});
}

TEST(SerialTransport, OpenFailures) {
  InstrumentRig rig(4);
  // 9 and 0 are refused as port numbers, while 4 is a valid number whose port cannot be opened,
  // hence the different status.
  EXPECT_EQ(ChromaOpenComm_M(&rig.block, 0, 9), kVxsBadPort);
  EXPECT_EQ(ChromaOpenComm_M(&rig.block, 0, 0), kVxsBadPort);
  EXPECT_EQ(ChromaOpenComm_M(&rig.block, 0, 4), kVxsFailed);  // nothing on COM4
  // The second argument is the connection, 0 for serial and 1 for USB; 2 is neither.
  EXPECT_EQ(ChromaOpenComm_M(&rig.block, 2, 3), kVxsFailed);
  EXPECT_EQ(rig.block.header.isOpen, 0);
}

TEST(SerialTransport, HeaderSwitchPrefixesEveryPacketAndTraceShowsIt) {
  Switches restore;
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  // The file is removed and the trace turned on only after the open, so that the exchange below is
  // all it contains.
  remove("vxsio.txt");
  ASSERT_EQ(ChromaSendSerialHeader(1), 1);
  ASSERT_EQ(ChromaSetCommDebugging(1), 1);
  rig.line.ClearReceived();
  const uint8_t packet[] = {0x01, 0x00};
  uint8_t reply[kVxsReplyCapacity];
  uint16_t length = 0;
  ASSERT_EQ(ChromaSendGetData_M(&rig.block, 0, packet, 2, reply, &length), kVxsOk);
  EXPECT_EQ(rig.line.received(), (Bytes{0x41, 0xFF, 0x41, 0x01, 0x00}));
  // The length byte is used up by the transport and not handed over. What remains is the echoed
  // command 0 and the four characters of the version.
  EXPECT_EQ(Bytes(reply, reply + length), (Bytes{0x00, '4', '.', '1', '0'}));
  // The bracketed counts are the real lengths, 3 header bytes + 2 packet bytes = 5 out and 5 in.
  // The dumps have fixed widths of 9 and 8 bytes, filled up with zeros.
  EXPECT_EQ(ReadTrace(), "OUT[5]: 41 ff 41 01 00 00 00 00 00 IN[5]: 00 34 2e 31 30 00 00 00 \n");
}

TEST(SerialTransport, ReplyLengthByteDecidesTheReply) {
  struct Case {
    Bytes sent;          // what the instrument sends
    int failReadsAfter;  // reads before the port fails (-1 never)
    int result;
    uint16_t length;
  };
  // Read as a signed byte, 0x85 is 133 - 256 = -123. The fifth and sixth rows differ in how the
  // body goes wrong: in one the read succeeds with 2 bytes of the 5 announced, in the other the
  // read itself fails after the length byte got through.
  const Case cases[] = {
      {{0x0A, 1, 2, 3}, -1, kVxsOk, 0},  // 10 is no reply length: empty success
      {{0x00}, -1, kVxsOk, 0},
      {{0x85}, -1, kVxsOk, 0},                   // a negative length byte
      {{}, -1, kVxsNoReply, 0},                  // silence
      {{0x05, 0x01, 0x02}, -1, kVxsNoReply, 0},  // fewer bytes than announced
      {{0x02, 0x01, 0x02}, 1, kVxsReplyBodyFailed, 0},
      {{0x03, 0x04, 0x00, 0x01}, -1, kVxsOk, 3},
  };
  for (const Case& c : cases) {
    InstrumentRig rig(4);
    ASSERT_EQ(rig.OpenSerial(), kVxsOk);
    // Unplugging keeps the instrument from adding its own reply, so the injected bytes are all the
    // driver can read. It has to follow the open.
    rig.instrument.UnplugAfter(0);
    rig.line.Inject(c.sent);
    rig.platform.serial.failReadsAfter = c.failReadsAfter;
    const uint8_t packet[] = {0x01, 0x04};
    uint8_t reply[kVxsReplyCapacity];
    // The odd starting value shows that an empty success really writes 0 to the length.
    uint16_t length = 99;
    EXPECT_EQ(ChromaSendGetData_M(&rig.block, 0, packet, 2, reply, &length), c.result) << c.sent.size();
    if (c.result == kVxsOk) {
      EXPECT_EQ(length, c.length);
    }
  }
}

TEST(SerialTransport, ClearBufferIsBoundedByItsBuffer) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  // Clearing must leave the read time-out as it found it, both after a normal end and after an
  // overflow.
  SerialTimeouts before = rig.platform.serial.timeouts;
  std::vector<uint8_t> buffer(kVxsClearBufferCapacity, 0xEE);
  uint16_t count = 0;
  rig.line.Inject({7, 8, 9});
  ASSERT_EQ(ChromaClearBuffer_M(&rig.block, 0, buffer.data(), &count), kVxsOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{7, 8, 9}));
  EXPECT_EQ(rig.platform.serial.timeouts.readTotalConstant, before.readTotalConstant);

  // An instrument that sends more than the buffer holds gets a status.
  rig.line.Inject(Bytes(3000, 0x55));
  EXPECT_EQ(ChromaClearBuffer_M(&rig.block, 0, buffer.data(), &count), kVxsReplyTooLong);
  // The count stops at the buffer's capacity rather than at the 3000 bytes sent, so a caller that
  // loops up to it stays inside the buffer.
  EXPECT_EQ(count, kVxsClearBufferCapacity);
  EXPECT_EQ(rig.platform.serial.timeouts.readTotalConstant, before.readTotalConstant);
}

TEST(SerialTransport, RawWritesAndClearBufferPerConnection) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  const uint8_t bytes[] = {1, 0};
  uint8_t buffer[kVxsClearBufferCapacity];
  // The starting value 7 makes it visible that the USB call returns success without writing the
  // count.
  uint16_t count = 7;
  EXPECT_EQ(ChromaSendDataOnly_M(&rig.block, 0, bytes, 2), kVxsUsbFailed);
  EXPECT_EQ(ChromaClearBuffer_M(&rig.block, 0, buffer, &count), kVxsOk);
  EXPECT_EQ(count, 7);  // nothing done on USB

  InstrumentRig serial(4);
  ASSERT_EQ(serial.OpenSerial(), kVxsOk);
  serial.line.ClearReceived();
  EXPECT_EQ(ChromaSendDataOnly_M(&serial.block, 0, bytes, 2), kVxsOk);
  EXPECT_EQ(serial.line.received(), (Bytes{1, 0}));
}

TEST(UsbTransport, WrongEchoFailsAtOnceExceptForTheRetryingTypes) {
  struct Case {
    int type;
    int wrongEchoes;
    int result;
    size_t requests;
  };
  // Types 13 and 14 get ten passes: ten wrong echoes use them all up, while nine leave the tenth
  // to succeed. Type 4 gets a single pass.
  const Case cases[] = {
      {4, 1, kVxsUsbFailed, 1},  // one pass, then the block is closed
      {14, 10, kVxsUsbFailed, 10},
      {14, 3, kVxsOk, 4},  // the fourth pass echoes correctly
      {13, 9, kVxsOk, 10},
  };
  for (const Case& c : cases) {
    InstrumentRig rig(c.type);
    ASSERT_EQ(rig.OpenUsb(), kVxsOk);
    // OpenUsb only opens the connection and does not type the block, so the type that selects the
    // retry rule is set by hand.
    rig.block.header.calibratorType = c.type;
    rig.instrument.AnswerWrongEcho(c.wrongEchoes);
    uint32_t ticks = 0;
    EXPECT_EQ(ChromaGetIntegrationTime_M(&rig.block, &ticks), c.result) << c.type;
    EXPECT_EQ(rig.platform.usb.requests.size(), c.requests) << c.type;
    EXPECT_EQ(rig.block.header.isOpen, c.result == kVxsOk ? 1 : 0) << c.type;
    if (c.result == kVxsOk) {
      EXPECT_EQ(ticks, rig.instrument.integrationTicks());
    }
  }
}

TEST(UsbTransport, RequestIsThePacketPaddedToEightBytes) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  uint8_t value = 0;
  ASSERT_EQ(ChromaReadEEPROMByte_M(&rig.block, 121, &value), kVxsOk);
  EXPECT_EQ(value, 'C');
  // A single request also shows that opening the device sent none of its own.
  ASSERT_EQ(rig.platform.usb.requests.size(), 1u);
  // The leading 2 counts the bytes that matter, command 8 and address 121; the five zeros only
  // fill the report.
  EXPECT_EQ(rig.platform.usb.requests[0], (Bytes{2, 8, 121, 0, 0, 0, 0, 0}));
}

TEST(UsbTransport, AnswerLongerThanTheReportGetsAStatus) {
  instrument::InstrumentProfile profile = instrument::ProfileForType(4);
  profile.version = "4.10 extra";  // 11 reply bytes announced in an 8-byte answer
  InstrumentRig rig(profile);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  // The starting text would be overwritten by a partial copy, so it proves that a refused answer
  // leaves the caller's buffer alone.
  char version[kVxsReplyCapacity] = "untouched";
  EXPECT_EQ(ChromaGetVersionString_M(&rig.block, version), kVxsReplyTooLong);
  EXPECT_STREQ(version, "untouched");
}

TEST(Timeouts, MeasurementTimeoutFollowsTheIntegrationTime) {
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenSerial(), kVxsOk);
  // 8000000 ticks of 250 ns last 2.0 s. With the 2 s margin that makes 4 s, more than the 3 s set
  // by the open, so the time-out is raised.
  rig.block.eeprom.clockPeriodNs = 250;
  rig.block.header.integrationTicks = 8000000;
  int32_t previous = 0, seconds = 0;
  uint8_t sync = 0;
  ASSERT_EQ(ChromaSetMeasurementTimeOut_M(&rig.block, &previous), kVxsOk);
  EXPECT_EQ(previous, 3);
  ASSERT_EQ(ChromaGetTimeOut_M(&rig.block, &sync, &seconds), kVxsOk);
  EXPECT_EQ(seconds, 4);  // round(2.0) + 2
  EXPECT_EQ(sync, 1);
  EXPECT_EQ(rig.platform.serial.timeouts.readTotalConstant, 4000u);

  ASSERT_EQ(ChromaSetTimeOut_M(&rig.block, 0, 60), kVxsOk);
  // The measurement still needs only 4 s, so the longer 60 s stays in place and is also returned
  // as the previous value.
  ASSERT_EQ(ChromaSetMeasurementTimeOut_M(&rig.block, &previous), kVxsOk);
  EXPECT_EQ(previous, 60);
  ChromaGetTimeOut_M(&rig.block, &sync, &seconds);
  EXPECT_EQ(seconds, 60);

  InstrumentRig usb(4);
  ASSERT_EQ(usb.OpenUsb(), kVxsOk);
  // On USB the call reports success, but the value read back is still 3.
  ASSERT_EQ(ChromaSetTimeOut_M(&usb.block, 0, 60), kVxsOk);
  ChromaGetTimeOut_M(&usb.block, &sync, &seconds);
  EXPECT_EQ(seconds, 3);
}

TEST(Transport, AttachingACallerOwnedPort) {
  InstrumentRig rig(4);
  EXPECT_EQ(VxsAttachSerialHandle(&rig.block, 0), kVxsNoPortHandle);
  // The connection is switched to USB by hand, because a serial handle must be refused on such a
  // block.
  rig.block.header.connection = 1;
  EXPECT_EQ(VxsAttachSerialHandle(&rig.block, 3), kVxsFailed);
  rig.block.header.connection = 0;
  ASSERT_EQ(VxsAttachSerialHandle(&rig.block, 3), kVxsOk);
  void* handle = nullptr;
  ChromaGetPortHandle_M(&rig.block, &handle);
  EXPECT_EQ(handle, reinterpret_cast<void*>(3));
  // These two fields are set by hand so that the close has something to reset.
  rig.block.header.isOpen = 1;
  rig.block.header.calibratorType = 4;
  EXPECT_EQ(ChromaExistingClose_M(&rig.block), kVxsOk);
  EXPECT_EQ(rig.block.header.isOpen, 0);
  EXPECT_EQ(rig.block.header.calibratorType, 0);
  EXPECT_TRUE(rig.platform.serial.closed.empty());  // the caller's handle stays open
}

TEST(UsbTransport, TraceRecordsOpenAndEveryPass) {
  Switches restore;
  remove("vxsio.txt");
  // Unlike in the serial test, the trace is on before the open, since the line written by the open
  // is checked too.
  ChromaSetCommDebugging(1);
  InstrumentRig rig(4);
  ASSERT_EQ(rig.OpenUsb(), kVxsOk);
  uint8_t value = 0;
  ASSERT_EQ(ChromaReadEEPROMByte_M(&rig.block, 121, &value), kVxsOk);
  ASSERT_EQ(ChromaClose_M(&rig.block), kVxsOk);
  std::string trace = ReadTrace();
  std::string open = std::string("USB_Open:\\\\.\\VXSENS5 [") + VxsToolkitRevision() + "]\n";
  ASSERT_EQ(trace.compare(0, open.size(), open), 0) << trace;
  // "%10ld %s " (tick count, date text without its line end), the pass,
  // then "%10ld %s" with the line end.
  std::string rest = trace.substr(open.size());
  // The address 121 appears as 79 in hex, and the value 'C' as 43. In the answer the 3 counts the
  // echoed command, the echoed address and the value.
  const std::string pass = "OUT0: 02 08 79 00 00 00 00 00 Pass=1 error=0 IN: 00 03 08 79 43 00 00 00 ";
  // The tick count takes 10 characters, then come a space and the 24 characters of the date text,
  // 35 in all. One more space stands before the pass, hence stamp + 1.
  const size_t stamp = 10 + 1 + 24;
  ASSERT_EQ(rest.find(pass), stamp + 1) << rest;
  std::string before = rest.substr(0, stamp + 1), after = rest.substr(stamp + 1 + pass.size());
  for (const std::string& text : {before, after}) {
    EXPECT_EQ(text[10], ' ');
    // The date text starts at 11 and has its colons at offsets 13 and 16, so they fall on 24 and
    // 27. Only this layout is checked, because the time itself changes from run to run.
    EXPECT_EQ(text.substr(24, 1) + text.substr(27, 1), "::") << text;
  }
  EXPECT_EQ(before.back(), ' ');
  EXPECT_EQ(after.substr(stamp), "\nUSB Close\n");
}
