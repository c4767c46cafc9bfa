#include "monitorcontrol/ddc/direct_ddc_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/tests/virtual_bus_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class DirectDdcTest : public VirtualBusFixture {
 protected:
  MonitorConnection Connection() { return MonitorConnection{bus.MonitorPort(), kConnectionDirectI2c, &ddc}; }
  // The frames written, in order.
  std::vector<Bytes> Frames() const {
    std::vector<Bytes> frames;
    for (const VirtualI2cCall& c : bus.Calls()) {
      if (c.request == kI2cWriteFrame) frames.push_back(c.bytes);
    }
    return frames;
  }
  int Current(int code) {
    int maximum = 0, value = 0;
    monitor.GetVcp(code, &maximum, &value);
    return value;
  }

  CDirectDdcController ddc{nullptr};
};

TEST_F(DirectDdcTest, FramesOfGetSetAndSave) {
  int16_t maximum = 0, current = 0, resultCode = 9;
  ASSERT_EQ(kControllerOk, ddc.GetVcp(Connection(), 0x10, &maximum, &current, &resultCode));
  EXPECT_EQ(100, maximum);
  EXPECT_EQ(80, current);
  EXPECT_EQ(0, resultCode);
  ASSERT_EQ(kControllerOk, ddc.SetVcp(Connection(), 0x16, 0x0123));
  EXPECT_TRUE(ddc.SaveCurrentSettings(Connection()));
  EXPECT_EQ((std::vector<Bytes>{{0x51, 0x82, 0x01, 0x10}, {0x51, 0x84, 0x03, 0x16, 0x01, 0x23}, {0x6E, 0x51, 0x81, 0x0C}}),
            Frames());
  EXPECT_EQ(4u, bus.Calls()[0].size);
  EXPECT_EQ(1000u, bus.Calls()[1].size);  // the reply read
  EXPECT_EQ(kI2cReadReply, bus.Calls()[1].request);
  EXPECT_EQ(1, monitor.SaveCount());
  // 100 + 50 (one read) + 3 x 50 for the get, 50 after the set, 200 after saving.
  EXPECT_EQ((std::vector<uint32_t>{100, 50, 50, 50, 50, 50, 200}), pauses);
}

TEST_F(DirectDdcTest, AMonitorAnsweringAtTheSixthReadStillGivesItsValue) {
  bus.SetReplyOnRead(6);
  int16_t maximum = 0, current = 0, resultCode = 0;
  EXPECT_EQ(kControllerOk, ddc.GetVcp(Connection(), 0x12, &maximum, &current, &resultCode));
  EXPECT_EQ(50, current);
  bus.SetReplyOnRead(7);  // never within the six attempts
  pauses.clear();
  current = 77;
  maximum = 77;
  ddc.SetValueOffset(0x12, 5);
  EXPECT_EQ(kControllerFailed, ddc.GetVcp(Connection(), 0x12, &maximum, &current, &resultCode));
  EXPECT_EQ(3 * (100u + 6 * 50 + 50), PausedMs());  // three requests, each read six times
  EXPECT_EQ(0, current);  // nothing stale, no offset on a value never read
  EXPECT_EQ(0, maximum);
  EXPECT_EQ(kDdcGetRangeFailed, ddc.CheckDdcSupport(Connection()));
  bus.SetReplyOnRead(1);
  EXPECT_EQ(kDdcEnabled, ddc.CheckDdcSupport(Connection()));
}

TEST_F(DirectDdcTest, OffsetsMappingsAndReversedBiases) {
  SetBiasesReversed(true);
  ASSERT_EQ(kControllerOk, ddc.SetVcp(Connection(), 0x6C, 40));
  EXPECT_EQ(215, Current(0x6C));
  int16_t maximum = 0, current = 0, resultCode = 0;
  ASSERT_EQ(kControllerOk, ddc.GetVcp(Connection(), 0x6C, &maximum, &current, &resultCode));
  EXPECT_EQ(40, current);
  // A mapping to a bias is reversed on writing (mapped code) but not on reading (own code).
  ddc.SetCodeMapping(0x16, 0x6C);
  ASSERT_EQ(kControllerOk, ddc.SetVcp(Connection(), 0x16, 100));
  EXPECT_EQ(155, Current(0x6C));
  ASSERT_EQ(kControllerOk, ddc.GetVcp(Connection(), 0x16, &maximum, &current, &resultCode));
  EXPECT_EQ(155, current);
  SetBiasesReversed(false);
  ddc.SetValueOffset(0x12, 10);
  ASSERT_EQ(kControllerOk, ddc.SetVcp(Connection(), 0x12, 60));
  EXPECT_EQ(50, Current(0x12));
  ASSERT_EQ(kControllerOk, ddc.GetVcp(Connection(), 0x12, &maximum, &current, &resultCode));
  EXPECT_EQ(60, current);
  EXPECT_EQ(110, maximum);
  ASSERT_EQ(kControllerOk, ddc.GetVcp(Connection(), 0xF5, &maximum, &current, &resultCode));
  EXPECT_EQ(1, resultCode);  // the monitor lacks the code
}

TEST_F(DirectDdcTest, CapabilitiesComeInFragmentsUpToAnEmptyOne) {
  const std::string text(71, 'c');
  bus.SetCapabilityText(text);
  char out[kCapabilityBufferSize];
  int16_t length = 0;
  ASSERT_EQ(kControllerOk, ddc.ReadCapabilities(Connection(), out, &length));
  EXPECT_EQ(73, length);
  EXPECT_EQ(text, std::string(out));
  EXPECT_EQ('\0', out[72]);
  // Requests at offsets 0, 32, 64 and 71; the last answer is empty.
  const std::vector<Bytes> frames = Frames();
  ASSERT_EQ(4u, frames.size());
  EXPECT_EQ((Bytes{0x51, 0x83, 0xF3, 0x00, 0x47}), frames[3]);
}

TEST_F(DirectDdcTest, OverlongOrBrokenCapabilityAnswersGetAStatus) {
  char out[kCapabilityBufferSize];
  int16_t length = -7;
  bus.SetCapabilityText(std::string(40000, 'v'));  // more than the buffer holds
  EXPECT_EQ(kControllerAnswerTooLong, ddc.ReadCapabilities(Connection(), out, &length));
  bus.SetFragmentSize(300);  // a reply larger than the 256-byte reply buffer
  bus.SetCapabilityText(std::string(400, 'w'));
  EXPECT_EQ(kControllerAnswerTooLong, ddc.ReadCapabilities(Connection(), out, &length));
  bus.SetReplyOnRead(7);
  EXPECT_EQ(kControllerFailed, ddc.ReadCapabilities(Connection(), out, &length));
  EXPECT_EQ(-7, length);
}

// Noise on the bus never becomes a monitor setting: a broken, short or
// stale reply, a frame not acknowledged or a damaged EDID is tried again
// (three requests in all); when every try is broken the call fails and
// leaves no value behind.
TEST_F(DirectDdcTest, BusFaultsAreRetriedThenFail) {
  const VirtualDdcFault faults[] = {VirtualDdcFault::kCorruptChecksum, VirtualDdcFault::kShortReply,
                                    VirtualDdcFault::kStaleReply, VirtualDdcFault::kSilent};
  for (const VirtualDdcFault fault : faults) {
    const int kind = static_cast<int>(fault);
    for (const int count : {2, -1}) {
      int16_t maximum = 0, current = 0, resultCode = 0;
      ASSERT_EQ(kControllerOk, ddc.GetVcp(Connection(), 0x12, &maximum, &current, &resultCode));  // one to go stale
      bus.SetFault(fault, count);
      maximum = current = 77;
      const int16_t status = ddc.GetVcp(Connection(), 0x10, &maximum, &current, &resultCode);
      if (count > 0 && fault != VirtualDdcFault::kSilent) {
        EXPECT_EQ(kControllerOk, status) << kind;
        EXPECT_EQ(100, maximum) << kind;
        EXPECT_EQ(80, current) << kind;
      } else if (count < 0) {
        EXPECT_EQ(kControllerFailed, status) << kind;
        EXPECT_EQ(0, maximum) << kind;
        EXPECT_EQ(0, current) << kind;
      }
      bus.ClearFault();
    }
  }
  // Frames not acknowledged: twice is survived, always is a failure that
  // changes nothing.
  bus.SetFault(VirtualDdcFault::kNak, 2);
  EXPECT_EQ(kControllerOk, ddc.SetVcp(Connection(), 0x10, 40));
  EXPECT_EQ(40, Current(0x10));
  bus.SetFault(VirtualDdcFault::kNak);
  EXPECT_EQ(kControllerFailed, ddc.SetVcp(Connection(), 0x10, 60));
  EXPECT_EQ(40, Current(0x10));
  bus.ClearFault();
}

TEST_F(DirectDdcTest, ADamagedEdidIsReadAgainAndADamagedFragmentRefused) {
  uint8_t edid[128], block[128];
  monitor.Edid(edid);
  bus.SetFault(VirtualDdcFault::kCorruptChecksum, 1);
  EXPECT_EQ(kControllerOk, ddc.ReadEdid(Connection(), block));
  EXPECT_EQ(0, std::memcmp(edid, block, 128));
  bus.SetFault(VirtualDdcFault::kCorruptChecksum);
  EXPECT_EQ(kControllerFailed, ddc.ReadEdid(Connection(), block));
  EXPECT_EQ(std::vector<uint8_t>(128, 0), std::vector<uint8_t>(block, block + 128));
  bus.SetFault(VirtualDdcFault::kSilent);
  EXPECT_EQ(kControllerFailed, ddc.ReadEdid(Connection(), block));

  const std::string text(71, 'c');
  bus.SetCapabilityText(text);
  char out[kCapabilityBufferSize];
  int16_t length = -7;
  // A broken fragment is never taken into the string: the read fails and
  // the next one, on a quiet bus, gives the whole text.
  for (const VirtualDdcFault fault : {VirtualDdcFault::kCorruptChecksum, VirtualDdcFault::kShortReply,
                                      VirtualDdcFault::kStaleReply}) {
    bus.SetFault(fault, 1, 2);  // the second fragment
    length = -7;
    EXPECT_EQ(kControllerFailed, ddc.ReadCapabilities(Connection(), out, &length)) << static_cast<int>(fault);
    EXPECT_EQ(-7, length);
    ASSERT_EQ(kControllerOk, ddc.ReadCapabilities(Connection(), out, &length)) << static_cast<int>(fault);
    EXPECT_EQ(text, std::string(out));
  }
  bus.ClearFault();
  // The base controller reads no EDID and says so.
  CMonitorController base(nullptr);
  EXPECT_EQ(kControllerNotImplemented, base.ReadEdid(Connection(), block));
}

TEST_F(DirectDdcTest, EnumerationFindsTheMonitorsPortAndEdid) {
  DirectI2cPort table[kMaxDirectI2cPorts];
  ASSERT_EQ(1, EnumerateDirectI2cPorts(table));
  EXPECT_EQ(0x20001u, table[0].port);  // card 0, port 1
  uint8_t edid[128];
  monitor.Edid(edid);
  EXPECT_EQ(0, std::memcmp(edid, table[0].buffer, 128));
  uint8_t block[128] = {};
  EXPECT_EQ(kControllerOk, ddc.ReadEdid(Connection(), block));
  EXPECT_EQ(0, std::memcmp(edid, block, 128));
}

TEST_F(DirectDdcTest, NoCardGivesNoPortsAfterOneProbe) {
  bus.SetCardCount(0);
  DirectI2cPort table[kMaxDirectI2cPorts];
  EXPECT_EQ(0, EnumerateDirectI2cPorts(table));
  ASSERT_EQ(1u, bus.Calls().size());
  EXPECT_EQ(0u, bus.Calls()[0].port);
  EXPECT_EQ(kI2cReadEdid, bus.Calls()[0].request);
  EXPECT_EQ(4u, bus.Calls()[0].size);
}

TEST_F(DirectDdcTest, WithoutALibraryEveryCommandFails) {
  BindI2cDriverEntryPoints(nullptr);
  DirectI2cPort table[kMaxDirectI2cPorts];
  EXPECT_EQ(0, EnumerateDirectI2cPorts(table));
  int16_t maximum = 0, current = 0, resultCode = 0;
  EXPECT_EQ(kControllerFailed, ddc.GetVcp(Connection(), 0x10, &maximum, &current, &resultCode));
  EXPECT_EQ(kControllerFailed, ddc.SetVcp(Connection(), 0x10, 1));
  EXPECT_FALSE(ddc.SaveCurrentSettings(Connection()));
}

}  // namespace
