// Feeds arbitrary instrument answers to the driver: the first byte chooses
// the connection, the rest is what the instrument sends (8-byte USB answers
// or a serial byte stream).  An open, the initialisation, a run of
// commands and every kind of measurement must end with a status, never
// touch memory out of bounds and never loop without end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "colorimeter/transport.h"
#include "colorimeter/transport_platform.h"
#include "colorimeter/vxsense.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t Take(uint8_t* out, size_t n) {
    // A request is cut to what is left, so asking for 8 bytes with 3 remaining yields 3. Once the
    // input is used up, every call yields 0.
    n = n < size ? n : size;
    memcpy(out, data, n);
    data += n;
    size -= n;
    return n;
  }
};

// Both fake connections draw from this one cursor, so the order of the driver's reads decides
// which command gets which bytes.
Input g_input;

class FuzzSerial : public VxsSerialPort {
 public:
  bool Open(const char*, uintptr_t* handle) override {
    *handle = 1;
    return true;
  }
  void Close(uintptr_t) override {}
  bool Configure(uintptr_t) override { return true; }
  bool SetupBuffers(uintptr_t, uint32_t, uint32_t) override { return true; }
  void SetDtr(uintptr_t, bool) override {}
  void SetRts(uintptr_t, bool) override {}
  bool GetTimeouts(uintptr_t, SerialTimeouts* t) override {
    *t = SerialTimeouts{};
    return true;
  }
  bool SetTimeouts(uintptr_t, const SerialTimeouts&) override { return true; }
  // Commands are accepted and dropped. The answers come from the input alone and never depend on
  // what was sent.
  bool Write(uintptr_t, const uint8_t*, size_t) override { return true; }
  // An exhausted input still reports success, with zero bytes received, so the driver has to cope
  // with silence as well as with wrong answers.
  bool Read(uintptr_t, uint8_t* bytes, size_t length, size_t* got) override {
    *got = g_input.Take(bytes, length);
    return true;
  }
  bool PurgeTransmit(uintptr_t) override { return true; }
  bool PurgeReceive(uintptr_t) override { return true; }
  void ClearError(uintptr_t) override {}
};

class FuzzUsb : public VxsUsbDriver {
 public:
  bool Open(const char*, uintptr_t* handle) override {
    *handle = 1;
    // With no bytes left the open fails, which lets an input exercise the failure path of a USB
    // open.
    return g_input.size > 0;
  }
  void Close(uintptr_t) override {}
  bool Control(uintptr_t, uint32_t, const uint8_t*, uint8_t* answer, uint32_t* error) override {
    *error = 0;
    // A partial answer counts as a failed transfer, so the driver sees whole reports or an error.
    return g_input.Take(answer, kVxsUsbReportSize) == kVxsUsbReportSize;
  }
};

class NoWait : public VxsClock {
 public:
  void SleepMs(uint32_t) override {}
  uint32_t TickMs() override { return 0; }
  // Each query moves the time on by one second, so a wait measured with this clock expires after a
  // few calls without any real delay.
  double NowSeconds() override { return now += 1; }
  double now = 0;
};

FuzzSerial g_serial;
FuzzUsb g_usb;
NoWait g_clock;

// Statuses are ignored on purpose: any status is acceptable here, and only a crash, a bad access
// or a hang counts as a finding.
void RunCommands(CaldataBlock* block) {
  uint32_t count = 0;
  uint8_t status = 0, byte = 0;
  uint16_t word = 0;
  ChromaMeasureRedChannel_M(block, &count);
  ChromaMeasureGreenChannel_M(block, &count);
  ChromaMeasurePeriodHighRes_M(block, &count);
  // The three edge numbers differ from one another, and the last argument is the time-out.
  ChromaMeasureRGBEdgeTO_M(block, &count, &status, 1, 2, 3, 4);
  ChromaGetNumEdgesForMeasW_M(block, 0, &word);
  ChromaLEDControl_M(block, 0, 1, &byte);
  SigmaSetPLLPeriodEx_M(block, 60);
  SigmaWaitForPLLToSettle_M(block);
  uint32_t dark[3];
  SigmaGetDarkCurrent_M(block, &dark[0], &dark[1], &dark[2]);
  uint8_t memory[32];
  // Thirty-two bytes from 120 end at 151, so the read crosses the page boundary at 128.
  SigmaReadEEPROM_M(block, 120, sizeof memory, memory);
  // The call is given no buffer length, so the array must have the full capacity the driver may
  // fill.
  uint8_t buffer[kVxsClearBufferCapacity];
  ChromaClearBuffer_M(block, 0, buffer, &word);
}

using YxyExport = int (*)(CaldataBlock*, uint16_t, YxyMeasurement*);
// One shared signature lets a single loop run them all. A new Yxy export with this signature is
// covered once it is listed here.
const YxyExport kYxyExports[] = {vxsAutoMeasureYxy_M,   vxsMeasureYxyEx_M,          vxsMeasureYxy_M,
                                 vxsMeasureLCDYxySim_M, vxsMeasureLCDYxySimTO_M,    vxsMeasureLCDYxySeq_M,
                                 vxsMeasureYxyProgressive_M, vxsMeasureLCDYxySimW_M, vxsMeasureAmbient_M};
using LuminanceExport = int (*)(CaldataBlock*, uint16_t, double*);
const LuminanceExport kLuminanceExports[] = {vxsMeasureLuminance_M, vxsAutoMeasureLuminance_M,
                                             vxsMeasureLCDLuminanceEdgeEx_M, vxsMeasureLCDLuminancePeriod_M,
                                             vxsMeasureAmbientLuminance_M};

// Every measurement on whatever type the answers made of the block.
void RunMeasurements(CaldataBlock* block) {
  YxyMeasurement m;
  // All measurements share the remaining input, so early ones may use it up and leave the later
  // ones to run on silence.
  for (YxyExport measure : kYxyExports) measure(block, 1, &m);
  for (int mode = 1; mode <= 6; ++mode) vxsG5Measure_M(block, 0, mode, &m);
  double values[3];
  for (LuminanceExport measure : kLuminanceExports) measure(block, 0, values);
  vxsChannel1Measure_M(block, 1, 5, 3, values);
  ChromaMeasureLCDLumEdgeEx_M(block, values);
  vxsSetDarkCurrentEx_M(block);
  vxsSetLCDDarkCurrentSeq_M(block);
  double frequency;
  vxsMeasMonFreqAndSetIntTime_M(block, 0, &frequency);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser installs the fakes once per process, before the first driver call. The
  // comma expression only gives the variable a value.
  static bool installed = (VxsSetPlatform(VxsPlatform{&g_serial, &g_usb, &g_clock}), true);
  (void)installed;
  if (size < 1) return 0;
  g_input = Input{data + 1, size - 1};
  // A fresh zeroed block for each input keeps header state from leaking into the next run.
  CaldataBlock block{};
  char version[kVxsReplyCapacity];
  block.header.usbDeviceNumber = 0;
  int16_t port = (data[0] & 1) ? 0 : 2;
  // The flag is tested too because an open can fail after marking the block open, as
  // GammaOpenDevice_M does when the version query fails. Such half-open blocks are worth running.
  if (ChromaOpen_M(&block, port, version, nullptr) == 0 || block.header.isOpen) {
    ChromaInitialize_M(&block);
    RunCommands(&block);
    RunMeasurements(&block);
  }
  // Closing also runs after a failed open, so that path is covered as well.
  ChromaClose_M(&block);
  return 0;
}
