// The serial transport through the COMM API under Wine: the driver opens
// COM7, a simulated instrument answers on COM8, the two linked by a pair of
// pseudo-terminals (scripts/serial-pair.py, started by ctest).
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"
#include "outside/instrument/serial_server_win32.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kDriverPort = 7;

// A simulated instrument on COM8 and the system's serial port with a clock
// that does not wait.
struct ComRig {
  explicit ComRig(int type)
      : instrument(instrument::ProfileForType(type)),
        line(instrument),
        server(line),
        old(VxsSetPlatform(VxsPlatform{nullptr, nullptr, &clock})) {
    serving = server.Start("COM8");
  }
  ~ComRig() {
    if (block.header.isOpen) ChromaClose_M(&block);
    server.Stop();
    VxsSetPlatform(old);
    ChromaSendSerialHeader(0);
  }
  Bytes Received() {
    return server.Inspect([this] { return line.received(); });
  }

  FakeClock clock;
  instrument::SimulatedInstrument instrument;
  instrument::SerialLine line;
  instrument::SerialServer server;
  VxsPlatform old;
  bool serving = false;
  CaldataBlock block{};
};

}  // namespace

TEST(SerialPortUnderWine, HeaderBytesEmptyRepliesAndTimeouts) {
  ComRig rig(4);
  ASSERT_TRUE(rig.serving) << "COM8 is not linked: is the serial pair running?";
  ASSERT_EQ(ChromaOpenComm_M(&rig.block, 0, kDriverPort), kVxsOk);
  EXPECT_EQ(rig.clock.sleeps, (std::vector<uint32_t>{500, 1000}));

  ChromaSendSerialHeader(1);
  const uint8_t packet[] = {0x01, 0x00};
  uint8_t reply[kVxsReplyCapacity];
  uint16_t length = 0;
  ASSERT_EQ(ChromaSendGetData_M(&rig.block, 0, packet, 2, reply, &length), kVxsOk);
  Bytes received = rig.Received();
  ASSERT_GE(received.size(), 5u);
  EXPECT_EQ(Bytes(received.end() - 5, received.end()), (Bytes{0x41, 0xFF, 0x41, 0x01, 0x00}));
  EXPECT_EQ(Bytes(reply, reply + length), (Bytes{0x00, '4', '.', '1', '0'}));
  ChromaSendSerialHeader(0);

  // A length byte of 10 is an empty success.
  rig.server.Inspect([&] {
    rig.instrument.UnplugAfter(0);
    rig.line.Inject({0x0A});
    return 0;
  });
  length = 99;
  ASSERT_EQ(ChromaSendGetData_M(&rig.block, 0, packet, 2, reply, &length), kVxsOk);
  EXPECT_EQ(length, 0);

  // Silence ends in the read time-out, set here to one second.
  ChromaSetTimeOut_M(&rig.block, 0, 1);
  EXPECT_EQ(ChromaSendGetData_M(&rig.block, 0, packet, 2, reply, &length), kVxsNoReply);

  // The measurement time-out reaches the port's time-outs.
  rig.server.Inspect([&] {
    rig.instrument.UnplugAfter(-1);
    return 0;
  });
  rig.block.eeprom.clockPeriodNs = 250;
  rig.block.header.integrationTicks = 8000000;
  int32_t previous = 0;
  ASSERT_EQ(ChromaSetMeasurementTimeOut_M(&rig.block, &previous), kVxsOk);
  void* handle = nullptr;
  ChromaGetPortHandle_M(&rig.block, &handle);
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(GetCommTimeouts(handle, &timeouts));
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 4000u);
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 2500u);
}

// One instrument of each family opens, reads its EEPROM and initialises
// over the COMM API.
TEST(SerialPortUnderWine, EveryFamilyOpensAndInitialises) {
  for (int type : {4, 20, 14, 11}) {
    ComRig rig(type);
    ASSERT_TRUE(rig.serving);
    char version[kVxsReplyCapacity];
    ASSERT_EQ(ChromaOpen_M(&rig.block, kDriverPort, version, nullptr), kVxsOk) << type;
    EXPECT_EQ(rig.block.header.connection, 0);
    EXPECT_EQ(rig.block.header.calibratorType, type);
    EXPECT_EQ(rig.block.eeprom.serialNumber, rig.instrument.profile().calibration.serialNumber);
    ASSERT_EQ(ChromaInitialize_M(&rig.block), kVxsOk) << type;
    EXPECT_EQ(rig.block.header.integrationTicks, rig.instrument.integrationTicks());
    EXPECT_EQ(rig.block.header.eepromStatus, 0);
    if (type == 11) {
      ASSERT_EQ(SigmaSetPLLPeriodEx_M(&rig.block, 75), kVxsOk);
      EXPECT_EQ(rig.server.Inspect([&] { return rig.instrument.pllN(); }), 375);
    }
  }
  ComRig gamma(6);
  char version[kVxsReplyCapacity];
  ASSERT_EQ(GammaOpenSerial_M(&gamma.block, kDriverPort, version, nullptr), kVxsOk);
  EXPECT_EQ(gamma.block.header.calibratorType, 6);
  EXPECT_EQ(GammaClose_M(&gamma.block), kVxsOk);
}
